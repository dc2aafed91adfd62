// A day at the desk, through the real windows on real files: create the data
// files, enter three cartons in the carton register, enter a shipment with
// counts chosen in the inner-carton grid, search for its outer carton, store
// it, open it again, and print the carton list.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <cstring>

#include "base/messages.h"
#include "config/konfig.h"
#include "isam/checker.h"
#include "platform/printing/printer.h"
#include "platform/printing/recording_printer.h"
#include "registers/carton_dialog.h"
#include "registers/carton_shipment_registers.h"
#include "registers/inner_carton_grid.h"
#include "registers/main_window.h"
#include "registers/pack_files.h"
#include "registers/picture_window.h"
#include "registers/shipment_dialog.h"
#include "support/global_state.h"
#include "support/recording_host.h"
#include "support/temp_home.h"

namespace registers {
namespace {

using packing::PaketBuf;
using packing::SkickaBuf;

struct Carton {
  const char* name;
  const char* l;
  const char* w;
  const char* h;
};

class EndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host.now = test_support::At(2024, 4, 8, 1, 10);
    shell::MyMsg = "";
    shell::LastShownMsg = "";
    previous_printer = platform::SetPrinterObject(&printer);
  }
  void TearDown() override { platform::SetPrinterObject(previous_printer); }

  // Plays every modal window by its kind; `onRegister` plays the register window.
  void Script(std::function<int(QDialog&)> onRegister) {
    host.modal_script = [this, onRegister](QDialog& d) -> int {
      if (auto* dlg = dynamic_cast<TPaketDlgForm*>(&d)) return PlayCarton(*dlg);
      if (auto* grid = dynamic_cast<TPaketSelectDlg*>(&d)) return PlayGrid(*grid);
      if (auto* dlg = dynamic_cast<TSkickaDlgForm*>(&d)) return PlayShipment(*dlg);
      if (dynamic_cast<Tritapaketform*>(&d) != nullptr) {
        pictures_shown++;
        return QDialog::Accepted;
      }
      return onRegister(d);
    };
  }

  int PlayCarton(TPaketDlgForm& dlg) {
    const Carton& c = cartons[next_carton++];
    dlg.edName->setText(QString::fromUtf8(c.name));
    dlg.edLength->setText(QString::fromLatin1(c.l));
    dlg.edwidth->setText(QString::fromLatin1(c.w));
    dlg.edheight->setText(QString::fromLatin1(c.h));
    dlg.okButtonClick();
    return dlg.result();
  }

  int PlayGrid(TPaketSelectDlg& grid) {
    EXPECT_EQ(grid.nitems, 3);
    // Two of the small carton and one of the middle one.
    grid.sgPaketSkicka->item(1, TPaketSelectDlg::kColCount)->setText(QStringLiteral("2"));
    grid.sgPaketSkicka->item(2, TPaketSelectDlg::kColCount)->setText(QStringLiteral("1"));
    grid.btnOkClick();
    return grid.result();
  }

  int PlayShipment(TSkickaDlgForm& dlg) {
    if (!dlg.adding) {
      reopened = {dlg.edLnr->text(), dlg.edName->text(), dlg.edVol->text(), dlg.edLuft->text()};
      dlg.cancelButtonClick();
      return dlg.result();
    }
    dlg.edadr1->setText(QStringLiteral("Kund AB"));
    dlg.edadr2->setText(QString::fromUtf8("Storgatan 1, 123 45 Småby"));
    dlg.innerCartonsClick();
    dlg.searchClick();
    search_status = dlg.StatusText();
    dlg.okButtonClick();
    return dlg.result();
  }

  test_support::TempHome home;
  test_support::GlobalState state;
  test_support::RecordingHost host;
  platform::RecordingPrinter printer;
  platform::Printer* previous_printer = nullptr;
  std::vector<Carton> cartons = {
      {"Liten", "10", "10", "10"}, {"Mellan", "30", "20", "10"}, {"Stor", "40", "30", "20"}};
  std::size_t next_carton = 0;
  int pictures_shown = 0;
  QString search_status;
  std::vector<QString> reopened;
};

TEST_F(EndToEndTest, CartonsShipmentSearchStoreReopenAndPrint) {
  TMainForm form;
  host.box_answers = {platform::kResultYes};
  form.createFilesClick();
  ASSERT_TRUE(FilesOpen);

  // Three cartons through the carton register and its dialog.
  std::vector<std::string> cartonLines;
  Script([&](QDialog& d) {
    auto& reg = dynamic_cast<TPaketRegForm&>(d);
    for (int i = 0; i < 3; ++i) reg.ERegFrameDlgnewbtnClick();
    for (int i = 0; i < reg.LineCount(); ++i) cartonLines.push_back(reg.LineText(i));
    // Print the whole list.
    reg.ERegListBox->selectAll();
    reg.ERegFrameDlgprintbtnClick();
    reg.closebtn->click();
    return reg.result();
  });
  form.mnuRegPaketClick();
  EXPECT_EQ(cartonLines, (std::vector<std::string>{"0001. Liten.......................... ",
                                                   "0002. Mellan......................... ",
                                                   "0003. Stor........................... "}));
  // The printed list: each carton's number, name, sides and volume.
  std::vector<std::string> printed;
  for (const platform::Drawing* d : printer.Texts()) printed.push_back(d->text);
  for (const char* text : {"0001", "Liten", "0002", "Mellan", "0003", "Stor", "40", "30", "20",
                           "24.00", "6.00", "1.00", "cm", "L"}) {
    EXPECT_NE(std::find(printed.begin(), printed.end(), text), printed.end()) << text;
  }

  // One shipment: counts in the grid, the search, OK.
  std::vector<std::string> shipmentLines;
  Script([&](QDialog& d) {
    auto& reg = dynamic_cast<TSkickaRegForm&>(d);
    reg.ERegFrameDlgnewbtnClick();
    for (int i = 0; i < reg.LineCount(); ++i) shipmentLines.push_back(reg.LineText(i));
    return reg.result();
  });
  form.mnuRegSkickaClick();
  EXPECT_TRUE(search_status.startsWith(QStringLiteral("Packtiden= ")))
      << search_status.toStdString();
  EXPECT_EQ(pictures_shown, 1);
  EXPECT_EQ(shipmentLines,
            (std::vector<std::string>{"0001. 2024-04-08. Kund AB........................"}));

  // The stored shipment, field by field.
  std::int32_t rc = 1;
  bool exst = false;
  bool end = false;
  SkickaFixt(isam::RcRtn, "", rc, exst, end);
  ASSERT_TRUE(exst);
  EXPECT_EQ(SkickaBuf.Lnr, "0001");
  EXPECT_EQ(SkickaBuf.Date, "2024-04-08");
  EXPECT_EQ(SkickaBuf.adr[0], "Kund AB");
  EXPECT_EQ(SkickaBuf.adr[1],
            "Storgatan 1, 123 45 Sm\xE5"
            "by");
  EXPECT_TRUE(SkickaBuf.adr[2].empty());
  EXPECT_EQ(SkickaBuf.npakets, 3);
  EXPECT_EQ(SkickaBuf.pakets[0].prec, 1);
  EXPECT_EQ(SkickaBuf.pakets[0].antal, 2);
  EXPECT_EQ(SkickaBuf.pakets[1].prec, 2);
  EXPECT_EQ(SkickaBuf.pakets[1].antal, 1);
  EXPECT_EQ(SkickaBuf.pakets[2].prec, 3);
  EXPECT_EQ(SkickaBuf.pakets[2].antal, 0);
  EXPECT_EQ(SkickaBuf.pakets[3].prec, 0);
  EXPECT_EQ(SkickaBuf.prec, 3);  // 8 litres inside: the 24-litre carton
  EXPECT_EQ(SkickaBuf.innervolume, 8.0);
  EXPECT_EQ(SkickaBuf.airvolume, 16.0);

  // Opened again, the shipment shows its carton.
  Script([&](QDialog& d) {
    auto& reg = dynamic_cast<TSkickaRegForm&>(d);
    reg.ERegListBox->item(0)->setSelected(true);
    reg.ERegFrameDlgchangebtnClick();
    return reg.result();
  });
  form.mnuRegSkickaClick();
  EXPECT_EQ(reopened, (std::vector<QString>{QStringLiteral("0003"), QStringLiteral("Stor"),
                                            QStringLiteral("24"), QStringLiteral("16")}));
  // Cancelling the change rewrote the record and its key unchanged.
  rc = 0;
  SkickaFixt(isam::FindRtn, "0001", rc, exst, end);
  EXPECT_TRUE(exst);
  EXPECT_EQ(SkickaBuf.prec, 3);

  form.FormDestroy();
  for (const char* base : {"paket", "skicka"}) {
    std::string name = home.docs() + "/BolvikenW6/data/" + base;
    EXPECT_TRUE(isam::CheckFileBlock(name, true).sound()) << base;
  }
}

}  // namespace
}  // namespace registers
