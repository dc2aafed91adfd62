/*
 * Simulates a printer for tests. The selection calls update public fields from the configured
 * printer list, and metrics and widths come from fixed formulas in MetricsOf. Each Do method
 * appends a Drawing stamped with the current page, font and mapping. DoBeginDoc sets the page to 1
 * and DoNewPage raises it, so recorded drawings can be grouped by page.
 */
#include "platform/printing/recording_printer.h"

#include <cmath>
#include <cstdlib>

#include "platform/devmode.h"

namespace platform {

namespace {
int RoundHalfEven(double v) {
  return static_cast<int>(std::nearbyint(v));
}
}  // namespace

RecordingPrinter::RecordingPrinter() {
  // Starts on default_index as it is initialised, which is 0.
  index_ = default_index;
}

// The pointers point into drawings and are valid only until it grows or is cleared.
std::vector<const Drawing*> RecordingPrinter::Texts() const {
  std::vector<const Drawing*> out;
  for (const Drawing& d : drawings)
    if (d.kind == Drawing::kText) out.push_back(&d);
  return out;
}

std::vector<const Drawing*> RecordingPrinter::Lines() const {
  std::vector<const Drawing*> out;
  for (const Drawing& d : drawings)
    if (d.kind == Drawing::kLine) out.push_back(&d);
  return out;
}

std::vector<std::string> RecordingPrinter::TextsOnPage(int p) const {
  std::vector<std::string> out;
  for (const Drawing& d : drawings)
    if (d.kind == Drawing::kText && d.page == p) out.push_back(d.text);
  return out;
}

std::vector<std::uint8_t> RecordingPrinter::DevModeFor(const std::string& name) const {
  DevModeSettings s;
  s.dpi_x = static_cast<std::int16_t>(dpi_x);
  s.dpi_y = static_cast<std::int16_t>(dpi_y);
  return BuildDevMode(name, s, {});
}

bool RecordingPrinter::SetPrinter(std::string_view dev, std::string_view drv, std::string_view prt,
                                  const std::vector<std::uint8_t>& dm) {
  // Counted before the failure check, so failed attempts are counted too.
  ++select_calls;
  if (fail_select) return false;
  index_ = default_index;
  for (std::size_t i = 0; i < printers.size(); ++i)
    if (printers[i] == dev) index_ = static_cast<int>(i);
  // An unknown name falls back to default_index; with no default (-1) the device becomes empty.
  device = index_ >= 0 && index_ < static_cast<int>(printers.size()) ? printers[index_] : "";
  driver = std::string(drv);
  port = std::string(prt);
  devmode = dm;
  return true;
}

bool RecordingPrinter::SetPrinterIndex(int index) {
  if (index < -1 || index >= static_cast<int>(printers.size())) return false;
  index_ = index < 0 ? default_index : index;
  device = index_ >= 0 ? printers[index_] : "";
  driver.clear();
  port.clear();
  devmode.clear();
  return true;
}

void RecordingPrinter::GetPrinter(std::string* dev, std::string* drv, std::string* prt,
                                  std::vector<std::uint8_t>* dm) {
  if (dev) *dev = device;
  if (drv) *drv = driver;
  if (prt) *prt = port;
  // A stored buffer shorter than the fixed header is replaced by one built from the device name
  // and the configured resolution.
  if (dm) *dm = devmode.size() >= devmode::kFixedSize ? devmode : DevModeFor(device);
}

bool RecordingPrinter::DefaultPageSetup(PageSetupResult* out, int* error) {
  if (page_setup_error != 0 || default_index < 0) {
    if (error) *error = page_setup_error;
    return false;
  }
  const std::string& name = printers[default_index];
  DevModeSettings s;
  s.dpi_x = static_cast<std::int16_t>(dpi_x);
  s.dpi_y = static_cast<std::int16_t>(dpi_y);
  std::vector<std::uint8_t> extra(default_extra);
  // Driver-private byte i is i*7+1 (1, 8, 15, ...), truncated to a byte.
  for (std::size_t i = 0; i < extra.size(); ++i) extra[i] = static_cast<std::uint8_t>(i * 7 + 1);
  out->devmode = BuildDevMode(name, s, extra);
  out->devnames = BuildDevNames("recording", name, "REC:");
  out->pagesetup.assign(pagesetup::kBlockSize, 0);
  std::uint8_t* p = out->pagesetup.data();
  PutU32(p, pagesetup::kStructSize, pagesetup::kBlockSize);
  PutU32(p, pagesetup::kFlags,
         pagesetup::kReturnDefault | pagesetup::kNoWarning | pagesetup::kInHundredthsOfMillimeters);
  // A fixed 210 x 297 mm in hundredths of a millimetre, with 25 mm margins and the minimum margins
  // left at 0.
  PutI32(p, pagesetup::kPaperSize, 21000);
  PutI32(p, pagesetup::kPaperSize + 4, 29700);
  for (int i = 0; i < 4; ++i) PutI32(p, pagesetup::kMargin + 4 * i, 2500);
  return true;
}

bool RecordingPrinter::PrintDialog(QWidget*) {
  return dialog_script ? dialog_script(*this) : false;
}

TextMetrics RecordingPrinter::MetricsOf(const FontSpec& font) const {
  int size = std::abs(font.Size());
  // For 10 points at 600 dpi, em is 83.33, ascent 75, descent 21, height 96, external leading 4
  // and average width 42.
  double em = (size == 0 ? 10 : size) * static_cast<double>(dpi_y) / 72.0;
  TextMetrics m;
  m.ascent = RoundHalfEven(0.9 * em);
  m.descent = RoundHalfEven(0.25 * em);
  m.height = m.ascent + m.descent;
  m.internal_leading = RoundHalfEven(0.15 * em);
  m.external_leading = RoundHalfEven(0.05 * em);
  m.ave_char_width = std::max(1, RoundHalfEven(0.5 * em));
  return m;
}

bool RecordingPrinter::GetTextMetrics(TextMetrics* m) {
  // Fails only for a font size of exactly 0, and only when the test asks for it.
  if (fail_metrics_at_zero && font_.Size() == 0) return false;
  *m = MetricsOf(font_);
  if (mapMode_ == MapMode::kLowMetric) {
    // Each part is converted to tenths of a millimetre on its own and height is summed afterwards:
    // at 600 dpi ascent 75 becomes 32 and descent 21 becomes 9, so height is 41.
    auto y = [this](int v) { return RoundHalfEven(v * 254.0 / dpi_y); };
    m->ascent = y(m->ascent);
    m->descent = y(m->descent);
    m->height = m->ascent + m->descent;
    m->internal_leading = y(m->internal_leading);
    m->external_leading = y(m->external_leading);
    m->ave_char_width = std::max(1, RoundHalfEven(m->ave_char_width * 254.0 / dpi_x));
  }
  return true;
}

int RecordingPrinter::TextWidth(std::string_view text) {
  // Each byte counts as one average-width character: "abc" at width 42 is 126 pixels, or 53 in the
  // low-metric mapping at 600 dpi.
  int w = static_cast<int>(text.size()) * MetricsOf(font_).ave_char_width;
  return mapMode_ == MapMode::kLowMetric ? RoundHalfEven(w * 254.0 / dpi_x) : w;
}

void RecordingPrinter::Record(Drawing::Kind kind) {
  Drawing d;
  d.kind = kind;
  // Page, font and mapping are copied at the time of the call, so later changes leave recorded
  // entries as they were.
  d.page = page;
  d.font = font_;
  d.map = mapMode_;
  drawings.push_back(d);
}

bool RecordingPrinter::DoBeginDoc() {
  page = 1;
  Record(Drawing::kBegin);
  return true;
}

void RecordingPrinter::DoEndDoc() {
  Record(Drawing::kEnd);
}

void RecordingPrinter::DoNewPage() {
  // The page is raised before recording, so the new-page entry carries the number of the page it
  // opens.
  ++page;
  Record(Drawing::kNewPage);
}

void RecordingPrinter::DoAbort() {
  Record(Drawing::kAbort);
}

void RecordingPrinter::DoText(int x, int y, std::string_view text) {
  Record(Drawing::kText);
  drawings.back().x = x;
  drawings.back().y = y;
  drawings.back().text = std::string(text);
}

void RecordingPrinter::DoLine(int x1, int y1, int x2, int y2, int width) {
  Record(Drawing::kLine);
  Drawing& d = drawings.back();
  d.x = x1;
  d.y = y1;
  d.x2 = x2;
  d.y2 = y2;
  d.width = width;
}

void RecordingPrinter::DoPicture(const QRect& rect, const QImage& picture) {
  Record(Drawing::kPicture);
  Drawing& d = drawings.back();
  d.x = rect.left();
  d.y = rect.top();
  // Stored with exclusive right and bottom edges, because QRect's are inclusive.
  d.x2 = rect.right() + 1;
  d.y2 = rect.bottom() + 1;
  d.picture_size = picture.size();
}

}  // namespace platform
