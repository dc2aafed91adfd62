#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QTemporaryDir>

#include "platform/devmode.h"
#include "platform/printing/printer.h"
#include "platform/printing/qt_printer.h"
#include "platform/printing/recording_printer.h"
#include "platform/qt_text.h"
#include "support/recording_host.h"
#include "support/temp_home.h"

namespace printing_test {
namespace {

using namespace platform;

TEST(DevModeTest, FieldsSitAtTheirOffsetsAndReadBack) {
  DevModeSettings s;
  s.orientation = devmode::kLandscape;
  s.paper = devmode::kPaperFanfold;
  s.dpi_x = 300;
  s.dpi_y = 150;
  std::vector<std::uint8_t> extra = {1, 2, 3};
  std::vector<std::uint8_t> b = BuildDevMode("Skrivare \xE5\xE4\xF6", s, extra);
  ASSERT_EQ(b.size(), 223u);
  EXPECT_EQ(GetU16(b.data(), 0), u'S');
  EXPECT_EQ(GetU16(b.data(), 18), 0x00E5);  // UTF-16 "å"
  EXPECT_EQ(GetU16(b.data(), 68), 220);
  EXPECT_EQ(GetU16(b.data(), 70), 3);
  EXPECT_EQ(GetI16(b.data(), 76), 2);
  EXPECT_EQ(GetI16(b.data(), 78), 40);
  EXPECT_EQ(GetI16(b.data(), 90), 300);
  EXPECT_EQ(GetI16(b.data(), 96), 150);
  EXPECT_EQ(b[222], 3);
  EXPECT_EQ(DevModeDeviceName(b), "Skrivare \xE5\xE4\xF6");

  DevModeSettings back = ReadDevMode(b, DevModeSettings());
  EXPECT_EQ(back.orientation, 2);
  EXPECT_EQ(back.paper, 40);
  EXPECT_EQ(back.dpi_x, 300);
  EXPECT_EQ(back.dpi_y, 150);
}

TEST(DevModeTest, DamagedBuffersKeepTheDefaults) {
  DevModeSettings d;
  d.orientation = devmode::kPortrait;
  std::vector<std::uint8_t> zero(220, 0);
  std::vector<std::uint8_t> odd(220, 0);
  PutI16(odd.data(), devmode::kOrientation, 7);
  PutI16(odd.data(), devmode::kPrintQuality, -4);  // a quality class, not dots per inch
  const std::vector<std::uint8_t> cases[] = {{}, std::vector<std::uint8_t>(219, 0xFF), zero, odd};
  for (const auto& c : cases) {
    DevModeSettings r = ReadDevMode(c, d);
    EXPECT_EQ(r.orientation, d.orientation);
    EXPECT_EQ(r.dpi_x, d.dpi_x);
    EXPECT_EQ(r.paper, d.paper);
  }
  std::vector<std::uint8_t> unterminated(220, 0);
  for (int i = 0; i < 32; ++i) PutU16(unterminated.data(), 2 * i, u'x');
  EXPECT_EQ(DevModeDeviceName(unterminated), std::string(32, 'x'));
}

TEST(DevNamesTest, NamesRoundTripAndBadOffsetsReadEmpty) {
  std::vector<std::uint8_t> b = BuildDevNames("drv", std::string(100, 'd'), "LPT1:");
  ASSERT_EQ(b.size(), 496u);
  EXPECT_EQ(GetU16(b.data(), 0), 4);
  EXPECT_EQ(GetU16(b.data(), 2), 8);
  EXPECT_EQ(GetU16(b.data(), 4), 89);
  std::string driver, device, port;
  ReadDevNames(b, &driver, &device, &port);
  EXPECT_EQ(driver, "drv");
  EXPECT_EQ(device, std::string(80, 'd'));
  EXPECT_EQ(port, "LPT1:");

  PutU16(b.data(), 0, 60000);
  ReadDevNames(b, &driver, &device, &port);
  EXPECT_EQ(driver, "");
  EXPECT_EQ(device, std::string(80, 'd'));
  ReadDevNames(std::vector<std::uint8_t>(3, 0xFF), &driver, &device, &port);
  EXPECT_EQ(device, "");
}

TEST(PrinterObjectTest, NothingIsDrawnAfterAbortUntilTheNextDocument) {
  RecordingPrinter p;
  p.BeginDoc();
  p.TextOut(10, 20, "a");
  p.Abort();
  EXPECT_TRUE(p.Aborted());
  EXPECT_FALSE(p.Printing());
  std::size_t n = p.drawings.size();
  p.TextOut(10, 20, "b");
  p.MoveTo(0, 0);
  p.LineTo(100, 0, 3);
  p.StretchDraw(QRect(0, 0, 5, 5), QImage(2, 2, QImage::Format_RGB32));
  p.NewPage();
  p.EndDoc();
  p.Abort();
  EXPECT_EQ(p.drawings.size(), n);
  p.BeginDoc();
  EXPECT_FALSE(p.Aborted());
  p.TextOut(1, 2, "c");
  EXPECT_EQ(p.Texts().back()->text, "c");
}

TEST(PrinterObjectTest, UpdatePositionWritesAtThePenAndAdvancesIt) {
  RecordingPrinter p;
  p.BeginDoc();
  // The default font is 10 points (a height of -13 px: 9.75 points, rounded
  // away from zero): at 600 dpi an em of 83.3 px, 42 px per character.
  p.SetUpdatePos(true);
  p.MoveTo(100, 200);
  p.TextOut(0, 0, "abc");
  p.TextOut(0, 0, "de");
  std::vector<const Drawing*> t = p.Texts();
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0]->x, 100);
  EXPECT_EQ(t[0]->y, 200);
  EXPECT_EQ(t[1]->x, 100 + 3 * 42);
  EXPECT_EQ(p.PenX(), 100 + 5 * 42);
  p.MoveTo(0, 0);
  p.LineTo(50, 0, 0);  // no pen: nothing drawn, the pen still moves
  EXPECT_TRUE(p.Lines().empty());
  EXPECT_EQ(p.PenX(), 50);

  // The low-metric mapping measures in tenths of a millimetre and records the
  // coordinates as given, y up.
  p.SetUpdatePos(false);
  p.SetMapMode(MapMode::kLowMetric);
  EXPECT_EQ(p.TextWidth("abc"), 53);  // 126 px at 600 dpi: 5.33 mm
  p.TextOut(100, -250, "etikett");
  EXPECT_EQ(p.Texts().back()->y, -250);
  EXPECT_EQ(p.Texts().back()->map, MapMode::kLowMetric);
}

class QtPrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LocalTime t;
    t.year = 2026;
    t.month = 1;
    t.day = 2;
    t.hour = 3;
    t.minute = 4;
    t.second = 5;
    host_.now = t;
    printer_.SetPdfFolder(dir_.Path("text"));
  }
  test_support::RecordingHost host_;
  test_support::TempDir dir_;
  QtPrinter printer_;
};

TEST_F(QtPrinterTest, PdfIsAlwaysListedAndUnknownNamesFallBackToTheDefault) {
  std::vector<std::string> names = printer_.Printers();
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.back(), "PDF");
  EXPECT_TRUE(printer_.SetPrinter("HP LaserJet på kontoret", "", "", {}));
  std::string device;
  printer_.GetPrinter(&device, nullptr, nullptr, nullptr);
  EXPECT_NE(std::find(names.begin(), names.end(), device), names.end());
  EXPECT_EQ(names[printer_.PrinterIndex()], device);
}

TEST_F(QtPrinterTest, DeviceModeSettingsAreHonoured) {
  DevModeSettings s;
  s.orientation = devmode::kLandscape;
  s.paper = devmode::kPaperA4;
  s.dpi_x = s.dpi_y = 300;
  ASSERT_TRUE(printer_.SetPrinter("PDF", "", "", BuildDevMode("PDF", s, {7, 7})));
  EXPECT_EQ(printer_.DpiX(), 300);
  EXPECT_GT(printer_.PageWidth(), printer_.PageHeight());
  // A4 landscape less 5 mm each side, at 300 dpi.
  EXPECT_NEAR(printer_.PageWidth(), (297 - 10) / 25.4 * 300, 3);
  std::vector<std::uint8_t> back;
  printer_.GetPrinter(nullptr, nullptr, nullptr, &back);
  ASSERT_EQ(back.size(), 222u);
  EXPECT_EQ(GetI16(back.data(), devmode::kOrientation), 2);
  EXPECT_EQ(GetI16(back.data(), devmode::kPaperSize), 9);
  EXPECT_EQ(back[221], 7);  // the private part is carried along

  PageSetupResult def;
  int error = -1;
  ASSERT_TRUE(printer_.DefaultPageSetup(&def, &error));
  EXPECT_EQ(def.pagesetup.size(), 128u);
  EXPECT_EQ(GetU32(def.pagesetup.data(), pagesetup::kStructSize), 128u);
  EXPECT_EQ(GetU32(def.pagesetup.data(), pagesetup::kFlags) & 0x488u, 0x488u);
  EXPECT_GE(def.devmode.size(), 220u);
  EXPECT_EQ(printer_.DpiX(), 300);  // asking for the default changes no selection
}

// The faces the settings name resolve to metric-compatible ones, and a face
// the machine lacks to one of its family class: a list printed in a Courier
// face keeps its columns.
TEST(QtPrinterFontTest, FacesResolveWithinTheirFamilyClass) {
  struct Case {
    const char* face;
    int pitch;
    bool fixed;
    const char* family;  // the family expected when the metric-compatible fonts are there
  } cases[] = {
      {"Arial", 0, false, "Liberation Sans"},
      {"Courier New", 0, true, "Liberation Mono"},
      {"Times New Roman", 0, false, "Liberation Serif"},
      {"Courier 10cpi", 2, true, nullptr},  // a printer's own face
      {"Courier 5cpi", 0, true, nullptr},
      {"Ingen Sådan Typsnitt", 2, true, nullptr},
      {"Ingen Sådan Typsnitt", 0, false, nullptr},
  };
  const bool liberation = QFontDatabase::hasFamily(QStringLiteral("Liberation Mono"));
  for (const Case& c : cases) {
    FontSpec fontSpec;
    fontSpec.name = ToWin(QString::fromUtf8(c.face)).bytes();
    fontSpec.pitch = static_cast<std::uint8_t>(c.pitch);
    fontSpec.SetSize(12);
    const QFont font = QtPrinter::ToQFont(fontSpec);
    const QFontInfo info(font);
    // Monospaced when a narrow and a wide letter take the same room.
    const QFontMetrics m(font);
    const bool monospaced =
        m.horizontalAdvance(QStringLiteral("iiii")) == m.horizontalAdvance(QStringLiteral("MMMM"));
    EXPECT_EQ(monospaced, c.fixed) << c.face << " -> " << info.family().toStdString();
    if (c.family != nullptr && liberation) {
      EXPECT_EQ(info.family(), c.family) << c.face;
    }
  }
}

TEST_F(QtPrinterTest, PdfFilesAreNamedByTitleAndTimeAndCancelledOnesRemoved) {
  ASSERT_TRUE(printer_.SetPrinter("PDF", "", "", {}));
  // A job begins with a short title and gets its full one before it ends;
  // the full one names the file.
  printer_.SetTitle("BolvikenW6:BolvikenW64.2024 2404");
  ASSERT_TRUE(printer_.BeginDoc());
  EXPECT_TRUE(printer_.HasHandle());
  printer_.TextOut(10, 10, "hej");
  printer_.SetTitle("BolvikenW6:BolvikenW64.2024 240416: a/b");
  printer_.EndDoc();
  QString first = QString::fromStdString(dir_.path()) +
                  "/text/BolvikenW6_BolvikenW64.2024 240416_ a_b 2026-01-02 03.04.05.pdf";
  EXPECT_EQ(QString::fromStdString(printer_.LastPdfFile()), first);
  EXPECT_EQ(printer_.WrittenFile(), first.toStdString());
  EXPECT_GT(QFileInfo(first).size(), 0);

  // The same title and time again: a number is added, the first file stays.
  ASSERT_TRUE(printer_.BeginDoc());
  printer_.EndDoc();
  QString second = QString::fromStdString(printer_.LastPdfFile());
  EXPECT_TRUE(second.endsWith(" 2026-01-02 03.04.05 (2).pdf")) << second.toStdString();
  EXPECT_TRUE(QFileInfo::exists(second));

  ASSERT_TRUE(printer_.BeginDoc());
  printer_.SetMapMode(MapMode::kLowMetric);
  int mm10 = printer_.TextWidth("MMMMMMMMMM");
  printer_.SetMapMode(MapMode::kPixels);
  int px = printer_.TextWidth("MMMMMMMMMM");
  EXPECT_NEAR(mm10, px * 254.0 / printer_.DpiX(), 2);
  printer_.Abort();
  EXPECT_TRUE(printer_.WrittenFile().empty());
  // Nothing of the cancelled job is left: only the two finished files.
  EXPECT_EQ(QDir(QString::fromStdString(dir_.path()) + "/text")
                .entryList(QDir::Files | QDir::Hidden)
                .size(),
            2);
  EXPECT_TRUE(QFileInfo::exists(first));
}

}  // namespace
}  // namespace printing_test
