// Weights, loads, outer cartons and upright boxes in the packing program's
// windows: the carton dialog's fields and refusals, the list lines, the
// shipment dialog's weights after a search, the packing slip and the
// address label; and files written before weights, which open, show,
// search and print as they did.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

#include "config/konfig.h"
#include "isam/access.h"
#include "pack_fixture.h"
#include "packing/search.h"
#include "platform/printing/recording_printer.h"
#include "platform/qt_text.h"
#include "registers/carton_dialog.h"
#include "registers/carton_shipment_registers.h"
#include "registers/packing_slip.h"
#include "registers/shipment_dialog.h"
#include "report/writer.h"

namespace registers {
namespace {

using packing::PaketBuf;
using packing::SkickaBuf;
using platform::Drawing;

class WeightsTest : public PackFilesFixture {
 protected:
  void SetUp() override {
    PackFilesFixture::SetUp();
    previous_ = platform::SetPrinterObject(&printer);
    config::ProgramIdent = "BolvikenW6";
    config::DefaultRapportInst(1);
    config::DefaultEtikettInst(1);
  }
  void TearDown() override {
    platform::SetPrinterObject(previous_);
    PackFilesFixture::TearDown();
  }
  // A carton with a weight, a load and flags.
  std::int32_t Add(const char* name, int l, int w, int h, int vikt, int maxlast = 0,
                   std::uint8_t flags = 0) {
    return AddCarton(name, l, w, h, flags, vikt, maxlast);
  }
  std::string Printed() const {
    std::string all;
    for (const Drawing* d : printer.Texts())
      if (d->text != "  ") all += d->text + "\n";
    return all;
  }
  platform::RecordingPrinter printer;

 private:
  platform::Printer* previous_ = nullptr;
};

TEST_F(WeightsTest, TheCartonDialogTakesWeightLoadAndFlags) {
  packing::ClearPaketBuf();
  TPaketDlgForm d(nullptr, true);
  // 1250 g reads 1,2 kg: a half goes to the even neighbour.
  // A new carton: no weight, no limit, an outer carton that may turn.
  EXPECT_EQ(d.edVikt->text(), "");
  EXPECT_EQ(d.edMaxlast->text(), "");
  EXPECT_TRUE(d.cbYtter->isChecked());
  EXPECT_FALSE(d.cbUpp->isChecked());
  // The validators refuse nonsense as it is typed.
  struct Typed {
    QLineEdit* edit;
    QString text;
    bool taken;
  } typed[] = {
      {d.edVikt, "1250", true},      {d.edVikt, "12.5", false},   {d.edVikt, "-3", false},
      {d.edVikt, "1000001", false},  {d.edMaxlast, "15,5", true}, {d.edMaxlast, "15.5", true},
      {d.edMaxlast, "15,55", false}, {d.edMaxlast, "kg", false},  {d.edMaxlast, "12345", false},
  };
  for (const Typed& t : typed) {
    QString text = t.text;
    int pos = 0;
    EXPECT_EQ(t.edit->validator()->validate(text, pos) == QValidator::Acceptable, t.taken)
        << t.text.toStdString();
  }
  d.edName->setText(QStringLiteral("Vas"));
  d.edVikt->setText(QStringLiteral("1250"));
  d.edMaxlast->setText(QStringLiteral("0"));
  d.okButtonClick();
  EXPECT_TRUE(d.isVisible() || d.result() != QDialog::Accepted);
  EXPECT_EQ(d.StatusMessage().toStdString(), TPaketDlgForm::kZeroLoadText);
  d.edMaxlast->setText(QStringLiteral("15,5"));
  d.cbYtter->setChecked(false);
  d.cbUpp->setChecked(true);
  d.okButtonClick();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(PaketBuf.vikt, 1250);
  EXPECT_EQ(PaketBuf.maxlast, 15500);
  EXPECT_EQ(PaketBuf.flaggor, packing::kFlagNotOuter | packing::kFlagUpright);
  EXPECT_EQ(CartonWeightColumns(PaketBuf),
            "vikt 1,2 kg maxlast 15,5 kg ej ytterkartong denna sida upp");
}

// Files written before weights: the carton and shipment dialogs show them
// without weights, OK stores every byte as it was, and the lists read as
// before.
TEST_F(WeightsTest, OldFilesRoundTripThroughTheDialogs) {
  ClosePackFiles();
  for (const char* f : {"paket.DAT", "paket.IX", "skicka.DAT", "skicka.IX"}) {
    std::filesystem::copy_file(std::string(BOLVIKEN_TEST_DATA) + "/pack_old/" + f,
                               dir.path() + "/" + f,
                               std::filesystem::copy_options::overwrite_existing);
  }
  OpenPackFiles(false);
  ASSERT_TRUE(FilesOpen);
  for (std::int32_t rec = 1; rec <= 5; ++rec) {
    bool exst = false, end = false;
    std::int32_t rc = rec;
    PaketFixt(isam::RcRtn, "", rc, exst, end);
    ASSERT_TRUE(exst);
    const packing::PaketRec before = PaketBuf;
    EXPECT_EQ(CartonWeightColumns(before), "");
    TPaketDlgForm d(nullptr, false);
    EXPECT_EQ(d.edVikt->text(), "");
    EXPECT_TRUE(d.cbYtter->isChecked());
    d.okButtonClick();
    EXPECT_EQ(std::memcmp(&before, &PaketBuf, sizeof before), 0) << "carton " << rec;
  }
  for (std::int32_t rec = 1; rec <= 3; ++rec) {
    bool exst = false, end = false;
    std::int32_t rc = rec;
    SkickaFixt(isam::RcRtn, "", rc, exst, end);
    ASSERT_TRUE(exst);
    const packing::SkickaRec before = SkickaBuf;
    TSkickaDlgForm d(nullptr, false);
    EXPECT_EQ(d.edViktinner->text(), "");
    EXPECT_EQ(d.edBrutto->text(), "");
    // A search on cartons without weights writes no weight.
    d.searchClick();
    EXPECT_EQ(SkickaBuf.innervikt, 0);
    EXPECT_EQ(SkickaBuf.bruttovikt, 0);
    EXPECT_EQ(SkickaBuf.utanvikt, 0);
    EXPECT_EQ(AddressLabelText(SkickaBuf).find("vikt"), std::string::npos);
    d.okButtonClick();
    packing::SkickaRec want = before;
    if (rec == 3) {
      // No single carton holds it: the search now splits it, and OK keeps
      // the first parcel's carton and the parcels' air.
      want.prec = SkickaBuf.prec;
      want.airvolume = SkickaBuf.airvolume;
      // and names its parcels, which the store writes to the parcel file.
      EXPECT_GE(SkickaBuf.kolli, 2);
      want.kolli = SkickaBuf.kolli;
    }
    EXPECT_EQ(std::memcmp(&want, &SkickaBuf, sizeof want), 0) << "shipment " << rec;
  }
}

// The shipment's weights after a search: the dialog's fields, the slip and
// the label; with a carton that has no weight the slip says so rather than
// printing a total.
TEST_F(WeightsTest, TheShipmentDialogSlipAndLabelGiveTheGrossWeight) {
  const std::int32_t sko = Add("Sko", 30, 20, 10, 1200);
  const std::int32_t bok = Add("Bok", 25, 18, 4, 0);
  Add("Sko-kartong", 30, 20, 10, 0, 0, packing::kFlagNotOuter);
  Add("Liten", 40, 30, 20, 400, 3000);
  Add("Mellan", 60, 40, 20, 700);
  struct Case {
    const char* what;
    int skor, bocker;
    const char *inner, *gross, *slip, *label;
  } cases[] = {
      {"all weighed: Liten holds 3 kg, Mellan is chosen", 3, 0, "3,6", "4,3",
       "vikt:\n4,3 kg brutto, inneh\xE5ll 3,6 kg\n", "vikt 4,3 kg"},
      {"two books without weight", 2, 2, "2,4", "saknas f\xF6r 2 paket",
       "vikt saknas f\xF6r 2 paket\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearSkickaBuf();
    SkickaBuf.adr[0] = "Kund AB";
    SkickaBuf.pakets[0] = {sko, c.skor};
    SkickaBuf.pakets[1] = {bok, c.bocker};
    TSkickaDlgForm d(nullptr, true);
    d.searchClick();
    EXPECT_EQ(d.edViktinner->text(), platform::FromWin(Win1252View(c.inner)));
    EXPECT_EQ(d.edBrutto->text(), platform::FromWin(Win1252View(c.gross)));
    printer.drawings.clear();
    d.packingSlipClick();
    EXPECT_NE(Printed().find(c.slip), std::string::npos) << Printed();
    printer.drawings.clear();
    d.adressetikettClick();
    const std::string label = Printed();
    EXPECT_EQ(label, std::string("Kund AB\n") + (*c.label ? std::string(c.label) + "\n" : ""));
  }
}

}  // namespace
}  // namespace registers
