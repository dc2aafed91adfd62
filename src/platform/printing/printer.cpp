/*
 * Implements the printer object's document state and canvas bookkeeping, the choice of printer
 * object, and the encoding of device-mode and device-names blocks. The public document and drawing
 * methods keep the printing, aborted and pen state themselves. They call the protected Do hooks
 * only while a document is open and not aborted, so a back end draws without checking state. The
 * pen moves even when nothing is drawn. The block functions convert between Windows-1252 text and
 * the UTF-16 fields laid out in devmode.h.
 */
#include "platform/printing/printer.h"

#include <algorithm>
#include <memory>

#include "base/codepage.h"
#include "platform/devmode.h"
#include "platform/printing/qt_printer.h"

namespace platform {

Printer::~Printer() = default;

bool Printer::BeginDoc() {
  // The aborted flag is cleared first, so a new document can start after an abort. The pen returns
  // to the origin whether or not the back end started.
  aborted_ = false;
  printing_ = DoBeginDoc();
  penX_ = penY_ = 0;
  return printing_;
}

void Printer::EndDoc() {
  if (aborted_ || !printing_) return;
  DoEndDoc();
  printing_ = false;
}

void Printer::NewPage() {
  if (aborted_ || !printing_) return;
  DoNewPage();
  // Each new page restarts the pen at the origin.
  penX_ = penY_ = 0;
}

void Printer::Abort() {
  if (aborted_ || !printing_) return;
  DoAbort();
  aborted_ = true;
  // With printing_ false, later EndDoc and NewPage calls return early until the next BeginDoc.
  printing_ = false;
}

void Printer::SetFont(const FontSpec& font) {
  // The font is stored before the hook runs, so the back end reads it from font_.
  font_ = font;
  DoSetFont();
}

void Printer::TextOut(int x, int y, std::string_view text) {
  // With update-pos on, the given coordinates are ignored. The pen advances by the text width even
  // when nothing is drawn. Empty text leaves it at x without asking the back end for a width.
  if (updatePos_) {
    x = penX_;
    y = penY_;
  }
  if (!aborted_ && printing_) DoText(x, y, text);
  penX_ = x + (text.empty() ? 0 : TextWidth(text));
  penY_ = y;
}

void Printer::MoveTo(int x, int y) {
  penX_ = x;
  penY_ = y;
}

void Printer::LineTo(int x, int y, int width) {
  // The pen moves even for a width of 0, so such a call acts as MoveTo.
  if (!aborted_ && printing_ && width > 0) DoLine(penX_, penY_, x, y, width);
  penX_ = x;
  penY_ = y;
}

void Printer::StretchDraw(const QRect& rect, const QImage& picture) {
  if (aborted_ || !printing_ || picture.isNull()) return;
  DoPicture(rect, picture);
}

void Printer::SetMapMode(MapMode mode) {
  mapMode_ = mode;
  DoSetMapMode();
}

namespace {
Printer* g_installed = nullptr;
std::unique_ptr<QtPrinter>& OwnQt() {
  // The QtPrinter made on first use is kept after another printer is installed. Installing nullptr
  // later returns to the same object with its selection.
  static std::unique_ptr<QtPrinter> p;
  return p;
}
}  // namespace

Printer& printer() {
  if (g_installed != nullptr) return *g_installed;
  if (!OwnQt()) OwnQt() = std::make_unique<QtPrinter>();
  return *OwnQt();
}

Printer* SetPrinterObject(Printer* p) {
  Printer* prev = g_installed;
  g_installed = p;
  return prev;
}

std::string DevModeDeviceName(const std::vector<std::uint8_t>& devmode) {
  std::string out;
  // Reads at most 32 units and stops at the first zero or at the end of a short buffer, so a
  // 10-byte buffer yields at most 5 characters.
  for (std::size_t i = 0; i < 32 && devmode.size() >= (i + 1) * 2; ++i) {
    std::uint16_t u = GetU16(devmode.data(), i * 2);
    if (u == 0) break;
    out.push_back(UnicodeToWin1252(u));
  }
  return out;
}

std::vector<std::uint8_t> BuildDevMode(std::string_view device, const DevModeSettings& s,
                                       const std::vector<std::uint8_t>& extra) {
  using namespace devmode;
  // The private part follows the fixed part directly. With 100 bytes of extra, the buffer is 320
  // bytes and the driver-extra field reads 100.
  std::vector<std::uint8_t> b(kFixedSize + extra.size(), 0);
  std::uint8_t* p = b.data();
  PutWide(p, kDeviceName, 32, device);
  PutU16(p, kSpecVersion, 0x0401);
  PutU16(p, kSize, kFixedSize);
  PutU16(p, kDriverExtra, static_cast<std::uint16_t>(extra.size()));
  // The form-name bit stays clear because no form name is written, and the copies field is always
  // 1.
  PutU32(p, kFields,
         kFieldOrientation | kFieldPaperSize | kFieldPaperLength | kFieldPaperWidth | kFieldCopies |
             kFieldPrintQuality | kFieldYResolution);
  PutI16(p, kOrientation, s.orientation);
  PutI16(p, kPaperSize, s.paper);
  PutI16(p, kPaperLength, s.paper_length);
  PutI16(p, kPaperWidth, s.paper_width);
  PutI16(p, kCopies, 1);
  PutI16(p, kPrintQuality, s.dpi_x);
  PutI16(p, kYResolution, s.dpi_y);
  if (!extra.empty()) std::copy(extra.begin(), extra.end(), b.begin() + kFixedSize);
  return b;
}

DevModeSettings ReadDevMode(const std::vector<std::uint8_t>& b, DevModeSettings s) {
  using namespace devmode;
  // A buffer shorter than the fixed part leaves every setting as given.
  if (b.size() < kFixedSize) return s;
  const std::uint8_t* p = b.data();
  std::int16_t o = GetI16(p, kOrientation);
  if (o == kPortrait || o == kLandscape) s.orientation = o;
  // Zero or negative values count as unset and keep the given setting. Orientation is taken only
  // when it is 1 or 2.
  if (GetI16(p, kPaperSize) > 0) s.paper = GetI16(p, kPaperSize);
  if (GetI16(p, kPaperLength) > 0) s.paper_length = GetI16(p, kPaperLength);
  if (GetI16(p, kPaperWidth) > 0) s.paper_width = GetI16(p, kPaperWidth);
  if (GetI16(p, kPrintQuality) > 0) s.dpi_x = GetI16(p, kPrintQuality);
  if (GetI16(p, kYResolution) > 0) s.dpi_y = GetI16(p, kYResolution);
  return s;
}

void PutWide(std::uint8_t* b, std::size_t at, std::size_t units, std::string_view win1252) {
  // The units count includes the terminator: at most units - 1 characters are written and every
  // remaining unit is zero, so a shorter text also clears the rest of the field.
  std::size_t n = std::min(win1252.size(), units - 1);
  for (std::size_t i = 0; i < units; ++i) {
    std::uint16_t u =
        i < n ? Win1252ToUnicode(static_cast<unsigned char>(win1252[i])) : std::uint16_t{0};
    PutU16(b, at + 2 * i, u);
  }
}

std::vector<std::uint8_t> BuildDevNames(std::string_view driver, std::string_view device,
                                        std::string_view port) {
  std::vector<std::uint8_t> block(devnames::kBlockSize, 0);
  // For driver "abc", device "P" and port "", the offsets are 4, 8 and 10 units. Three
  // 80-character names end at unit 247, byte 494, inside the 496-byte block.
  std::size_t at = devnames::kHeaderUnits;  // in UTF-16 units
  const std::string_view names[3] = {driver.substr(0, 80), device.substr(0, 80),
                                     port.substr(0, 80)};
  for (int i = 0; i < 3; ++i) {
    PutU16(block.data(), 2 * i, static_cast<std::uint16_t>(at));
    PutWide(block.data(), 2 * at, names[i].size() + 1, names[i]);
    at += names[i].size() + 1;
  }
  PutU16(block.data(), 6, 0);
  return block;
}

void ReadDevNames(const std::vector<std::uint8_t>& block, std::string* driver, std::string* device,
                  std::string* port) {
  std::string* outs[3] = {driver, device, port};
  std::size_t units = block.size() / 2;
  for (int i = 0; i < 3; ++i) {
    std::string s;
    // Without the 8-byte header every name reads as empty. A name stops at a zero, at the block's
    // end or at 80 characters. A null out-pointer is skipped.
    if (block.size() >= 8) {
      for (std::size_t u = GetU16(block.data(), 2 * i); u < units && s.size() < 80; ++u) {
        std::uint16_t c = GetU16(block.data(), 2 * u);
        if (c == 0) break;
        s.push_back(UnicodeToWin1252(c));
      }
    }
    if (outs[i]) *outs[i] = s;
  }
}

}  // namespace platform
