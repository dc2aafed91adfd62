// The three printer blocks that a printer setting stores, in the layouts of
// the original platform, so that a setting file written there opens here
// byte for byte. The printing layer fills them from a printer's settings and
// reads back what it honours (device name, orientation, paper size,
// resolution); everything else in them is carried along unread.
//
// Device mode, fixed part (220 bytes, DEVMODEW), little-endian:
//   0   device name, 32 UTF-16 units, zero-terminated
//   64  layout version (uint16, 0x0401)    66  driver version (uint16)
//   68  size of the fixed part (uint16, 220)
//   70  driver-extra size (uint16): length of the private part that follows
//   72  field mask (uint32): which of the fields below are set
//   76  orientation (int16: 1 portrait, 2 landscape)
//   78  paper size (int16: 1 Letter, 5 Legal, 8 A3, 9 A4, 11 A5, 27 DL envelope,
//       40 fanfold 8.5 x 12 in)
//   80  paper length (int16, 0.1 mm)     82  paper width (int16, 0.1 mm)
//   84  scale   86 copies   88 default source (int16 each)
//   90  print quality (int16: horizontal dots per inch when positive)
//   92  colour   94 duplex (int16)   96 vertical resolution (int16, dots per inch)
//   98  TrueType option   100 collate (int16)   102 form name (32 UTF-16 units)
//   166 log pixels (uint16)   168..219 display and ICM fields (uint32 each)
// The private part (0..8193 bytes) is this layer's own opaque block.
//
// Page-setup block (128 bytes, PAGESETUPDLGW on a 64-bit system):
//   0   structure size (uint32, 128)   8 owner, 16 device-mode handle,
//   24  device-names handle (8 bytes each; stored as zero)
//   32  flags (uint32): 0x4 thousandths of an inch, 0x8 hundredths of a
//       millimetre, 0x80 no warnings, 0x400 return the defaults
//   36  paper size (two int32: width, height)
//   44  minimum margins (four int32: left, top, right, bottom)
//   60  margins (four int32: left, top, right, bottom)
//   76..127 instance, hook and template fields (zero)
//
// Device-names block (496 bytes, DEVNAMES):
//   0 driver offset, 2 device offset, 4 port offset (uint16 each, counted in
//   UTF-16 units from the start of the block), 6 default flag (uint16), then
//   the three names as zero-terminated UTF-16 texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace platform {

namespace devmode {
constexpr std::size_t kFixedSize = 220;
constexpr std::size_t kExtraMax = 8193;
constexpr std::size_t kBufferSize = 8416;  // fixed part + the largest private part, rounded
constexpr std::size_t kDeviceName = 0;
constexpr std::size_t kSpecVersion = 64;
constexpr std::size_t kSize = 68;
constexpr std::size_t kDriverExtra = 70;
constexpr std::size_t kFields = 72;
constexpr std::size_t kOrientation = 76;
constexpr std::size_t kPaperSize = 78;
constexpr std::size_t kPaperLength = 80;
constexpr std::size_t kPaperWidth = 82;
constexpr std::size_t kCopies = 86;
constexpr std::size_t kPrintQuality = 90;
constexpr std::size_t kYResolution = 96;
constexpr std::size_t kFormName = 102;

constexpr std::uint32_t kFieldOrientation = 0x1;
constexpr std::uint32_t kFieldPaperSize = 0x2;
constexpr std::uint32_t kFieldPaperLength = 0x4;
constexpr std::uint32_t kFieldPaperWidth = 0x8;
constexpr std::uint32_t kFieldCopies = 0x100;
constexpr std::uint32_t kFieldPrintQuality = 0x400;
constexpr std::uint32_t kFieldYResolution = 0x2000;
constexpr std::uint32_t kFieldFormName = 0x10000;

constexpr std::int16_t kPortrait = 1;
constexpr std::int16_t kLandscape = 2;
constexpr std::int16_t kPaperLetter = 1;
constexpr std::int16_t kPaperLegal = 5;
constexpr std::int16_t kPaperA3 = 8;
constexpr std::int16_t kPaperA4 = 9;
constexpr std::int16_t kPaperA5 = 11;
constexpr std::int16_t kPaperEnvelopeDL = 27;
constexpr std::int16_t kPaperFanfold = 40;
}  // namespace devmode

namespace pagesetup {
constexpr std::size_t kBlockSize = 128;
constexpr std::size_t kStructSize = 0;
constexpr std::size_t kFlags = 32;
constexpr std::size_t kPaperSize = 36;
constexpr std::size_t kMinMargin = 44;
constexpr std::size_t kMargin = 60;
constexpr std::uint32_t kInThousandthsOfInches = 0x4;
constexpr std::uint32_t kInHundredthsOfMillimeters = 0x8;
constexpr std::uint32_t kNoWarning = 0x80;
constexpr std::uint32_t kReturnDefault = 0x400;
}  // namespace pagesetup

namespace devnames {
constexpr std::size_t kBlockSize = 496;
constexpr std::size_t kHeaderUnits = 4;  // the four uint16 words before the names
}  // namespace devnames

// Little-endian fields inside a byte block. The caller guarantees that the
// field lies inside the block.
inline std::uint16_t GetU16(const std::uint8_t* b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
inline std::int16_t GetI16(const std::uint8_t* b, std::size_t at) {
  return static_cast<std::int16_t>(GetU16(b, at));
}
inline std::uint32_t GetU32(const std::uint8_t* b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
         (static_cast<std::uint32_t>(b[at + 2]) << 16) |
         (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
inline std::int32_t GetI32(const std::uint8_t* b, std::size_t at) {
  return static_cast<std::int32_t>(GetU32(b, at));
}
inline void PutU16(std::uint8_t* b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
inline void PutI16(std::uint8_t* b, std::size_t at, std::int16_t v) {
  PutU16(b, at, static_cast<std::uint16_t>(v));
}
inline void PutU32(std::uint8_t* b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline void PutI32(std::uint8_t* b, std::size_t at, std::int32_t v) {
  PutU32(b, at, static_cast<std::uint32_t>(v));
}

}  // namespace platform
