// The carton register on real files: a carton that a stored shipment holds
// cannot be deleted, because shipments hold their cartons by record number
// and a freed number passes to the next new carton.
#include "registers/carton_shipment_registers.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QListWidget>
#include <QMainWindow>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "config/konfig.h"
#include "config/printer_settings.h"
#include "platform/printing/qt_printer.h"

#include "registers/pack_files.h"
#include "registers/pack_fixture.h"
#include "support/temp_home.h"

namespace registers {
namespace {

using packing::PaketBuf;
using packing::SkickaBuf;

class PaketRegisterTest : public PackFilesFixture {
 protected:
  // Stores a shipment of that date with an outer carton and inner entries
  // (carton, count); answers its record number.
  std::int32_t AddShipment(const char* date, std::int32_t outer,
                           std::vector<packing::InPaketItem> inner) {
    ClearSkickaBuf();
    SkickaBuf.Date = date;
    SkickaBuf.prec = outer;
    for (std::size_t i = 0; i < inner.size(); ++i) SkickaBuf.pakets[i] = inner[i];
    std::int32_t rec = 0;
    SkickaAdd(true, rec);
    EXPECT_TRUE(isam::IsamSuccess);
    return rec;
  }

  bool CartonLive(std::int32_t rec) {
    bool exst = false;
    bool fileEnd = false;
    PaketFixt(isam::RcRtn, "", rec, exst, fileEnd);
    return exst;
  }

  static std::vector<std::string> Lines(const TPaketRegForm& reg) {
    std::vector<std::string> out;
    for (int i = 0; i < reg.LineCount(); ++i) out.push_back(reg.LineText(i).substr(0, 4));
    return out;
  }
};

TEST_F(PaketRegisterTest, CartonsThatShipmentsHoldAreKeptAndTheRestDeleted) {
  for (const char* name : {"Liten", "Mellan", "Stor", "Kub", "Huge"}) AddCarton(name);
  // Carton 1 was the outer carton of a shipment that has since been deleted;
  // an inner entry with count 0 (the grid writes one for every carton listed)
  // does not hold carton 4.
  AddShipment("2024-04-01", 0, {{2, 3}, {4, 0}});
  std::int32_t gone = AddShipment("2024-03-01", 1, {});
  AddShipment("2024-04-02", 3, {{2, 1}});
  AddShipment("2024-04-03", 0, {{5, -2}});
  SkickaDel(isam::RcRtn, "", gone, true);
  ClearSkickaBuf();
  SkickaBuf.adr[0] = "oberoende";

  TPaketRegForm reg(nullptr);
  reg.show();
  reg.ERegListBox->selectAll();
  QTest::mouseClick(reg.deletebtn, Qt::LeftButton);

  EXPECT_EQ(Lines(reg), (std::vector<std::string>{"0002", "0003", "0005"}));
  EXPECT_EQ(reg.SelectedCount(), 0);
  for (std::int32_t rec : {2, 3, 5}) EXPECT_TRUE(CartonLive(rec)) << rec;
  for (std::int32_t rec : {1, 4}) EXPECT_FALSE(CartonLive(rec)) << rec;
  EXPECT_EQ(host.tones, (std::vector<std::pair<int, int>>{{440, 100}}));
  EXPECT_EQ(reg.StatusText(),
            QString::fromUtf8("Kartong \"Mellan\" används i sändning 0001 \"2024-04-01\". "
                              "Kan ej radera!"));
  // The shipments were read beside the current shipment, not into it.
  EXPECT_EQ(SkickaBuf.adr[0], "oberoende");

  // The outer carton alone: its shipment is named.
  host.tones.clear();
  reg.ERegListBox->item(1)->setSelected(true);
  QTest::mouseClick(reg.deletebtn, Qt::LeftButton);
  EXPECT_EQ(host.tones.size(), 1u);
  EXPECT_EQ(reg.StatusText(), QString::fromUtf8("Kartong \"Stor\" används i sändning 0003 "
                                                "\"2024-04-02\". Kan ej radera!"));
  EXPECT_TRUE(CartonLive(3));
}

TEST_F(PaketRegisterTest, WithoutTheShipmentFileNothingIsDeleted) {
  AddCarton("Liten");
  ClosePackFiles();
  for (const char* ext : {".DAT", ".IX", ".DIA"}) {
    std::filesystem::remove(PackFileName("skicka") + ext);
  }
  OpenPackFiles(false);
  ASSERT_TRUE(FilesOpen);  // the carton file alone

  TPaketRegForm reg(nullptr);
  reg.ERegListBox->selectAll();
  reg.ERegFrameDlgdeletebtnClick();
  EXPECT_EQ(reg.LineCount(), 1);
  EXPECT_TRUE(CartonLive(1));
  EXPECT_EQ(host.tones.size(), 1u);
  EXPECT_EQ(reg.StatusText(), QString::fromUtf8("Sändningarna kan ej läsas. Kan ej radera!"));
}

// A word of a PDF page as pdftotext -bbox reads it, in points from the top left.
struct PdfWord {
  std::string text;  // UTF-8
  double x0, y0, x1;
};

std::vector<PdfWord> ReadPdfWords(const QString& pdf) {
  QProcess proc;
  proc.start(QStringLiteral("pdftotext"), {"-bbox", pdf, "-"});
  EXPECT_TRUE(proc.waitForFinished(30000));
  const QString html = QString::fromUtf8(proc.readAllStandardOutput());
  static const QRegularExpression re(
      R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="[\d.]+">([^<]*)</word>)re");
  std::vector<PdfWord> words;
  for (auto it = re.globalMatch(html); it.hasNext();) {
    const auto m = it.next();
    words.push_back({m.captured(4).toStdString(), m.captured(1).toDouble(),
                     m.captured(2).toDouble(), m.captured(3).toDouble()});
  }
  return words;
}

// The printed carton list read back from the PDF: every carton's number,
// name, sides and volume in columns after the name, each number column
// right-aligned, no side running into the widest name; the file named after
// the register and the date, not after the main window's build stamp.
TEST_F(PaketRegisterTest, PrintedListShowsMeasurementsAndVolumeInColumns) {
  if (QStandardPaths::findExecutable("pdftotext").isEmpty())
    GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  const std::string widest(30, 'W');
  AddCarton("Liten", 10, 10, 10);
  AddCarton(widest.c_str(), 120, 80, 100);
  AddCarton("Mellan", 30, 20, 5);

  test_support::TempHome home;
  platform::MemoryStatus m;
  m.free_physical = m.total_physical = 1ull << 32;
  m.free_address_space = m.total_address_space = 1ull << 40;
  host.memory = m;
  host.now = test_support::At(2026, 12, 14, 1, 15, 30);
  config::ProgramIdent = "BolvikenW6";
  config::InstallPrinterHooks();
  config::KonfigInit(config::kPackProgram, true);
  config::SetZText(config::RapportInst.skrivare.device, "PDF");
  QMainWindow main;  // its caption carries the build stamp
  main.setWindowTitle(QStringLiteral("BolvikenW64.2024 240416 Qt 6.4.2 Dec 14 2026"));

  {
    TPaketRegForm reg(&main);
    reg.ERegListBox->selectAll();
    reg.printbtn->click();
  }
  auto* qt = dynamic_cast<platform::QtPrinter*>(&platform::printer());
  ASSERT_NE(qt, nullptr);
  const QString pdf = QString::fromStdString(qt->LastPdfFile());
  EXPECT_EQ(QFileInfo(pdf).fileName(), QStringLiteral("Kartonger 2026-12-14 15.30.00.pdf"));
  const std::vector<PdfWord> words = ReadPdfWords(pdf);
  config::KonfigExit();
  config::SetPrinterHooks(nullptr);

  const struct Row {
    const char* number;
    std::string name;
    std::vector<std::string> rest;
  } rows[] = {
      {"0001", "Liten", {"10", "\xC3\x97", "10", "\xC3\x97", "10", "cm", "1.00", "L"}},
      {"0002", widest, {"120", "\xC3\x97", "80", "\xC3\x97", "100", "cm", "960.00", "L"}},
      {"0003", "Mellan", {"30", "\xC3\x97", "20", "\xC3\x97", "5", "cm", "3.00", "L"}},
  };
  // Each carton's words on its line, left to right.
  std::vector<std::vector<PdfWord>> lines;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.number);
    auto at = std::find_if(words.begin(), words.end(),
                           [&](const PdfWord& w) { return w.text == r.number; });
    ASSERT_NE(at, words.end());
    std::vector<PdfWord> line;
    for (const PdfWord& w : words) {
      if (std::abs(w.y0 - at->y0) < 2) line.push_back(w);
    }
    std::sort(line.begin(), line.end(),
              [](const PdfWord& a, const PdfWord& b) { return a.x0 < b.x0; });
    std::vector<std::string> texts;
    for (const PdfWord& w : line) texts.push_back(w.text);
    std::vector<std::string> expected = {r.number, r.name};
    expected.insert(expected.end(), r.rest.begin(), r.rest.end());
    ASSERT_EQ(texts, expected);
    lines.push_back(line);
  }
  // Names start in one column; the numbers (sides and volume) end in theirs.
  for (const auto& line : lines) EXPECT_NEAR(line[1].x0, lines[0][1].x0, 0.5);
  for (const std::size_t col : {2u, 4u, 6u, 8u}) {
    for (const auto& line : lines) EXPECT_NEAR(line[col].x1, lines[0][col].x1, 0.5) << col;
  }
  // The widest name ends before the first side begins, with room between.
  EXPECT_LT(lines[1][1].x1 + 5, lines[1][2].x0);
}

}  // namespace
}  // namespace registers
