// The carton register on real files: a carton that a stored shipment holds
// cannot be deleted, because shipments hold their cartons by record number
// and a freed number passes to the next new carton.
#include "registers/carton_shipment_registers.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <cstring>
#include <filesystem>

#include "registers/pack_files.h"
#include "registers/pack_fixture.h"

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

}  // namespace
}  // namespace registers
