// The engine against an in-memory model: thousands of mixed AddRec,
// DeleteRec, AddKey and DeleteKey with short and 30-character keys, on indexes
// with and without duplicates, in save mode. After every batch the checker
// runs and every index walked with NextKey equals the model's order; at the
// end every kind of tree restructuring must have happened.
#include <map>
#include <random>
#include <set>

#include "isam_test_util.h"

namespace {

using namespace isam;
using isam_test::EngineTest;
using isam_test::Keys;

// Orders keys by CompareKeyText, the engine's own key comparison, so iterating the model map gives
// the order that a NextKey walk of index 1 must produce.
struct KeyLess {
  bool operator()(const std::string& a, const std::string& b) const {
    return CompareKeyText(a, b) < 0;
  }
};
// Entries of the duplicate index sort by key text and then by ascending reference, so equal keys
// line up by reference; a repeated (key, reference) pair compares equal and the set keeps one.
struct EntryLess {
  bool operator()(const std::pair<std::string, std::int32_t>& a,
                  const std::pair<std::string, std::int32_t>& b) const {
    int c = CompareKeyText(a.first, b.first);
    return c != 0 ? c < 0 : a.second < b.second;
  }
};

struct Model {
  std::map<std::int32_t, std::string> records;  // live records
  // AddRec must reuse the most recently freed number first, so the vector works as a stack; the
  // snapshot lists the chain head first, hence the reversal before comparing.
  std::vector<std::int32_t> freeStack;          // the free chain, head last
  // Highest record number handed out so far; it grows only when the free chain is empty.
  std::int32_t allocated = 0;
  std::map<std::string, std::int32_t, KeyLess> unique;             // index 1
  std::set<std::pair<std::string, std::int32_t>, EntryLess> dups;  // index 2
};

class ModelTest : public EngineTest {
 protected:
  // A fixed seed makes every run replay the same sequence of operations, so a failing op number
  // can be reproduced.
  std::mt19937 rng{20261214};

  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

  // Short keys (1..3 characters, with Swedish letters and 0x80..0x9F bytes)
  // and 30-character keys sharing long prefixes.
  std::string RandomKey() {
    // The literal is split after \x9F because "\x9F09" would be read as a single hex escape; the
    // alphabet has 12 bytes.
    static const std::string alphabet =
        "abAB\xC4\xC5\xD6\x80\x8A\x9F"
        "09";
    if (Pick(2) == 0) {
      std::string k;
      for (int n = 1 + Pick(3); n > 0; --n) k += alphabet[Pick(int(alphabet.size()))];
      return k;
    }
    // Long keys share the 22-character prefix of 'x' and differ only in the last 8 bytes.
    std::string k(30, 'x');
    for (int i = 22; i < 30; ++i) k[i] = alphabet[Pick(int(alphabet.size()))];
    return k;
  }

  // pageKeys sets the items per index page, ops the number of operations, and growUntil the
  // unique-key count at which adding stops dominating.
  void Run(int pageKeys, int ops, std::int32_t growUntil) {
    std::string name = Path("model");
    MakeFileBlock(name, 40, 2, Keys({{30, false}, {30, true}}));
    ASSERT_TRUE(IsamSuccess);
    // For any other count the index file is rebuilt: the first 28 bytes get the new page length
    // (dword at 12) and item count (word at 26), are zero-padded to that length, and are followed
    // by the 28 bytes from the start of the second default page, padded to a default page.
    if (pageKeys != 62) {
      // A legal key header with fewer items per page: deep trees from few keys.
      std::string ix = isam_test::ReadBytes(name + ".IX");
      auto* h = reinterpret_cast<unsigned char*>(ix.data());
      int len = PageLengthFor(30, pageKeys);
      PutDword(h + 12, len);
      PutWord(h + 26, static_cast<std::uint16_t>(pageKeys));
      std::string h2 = ix.substr(PageLengthFor(30), 28);
      ix = ix.substr(0, 28) + std::string(len - 28, '\0') + h2 +
           std::string(PageLengthFor(30) - 28, '\0');
      isam_test::WriteBytes(name + ".IX", ix);
    }
    FileBlock* fb = nullptr;
    OpenFileBlock(fb, name, false, false, true, false);
    ASSERT_TRUE(IsamSuccess) << IsamError;
    Model m;
    // Baseline counters, so the final checks count only this run's restructurings.
    TreeStats s0 = treeStats();
    bool growing = true;
    std::vector<std::pair<std::string, std::int32_t>> dupList;  // for picking entries
    for (int op = 1; op <= ops; ++op) {
      // Once index 1 reaches growUntil the switch is permanent: adds drop from 70% to 25%, and the
      // trees shrink, which is what produces merges, borrows and root collapses.
      if (growing && std::int32_t(m.unique.size()) >= growUntil) growing = false;
      int r = Pick(100);
      bool add = growing ? r < 70 : r < 25;
      int what = Pick(3);  // 0 record, 1 unique key, 2 duplicate key
      if (what == 0) {
        if (add || m.records.empty()) {
          std::string rec(40, '\0');
          std::snprintf(rec.data() + 4, 30, "r%d", op);
          std::int32_t no = 0;
          AddRec(fb, no, rec.data());
          ASSERT_TRUE(IsamSuccess) << IsamError;
          // Example: records 1..3 exist, 2 and then 3 are deleted; the next AddRec must return 3,
          // then 2, then 4.
          std::int32_t want = m.freeStack.empty() ? ++m.allocated : m.freeStack.back();
          if (!m.freeStack.empty()) m.freeStack.pop_back();
          ASSERT_EQ(no, want);
          m.records[no] = rec;
        } else {
          auto it = m.records.begin();
          std::advance(it, Pick(int(m.records.size())));
          DeleteRec(fb, it->first);
          ASSERT_TRUE(IsamSuccess) << IsamError;
          m.freeStack.push_back(it->first);
          m.records.erase(it);
        }
      } else if (what == 1) {
        if (add || m.unique.empty()) {
          std::string k = RandomKey();
          std::int32_t ref = 1 + Pick(1000);
          AddKey(fb, 1, ref, k);
          // The model is checked after the call: a key already present must fail with 10230, and
          // the model keeps the first reference.
          bool exists = m.unique.count(k) > 0;
          ASSERT_EQ(IsamError, exists ? 10230 : 0) << "op " << op;
          if (!exists) m.unique[k] = ref;
        } else {
          auto it = m.unique.begin();
          std::advance(it, Pick(int(m.unique.size())));
          DeleteKey(fb, 1, 0, it->first);
          ASSERT_TRUE(IsamSuccess) << IsamError << " op " << op;
          m.unique.erase(it);
        }
      } else {
        if (add || m.dups.empty()) {
          // Two thirds of these keys are a single 'a', 'b' or 'c', so many entries share a key and
          // differ only by reference.
          std::string k = Pick(3) ? std::string(1, "abc"[Pick(3)]) : RandomKey();
          std::int32_t ref = 1 + Pick(300);
          AddKey(fb, 2, ref, k);
          // Only an identical (key, reference) pair is refused; inserting it again leaves the set
          // unchanged.
          bool exists = m.dups.count({k, ref}) > 0;
          ASSERT_EQ(IsamError, exists ? 10230 : 0) << "op " << op;
          m.dups.insert({k, ref});
        } else {
          auto it = m.dups.begin();
          std::advance(it, Pick(int(m.dups.size())));
          // In the duplicate index the reference picks which entry of the key goes, whereas index
          // 1 deletes by key with reference 0.
          DeleteKey(fb, 2, it->second, it->first);
          ASSERT_TRUE(IsamSuccess) << IsamError << " op " << op;
          m.dups.erase(it);
        }
      }
      if (op % 1000 == 0 || op == ops) {
        SCOPED_TRACE("after op " + std::to_string(op));
        ASSERT_TRUE(isam_test::Sound(name));
        isam_test::Snapshot s = isam_test::Take(fb);
        EXPECT_EQ(s.allocated, m.allocated);
        std::vector<std::int32_t> chain(m.freeStack.rbegin(), m.freeStack.rend());
        EXPECT_EQ(s.chain, chain);
        // Snapshot records are indexed from 0 while record numbers start at 1.
        for (const auto& [no, rec] : m.records) EXPECT_EQ(s.records[no - 1], rec) << no;
        std::vector<std::pair<std::int32_t, std::string>> u, d;
        for (const auto& [k, ref] : m.unique) u.emplace_back(ref, k);
        for (const auto& [k, ref] : m.dups) d.emplace_back(ref, k);
        ASSERT_EQ(s.keys[0], u);
        ASSERT_EQ(s.keys[1], d);
        // FindKey agrees with the model on a sample.
        int n = 0;
        for (const auto& [k, ref] : m.unique) {
          // Only every 17th key is looked up, to keep the check cheap.
          if (++n % 17) continue;
          std::int32_t got = 0;
          FindKey(fb, 1, got, k);
          EXPECT_EQ(got, ref);
        }
      }
    }
    // Each restructuring counter must have grown, so a parameter set that never triggers one kind
    // fails the test.
    TreeStats s1 = treeStats();
    EXPECT_GT(s1.splits, s0.splits);
    EXPECT_GT(s1.rootSplits, s0.rootSplits);
    EXPECT_GT(s1.redistributions, s0.redistributions);
    EXPECT_GT(s1.borrows, s0.borrows);
    EXPECT_GT(s1.merges, s0.merges);
    EXPECT_GT(s1.rootCollapses, s0.rootCollapses);
    EXPECT_GT(s1.innerDeletes, s0.innerDeletes);
    CloseFileBlock(fb);
    // The checker runs again on the closed files.
    EXPECT_TRUE(isam_test::Sound(name));
  }
};

TEST_F(ModelTest, PagesOf62Items) {
  Run(62, 16000, 3000);
}

// Four items per page give deep trees from few keys, so fewer operations suffice.
TEST_F(ModelTest, PagesOf4ItemsMakeDeepTrees) {
  Run(4, 6000, 700);
}

}  // namespace
