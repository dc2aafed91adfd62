// The access layer's journal cycle: a register store and a register delete
// each reach the files at one commit, with one flush of each file they change,
// while reads through the engine see them from the first call on. (Their
// crash safety is in crash_test.cpp.)
#include <functional>

#include "isam/access.h"
#include "isam_test_util.h"

namespace {

using namespace isam;
using isam_test::EngineTest;
using isam_test::Keys;
using isam_test::ReadBytes;

class JournalCycleTest : public EngineTest {
 protected:
  std::string name;
  FileBlock* fb = nullptr;
  void SetUp() override {
    EngineTest::SetUp();
    name = Path("cycle");
    MakeFileBlock(name, 32, 2, Keys({{10, false}, {4, true}}));
    ASSERT_TRUE(IsamSuccess);
    Open();
    for (int i = 1; i <= 5; ++i) {
      std::int32_t no = 0;
      AddRec(fb, no, Record(i).data());
      AddKey(fb, 1, no, Key(i));
      AddKey(fb, 2, no, "g");
      ASSERT_TRUE(IsamSuccess) << IsamError;
    }
  }
  void TearDown() override {
    if (fb) CloseFileBlock(fb);
    EngineTest::TearDown();
  }
  void Open() {
    OpenFileBlock(fb, name);
    ASSERT_TRUE(IsamSuccess) << IsamError;
  }
  static std::string Record(int i) {
    std::string rec(32, '\0');
    std::snprintf(rec.data() + 4, 20, "rec%d", i);
    return rec;
  }
  static std::string Key(int i) { return "key" + std::to_string(i); }
  std::string Files() const {
    return ReadBytes(name + ".DAT") + "|" + ReadBytes(name + ".IX") + "|" +
           ReadBytes(name + ".DIA");
  }
};

TEST_F(JournalCycleTest, AStoreAndADeleteReachTheFilesAtOneCommit) {
  struct Case {
    const char* what;
    std::function<void()> change;         // inside the group
    std::function<void()> expectChanged;  // through the engine
    int used;                             // live records it adds
  };
  std::int32_t no = 0;
  const Case cases[] = {
      {"store",
       [&] {
         AddRec(fb, no, Record(0).data());
         ASSERT_TRUE(IsamSuccess) << IsamError;
         EXPECT_EQ(no, 6);
         PutRec(fb, no, Record(6).data());
         AddKey(fb, 1, no, Key(6));
         AddKey(fb, 2, no, "g");
         ASSERT_TRUE(IsamSuccess) << IsamError;
       },
       [&] {
         std::string rec(32, '\0');
         GetRec(fb, 6, rec.data());
         EXPECT_EQ(rec, Record(6)) << "the PutRec over the AddRec";
         std::int32_t ref = 0;
         FindKey(fb, 1, ref, Key(6));
         EXPECT_TRUE(IsamSuccess && ref == 6) << IsamError;
       },
       1},
      {"delete",
       [&] {
         DeleteKey(fb, 1, 3, Key(3));
         DeleteKey(fb, 2, 3, "g");
         DeleteRec(fb, 3);
         ASSERT_TRUE(IsamSuccess) << IsamError;
       },
       [&] {
         std::string rec(32, '\0');
         GetRec(fb, 3, rec.data());
         EXPECT_NE(GetDword(reinterpret_cast<const unsigned char*>(rec.data())), 0)
             << "DataStatus holds the free-chain link";
         std::int32_t ref = 0;
         FindKey(fb, 1, ref, Key(3));
         EXPECT_EQ(IsamError, kKeyNotFound);
       },
       -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string before = Files();
    const std::int64_t flushes = fileio::FlushCount();
    const std::int32_t used = UsedRecs(fb) + c.used;
    {
      JournalCycle cycle(fb);
      c.change();
      EXPECT_EQ(Files(), before) << "nothing written before the commit";
      c.expectChanged();
      EXPECT_EQ(UsedRecs(fb), used);
      cycle.End();
      EXPECT_TRUE(IsamSuccess) << IsamError;
    }
    // The journal, the data file and the index file each flushed once, and
    // the journal emptied once, whatever the number of keys.
    EXPECT_EQ(fileio::FlushCount() - flushes, 4);
    EXPECT_EQ(ReadBytes(name + ".DIA").size(), 1u);
    CloseFileBlock(fb);
    EXPECT_TRUE(isam_test::Sound(name, true));
    Open();
    c.expectChanged();
    EXPECT_EQ(UsedRecs(fb), used);
  }
}

// A close in the middle of a group commits what the group did; the group's
// end after the close touches nothing.
TEST_F(JournalCycleTest, ClosingTheFileblockCommitsAnOpenGroup) {
  {
    JournalCycle cycle(fb);
    std::int32_t no = 0;
    AddRec(fb, no, Record(6).data());
    AddKey(fb, 1, no, Key(6));
    CloseFileBlock(fb);
    EXPECT_TRUE(IsamSuccess) << IsamError;
    EXPECT_EQ(fb, nullptr);
  }
  EXPECT_EQ(ReadBytes(name + ".DIA").size(), 1u);
  Open();
  std::int32_t ref = 0;
  FindKey(fb, 1, ref, Key(6));
  EXPECT_TRUE(IsamSuccess && ref == 6) << IsamError;
}

}  // namespace
