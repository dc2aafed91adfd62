/*
 * Drives printing through Qt: a list of installed printers plus a PDF printer, a selection held as
 * device_ and DevModeSettings, and a QPrinter rebuilt from them by Configure. Select, SetPrinter,
 * SetPrinterIndex and PrintDialog change the selection and then rebuild the QPrinter. Most of them
 * refuse to run while the painter is active, and the painter is active only between DoBeginDoc and
 * DoEndDoc or DoAbort. In the low-metric mapping ToDevice turns coordinates into device pixels,
 * and LogicalPerPixelX/Y scale metrics back. On the PDF printer a document is written to a hidden
 * part file that DoEndDoc renames after the title and start time, or DoAbort deletes.
 */
#include "platform/printing/qt_printer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPen>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <cmath>
#include <cstdlib>

#include "platform/devmode.h"
#include "platform/host.h"
#include "platform/qt_text.h"

namespace platform {

namespace {

// Margins of the printable area of the PDF printer.
constexpr double kPdfMarginMm = 5.0;
// Reported as the dots per inch in the settings of every printer, PDF or not, so Configure passes
// it to QPrinter::setResolution.
constexpr int kPdfResolution = 600;

// Maps the paper code to a Qt page size. An unknown code falls back to the stored width and length
// in tenths of a millimetre, so 2100 x 2970 gives 210 x 297 mm, and to A4 when either of them is
// zero or negative.
QPageSize PageSizeOf(const DevModeSettings& s) {
  switch (s.paper) {
    case devmode::kPaperLetter:
      return QPageSize(QPageSize::Letter);
    case devmode::kPaperLegal:
      return QPageSize(QPageSize::Legal);
    case devmode::kPaperA3:
      return QPageSize(QPageSize::A3);
    case devmode::kPaperA4:
      return QPageSize(QPageSize::A4);
    case devmode::kPaperA5:
      return QPageSize(QPageSize::A5);
    case devmode::kPaperEnvelopeDL:
      return QPageSize(QPageSize::EnvelopeDL);
    case devmode::kPaperFanfold:
      // Fanfold has no Qt id, so it is built as a named custom size; PaperCodeOf recognises it
      // again by its dimensions.
      return QPageSize(QSizeF(8.5, 12.0), QPageSize::Inch, "Fanfold 8.5x12");
    default:
      break;
  }
  if (s.paper_width > 0 && s.paper_length > 0)
    return QPageSize(QSizeF(s.paper_width / 10.0, s.paper_length / 10.0), QPageSize::Millimeter);
  return QPageSize(QPageSize::A4);
}

// The reverse of PageSizeOf; a size with no paper code gives 0, leaving only the stored width and
// length to describe it.
std::int16_t PaperCodeOf(const QPageSize& size) {
  switch (size.id()) {
    case QPageSize::Letter:
      return devmode::kPaperLetter;
    case QPageSize::Legal:
      return devmode::kPaperLegal;
    case QPageSize::A3:
      return devmode::kPaperA3;
    case QPageSize::A4:
      return devmode::kPaperA4;
    case QPageSize::A5:
      return devmode::kPaperA5;
    case QPageSize::EnvelopeDL:
      return devmode::kPaperEnvelopeDL;
    default:
      break;
  }
  QSizeF in = size.size(QPageSize::Inch);
  // A custom size carries no id, so fanfold is matched by its inch dimensions within 0.01 inch.
  if (std::abs(in.width() - 8.5) < 0.01 && std::abs(in.height() - 12.0) < 0.01)
    return devmode::kPaperFanfold;
  return 0;
}

// Stores orientation, paper code and page size in tenths of a millimetre, rounded; A4 stores 2100
// and 2970.
void StoreLayout(DevModeSettings* s, const QPageLayout& layout) {
  s->orientation =
      layout.orientation() == QPageLayout::Landscape ? devmode::kLandscape : devmode::kPortrait;
  s->paper = PaperCodeOf(layout.pageSize());
  QSizeF mm = layout.pageSize().size(QPageSize::Millimeter);
  s->paper_width = static_cast<std::int16_t>(std::lround(mm.width() * 10));
  s->paper_length = static_cast<std::int16_t>(std::lround(mm.height() * 10));
}

QString SafeFileName(const QString& title) {
  QString out;
  for (QChar c : title) {
    if (c.unicode() < 32 || QStringLiteral("/\\:*?\"<>|").contains(c))
      out += QLatin1Char('_');
    else
      out += c;
  }
  out = out.trimmed();
  return out.isEmpty() ? QStringLiteral("utskrift") : out.left(120);
}

}  // namespace

// Refresh must run first, because DefaultName searches names_ and Select accepts only names found
// there.
QtPrinter::QtPrinter() {
  Refresh();
  Select(DefaultName(), {});
}

QtPrinter::~QtPrinter() {
  // Ends a document that is still open before the painter and the QPrinter members are destroyed.
  if (painter_ && painter_->isActive()) painter_->end();
}

// Skips any system printer named "PDF", so the PDF printer appears once and always last. index_ is
// then looked up again for device_ and stays -1 if that device is no longer listed.
void QtPrinter::Refresh() {
  names_.clear();
  for (const QString& n : QPrinterInfo::availablePrinterNames()) {
    std::string w = ToWin(n).bytes();
    if (w != kPdfName) names_.push_back(w);
  }
  names_.push_back(kPdfName);
  index_ = -1;
  for (std::size_t i = 0; i < names_.size(); ++i)
    if (names_[i] == device_) index_ = static_cast<int>(i);
}

std::vector<std::string> QtPrinter::Printers() {
  return names_;
}

// The system default is used only when it is listed; an empty or unlisted default yields the PDF
// printer.
std::string QtPrinter::DefaultName() const {
  QString d = QPrinterInfo::defaultPrinterName();
  std::string w = ToWin(d).bytes();
  for (const std::string& n : names_)
    if (!w.empty() && n == w) return n;
  return kPdfName;
}

// Gives the starting settings that Select overlays with a devmode buffer. The PDF printer, and a
// printer Qt cannot describe, get only the resolution; otherwise the printer's default page size
// is stored in portrait.
DevModeSettings QtPrinter::SettingsOfPrinter() const {
  DevModeSettings s;
  if (device_ == kPdfName) {
    s.dpi_x = s.dpi_y = kPdfResolution;
    return s;
  }
  QPrinterInfo info = QPrinterInfo::printerInfo(FromWin(Win1252View(device_)));
  if (!info.isNull()) {
    QPageLayout layout(info.defaultPageSize(), QPageLayout::Portrait, QMarginsF());
    StoreLayout(&s, layout);
  }
  s.dpi_x = s.dpi_y = kPdfResolution;
  return s;
}

void QtPrinter::Select(const std::string& device, const std::vector<std::uint8_t>& devmode) {
  device_ = DefaultName();
  for (const std::string& n : names_)
    if (!device.empty() && n == device) device_ = n;
  settings_ = ReadDevMode(devmode, SettingsOfPrinter());
  extra_.clear();
  // The private tail's length is read from the fixed header. The tail is kept only when that
  // length is at most kExtraMax and the buffer really holds that many bytes after the header;
  // otherwise it is dropped.
  if (devmode.size() >= devmode::kFixedSize) {
    std::size_t e = GetU16(devmode.data(), devmode::kDriverExtra);
    if (e <= devmode::kExtraMax && devmode.size() >= devmode::kFixedSize + e)
      extra_.assign(devmode.begin() + devmode::kFixedSize,
                    devmode.begin() + devmode::kFixedSize + e);
  }
  // Keeps index_ in step with device_, so a fallback to the default printer shows in the index.
  index_ = -1;
  for (std::size_t i = 0; i < names_.size(); ++i)
    if (names_[i] == device_) index_ = static_cast<int>(i);
  Configure();
}

// Replaces qprinter_ with a fresh QPrinter, so nothing set on the previous one survives. A
// resolution of 0 or less keeps Qt's high-resolution default.
void QtPrinter::Configure() {
  qprinter_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  if (IsPdf()) {
    qprinter_->setOutputFormat(QPrinter::PdfFormat);
  } else {
    qprinter_->setPrinterName(FromWin(Win1252View(device_)));
  }
  if (settings_.dpi_x > 0) qprinter_->setResolution(settings_.dpi_x);
  qprinter_->setPageSize(PageSizeOf(settings_));
  qprinter_->setPageOrientation(settings_.orientation == devmode::kLandscape
                                    ? QPageLayout::Landscape
                                    : QPageLayout::Portrait);
  if (IsPdf()) {
    qprinter_->setPageMargins(QMarginsF(kPdfMarginMm, kPdfMarginMm, kPdfMarginMm, kPdfMarginMm),
                              QPageLayout::Millimeter);
  }
}

bool QtPrinter::SetPrinter(std::string_view device, std::string_view, std::string_view,
                           const std::vector<std::uint8_t>& devmode) {
  // The printer cannot change under a document that is being printed.
  if (painter_ && painter_->isActive()) return false;
  Select(std::string(device), devmode);
  return true;
}

bool QtPrinter::SetPrinterIndex(int index) {
  if (painter_ && painter_->isActive()) return false;
  // -1 selects the default printer; any other index out of range is refused and the selection
  // stays unchanged.
  if (index < -1 || index >= static_cast<int>(names_.size())) return false;
  Select(index < 0 ? DefaultName() : names_[index], {});
  return true;
}

void QtPrinter::GetPrinter(std::string* device, std::string* driver, std::string* port,
                           std::vector<std::uint8_t>* devmode) {
  if (device) *device = device_;
  if (driver) *driver = IsPdf() ? "Qt PDF" : "CUPS";
  if (port) *port = IsPdf() ? "PDF:" : "CUPS:";
  if (devmode) *devmode = BuildDevMode(device_, settings_, extra_);
}

// Describes the default printer without disturbing the selection. SettingsOfPrinter reads device_,
// so device_ points at the default only for that call, and all three saved members are restored
// afterwards.
bool QtPrinter::DefaultPageSetup(PageSetupResult* out, int* error) {
  std::string name = DefaultName();
  std::string savedDevice = device_;
  DevModeSettings saved = settings_;
  std::vector<std::uint8_t> savedExtra = extra_;
  device_ = name;
  DevModeSettings s = SettingsOfPrinter();
  device_ = savedDevice;
  settings_ = saved;
  extra_ = savedExtra;

  out->devmode = BuildDevMode(name, s, {});
  bool pdf = name == kPdfName;
  out->devnames = BuildDevNames(pdf ? "Qt PDF" : "CUPS", name, pdf ? "PDF:" : "CUPS:");
  out->pagesetup.assign(pagesetup::kBlockSize, 0);
  std::uint8_t* p = out->pagesetup.data();
  PutU32(p, pagesetup::kStructSize, pagesetup::kBlockSize);
  PutU32(p, pagesetup::kFlags,
         pagesetup::kReturnDefault | pagesetup::kNoWarning | pagesetup::kInHundredthsOfMillimeters);
  // The block takes hundredths of a millimetre, so tenths are multiplied by 10 and 2100 becomes
  // 21000. Both values are 0 when the default printer's size is unknown.
  PutI32(p, pagesetup::kPaperSize, s.paper_width * 10);
  PutI32(p, pagesetup::kPaperSize + 4, s.paper_length * 10);
  // The PDF printer's 5 mm margin is 500 hundredths; other printers report no minimum.
  int minMargin = pdf ? static_cast<int>(kPdfMarginMm * 100) : 0;
  for (int i = 0; i < 4; ++i) {
    PutI32(p, pagesetup::kMinMargin + 4 * i, minMargin);
    // Each margin is 2500 hundredths, that is 25 mm.
    PutI32(p, pagesetup::kMargin + 4 * i, 2500);
  }
  if (error) *error = 0;
  return true;
}

bool QtPrinter::PrintDialog(QWidget* owner) {
  if (painter_ && painter_->isActive()) return false;
  QPrintDialog dialog(qprinter_.get(), owner);
  dialog.setOptions(QAbstractPrintDialog::PrintToFile);
  if (host().ShowModal(dialog) != 1) return false;
  // A PDF output format or an empty printer name both mean printing to a file, which maps to the
  // PDF printer.
  if (qprinter_->outputFormat() == QPrinter::PdfFormat || qprinter_->printerName().isEmpty()) {
    device_ = kPdfName;
  } else {
    device_ = ToWin(qprinter_->printerName()).bytes();
  }
  StoreLayout(&settings_, qprinter_->pageLayout());
  settings_.dpi_x = settings_.dpi_y = static_cast<std::int16_t>(qprinter_->resolution());
  // Refresh recomputes index_ for the new device_, and Configure rebuilds the QPrinter from the
  // settings just copied out of the dialog's printer.
  Refresh();
  Configure();
  return true;
}

bool QtPrinter::HasHandle() const {
  return painter_ && painter_->isActive();
}

int QtPrinter::PageWidth() const {
  return qprinter_->width();
}
int QtPrinter::PageHeight() const {
  return qprinter_->height();
}
int QtPrinter::DpiX() const {
  return qprinter_->logicalDpiX();
}
int QtPrinter::DpiY() const {
  return qprinter_->logicalDpiY();
}

double QtPrinter::LogicalPerPixelX() const {
  // A low-metric unit is 0.1 mm, so at 600 dpi one pixel is 254/600 = 0.423 units. The max(1, ...)
  // keeps a zero dpi from dividing by zero.
  return mapMode_ == MapMode::kLowMetric ? 254.0 / std::max(1, DpiX()) : 1.0;
}
double QtPrinter::LogicalPerPixelY() const {
  return mapMode_ == MapMode::kLowMetric ? 254.0 / std::max(1, DpiY()) : 1.0;
}

QPoint QtPrinter::ToDevice(int x, int y) const {
  // Low-metric y grows upward, so it is negated: at 600 dpi, (254, -254) becomes pixel (600, 600).
  if (mapMode_ == MapMode::kPixels) return {x, y};
  return {static_cast<int>(std::lround(x * DpiX() / 254.0)),
          static_cast<int>(std::lround(-y * DpiY() / 254.0))};
}

// The family class of a face the settings name, so that a face this
// machine lacks falls back to one of the same class: Courier and other
// typewriter faces to a monospaced one (the columns of a list stay aligned),
// Times-like faces to a serif one, everything else to a sans-serif one.
// Arial and Courier New themselves resolve to the metric-compatible
// Liberation faces through fontconfig.
static QFont::StyleHint FamilyClass(const QString& face, bool fixedPitch) {
  const QString f = face.toLower();
  if (fixedPitch || f.contains(QLatin1String("courier")) || f.contains(QLatin1String("mono")) ||
      f.contains(QLatin1String("consol")) || f.contains(QLatin1String("typewriter")) ||
      f.contains(QLatin1String("fixed")))
    return QFont::TypeWriter;
  if (f.contains(QLatin1String("times")) || f.contains(QLatin1String("roman")) ||
      f.contains(QLatin1String("georgia")) || f.contains(QLatin1String("garamond")) ||
      (f.contains(QLatin1String("serif")) && !f.contains(QLatin1String("sans"))))
    return QFont::Serif;
  return QFont::SansSerif;
}

QFont QtPrinter::ToQFont(const FontSpec& font) {
  QFont f(FromWin(Win1252View(font.name)));
  // Classifies by the family name Qt resolved; a pitch of 2 forces the monospaced class.
  const QFont::StyleHint hint = FamilyClass(f.family(), font.pitch == 2);
  f.setStyleHint(hint);
  if (hint == QFont::TypeWriter) f.setFixedPitch(true);
  // The sign of the size is ignored, and 0 becomes 10 points.
  int size = std::abs(font.Size());
  f.setPointSizeF(size == 0 ? 10.0 : size);
  f.setBold(font.style & FontSpec::kStyleBold);
  f.setItalic(font.style & FontSpec::kStyleItalic);
  f.setUnderline(font.style & FontSpec::kStyleUnderline);
  f.setStrikeOut(font.style & FontSpec::kStyleStrikeOut);
  return f;
}

FontSpec QtPrinter::FromQFont(const QFont& q) {
  FontSpec f;
  f.name = ToWin(q.family()).bytes();
  // A font sized in pixels reports a point size of -1, so it is stored as 10 points.
  f.SetSize(static_cast<int>(std::lround(q.pointSizeF() > 0 ? q.pointSizeF() : 10)));
  f.style = (q.bold() ? FontSpec::kStyleBold : 0) | (q.italic() ? FontSpec::kStyleItalic : 0) |
            (q.underline() ? FontSpec::kStyleUnderline : 0) |
            (q.strikeOut() ? FontSpec::kStyleStrikeOut : 0);
  // Fixed pitch is stored as 2, the value ToQFont reads back as forcing a monospaced face.
  f.pitch = q.fixedPitch() ? 2 : 0;
  return f;
}

bool QtPrinter::GetTextMetrics(TextMetrics* m) {
  QFontMetrics fm(ToQFont(font_), qprinter_.get());
  double sx = LogicalPerPixelX(), sy = LogicalPerPixelY();
  m->ascent = static_cast<int>(std::lround(fm.ascent() * sy));
  m->descent = static_cast<int>(std::lround(fm.descent() * sy));
  // Height is summed from the already rounded parts, so it always equals ascent plus descent;
  // internal leading is reported as 0.
  m->height = m->ascent + m->descent;
  m->internal_leading = 0;
  m->external_leading = static_cast<int>(std::lround(std::max(0, fm.leading()) * sy));
  // The average width is at least 1, so callers may divide by it.
  m->ave_char_width = std::max(1, static_cast<int>(std::lround(fm.averageCharWidth() * sx)));
  return m->height > 0;
}

int QtPrinter::TextWidth(std::string_view text) {
  QFontMetrics fm(ToQFont(font_), qprinter_.get());
  return static_cast<int>(
      std::lround(fm.horizontalAdvance(FromWin(Win1252View(text))) * LogicalPerPixelX()));
}

static QString DocumentsFolder() {
  QString folder = qEnvironmentVariable("XDG_DOCUMENTS_DIR");
  if (folder.isEmpty())
    folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  return folder;
}

bool QtPrinter::DoBeginDoc() {
  if (painter_ && painter_->isActive()) painter_->end();
  Configure();
  pdfFile_.clear();
  partFile_.clear();
  if (IsPdf()) {
    QString folder = QString::fromUtf8(pdfFolder_.c_str());
    if (folder.isEmpty()) folder = DocumentsFolder();
    QDir().mkpath(folder);
    LocalTime t = host().Now();
    // Keeps the start time for DoEndDoc, which puts it into the file name.
    stamp_ = QString::asprintf("%04d-%02d-%02d %02d.%02d.%02d", t.year, t.month, t.day, t.hour,
                               t.minute, t.second);
    // The process id and this counter keep part-file names distinct across documents of this
    // process and other running instances.
    static int serial = 0;
    partFile_ = QDir(folder).filePath(
        QStringLiteral(".%1-%2.pdf.part").arg(QCoreApplication::applicationPid()).arg(++serial));
    qprinter_->setOutputFileName(partFile_);
  }
  qprinter_->setDocName(FromWin(Win1252View(title_)));
  painter_ = std::make_unique<QPainter>();
  // On failure the painter and any part file are discarded, leaving no active painter, so the
  // selection calls stay allowed.
  if (!painter_->begin(qprinter_.get())) {
    painter_.reset();
    if (!partFile_.isEmpty()) QFile::remove(partFile_);
    partFile_.clear();
    return false;
  }
  // The current font can be applied only now, because DoSetFont needs an active painter.
  DoSetFont();
  return true;
}

void QtPrinter::DoEndDoc() {
  if (painter_) painter_->end();
  painter_.reset();
  if (partFile_.isEmpty()) return;
  const QDir folder = QFileInfo(partFile_).dir();
  const QString base = SafeFileName(FromWin(Win1252View(title_))) + QLatin1Char(' ') + stamp_;
  QString path = folder.filePath(base + QStringLiteral(".pdf"));
  // An existing name gets " (2)", then " (3)" and so on, until a free name is found.
  for (int n = 2; QFileInfo::exists(path); ++n)
    path = folder.filePath(base + QStringLiteral(" (%1).pdf").arg(n));
  // pdfFile_ is set only when the rename succeeds; otherwise it stays empty, since DoBeginDoc
  // cleared it.
  if (QFile::rename(partFile_, path)) pdfFile_ = path.toStdString();
  partFile_.clear();
}

void QtPrinter::DoNewPage() {
  qprinter_->newPage();
}

void QtPrinter::DoAbort() {
  // Only a real print job is aborted through QPrinter; PDF output is discarded by removing the
  // part file.
  if (!IsPdf()) qprinter_->abort();
  if (painter_ && painter_->isActive()) painter_->end();
  painter_.reset();
  // A cancelled job leaves no half-written PDF behind.
  if (!partFile_.isEmpty()) QFile::remove(partFile_);
  partFile_.clear();
  pdfFile_.clear();
}

void QtPrinter::DoSetFont() {
  // Without an active painter the font is only kept in font_, and DoBeginDoc applies it later.
  if (painter_ && painter_->isActive()) painter_->setFont(ToQFont(font_));
}

void QtPrinter::DoText(int x, int y, std::string_view text) {
  if (!painter_) return;
  QFontMetrics fm(painter_->font(), qprinter_.get());
  QPoint p = ToDevice(x, y);
  painter_->setPen(
      QColor(font_.color & 0xFF, (font_.color >> 8) & 0xFF, (font_.color >> 16) & 0xFF));
  // drawText works from the baseline, so adding the ascent makes the given y the top of the text.
  painter_->drawText(QPoint(p.x(), p.y() + fm.ascent()), FromWin(Win1252View(text)));
}

void QtPrinter::DoLine(int x1, int y1, int x2, int y2, int width) {
  if (!painter_) return;
  // The width is in logical units and is converted with the horizontal dpi, never below 1 pixel:
  // width 10 at 600 dpi is about 23.6 pixels.
  double scale = mapMode_ == MapMode::kLowMetric ? DpiX() / 254.0 : 1.0;
  painter_->setPen(QPen(Qt::black, std::max(1.0, width * scale)));
  painter_->drawLine(ToDevice(x1, y1), ToDevice(x2, y2));
}

void QtPrinter::DoPicture(const QRect& rect, const QImage& picture) {
  if (!painter_) return;
  QPoint a = ToDevice(rect.left(), rect.top());
  // QRect's right and bottom are inclusive, so one is added to reach the far edge. normalized()
  // reorders corners swapped by the low-metric y flip.
  QPoint b = ToDevice(rect.right() + 1, rect.bottom() + 1);
  painter_->drawImage(QRect(a, b).normalized(), picture);
}

}  // namespace platform
