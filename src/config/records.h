// The stored records of the configuration file: the general area, a label
// setting, a report setting, and inside each setting its printer setting with
// three fonts and (for reports) five end pictures.
//
// These are a file format: the structs are packed, little-endian, and written
// and read byte for byte; every size and field offset is pinned below. Texts are
// Windows-1252: `ShortString<N>` is one length byte and N characters, a
// `char[1025]` field is a zero-terminated text of at most 1024 characters.
// Reserved bytes are zero when an area is built and are otherwise carried
// along unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/short_string.h"

namespace config {

using Strng31 = ShortString<31>;
using Strng40 = ShortString<40>;
using Strng64 = ShortString<64>;
using Strng80 = ShortString<80>;

constexpr std::size_t kTextField = 1025;  // a zero-terminated text of at most 1024 characters
using TextField = char[kTextField];

#pragma pack(push, 1)

// TFontRec, 100 bytes.
//   0 charset   1 reserved(3)   4 color 0x00BBGGRR   8 height (pixels; negative:
//   character height without internal leading)   12 size (points)
//   16 name String[80]   97 pitch (0 default, 1 variable, 2 fixed)
//   98 style bits (1 bold, 2 italic, 4 underline, 8 strike-out)   99 reserved
struct TFontRec {
  std::uint8_t charset;
  std::uint8_t res1[3];
  std::int32_t color;
  std::int32_t height;
  std::int32_t size;
  Strng80 name;
  std::uint8_t pitch;
  std::uint8_t style;
  std::uint8_t res2;
};

// Sizes of the platform blocks a printer setting keeps (see platform/devmode.h).
constexpr std::size_t kDevModeFixed = 220;
constexpr std::size_t kDevModeExtraMax = 8193;
constexpr std::size_t kPageSetupBlock = 128;
constexpr std::size_t kDevNamesBlock = 496;

// TSkrivarRec, 9600 bytes: the printer of one label or report setting.
//   0 driver name (81, zero-terminated)   81 device name (81)   162 port name (81)
//   243 reserved   244 font "stor"   344 font "mellan"   444 font "liten"
//   544 devmode valid (1: offsets 552 and 772 hold a device mode)   545 reserved(7)
//   552 device mode, fixed part (220, DEVMODEW layout)
//   772 device mode, driver's private part (0..8193 bytes; length at 552+70)
//   8965 reserved(3)   8968 page-setup block (128, PAGESETUPDLGW layout)
//   9096 device-names block (496, DEVNAMES layout)
//   9592 columns across the page for reports, 1..9   9596 reserved(4)
struct TSkrivarRec {
  char driver[81];
  char device[81];
  char port[81];
  std::uint8_t res1;
  TFontRec stor;
  TFontRec mellan;
  TFontRec liten;
  std::uint8_t devmode_valid;
  std::uint8_t res2[7];
  std::uint8_t devmode[kDevModeFixed];
  std::uint8_t devmode_extra[kDevModeExtraMax];
  std::uint8_t res3[3];
  std::uint8_t pagesetup[kPageSetupBlock];
  std::uint8_t devnames[kDevNamesBlock];
  std::int32_t columns;
  std::uint8_t res4[4];
};

// TEtikettInstRec, 9776 bytes: one label setting; lengths in 0.1 mm.
//   0 left margin   4 label height   6 row pitch   8 column pitch   10 label width
//   12 top margin   16 unused (30 laser, else 0)   18 labels across   20 rows
//   22 reserved(2)   24 unused (10)   28 unused (10)   32 unused (0)   33 reserved(7)
//   40 printer   9640 copies of each label (at least 1)   9644 unused (1 laser)
//   9645 reserved(131)
struct TEtikettInstRec {
  std::int32_t vanstermarg;
  std::uint16_t etiketthojd;
  std::uint16_t raddelning;
  std::uint16_t kolumndelning;
  std::uint16_t etikettbredd;
  std::int32_t topmarginal;
  std::uint16_t unused16;
  std::uint16_t antalkolumn;
  std::uint16_t antalrader;
  std::uint8_t res1[2];
  std::int32_t unused24;
  std::int32_t unused28;
  std::uint8_t unused32;
  std::uint8_t res2[7];
  TSkrivarRec skrivare;
  std::int32_t antalkopior;
  std::uint8_t unused9644;
  std::uint8_t res3[131];
};

// TBildRec, 1032 bytes: one end picture of a report setting.
//   0 path (1025; empty: the built-in picture)   1025 active   1026 reserved(2)
//   1028 share of the report's width as the divisor n of 1/n (1..9)
struct TBildRec {
  TextField path;
  std::uint8_t active;
  std::uint8_t res[2];
  std::int32_t divisor;
};

// TRapportInstRec, 16016 bytes: one report setting.
//   0 unused (0)   1 unused text (1025)   1026 footer text String[64]
//   1091 reserved(5)   1096 printer   10696 flags 1..21 (flag 2 is 1)
//   10717 reserved(3)   10720 end pictures 0..4   15880 reserved(136)
struct TRapportInstRec {
  std::uint8_t unused0;
  TextField unused1;
  Strng64 fottext;
  std::uint8_t res1[5];
  TSkrivarRec skrivare;
  std::uint8_t flags[21];
  std::uint8_t res2[3];
  TBildRec bilder[5];
  std::uint8_t res3[136];
};

// TGlobalRec, 60352 bytes: the general area.
//   0 reserved(4)   4 current program's per-program value   8 selected label
//   setting 1..10   9 selected report setting 1..10   10 path (unused)
//   1035 reserved(1025)   2060 file mask (unused)   3085 computer name String[31]
//   3117 reserved(2050)   5167 current data directory   6192 reserved(1025)
//   7217 flag (unused, 1)   7218 reserved(2)   7220 per-program values 0..30
//   7344 per-program data directories 0..30   39119 reserved(7936)
//   47055 eight entries of 1538 bytes (unused)   59359 names 0..10 String[40]
//   (0: serial setting, 1..10: label settings)   59810 report names 1..10
//   60220 first settings page (1 reports, 2 labels)   60224 zoom percent (int16)
//   60226 reserved(2)   60228 main window left, top, width, height
//   60244 reserved(108)
constexpr int kProgramSlots = 31;
struct TGlobalRec {
  std::uint8_t res0[4];
  std::int32_t programvarde;
  std::uint8_t etikettnr;
  std::uint8_t rapportnr;
  TextField syspath;
  std::uint8_t res1[1025];
  TextField filmask;
  Strng31 datornamn;
  std::uint8_t res2[2050];
  TextField datadir;
  std::uint8_t res3[1025];
  std::uint8_t flagga;
  std::uint8_t res4[2];
  std::int32_t programvarden[kProgramSlots];
  TextField programdatadir[kProgramSlots];
  std::uint8_t res5[7936];
  std::uint8_t poster[8][1538];
  Strng40 namn[11];
  Strng40 rapportnamn[10];
  std::int32_t forstasida;
  std::int16_t zoom;
  std::uint8_t res6[2];
  std::int32_t left;
  std::int32_t top;
  std::int32_t width;
  std::int32_t height;
  std::uint8_t res7[108];
};

#pragma pack(pop)

static_assert(sizeof(TFontRec) == 100);
static_assert(offsetof(TFontRec, color) == 4 && offsetof(TFontRec, height) == 8 &&
              offsetof(TFontRec, size) == 12 && offsetof(TFontRec, name) == 16 &&
              offsetof(TFontRec, pitch) == 97 && offsetof(TFontRec, style) == 98);

static_assert(sizeof(TSkrivarRec) == 9600);
static_assert(offsetof(TSkrivarRec, device) == 81 && offsetof(TSkrivarRec, port) == 162 &&
              offsetof(TSkrivarRec, stor) == 244 && offsetof(TSkrivarRec, mellan) == 344 &&
              offsetof(TSkrivarRec, liten) == 444 && offsetof(TSkrivarRec, devmode_valid) == 544 &&
              offsetof(TSkrivarRec, devmode) == 552 &&
              offsetof(TSkrivarRec, devmode_extra) == 772 &&
              offsetof(TSkrivarRec, pagesetup) == 8968 && offsetof(TSkrivarRec, devnames) == 9096 &&
              offsetof(TSkrivarRec, columns) == 9592);

static_assert(sizeof(TEtikettInstRec) == 9776);
static_assert(
    offsetof(TEtikettInstRec, etiketthojd) == 4 && offsetof(TEtikettInstRec, raddelning) == 6 &&
    offsetof(TEtikettInstRec, kolumndelning) == 8 &&
    offsetof(TEtikettInstRec, etikettbredd) == 10 && offsetof(TEtikettInstRec, topmarginal) == 12 &&
    offsetof(TEtikettInstRec, unused16) == 16 && offsetof(TEtikettInstRec, antalkolumn) == 18 &&
    offsetof(TEtikettInstRec, antalrader) == 20 && offsetof(TEtikettInstRec, unused24) == 24 &&
    offsetof(TEtikettInstRec, unused28) == 28 && offsetof(TEtikettInstRec, unused32) == 32 &&
    offsetof(TEtikettInstRec, skrivare) == 40 && offsetof(TEtikettInstRec, antalkopior) == 9640 &&
    offsetof(TEtikettInstRec, unused9644) == 9644);

static_assert(sizeof(TBildRec) == 1032);
static_assert(offsetof(TBildRec, active) == 1025 && offsetof(TBildRec, divisor) == 1028);

static_assert(sizeof(TRapportInstRec) == 16016);
static_assert(offsetof(TRapportInstRec, unused1) == 1 &&
              offsetof(TRapportInstRec, fottext) == 1026 &&
              offsetof(TRapportInstRec, skrivare) == 1096 &&
              offsetof(TRapportInstRec, flags) == 10696 &&
              offsetof(TRapportInstRec, bilder) == 10720);

static_assert(sizeof(TGlobalRec) == 60352);
static_assert(offsetof(TGlobalRec, programvarde) == 4 && offsetof(TGlobalRec, etikettnr) == 8 &&
              offsetof(TGlobalRec, rapportnr) == 9 && offsetof(TGlobalRec, syspath) == 10 &&
              offsetof(TGlobalRec, filmask) == 2060 && offsetof(TGlobalRec, datornamn) == 3085 &&
              offsetof(TGlobalRec, datadir) == 5167 && offsetof(TGlobalRec, flagga) == 7217 &&
              offsetof(TGlobalRec, programvarden) == 7220 &&
              offsetof(TGlobalRec, programdatadir) == 7344 &&
              offsetof(TGlobalRec, poster) == 47055 && offsetof(TGlobalRec, namn) == 59359 &&
              offsetof(TGlobalRec, rapportnamn) == 59810 &&
              offsetof(TGlobalRec, forstasida) == 60220 && offsetof(TGlobalRec, zoom) == 60224 &&
              offsetof(TGlobalRec, left) == 60228 && offsetof(TGlobalRec, top) == 60232 &&
              offsetof(TGlobalRec, width) == 60236 && offsetof(TGlobalRec, height) == 60240);

// The file: the general area, then label settings 1..10, then report settings 1..10.
constexpr std::size_t kEtikettBase = sizeof(TGlobalRec);                           // 60352
constexpr std::size_t kRapportBase = kEtikettBase + 10 * sizeof(TEtikettInstRec);  // 158112
constexpr std::size_t kKonfigFileSize = kRapportBase + 10 * sizeof(TRapportInstRec);
static_assert(kRapportBase == 158112 && kKonfigFileSize == 318272);

// The text of a zero-terminated field; a field with no terminator (a damaged
// file) reads as its first N-1 characters.
template <std::size_t N>
std::string ZText(const char (&field)[N]) {
  std::size_t n = 0;
  while (n < N - 1 && field[n] != '\0') ++n;
  return std::string(field, n);
}

// Stores `s` cut to N-1 characters, terminated, with the rest of the field zero.
template <std::size_t N>
void SetZText(char (&field)[N], std::string_view s) {
  std::size_t n = s.size() < N - 1 ? s.size() : N - 1;
  for (std::size_t i = 0; i < N; ++i) field[i] = i < n ? s[i] : '\0';
}

}  // namespace config
