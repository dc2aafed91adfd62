// The parcel's gross weight on paper: the packing slip and the address
// label of a shipment printed on the "PDF" printer from the shipment
// dialog, and read back from the files.
#include <gtest/gtest.h>

#include <QStandardPaths>
#include <algorithm>

#include "config/konfig.h"
#include "config/printer_settings.h"
#include "platform/printing/qt_printer.h"
#include "registers/pack_fixture.h"
#include "registers/pdf_words.h"
#include "registers/shipment_dialog.h"
#include "support/temp_home.h"

namespace registers {
namespace {

using packing::PaketBuf;
using packing::SkickaBuf;

class WeightsPdfTest : public PackFilesFixture {
 protected:
  void SetUp() override {
    PackFilesFixture::SetUp();
    platform::MemoryStatus m;
    m.free_physical = m.total_physical = 1ull << 32;
    m.free_address_space = m.total_address_space = 1ull << 40;
    host.memory = m;
    config::ProgramIdent = "BolvikenW6";
    config::InstallPrinterHooks();
    config::KonfigInit(config::kPackProgram, true);
    config::SetZText(config::RapportInst.skrivare.device, "PDF");
    config::SetZText(config::EtikettInst.skrivare.device, "PDF");
  }
  void TearDown() override {
    config::KonfigExit();
    config::SetPrinterHooks(nullptr);
    PackFilesFixture::TearDown();
  }

  std::int32_t Add(const char* name, int l, int w, int h, int vikt, int maxlast = 0) {
    const std::int32_t rec = AddCarton(name, l, w, h);
    PaketBuf.vikt = vikt;
    PaketBuf.maxlast = maxlast;
    PaketPut(rec);
    EXPECT_TRUE(isam::IsamSuccess);
    return rec;
  }

  // The lines of the PDF file the last job wrote, as texts.
  static std::vector<std::string> PrintedLines() {
    auto* qt = dynamic_cast<platform::QtPrinter*>(&platform::printer());
    EXPECT_NE(qt, nullptr);
    if (qt == nullptr) return {};
    std::vector<std::string> lines;
    for (const auto& line : PdfLines(ReadPdfWords(QString::fromStdString(qt->LastPdfFile()))))
      lines.push_back(LineText(line));
    return lines;
  }

  test_support::TempHome home;
};

// The slip gives the gross weight and the contents' weight, or, while a
// carton has no weight, how many lack one instead of a false total; the
// label prints the gross weight under the address only when it is whole.
TEST_F(WeightsPdfTest, TheSlipAndTheLabelPrintTheGrossWeight) {
  if (QStandardPaths::findExecutable("pdftotext").isEmpty())
    GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  const std::int32_t sko = Add("Sko", 30, 20, 10, 1200);
  const std::int32_t bok = Add("Bok", 25, 18, 4, 0);
  Add("Liten", 40, 30, 20, 400, 3000);  // too weak for three pairs of shoes
  Add("Mellan", 60, 40, 20, 700);
  const struct Case {
    const char* what;
    int skor, bocker;
    const char* slip;   // the slip's weight, UTF-8
    const char* label;  // the label's line under the address, "" none
  } cases[] = {
      {"every carton weighed", 3, 0, "4,3 kg brutto, inneh\u00e5ll 3,6 kg", "vikt 4,3 kg"},
      {"two books without weight", 2, 2, "vikt saknas f\u00f6r 2 paket", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearSkickaBuf();
    SkickaBuf.adr[0] = "Kund AB";
    SkickaBuf.adr[1] = "Storgatan 1";
    SkickaBuf.pakets[0] = {sko, c.skor};
    SkickaBuf.pakets[1] = {bok, c.bocker};
    TSkickaDlgForm d(nullptr, true);
    d.searchClick();

    d.packingSlipClick();
    std::vector<std::string> slip = PrintedLines();
    std::string all;
    for (const std::string& l : slip) all += l + "\n";
    SCOPED_TRACE(all);
    EXPECT_NE(all.find(c.slip), std::string::npos);
    // No total where weights are missing.
    if (std::string(c.slip).find("saknas") != std::string::npos) {
      EXPECT_EQ(all.find("brutto"), std::string::npos);
    }

    d.adressetikettClick();
    const std::vector<std::string> label = PrintedLines();
    std::vector<std::string> expected = {"Kund AB", "Storgatan 1"};
    if (*c.label) expected.emplace_back(c.label);
    EXPECT_EQ(label, expected);
  }
}

}  // namespace
}  // namespace registers
