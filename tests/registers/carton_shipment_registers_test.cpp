// The carton register on real files: a carton that a stored shipment holds
// cannot be deleted, because shipments hold their cartons by record number
// and a freed number passes to the next new carton.
#include "registers/carton_shipment_registers.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>

#include "config/konfig.h"
#include "config/printer_settings.h"
#include "platform/printing/qt_printer.h"

#include "registers/pack_files.h"
#include "registers/pack_fixture.h"
#include "registers/pdf_words.h"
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

std::vector<std::string> Texts(const std::vector<PdfWord>& line) {
  std::vector<std::string> texts;
  for (const PdfWord& w : line) texts.push_back(w.text);
  return texts;
}

// The printed carton list read back from the PDF: every carton's number,
// name, sides and volume in columns after the name, each number column
// right-aligned, no side running into the widest name; a carton with a
// weight, a load or a rule has them on a line of its own below, in columns,
// and a carton without any (as every carton stored before them) prints its
// one line as it always did; the file named after the register and the
// date, not after the main window's build stamp.
TEST_F(PaketRegisterTest, PrintedListShowsMeasurementsAndVolumeInColumns) {
  if (QStandardPaths::findExecutable("pdftotext").isEmpty())
    GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  const std::string widest(30, 'W');
  AddCarton("Liten", 10, 10, 10);
  AddCarton(widest.c_str(), 120, 80, 100);
  AddCarton("Mellan", 30, 20, 5);
  // Cartons with weights, loads and rules, stored as the dialog stores them.
  auto weighed = [this](const char* name, std::int32_t vikt, std::int32_t maxlast,
                        std::uint8_t flaggor) {
    const std::int32_t rec = AddCarton(name, 40, 30, 20);
    PaketBuf.vikt = vikt, PaketBuf.maxlast = maxlast, PaketBuf.flaggor = flaggor;
    PaketPut(rec);
    EXPECT_TRUE(isam::IsamSuccess);
  };
  weighed("Tung", 12500, 15000, packing::kFlagNotOuter | packing::kFlagUpright);
  weighed("L\xE4tt", 350, 0, packing::kFlagUpright);
  weighed("Bara maxlast", 0, 2500, 0);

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
  const std::vector<std::vector<PdfWord>> lines = PdfLines(ReadPdfWords(pdf));
  config::KonfigExit();
  config::SetPrinterHooks(nullptr);

  const std::vector<std::string> box = {"40", "\xC3\x97", "30",    "\xC3\x97",
                                        "20", "cm",       "24.00", "L"};
  const struct Row {
    const char* number;
    std::string name;
    std::vector<std::string> rest;
    std::vector<std::string> below;  // the line below, when the carton has one
  } rows[] = {
      {"0001", "Liten", {"10", "\xC3\x97", "10", "\xC3\x97", "10", "cm", "1.00", "L"}, {}},
      {"0002", widest, {"120", "\xC3\x97", "80", "\xC3\x97", "100", "cm", "960.00", "L"}, {}},
      {"0003", "Mellan", {"30", "\xC3\x97", "20", "\xC3\x97", "5", "cm", "3.00", "L"}, {}},
      {"0004",
       "Tung",
       box,
       {"vikt", "12500", "g", "maxlast", "15,0", "kg", "ej", "ytterkartong,", "denna", "sida",
        "upp"}},
      {"0005", "L\xC3\xA4tt", box, {"vikt", "350", "g", "denna", "sida", "upp"}},
      {"0006", "Bara maxlast", box, {"maxlast", "2,5", "kg"}},
  };
  // Each carton's line, and the line below it: its weights, or the next carton.
  std::vector<std::vector<PdfWord>> cartonLines;
  std::map<std::string, std::vector<PdfWord>> belowLines;
  for (std::size_t r = 0; r < std::size(rows); ++r) {
    const Row& row = rows[r];
    SCOPED_TRACE(row.number);
    auto at = std::find_if(lines.begin(), lines.end(), [&](const std::vector<PdfWord>& l) {
      return l.front().text == row.number;
    });
    ASSERT_NE(at, lines.end());
    std::vector<std::string> expected = {row.number};
    // A name of several words reads as several.
    for (const QString& w : QString::fromStdString(row.name).split(' '))
      expected.push_back(w.toStdString());
    expected.insert(expected.end(), row.rest.begin(), row.rest.end());
    ASSERT_EQ(Texts(*at), expected);
    cartonLines.push_back(*at);
    ASSERT_NE(at + 1, lines.end());
    if (row.below.empty()) {
      if (r + 1 < std::size(rows)) {
        EXPECT_EQ(at[1].front().text, rows[r + 1].number);
      }
    } else {
      EXPECT_EQ(Texts(at[1]), row.below);
      belowLines[row.number] = at[1];
    }
  }
  // Names start in one column; the numbers (sides and volume) end in theirs.
  for (std::size_t i = 0; i < 3; ++i) {
    const auto& line = cartonLines[i];
    EXPECT_NEAR(line[1].x0, cartonLines[0][1].x0, 0.5);
    for (const std::size_t col : {2u, 4u, 6u, 8u}) {
      EXPECT_NEAR(line[col].x1, cartonLines[0][col].x1, 0.5) << col;
    }
  }
  // The widest name ends before the first side begins, with room between.
  EXPECT_LT(cartonLines[1][1].x1 + 5, cartonLines[1][2].x0);
  // The lines below start under the names; weights, loads and rules each
  // keep a column, the numbers right-aligned.
  const auto& tung = belowLines["0004"];
  const auto& latt = belowLines["0005"];
  const auto& load = belowLines["0006"];
  EXPECT_NEAR(tung[0].x0, cartonLines[0][1].x0, 0.5);
  EXPECT_NEAR(latt[1].x1, tung[1].x1, 0.5);  // the grams
  EXPECT_NEAR(load[0].x0, tung[3].x0, 0.5);  // "maxlast"
  EXPECT_NEAR(load[1].x1, tung[4].x1, 0.5);  // the kilograms
  EXPECT_NEAR(latt[3].x0, tung[6].x0, 0.5);  // the rules
  EXPECT_LT(tung[5].x1 + 5, tung[6].x0);
}

}  // namespace
}  // namespace registers
