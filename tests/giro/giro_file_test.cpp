// The giro file: the record layout, keys and list lines of forms, opening and
// creating the two giro files, and the record operations of the register
// window on a real fileblock.
#include "giro/giro_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "giro_fixture.h"

namespace giro {
namespace {

TEST(GiroRecordTest, TheRecordIsStoredByteForByte) {
  TGiroRec r;
  std::memset(&r, 0xAB, sizeof r);
  r.DataStatus = 0;
  SetFieldText(r.gtxt, sizeof r.gtxt, "Faktura 12\r\nMars");
  r.TillG = "123-4566";
  r.Lnr = "A12";  // cut to 2
  const auto* b = reinterpret_cast<const unsigned char*>(&r);
  EXPECT_EQ(std::memcmp(b + 4, "Faktura 12\r\nMars", 16), 0);
  EXPECT_EQ(b[4 + 16], 0);
  EXPECT_EQ(b[4 + kGtxtSize - 1], 0);  // the rest of the field is zero
  EXPECT_EQ(b[1507], 8);
  EXPECT_EQ(std::memcmp(b + 1508, "123-4566", 8), 0);
  EXPECT_EQ(b[1662], 2);
  EXPECT_EQ(std::memcmp(b + 1663, "A1", 2), 0);

  // A message longer than the field keeps 1185 characters and its zero.
  SetFieldText(r.gtxt, sizeof r.gtxt, std::string(1300, 'm'));
  EXPECT_EQ(FieldText(r.gtxt, sizeof r.gtxt).size(), 1185u);
  // A field without its zero (a damaged record) reads to its end, no further.
  std::memset(r.gadrtxt, 'a', sizeof r.gadrtxt);
  EXPECT_EQ(FieldText(r.gadrtxt, sizeof r.gadrtxt).size(), kGadrtxtSize);
}

TEST(GiroKeyTest, KeysAndListLines) {
  struct Case {
    const char* tillg;
    const char* mottagare;
    const char* lnr;
    const char* key;
    const char* stored_key;
    const char* line;
  };
  const std::string longPayee(30, 'P');
  const Case cases[] = {
      {"123-4567", "Elverket", "A1", "Elverket_A1", "Elverket_A1", "123-4567........ Elverket_A1"},
      {"123-4567", "Elverket", "", "Elverket", "Elverket", "123-4567........ Elverket"},
      {"", "", "", "", "XXX", "................ "},
      {"", "", "B", "_B", "XXX_B", "................ _B"},
      // A giro number of 16 characters or more stays whole.
      {"1234567890123456789", "Tele", "", "Tele", "Tele", "1234567890123456789 Tele"},
      // The key is cut to 30 with the littera.
      {"1", longPayee.c_str(), "A1", longPayee.c_str(), longPayee.c_str(), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mottagare);
    EXPECT_EQ(GiroKey(c.mottagare, c.lnr), c.key);
    EXPECT_EQ(StoredGiroKey(c.mottagare, c.lnr), c.stored_key);
    if (c.line == nullptr) continue;
    TGiroRec r{};
    r.TillG = c.tillg;
    r.Mottagare = c.mottagare;
    r.Lnr = c.lnr;
    EXPECT_EQ(GiroListLine(r), c.line);
  }
}

using GiroFileTest = GiroFixture;

TEST_F(GiroFileTest, PlusAndPostGiroShareOneFileAndBankGiroHasItsOwn) {
  struct Case {
    Tgirotyp kind;
    const char* base;
  };
  const Case cases[] = {{plusgiro, "giroP"},
                        {postgiro, "giroP"},
                        {postgiro1, "giroP"},
                        {bankgiro, "giroB"},
                        {bankgiro1, "giroB"}};
  for (const Case& c : cases)
    EXPECT_EQ(GiroFileName(c.kind), dir.path() + "/" + c.base) << int(c.kind);

  // A form stored from the plus giro register is found from the post giro
  // register and not from the bank giro register.
  OpenGiroFile(plusgiro);
  ASSERT_TRUE(GiroOpen);
  EXPECT_EQ(GiroFB->desc[0].Length, 1708);
  ASSERT_NE(AddForm("123-4566", "Elverket", "A1"), 0);
  CloseGiroFile();
  OpenGiroFile(postgiro);
  ASSERT_TRUE(GiroOpen);
  EXPECT_NE(FindGiro("Elverket_A1"), 0);
  CloseGiroFile();
  OpenGiroFile(bankgiro);
  ASSERT_TRUE(GiroOpen);
  EXPECT_EQ(FindGiro("Elverket_A1"), 0);
  EXPECT_EQ(isam::UsedRecs(GiroFB), 0);
  for (const char* ext : {".DAT", ".IX", ".DIA"}) {
    EXPECT_TRUE(std::filesystem::exists(dir.Path(std::string("giroP") + ext))) << ext;
    EXPECT_TRUE(std::filesystem::exists(dir.Path(std::string("giroB") + ext))) << ext;
  }
}

TEST_F(GiroFileTest, AFileThatFailsToOpenIsNeverReplaced) {
  OpenGiroFile(plusgiro);
  ASSERT_TRUE(GiroOpen);
  ASSERT_NE(AddForm("1", "Elverket", ""), 0);
  CloseGiroFile();
  const auto datSize = std::filesystem::file_size(dir.Path("giroP.DAT"));

  struct Case {
    const char* what;
    std::function<void()> damage;
  };
  const Case cases[] = {
      {"a damaged index",
       [&] {
         std::ofstream(dir.Path("giroP.IX"), std::ios::binary | std::ios::trunc) << "trasig";
       }},
      {"the index missing", [&] { std::filesystem::remove(dir.Path("giroP.IX")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.damage();
    OpenGiroFile(plusgiro);
    EXPECT_FALSE(GiroOpen);
    EXPECT_EQ(GiroFB, nullptr);
    EXPECT_NE(isam::IsamError, 0);
    EXPECT_EQ(std::filesystem::file_size(dir.Path("giroP.DAT")), datSize);
  }
  EXPECT_FALSE(std::filesystem::exists(dir.Path("giroP.IX")));

  // A fileblock of another record length under the name is refused too.
  isam::KeyDescriptions keys{};
  keys[1].KeyLength = 30;
  isam::CreateFileBlock(GiroFileName(bankgiro), 248, 1, keys);
  ASSERT_TRUE(isam::IsamSuccess);
  OpenGiroFile(bankgiro);
  EXPECT_FALSE(GiroOpen);
  EXPECT_EQ(isam::IsamError, 10011);
}

TEST_F(GiroFileTest, FormsAreKeyedListedAndDeleted) {
  OpenGiroFile(bankgiro);
  ASSERT_TRUE(GiroOpen);
  const std::int32_t empty = AddForm("5555-5551", "", "");
  const std::int32_t withLnr = AddForm("123-4566", "Elverket", "A1");
  const std::int32_t without = AddForm("123-4566", "Elverket", "");
  ASSERT_NE(empty, 0);
  ASSERT_NE(withLnr, 0);
  ASSERT_NE(without, 0);
  // The same payee with and without littera: two keys. An empty payee is
  // stored as "XXX" in the record and the key.
  EXPECT_EQ(FindGiro("Elverket_A1"), withLnr);
  EXPECT_EQ(FindGiro("Elverket"), without);
  EXPECT_EQ(FindGiro("XXX"), empty);
  // A second form under a stored key is refused by the index, and its
  // record is not left behind unlisted.
  EXPECT_EQ(AddForm("1", "Elverket", "A1"), 0);
  EXPECT_EQ(isam::UsedRecs(GiroFB), 3);

  std::int32_t rc = 0;
  bool exst = false, end = false;
  GiroFixt(isam::ClearRtn, "", rc, exst, end);
  std::vector<std::string> listed;
  for (GiroFixt(isam::NextRtn, "", rc, exst, end); !end; GiroFixt(isam::NextRtn, "", rc, exst, end))
    if (exst) listed.push_back(GiroListLine(GiroBuf));
  EXPECT_EQ(listed,
            (std::vector<std::string>{"123-4566........ Elverket", "123-4566........ Elverket_A1",
                                      "5555-5551....... XXX"}));
  // A record number past the end is the end of the file.
  rc = isam::FileLen(GiroFB);
  GiroFixt(isam::RcRtn, "", rc, exst, end);
  EXPECT_FALSE(exst);
  EXPECT_TRUE(end);

  // Deleting names the payee and littera; "_" stands also without a littera.
  struct Del {
    isam::FixtRtnTypes rtn;
    const char* key;
    std::int32_t rec;
    const char* msg;
  };
  const Del dels[] = {
      {isam::RcRtn, "", without, "Girot \"Elverket_\", raderad..."},
      {isam::FindRtn, "Elverket_A1", 0, "Girot \"Elverket_A1\", raderad..."},
      {isam::FindRtn, "XXX", 0, "Girot \"XXX_\", raderad..."},
  };
  for (const Del& d : dels) {
    SCOPED_TRACE(d.msg);
    GiroDel(d.rtn, d.key, d.rec, true);
    EXPECT_TRUE(isam::IsamSuccess);
    EXPECT_EQ(shell::MyMsg.str(), d.msg);
  }
  EXPECT_EQ(isam::UsedRecs(GiroFB), 0);
  // A slot already free, and a key not stored, are not deleted.
  GiroDel(isam::RcRtn, "", without, true);
  EXPECT_FALSE(isam::IsamSuccess);
  GiroDel(isam::FindRtn, "Elverket", 0, true);
  EXPECT_FALSE(isam::IsamSuccess);
}

TEST_F(GiroFileTest, TheRegisterIsFullAt199Forms) {
  OpenGiroFile(plusgiro);
  ASSERT_TRUE(GiroOpen);
  for (int i = 1; i <= 199; ++i) {
    ASSERT_FALSE(GiroFull()) << i;
    ASSERT_NE(AddForm("1", "Betalare " + std::to_string(i), ""), 0) << i;
  }
  GiroBuf.Mottagare = "kvar";
  EXPECT_TRUE(GiroFull());
  EXPECT_TRUE(GiroBuf.Mottagare.empty());  // cleared for the new form
}

}  // namespace
}  // namespace giro
