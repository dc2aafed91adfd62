// The giro register window on a real giro file: what each kind's register
// lists, deletion through the window, the 199-form limit and the opening
// routine of the menu items.
#include "giro/giro_register.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "giro_fixture.h"

namespace giro {
namespace {

class GiroRegisterTest : public GiroFixture {
 protected:
  static std::vector<std::string> Lines(TEGiroRegForm& reg) {
    std::vector<std::string> out;
    for (int i = 0; i < reg.LineCount(); ++i) out.push_back(reg.LineText(i));
    return out;
  }

  // Opens the register of `kind` through its opening routine; answers the
  // lines the register window listed, or nothing when no window was shown.
  std::vector<std::string> ListedBy(Tgirotyp kind) {
    std::vector<std::string> lines;
    host.modal_script = [&](QDialog& d) {
      auto& reg = dynamic_cast<TEGiroRegForm&>(d);
      EXPECT_EQ(reg.windowTitle().toStdString(), "giroregister");
      EXPECT_EQ(reg.girokd, kind);
      EXPECT_TRUE(GiroOpen);
      lines = Lines(reg);
      return 1;
    };
    OpenGiroReg(nullptr, kind);
    EXPECT_FALSE(GiroOpen);  // closed with the window
    return lines;
  }
};

TEST_F(GiroRegisterTest, EachKindListsTheFormsOfItsFile) {
  OpenGiroFile(plusgiro);
  ASSERT_TRUE(GiroOpen);
  ASSERT_NE(AddForm("123-4567", "Elverket", "A1"), 0);
  ASSERT_NE(AddForm("", "", ""), 0);
  CloseGiroFile();

  // Sorted by the line: the dots of an empty giro number come first.
  const std::vector<std::string> giroP = {"................ XXX", "123-4567........ Elverket_A1"};
  EXPECT_EQ(ListedBy(plusgiro), giroP);
  EXPECT_EQ(ListedBy(postgiro), giroP);
  // The bank giro register starts empty, its files made on first opening.
  EXPECT_TRUE(ListedBy(bankgiro).empty());
  EXPECT_TRUE(std::filesystem::exists(dir.Path("giroB.DAT")));
  EXPECT_EQ(std::count(host.log.begin(), host.log.end(), "modal"), 3);
}

TEST_F(GiroRegisterTest, FilesThatCannotBeOpenedShowNoWindow) {
  OpenGiroFile(bankgiro);
  ASSERT_TRUE(GiroOpen);
  CloseGiroFile();
  std::ofstream(dir.Path("giroB.IX"), std::ios::binary | std::ios::trunc) << "trasig";
  const auto size = std::filesystem::file_size(dir.Path("giroB.DAT"));
  host.log.clear();
  OpenGiroReg(nullptr, bankgiro);
  EXPECT_EQ(std::count(host.log.begin(), host.log.end(), "modal"), 0);  // no window
  EXPECT_EQ(shell::MyMsg.str().rfind("fel med girofilerna: ", 0), 0u) << shell::MyMsg.str();
  EXPECT_NE(shell::MyMsg.str().find(std::to_string(isam::IsamError)), std::string::npos);
  EXPECT_FALSE(GiroOpen);
  EXPECT_EQ(std::filesystem::file_size(dir.Path("giroB.DAT")), size);
}

TEST_F(GiroRegisterTest, DeletingThroughTheWindowNamesTheForm) {
  OpenGiroFile(postgiro);
  ASSERT_TRUE(GiroOpen);
  ASSERT_NE(AddForm("1", "Tele", ""), 0);
  ASSERT_NE(AddForm("2", "Elverket", "A1"), 0);
  TEGiroRegForm reg(nullptr, postgiro);
  ASSERT_EQ(reg.LineCount(), 2);
  reg.ERegListBox->item(0)->setSelected(true);  // "1......... Tele" sorts first
  EXPECT_EQ(reg.EraseEntry(), 1);
  EXPECT_EQ(Lines(reg), (std::vector<std::string>{"2............... Elverket_A1"}));
  EXPECT_EQ(reg.StatusText().toStdString(), "Girot \"Tele_\", raderad...");
  EXPECT_EQ(FindGiro("Tele"), 0);
}

TEST_F(GiroRegisterTest, The200thFormIsRefused) {
  OpenGiroFile(bankgiro);
  ASSERT_TRUE(GiroOpen);
  for (int i = 1; i <= 199; ++i) ASSERT_NE(AddForm("1", "Betalare " + std::to_string(i), ""), 0);
  TEGiroRegForm reg(nullptr, bankgiro);
  host.log.clear();
  reg.ERegFrameDlgnewbtnClick();
  EXPECT_EQ(host.tones.size(), 1u);
  EXPECT_EQ(reg.StatusText().toStdString(), "maxantalet uppnått kan ej addera registerpost!");
  EXPECT_EQ(isam::UsedRecs(GiroFB), 199);
}

}  // namespace
}  // namespace giro
