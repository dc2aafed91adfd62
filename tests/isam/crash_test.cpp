// Crash safety of every changing operation, and of the access layer's groups
// (a register store, a register delete) that share one journal cycle: the
// power goes at every write and flush point (the unflushed writes lost, the
// write torn, or everything kept), the fileblock is reopened as by a restarted
// program, and it must be sound and equal to the state before or the state
// after the whole operation or group. And an I/O error at every primitive
// call: the call reports an undone number (10001..10004) and the fileblock is
// as before.
//
// The indexes here have PageKeys 4 (a legal key header, patched after
// MakeFileBlock) so that a handful of keys builds trees of several levels and
// every restructuring happens within a small file.
#include <algorithm>
#include <functional>

#include "isam/access.h"
#include "isam_test_util.h"

namespace {

using namespace isam;
using isam_test::EngineTest;
using isam_test::Keys;
using isam_test::ReadBytes;
using isam_test::WriteBytes;

std::string K(int i) {
  char b[16];
  std::snprintf(b, sizeof b, "key%04d", i);
  return b;
}

struct Files {
  std::string dat, ix, dia;
};

// A caller's view of the fileblock: header counts, free chain, live records
// byte for byte, every index's entries in order. A free slot counts only by
// its place in the chain (the rest of its bytes mean nothing).
isam_test::Snapshot View(FileBlock* fb) {
  isam_test::Snapshot s = isam_test::Take(fb);
  for (std::int32_t r : s.chain) {
    if (r >= 1 && r <= std::int32_t(s.records.size())) s.records[r - 1] = "<free>";
  }
  return s;
}

class CrashTest : public EngineTest {
 protected:
  std::string name;

  // A fileblock of 32-byte records with index 1 (key length 10, PageKeys
  // `pageKeys`) and index 2 (key length 4, duplicates).
  void MakeBase(int pageKeys) {
    name = Path("crash");
    MakeFileBlock(name, 32, 2, Keys({{10, false}, {4, true}}));
    ASSERT_TRUE(IsamSuccess);
    if (pageKeys != 62) {
      std::string ix = ReadBytes(name + ".IX");
      auto* h = reinterpret_cast<unsigned char*>(ix.data());
      PutDword(h + 12, PageLengthFor(10, pageKeys));
      PutWord(h + 26, static_cast<std::uint16_t>(pageKeys));
      // Index 2's header moves to the new section offset.
      std::string h2 = ix.substr(PageLengthFor(10), 28);
      ix = ix.substr(0, 28) + std::string(PageLengthFor(10, pageKeys) - 28, '\0') + h2 +
           std::string(PageLengthFor(4) - 28, '\0');
      WriteBytes(name + ".IX", ix);
    }
  }
  FileBlock* Open() {
    FileBlock* fb = nullptr;
    OpenFileBlock(fb, name, false, false, true, false);
    EXPECT_TRUE(IsamSuccess) << IsamError;
    return fb;
  }
  std::int32_t AddRecord(FileBlock* fb, int tag) {
    std::string rec(32, '\0');
    std::snprintf(rec.data() + 4, 20, "rec%d", tag);
    std::int32_t no = 0;
    AddRec(fb, no, rec.data());
    EXPECT_TRUE(IsamSuccess) << IsamError;
    return no;
  }
  Files Save() {
    return {ReadBytes(name + ".DAT"), ReadBytes(name + ".IX"), ReadBytes(name + ".DIA")};
  }
  void Load(const Files& f) {
    WriteBytes(name + ".DAT", f.dat);
    WriteBytes(name + ".IX", f.ix);
    WriteBytes(name + ".DIA", f.dia);
  }

  using Op = std::function<void(FileBlock*)>;

  // Runs `op` on the saved base once to learn its points and its result.
  struct Probe {
    std::int64_t calls = 0, points = 0;
    isam_test::Snapshot before, after;
    TreeStats stats;
    std::int32_t indexFreeBefore = 0;  // free pages of index 1 before the operation
  };
  // `result` is the error the operation ends with when nothing fails (a
  // register store whose key is refused keeps reporting it).
  Probe Run(const Files& base, const Op& op, std::int32_t result = 0) {
    Probe p;
    Load(base);
    Restart();
    FileBlock* fb = Open();
    p.before = View(fb);
    p.indexFreeBefore = fb->desc[1].FreeCount;
    TreeStats s0 = treeStats();
    fault::StartCounting();
    op(fb);
    p.calls = fault::Calls();
    p.points = fault::WriteFlushPoints();
    fault::Disarm();
    EXPECT_EQ(IsamError, result) << "the operation itself";
    p.after = View(fb);
    TreeStats s1 = treeStats();
    p.stats = {s1.splits - s0.splits,
               s1.rootSplits - s0.rootSplits,
               s1.redistributions - s0.redistributions,
               s1.borrows - s0.borrows,
               s1.merges - s0.merges,
               s1.rootCollapses - s0.rootCollapses,
               s1.innerDeletes - s0.innerDeletes};
    CloseFileBlock(fb);
    return p;
  }

  void ExpectBeforeOrAfter(const Probe& p, const std::string& where) {
    Restart();
    FileBlock* fb = Open();
    ASSERT_NE(fb, nullptr) << where << " reopen " << IsamError;
    isam_test::Snapshot s = View(fb);
    EXPECT_TRUE(s == p.before || s == p.after) << where;
    CloseFileBlock(fb);
    EXPECT_EQ(ReadBytes(name + ".DIA").size(), 1u) << where;
    EXPECT_TRUE(isam_test::Sound(name)) << where;
  }

  // The whole matrix for one operation (or group) on the saved base. A failed
  // call reports one of `undone`: the undone number of the operation that
  // failed (for a failed commit, of the group's last operation). `unchanged`:
  // the operation leaves the fileblock as a caller saw it before.
  void Matrix(const Files& base, const Op& op, std::vector<std::int32_t> undone, int buffers,
              bool crashRecovery = false, std::int32_t result = 0, bool unchanged = false) {
    Probe p = Run(base, op, result);
    ASSERT_EQ(p.before == p.after, unchanged);
    ASSERT_GT(p.points, 0);
    for (fault::Loss how :
         {fault::Loss::kDropUnflushed, fault::Loss::kTornWrite, fault::Loss::kKeepWritten}) {
      for (std::int64_t i = 1; i <= p.points; ++i) {
        std::string where = "power loss " + std::to_string(int(how)) + " at point " +
                            std::to_string(i) + " of " + std::to_string(p.points);
        Load(base);
        Restart(buffers);
        FileBlock* fb = Open();
        fault::PowerLossAt(i, how);
        op(fb);
        ASSERT_TRUE(fault::Crashed()) << where;
        EXPECT_FALSE(IsamSuccess) << where;
        if (crashRecovery && how == fault::Loss::kDropUnflushed) {
          // The power goes again during the replay at the next open.
          Files crashed = Save();
          for (std::int64_t j = 1;; ++j) {
            Load(crashed);
            Restart(buffers);
            fault::PowerLossAt(j, how);
            FileBlock* again = nullptr;
            OpenFileBlock(again, name, false, false, true, false);
            bool hit = fault::Crashed();
            if (!hit && again) CloseFileBlock(again);
            if (!hit) break;
            fault::SimulateRestart();
            ExpectBeforeOrAfter(p, where + ", then during replay at " + std::to_string(j));
          }
          Load(crashed);
        }
        fault::SimulateRestart();
        ExpectBeforeOrAfter(p, where);
      }
    }
    for (std::int64_t i = 1; i <= p.calls; ++i) {
      std::string where = "failed call " + std::to_string(i) + " of " + std::to_string(p.calls);
      Load(base);
      Restart(buffers);
      FileBlock* fb = Open();
      fault::FailCall(i);
      op(fb);
      bool failed = fault::Failed();
      fault::Disarm();
      ASSERT_TRUE(failed) << where;
      EXPECT_NE(std::find(undone.begin(), undone.end(), IsamError), undone.end())
          << where << ": " << IsamError;
      EXPECT_EQ(IsamErrorClass(), 3) << where;
      EXPECT_TRUE(View(fb) == p.before) << where;
      CloseFileBlock(fb);
      EXPECT_TRUE(isam_test::Sound(name)) << where;
      EXPECT_EQ(ReadBytes(name + ".DIA").size(), 1u) << where;
    }
  }

  // The base: records 1..n with keys K(2i) in index 1 and a short key in index 2.
  // `spare` > 0 first adds and deletes that many other keys, which leaves the
  // index empty with a long page free chain.
  Files Fill(int pageKeys, int n, const std::vector<int>& deleteKeys = {}, int spare = 0) {
    MakeBase(pageKeys);
    FileBlock* fb = Open();
    for (int i = 0; i < spare; ++i) AddKey(fb, 1, 1, "z" + K(i));
    for (int i = 0; i < spare; ++i) DeleteKey(fb, 1, 1, "z" + K(i));
    for (int i = 1; i <= n; ++i) {
      std::int32_t no = AddRecord(fb, i);
      AddKey(fb, 1, no, K(2 * i));
      AddKey(fb, 2, no, std::to_string(i % 7));
    }
    for (int i : deleteKeys) DeleteKey(fb, 1, i, K(2 * i));
    EXPECT_TRUE(IsamSuccess) << IsamError;
    CloseFileBlock(fb);
    return Save();
  }

  // A base and a key whose AddKey (or DeleteKey) shows `want` in the
  // restructuring counters, searched over a family of small bases: n records
  // with keys K(2), K(4), ..., K(2n), optionally with every third key of the
  // lower half deleted again (which merges pages and fills the page free chain),
  // or on an index that first held 60 other keys (a long page free chain).
  struct Found {
    Files base;
    int key = -1;
  };
  Found Search(bool add, const std::function<bool(const Probe&, FileBlock*)>& want) {
    for (int n : {5, 8, 12, 16, 20, 24, 28, 32, 40, 50, 60}) {
      for (int variant : {0, 1, 2}) {
        std::vector<int> dels;
        if (variant == 1)
          for (int i = 1; i <= n / 2; i += 3) dels.push_back(i);
        Files base = Fill(4, n, dels, variant == 2 ? 60 : 0);
        std::vector<int> cands;
        for (int i = 1; i <= 2 * n + 1; ++i) {
          bool deleted = i % 2 == 0 && std::find(dels.begin(), dels.end(), i / 2) != dels.end();
          if (add ? (i % 2 == 1) : (i % 2 == 0 && !deleted)) cands.push_back(i);
        }
        for (int c : cands) {
          Op op = add ? Op([c](FileBlock* f) { AddKey(f, 1, 900, K(c)); })
                      : Op([c](FileBlock* f) { DeleteKey(f, 1, c / 2, K(c)); });
          Probe p = Run(base, op);
          Load(base);
          Restart();
          FileBlock* fb = Open();
          op(fb);
          bool hit = want(p, fb);
          CloseFileBlock(fb);
          if (hit) return {base, c};
        }
      }
    }
    ADD_FAILURE() << "no small base shows the restructuring";
    return {};
  }

  // A register store as the registers make it, in one group: a new record,
  // its text rewritten with the number it got (as a register's running number
  // is), a key in each index. A failure ends the store where it happened.
  static Op Store(int key) {
    return [key](FileBlock* f) {
      JournalCycle cycle(f);
      std::string rec(32, '\0');
      std::int32_t no = 0;
      AddRec(f, no, rec.data());
      if (!IsamSuccess) return;
      std::snprintf(rec.data() + 4, 20, "new%d", no);
      PutRec(f, no, rec.data());
      if (!IsamSuccess) return;
      AddKey(f, 1, no, K(key));
      if (!IsamSuccess) return;
      AddKey(f, 2, no, "new");
    };
  }
  // A store whose key the index refuses gives its record back in the same
  // group, and keeps the refusal (or the failure) as its result.
  static Op StoreGivingBack(int key) {
    return [key](FileBlock* f) {
      JournalCycle cycle(f);
      std::string rec(32, 'g');
      rec.replace(0, 4, std::string(4, '\0'));
      std::int32_t no = 0;
      AddRec(f, no, rec.data());
      if (!IsamSuccess) return;
      AddKey(f, 1, no, K(key));
      if (!IsamSuccess) {
        const std::int32_t error = IsamError;
        DeleteRec(f, no);
        IsamSuccess = false;
        IsamError = error;
      }
    };
  }
  // A register delete of record r of Fill's bases, in one group.
  static Op Erase(int r) {
    return [r](FileBlock* f) {
      JournalCycle cycle(f);
      DeleteKey(f, 1, r, K(2 * r));
      if (!IsamSuccess) return;
      DeleteKey(f, 2, r, std::to_string(r % 7));
      if (!IsamSuccess) return;
      DeleteRec(f, r);
    };
  }
};

TEST_F(CrashTest, RecordOperations) {
  Files base = Fill(62, 6, {});
  // Records 2 and 5 go to the free chain for the reusing AddRec.
  Load(base);
  FileBlock* fb = Open();
  DeleteRec(fb, 2);
  DeleteRec(fb, 5);
  CloseFileBlock(fb);
  Files withFree = Save();
  std::string rec(32, 'n');
  rec.replace(0, 4, std::string(4, '\0'));
  Op add = [&](FileBlock* f) {
    std::int32_t no = 0;
    AddRec(f, no, rec.data());
  };
  {
    SCOPED_TRACE("AddRec appending");
    Matrix(base, add, {10001}, 200);
  }
  {
    SCOPED_TRACE("AddRec reusing");
    Matrix(withFree, add, {10001}, 200);
  }
  {
    SCOPED_TRACE("DeleteRec");
    Matrix(
        withFree, [](FileBlock* f) { DeleteRec(f, 3); }, {10002}, 200);
  }
}

TEST_F(CrashTest, AddKeyOnAFullPageTreeOf62) {
  Files base = Fill(62, 62);
  SCOPED_TRACE("root split of a full root leaf");
  Matrix(
      base, [](FileBlock* f) { AddKey(f, 1, 77, K(63)); }, {10003}, 200,
      /*crashRecovery=*/true);
}

TEST_F(CrashTest, AddKeyRestructurings) {
  struct Kind {
    const char* what;
    std::function<bool(const Probe&, FileBlock*)> want;
  };
  for (const Kind& kind : {
           Kind{"plain insert",
                [](const Probe&p, FileBlock*) {
                  return p.stats.splits == 0 && p.stats.redistributions == 0;
                }},
           Kind{"redistribution",
                [](const Probe&p, FileBlock*) { return p.stats.redistributions > 0; }},
           Kind{"leaf split",
                [](const Probe&p, FileBlock*) {
                  return p.stats.splits == 1 && p.stats.rootSplits == 0;
                }},
           Kind{"split up to a root of two levels",
                [](const Probe&p, FileBlock*) {
                  return p.stats.rootSplits > 0 && p.stats.splits >= 2;
                }},
       }) {
    SCOPED_TRACE(kind.what);
    Found f = Search(true, kind.want);
    ASSERT_GT(f.key, 0);
    int c = f.key;
    for (int buffers : {200, 8}) {
      Matrix(
          f.base, [c](FileBlock* fb) { AddKey(fb, 1, 900, K(c)); }, {10003}, buffers);
    }
  }
}

TEST_F(CrashTest, AddKeyWithTwoNewPagesTakesOnlyTheFirstFromTheFreeChain) {
  // A leaf split that splits its parent too, on an index with at least two
  // free pages: only the first new page may come from the chain, since the
  // journal restores the link of one reused page only.
  std::int32_t freeBefore = 0, allocBefore = 0;
  Found f = Search(true, [](const Probe& p, FileBlock*) {
    return p.stats.splits >= 2 && p.indexFreeBefore >= 2;
  });
  ASSERT_GT(f.key, 0);
  int c = f.key;
  Op op = [c](FileBlock* fb) { AddKey(fb, 1, 900, K(c)); };
  Load(f.base);
  Restart();
  FileBlock* fb = Open();
  freeBefore = fb->desc[1].FreeCount;
  allocBefore = fb->desc[1].Allocated;
  ASSERT_GE(freeBefore, 2);
  op(fb);
  ASSERT_TRUE(IsamSuccess);
  EXPECT_EQ(fb->desc[1].FreeCount, freeBefore - 1) << "one page from the chain";
  EXPECT_GT(fb->desc[1].Allocated, allocBefore) << "the others appended";
  CloseFileBlock(fb);
  EXPECT_TRUE(isam_test::Sound(name));
  // At every crash point the checker also proves that the page free chain
  // stays disjoint from the tree after the replay.
  for (int buffers : {200, 8}) Matrix(f.base, op, {10003}, buffers);
}

TEST_F(CrashTest, DeleteKeyRestructurings) {
  struct Kind {
    const char* what;
    std::function<bool(const Probe&, FileBlock*)> want;
  };
  for (const Kind& kind : {
           Kind{"leaf delete",
                [](const Probe&p, FileBlock*) {
                  return p.stats.borrows + p.stats.merges + p.stats.innerDeletes == 0;
                }},
           Kind{"borrow", [](const Probe&p, FileBlock*) { return p.stats.borrows > 0; }},
           Kind{"merge", [](const Probe&p, FileBlock*) { return p.stats.merges > 0; }},
           Kind{"inner entry", [](const Probe&p, FileBlock*) { return p.stats.innerDeletes > 0; }},
           Kind{"root collapse",
                [](const Probe&p, FileBlock*) { return p.stats.rootCollapses > 0; }},
       }) {
    SCOPED_TRACE(kind.what);
    Found f = Search(false, kind.want);
    ASSERT_GT(f.key, 0);
    int c = f.key;
    for (int buffers : {200, 8}) {
      Matrix(
          f.base, [c](FileBlock* fb) { DeleteKey(fb, 1, c / 2, K(c)); }, {10004}, buffers);
    }
  }
}

}  // namespace

namespace {

TEST_F(CrashTest, GroupedStoreAndDelete) {
  const Files plain = Fill(62, 6);
  // Records 2 and 5 deleted by register deletes: a store reuses 5.
  Load(plain);
  FileBlock* fb = Open();
  Erase(2)(fb);
  Erase(5)(fb);
  ASSERT_TRUE(IsamSuccess) << IsamError;
  CloseFileBlock(fb);
  const Files withFree = Save();
  // A store whose first key splits a page of index 1 (PageKeys 4), and a
  // delete whose first key merges two.
  const Found split = Search(true, [](const Probe& p, FileBlock*) { return p.stats.splits > 0; });
  const Found merge = Search(false, [](const Probe& p, FileBlock*) { return p.stats.merges > 0; });
  ASSERT_GT(split.key, 0);
  ASSERT_GT(merge.key, 0);

  const std::vector<std::int32_t> storeUndone = {10001, 10003}, deleteUndone = {10004, 10002};
  const std::vector<std::int32_t> givingBackUndone = {10001, 10002, 10003};
  struct Case {
    const char* what;
    const Files& base;
    Op op;
    std::vector<std::int32_t> undone;
    std::int32_t result;
    std::vector<int> buffers;
    bool unchanged;
  };
  const Case cases[] = {
      {"store appending", plain, Store(3), storeUndone, 0, {200}, false},
      {"store into a freed record", withFree, Store(3), storeUndone, 0, {200}, false},
      {"store splitting a page", split.base, Store(split.key), storeUndone, 0, {200, 8}, false},
      {"store refused as a duplicate gives its record back",
       plain,
       StoreGivingBack(6),
       givingBackUndone,
       kDuplicateKey,
       {200},
       false},
      // When the key's AddKey fails, the undo of the group puts the freed
      // record back at the head of the free chain: the give-back must then be
      // refused, or it would chain the record to itself.
      {"the same with a freed record",
       withFree,
       StoreGivingBack(6),
       givingBackUndone,
       kDuplicateKey,
       {200},
       true},
      {"delete", plain, Erase(4), deleteUndone, 0, {200}, false},
      {"delete beside freed records", withFree, Erase(3), deleteUndone, 0, {200}, false},
      {"delete merging pages", merge.base, Erase(merge.key / 2), deleteUndone, 0, {200, 8}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int buffers : c.buffers) {
      Matrix(c.base, c.op, c.undone, buffers, /*crashRecovery=*/buffers == 200, c.result,
             c.unchanged);
    }
  }
}

}  // namespace
