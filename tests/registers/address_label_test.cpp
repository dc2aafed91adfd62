// A shipment's address label, from the shipment dialog and for the selected
// shipments of the shipment register, on the recording printer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "config/konfig.h"
#include "labels/label_sheet.h"
#include "pack_fixture.h"
#include "platform/printing/recording_printer.h"
#include "registers/carton_shipment_registers.h"
#include "registers/shipment_dialog.h"

namespace registers {
namespace {

using platform::Drawing;

class AddressLabelTest : public PackFilesFixture {
 protected:
  void SetUp() override {
    PackFilesFixture::SetUp();
    previous_ = platform::SetPrinterObject(&printer);
    config::ProgramIdent = "BolvikenW6";
    config::DefaultEtikettInst(1);
  }
  void TearDown() override {
    platform::SetPrinterObject(previous_);
    PackFilesFixture::TearDown();
  }

  void AddShipment(std::initializer_list<const char*> adr) {
    ClearSkickaBuf();
    int i = 0;
    for (const char* line : adr) packing::SkickaBuf.adr[i++] = line;
    std::int32_t rec = 0;
    SkickaAdd(true, rec);
    ASSERT_TRUE(isam::IsamSuccess);
  }

  // The label texts drawn, each with the page it is on and the top of its line.
  std::vector<std::string> Printed() const {
    std::vector<std::string> out;
    for (const Drawing* d : printer.Texts())
      if (d->text != "  ") out.push_back(d->text);
    return out;
  }
  int Count(Drawing::Kind kind) const {
    int n = 0;
    for (const Drawing& d : printer.drawings) n += d.kind == kind;
    return n;
  }

  platform::RecordingPrinter printer;

 private:
  platform::Printer* previous_ = nullptr;
};

TEST_F(AddressLabelTest, TheDialogPrintsTheAddressAsItStandsWithoutEmptyLines) {
  ClearSkickaBuf();
  TSkickaDlgForm dlg(nullptr, true);
  dlg.edadr1->setText(QStringLiteral("Anna Andersson"));
  dlg.edadr3->setText(QStringLiteral("123 45 Bolviken"));
  dlg.adressetikettButton->click();
  EXPECT_EQ(Printed(), (std::vector<std::string>{"Anna Andersson", "123 45 Bolviken"}));
  EXPECT_EQ(Count(Drawing::kBegin), 1);
  EXPECT_EQ(Count(Drawing::kEnd), 1);
  EXPECT_EQ(printer.Title(), "BolvikenW6:etiketter");
  // Both lines lie in the first cell of the sheet.
  const labels::CellRect cell = labels::CellOf(config::EtikettInst, 1, 1);
  for (const Drawing* d : printer.Texts()) {
    if (d->text == "  ") continue;
    EXPECT_GE(d->x, cell.left);
    EXPECT_LE(d->y, cell.top);
    EXPECT_GE(d->y, cell.bottom);
  }
  // Printing stores nothing.
  EXPECT_TRUE(packing::SkickaBuf.adr[0].empty());

  printer.drawings.clear();
  host.tones.clear();
  for (QLineEdit* e : {dlg.edadr1, dlg.edadr2, dlg.edadr3, dlg.edadr4}) e->clear();
  dlg.adressetikettClick();
  EXPECT_TRUE(printer.drawings.empty());
  EXPECT_EQ(dlg.StatusMessage().toStdString(), TSkickaDlgForm::kNoAddressText);
  EXPECT_EQ(host.tones.size(), 1u);
}

TEST_F(AddressLabelTest, TheRegisterPrintsTheSelectedShipmentsLabelsInOneJob) {
  AddShipment({"Anna", "Storgatan 1"});
  AddShipment({"Bo"});
  AddShipment({"", "", "", ""});
  AddShipment({"Cecilia", "", "Lysekil"});
  TSkickaRegForm reg(nullptr);
  ASSERT_EQ(reg.LineCount(), 4);

  reg.adressetiketterClick();  // nothing selected: no job
  EXPECT_TRUE(printer.drawings.empty());

  for (int i : {0, 2, 3}) reg.ERegListBox->item(i)->setSelected(true);
  reg.adressetiketterButton->click();
  EXPECT_EQ(Printed(), (std::vector<std::string>{"Anna", "Storgatan 1", "Cecilia", "Lysekil"}));
  EXPECT_EQ(Count(Drawing::kBegin), 1);
  EXPECT_EQ(Count(Drawing::kEnd), 1);
  // Consecutive labels go to consecutive cells: the second starts at cell (1, 2).
  const labels::CellRect second = labels::CellOf(config::EtikettInst, 1, 2);
  for (const Drawing* d : printer.Texts()) {
    if (d->text == "Cecilia") {
      EXPECT_GE(d->x, second.left);
    }
  }
}

}  // namespace
}  // namespace registers
