// Split shipments ("kolli") in the packing program's windows: the shipment
// dialog's parcel lines, OK through the register's store into the parcel
// file, reopening from the stored parcels without a search (and the search
// again when they no longer pack), the picture window's parcel chooser, the
// packing slip's sections, one address label per parcel, the register's
// list line, and a cancelled search that leaves no split behind.
//
// The split here is made by packing chosen parcels (PackPlannedSplit), so
// that the windows are tried on a known split of real cartons.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <memory>

#include "config/konfig.h"
#include "isam/access.h"
#include "pack_fixture.h"
#include "packing/search.h"
#include "packing/split.h"
#include "platform/printing/recording_printer.h"
#include "registers/carton_shipment_registers.h"
#include "registers/counter_window.h"
#include "registers/packing_slip.h"
#include "registers/picture_window.h"
#include "registers/shipment_dialog.h"

namespace registers {
namespace {

using packing::PaketBuf;
using packing::SkickaBuf;
using platform::Drawing;
using ::testing::HasSubstr;
using ::testing::Not;

class KolliTest : public PackFilesFixture {
 protected:
  void SetUp() override {
    PackFilesFixture::SetUp();
    previous_ = platform::SetPrinterObject(&printer);
    config::ProgramIdent = "BolvikenW6";
    config::DefaultRapportInst(1);
    config::DefaultEtikettInst(1);
    // "Par" holds two "Block", no carton holds three.
    par_ = Add("Par", 40, 20, 20, 500, 0);
    block_ = Add("Block", 20, 20, 20, 2000, packing::kFlagNotOuter);
  }
  void TearDown() override {
    platform::SetPrinterObject(previous_);
    PackFilesFixture::TearDown();
  }
  std::int32_t Add(const char* name, int l, int w, int h, int vikt, std::uint8_t flags) {
    return AddCarton(name, l, w, h, flags, vikt);
  }
  // A new shipment of three "Block" in SkickaBuf.
  void NewShipment() {
    ClearSkickaBuf();
    SkickaBuf.adr[0] = "Kund AB";
    SkickaBuf.adr[1] = "Storgatan 1";
    SkickaBuf.pakets[0] = {block_, 3};
    SkickaBuf.npakets = 3;
  }
  // The split of SkickaBuf into "Par" with two and "Par" with one, as the
  // search leaves it: SkickaBuf's carton and weights, the outcome.
  PackingOutcome Split() {
    std::vector<packing::ParcelPlan> plans(2);
    for (auto& [p, n] : {std::pair{&plans[0], 2}, std::pair{&plans[1], 1}}) {
      p->rec = par_;
      p->entry_counts.assign(packing::kInPaketEntries - 1, 0);
      p->entry_counts[0] = n;
    }
    auto grid = std::make_unique<packing::PackGrid>();
    PaketFileSelect cartons;
    packing::NullSearchUi ui;
    packing::SearchLog log;
    EXPECT_TRUE(packing::PackPlannedSplit(cartons, ui, *grid, plans, &log));
    return TakeOutcome(true, *grid, std::move(log));
  }
  // Stores a new split shipment as the register does after the dialog's OK;
  // answers its record number.
  std::int32_t StoreSplitShipment() {
    NewShipment();
    TSkickaDlgForm d(nullptr, true);
    d.AdoptOutcome(true, Split());
    d.okButtonClick();
    std::int32_t rec = 0;
    SkickaAdd(true, rec);
    EXPECT_TRUE(isam::IsamSuccess);
    return rec;
  }
  void Read(std::int32_t rec) {
    bool exst = false, end = false;
    SkickaFixt(isam::RcRtn, "", rec, exst, end);
    ASSERT_TRUE(exst);
  }
  std::vector<std::string> Rows(const QTreeWidget* list) {
    std::vector<std::string> rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
      std::string row;
      for (int c = 0; c < list->columnCount(); ++c)
        row += (c ? "|" : "") + list->topLevelItem(i)->text(c).toStdString();
      rows.push_back(row);
    }
    return rows;
  }
  std::string Printed() const {
    std::string all;
    for (const Drawing* d : printer.Texts())
      if (d->text != "  ") all += d->text + "\n";
    return all;
  }

  platform::RecordingPrinter printer;
  std::int32_t par_ = 0, block_ = 0;

 private:
  platform::Printer* previous_ = nullptr;
};

// The dialog shows the split, OK stores it through the register's store,
// and reopening shows, draws and prints the same parcels without a search.
TEST_F(KolliTest, AStoredSplitSurvivesReopening) {
  NewShipment();
  {
    TSkickaDlgForm d(nullptr, true);
    d.show();
    EXPECT_FALSE(d.parcelList->isVisible());
    const int height = d.height();
    d.AdoptOutcome(true, Split());
    EXPECT_TRUE(d.parcelList->isVisible());
    // The fixed-size dialog grows to hold the parcel lines.
    EXPECT_GE(d.height(), height + d.parcelList->height());
    EXPECT_EQ(d.kolliLabel->text(), "2 kolli");
    EXPECT_EQ(d.edName->text(), "2 kolli");
    EXPECT_EQ(d.edVol->text(), "32");  // two cartons of 16 L
    // Parcel, carton, count, volume, air, gross weight.
    EXPECT_EQ(Rows(d.parcelList),
              (std::vector<std::string>{"1|0001|Par|2|16|0|4,5", "2|0001|Par|1|16|8|2,5"}));
    d.okButtonClick();
    ASSERT_TRUE(SkickaParcels.has_value());
    std::int32_t rec = 0;
    SkickaAdd(true, rec);
    ASSERT_TRUE(isam::IsamSuccess);
    EXPECT_FALSE(SkickaParcels.has_value());
  }
  // Stored: the shipment names two parcels and the first one's carton.
  ClosePackFiles();
  OpenPackFiles(false);
  Read(1);
  EXPECT_EQ(SkickaBuf.kolli, 2);
  EXPECT_EQ(SkickaBuf.prec, par_);
  EXPECT_EQ(SkickaBuf.bruttovikt, 7000);
  std::vector<KolliRec> stored;
  ASSERT_TRUE(ReadParcels("0001", stored));
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0].key.str(), "0001/001");
  EXPECT_EQ(stored[1].key.str(), "0001/002");
  EXPECT_EQ(stored[0].pakets[0].prec, block_);
  EXPECT_EQ(stored[0].pakets[0].antal + stored[1].pakets[0].antal, 3);
  EXPECT_EQ(stored[1].bruttovikt, 2500);

  TSkickaDlgForm d(nullptr, false);
  EXPECT_EQ(d.kolliLabel->text(), "2 kolli");
  EXPECT_EQ(Rows(d.parcelList).size(), 2u);
  // The picture: the stored parcels packed again, one at a time.
  int chooser = -1;
  std::vector<int> shown;
  host.modal_script = [&](QDialog& dlg) -> int {
    auto& form = dynamic_cast<Tritapaketform&>(dlg);
    chooser = form.parcelChooser->count();
    EXPECT_TRUE(form.parcelChooser->isVisibleTo(&form));
    EXPECT_THAT(form.parcelChooser->itemText(1).toStdString(), HasSubstr("kolli 2 av 2"));
    EXPECT_THAT(form.whyNotTitle->text().toStdString(), HasSubstr("2 kolli"));
    for (int k : {1, 0, 5}) {
      form.ShowParcel(k);
      shown.push_back(form.parcel());
      EXPECT_FALSE(form.pictureView->image().isNull());
    }
    return 0;
  };
  d.showPackingButton->click();
  EXPECT_EQ(chooser, 2);
  EXPECT_EQ(shown, (std::vector<int>{1, 0, 0}));  // no parcel 6: the chooser stays
  ASSERT_NE(d.lastSearch, nullptr);
  ASSERT_EQ(d.lastSearch->log.parcels.size(), 2u);
  EXPECT_EQ(d.lastSearch->log.parcels[0].placements.size(), 2u);
  EXPECT_EQ(d.lastSearch->log.parcels[1].placements.size(), 1u);
  EXPECT_NE(d.StatusText().toStdString(), TSkickaDlgForm::kReplannedText);

  // The slip: the parcels in short, then a section each.
  d.packingSlipButton->click();
  const std::string slip = Printed();
  std::size_t at = 0;
  for (const char* s :
       {"2 kolli", "kolli 1: 0001 \"Par\", 2 paket, 16.00 L, luft 0.00 L, 4,5 kg",
        "kolli 2: 0001 \"Par\", 1 paket, 16.00 L, luft 8.00 L, 2,5 kg", "innerpaket",
        "kolli 1 av 2", "innerpaket i kolli 1", "lager 1", "kolli 2 av 2", "innerpaket i kolli 2",
        "lager 1", "varf\xF6r inte mindre"}) {
    const std::size_t found = slip.find(s, at);
    ASSERT_NE(found, std::string::npos) << s << "\n" << slip;
    at = found + 1;
  }
  EXPECT_THAT(slip, Not(HasSubstr("ytterkartong\n")));

  // One label per parcel, each marked and weighed.
  printer.drawings.clear();
  d.adressetikettButton->click();
  EXPECT_EQ(Printed(),
            "Kund AB\nStorgatan 1\nkolli 1 av 2\nvikt 4,5 kg\n"
            "Kund AB\nStorgatan 1\nkolli 2 av 2\nvikt 2,5 kg\n");
}

// The register: its line counts the parcels, its labels are one per parcel,
// editing without a search keeps the parcels, deleting takes them along.
TEST_F(KolliTest, TheRegisterListsLabelsKeepsAndDeletesTheParcels) {
  const std::int32_t rec = StoreSplitShipment();
  NewShipment();
  SkickaBuf.prec = par_;  // a single carton's shipment (a "Par" of two)
  SkickaBuf.pakets[0].antal = 2;
  std::int32_t single = 0;
  SkickaAdd(true, single);
  ASSERT_TRUE(isam::IsamSuccess);

  TSkickaRegForm reg(nullptr);
  ASSERT_EQ(reg.LineCount(), 2);
  EXPECT_THAT(reg.LineText(0), HasSubstr("Kund AB..."));
  EXPECT_THAT(reg.LineText(0), HasSubstr(". 2 kolli 7,0 kg"));
  EXPECT_THAT(reg.LineText(1), Not(HasSubstr("kolli")));
  reg.ERegListBox->selectAll();
  reg.adressetiketterButton->click();
  EXPECT_EQ(Printed(),
            "Kund AB\nStorgatan 1\nkolli 1 av 2\nvikt 4,5 kg\n"
            "Kund AB\nStorgatan 1\nkolli 2 av 2\nvikt 2,5 kg\n"
            "Kund AB\nStorgatan 1\n");

  // Edited as the register edits: the key out, the dialog, the store.
  std::int32_t r = rec;
  SkickaDel(isam::RcRtn, "", r, false);
  {
    TSkickaDlgForm d(nullptr, false);
    d.edadr2->setText(QStringLiteral("Storgatan 2"));
    d.okButtonClick();
  }
  SkickaAdd(false, r);
  ASSERT_TRUE(isam::IsamSuccess);
  Read(rec);
  EXPECT_EQ(SkickaBuf.adr[1].str(), "Storgatan 2");
  EXPECT_EQ(StoredSplit(SkickaBuf).size(), 2u);

  // Deleted: its parcels go too.
  SkickaDel(isam::RcRtn, "", r, true);
  std::vector<KolliRec> left;
  ASSERT_TRUE(ReadParcels("0001", left));
  EXPECT_TRUE(left.empty());
}

// Parcels that no longer pack (a carton made smaller) or no longer add up
// to the list are not used: the search runs instead and says why.
TEST_F(KolliTest, StoredParcelsThatNoLongerPackAreSearchedAgain) {
  const std::int32_t rec = StoreSplitShipment();
  // "Par" now holds one "Block" only.
  bool exst = false, end = false;
  std::int32_t rc = par_;
  PaketFixt(isam::RcRtn, "", rc, exst, end);
  PaketBuf.box.len = 20;
  packing::DeriveBox(PaketBuf.box);
  PaketPut(par_);
  Read(rec);
  TSkickaDlgForm d(nullptr, false);
  d.showPackingClick();
  EXPECT_EQ(d.StatusText().toStdString(), TSkickaDlgForm::kReplannedText);
  ASSERT_NE(d.lastSearch, nullptr);
  EXPECT_TRUE(d.searched);
}

// A search cancelled in the dialog of a stored split leaves no split: OK
// stores the shipment without parcels and the parcel file holds none.
TEST_F(KolliTest, ACancelledSearchLeavesNoHalfSplit) {
  const std::int32_t rec = StoreSplitShipment();
  // A carton of the volume but not the height: its trial runs, and polls.
  Add("Platt", 50, 30, 20, 0, 0);
  Read(rec);
  const int refresh = CounterRefreshMs;
  CounterRefreshMs = 0;
  host.on_events = [] { QCoreApplication::processEvents(); };
  {
    TSkickaDlgForm d(nullptr, false);
    QTimer::singleShot(0, &d, [] { CounterAbort = true; });
    d.searchClick();
    EXPECT_EQ(d.StatusText().toStdString(), TSkickaDlgForm::kSearchCancelledText);
    EXPECT_FALSE(d.parcelList->isVisibleTo(&d));
    d.okButtonClick();
  }
  CounterRefreshMs = refresh;
  host.on_events = nullptr;
  CounterAbort = false;
  std::int32_t r = rec;
  SkickaAdd(false, r);
  Read(rec);
  EXPECT_EQ(SkickaBuf.kolli, 0);
  std::vector<KolliRec> left;
  ASSERT_TRUE(ReadParcels(SkickaBuf.Lnr.view(), left));
  EXPECT_TRUE(left.empty());
}

}  // namespace
}  // namespace registers
