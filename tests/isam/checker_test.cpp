// The integrity checker: each planted fault in the hand-built fixture is
// reported where it is, warnings (a slot lost to reuse) leave the fileblock
// sound, and the checker never changes a file.
#include "isam_test_util.h"

namespace {

using namespace isam;
using isam_test::EngineTest;
using isam_test::ReadBytes;
using isam_test::WriteBytes;

class CheckerTest : public EngineTest {
 protected:
  std::string name;
  void SetUp() override {
    EngineTest::SetUp();
    name = Path("shop");
    for (const char* ext : {".DAT", ".IX", ".DIA"}) {
      isam_test::fs::copy_file(std::string(BOLVIKEN_TEST_DATA) + "/isam/shop" + ext, name + ext);
    }
  }
  static std::string Dword(std::int32_t v) {
    unsigned char b[4];
    PutDword(b, v);
    return std::string(reinterpret_cast<char*>(b), 4);
  }
};

// Fixture offsets: record r at r*32; page p of the index at p*1060, item i of a
// page at 6 + (i-1)*17 within it (Ref, Child, length byte, 8 key bytes).
TEST_F(CheckerTest, PlantedFaultsAreReportedWhereTheyAre) {
  struct Case {
    const char* what;
    const char* ext;
    std::size_t off;
    std::string bytes;  // empty: append one byte
    bool refs;
    bool sound;
    std::string finding;  // a line of the report
  };
  const std::vector<Case> cases = {
      {"KeysStored off by one", ".IX", 22, Dword(67), false, false,
       "error IX index 1: KeysStored 67 but 68 entries in the tree"},
      {"a key above its successor", ".IX", 1060 + 6 + 9, "k999", false, false,
       "error IX index 1 page 1 item 2: entry out of key order"},
      {"child pointing at the free page", ".IX", 3 * 1060 + 6 + 4, Dword(4), false, false,
       "error IX index 1 page 4: ItemCount 65535 above PageKeys"},
      {"FreeRecs too large", ".DAT", 4, Dword(3), false, false,
       "error DAT: free chain holds 2 slots, count says 3"},
      {"cyclic record chain", ".DAT", 4 * 32, Dword(2), false, false,
       "error DAT record 2: free chain is cyclic"},
      {"data file one byte long", ".DAT", 71 * 32, "", false, false,
       "error DAT: file length 2273 is not FileLen x RecLength = 2272"},
      {"leaf below half full", ".IX", 2 * 1060, std::string("\x01\x00", 2), false, false,
       "error IX index 1 page 2: page less than half full (1 items)"},
      {"record lost to reuse", ".DAT", 5 * 32, Dword(-1), false, true,
       "warning DAT record 5: starts with link -1 but is not in the free chain: slot lost to "
       "reuse"},
      {"entry pointing at a deleted record", ".IX", 1060 + 6, Dword(2), true, false,
       "error IX index 1 page 1 item 1: points at a deleted record"},
      {"the same, without reference checks", ".IX", 1060 + 6, Dword(2), false, true, ""},
      {"free page inside the tree", ".IX", 0, Dword(2), false, false,
       "error IX index 1 page 2: free page is also in the tree"},
  };
  const std::string dat = ReadBytes(name + ".DAT"), ix = ReadBytes(name + ".IX");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(name + ".DAT", dat);
    WriteBytes(name + ".IX", ix);
    std::string f = ReadBytes(name + c.ext);
    if (c.bytes.empty())
      f += '\0';
    else
      f.replace(c.off, c.bytes.size(), c.bytes);
    WriteBytes(name + c.ext, f);
    CheckReport r = CheckFileBlock(name, c.refs);
    EXPECT_EQ(r.sound(), c.sound) << r.Text();
    if (!c.finding.empty()) {
      EXPECT_NE(r.Text().find(c.finding + "\n"), std::string::npos) << r.Text();
    }
    EXPECT_EQ(ReadBytes(name + c.ext), f) << "the checker changes nothing";
  }
}

TEST_F(CheckerTest, AnUndoneDeleteRecKeepsItsRecordWhole) {
  const std::string dat = ReadBytes(name + ".DAT");
  FileBlock* fb = nullptr;
  OpenFileBlock(fb, name, false, false, true, false);
  ASSERT_TRUE(IsamSuccess);
  // DeleteRec's calls: the record's first bytes read, journal write, journal
  // flush, link write, header write...
  fault::FailCall(4);
  DeleteRec(fb, 7);
  fault::Disarm();
  EXPECT_EQ(IsamError, 10002);
  EXPECT_EQ(UsedRecs(fb), 68) << "undone";
  CloseFileBlock(fb);
  // The link went over the record's DataStatus; the undo put it back, so the
  // slot is not lost to reuse.
  EXPECT_EQ(ReadBytes(name + ".DAT"), dat);
  CheckReport r = CheckFileBlock(name);
  EXPECT_TRUE(r.sound()) << r.Text();
  EXPECT_EQ(r.warnings(), 0) << r.Text();
}

}  // namespace
