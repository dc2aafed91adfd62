// A long run of the engine against an in-memory model: mixed AddRec,
// DeleteRec, AddKey and DeleteKey on an index without duplicates and one with
// them, alone and in groups that share one journal cycle; FindKey, SearchKey,
// NextKey and ClearKey with the cursor modelled, record walks by number up and
// down, closes and reopens, I/O errors that the journal undoes, and power
// losses at random write and flush points followed by a restart and the
// replay. After a power loss the fileblock must be the model before the
// operation (or group) or the model after it; after an undone operation it
// must be the model before, with every cursor where it stood.
//
// The number of operations comes from BOLVIKEN_MODEL_OPS (the test command runs
// a short count; scripts/model.sh runs a million), the seed from
// BOLVIKEN_MODEL_SEED.
#include <cstdlib>
#include <deque>
#include <map>
#include <optional>
#include <random>
#include <set>

#include "isam/access.h"
#include "isam_test_util.h"

namespace {

using namespace isam;
using isam_test::EngineTest;

constexpr int kRecLength = 40;

long EnvNumber(const char* name, long fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::strtol(v, nullptr, 10) : fallback;
}

struct KeyLess {
  bool operator()(const std::string& a, const std::string& b) const {
    return CompareKeyText(a, b) < 0;
  }
};
using Entry = std::pair<std::string, std::int32_t>;
struct EntryLess {
  bool operator()(const Entry& a, const Entry& b) const {
    int c = CompareKeyText(a.first, b.first);
    return c != 0 ? c < 0 : a.second < b.second;
  }
};

// What a caller can observe of the fileblock, kept by the rules of the engine.
struct Model {
  std::map<std::int32_t, std::string> records;  // live records by number
  std::vector<std::int32_t> freeStack;          // the record free chain, head last
  std::int32_t allocated = 0;
  std::map<std::string, std::int32_t, KeyLess> unique;  // index 1
  std::set<Entry, EntryLess> dups;                      // index 2
  // Per index: the entry the cursor stands on (NextKey hands out the first
  // entry after it), or none: before the first entry.
  std::optional<Entry> cursor[3];
};

enum Kind { kAddRec, kDeleteRec, kAddKey, kDeleteKey };
struct Change {
  Kind kind;
  int index = 0;
  std::string key;
  std::int32_t ref = 0;
  std::string record;
};

// Applies a change to the model; answers the error the engine must give (0,
// 10220 or 10230) and, for AddRec, the record number in *recNo.
int Apply(Model& m, const Change& c, std::int32_t* recNo) {
  switch (c.kind) {
    case kAddRec: {
      std::int32_t no = m.freeStack.empty() ? ++m.allocated : m.freeStack.back();
      if (!m.freeStack.empty()) m.freeStack.pop_back();
      m.records[no] = c.record;
      *recNo = no;
      return 0;
    }
    case kDeleteRec:
      m.records.erase(c.ref);
      m.freeStack.push_back(c.ref);
      return 0;
    case kAddKey:
      if (c.index == 1) {
        if (!m.unique.emplace(c.key, c.ref).second) return 10230;
      } else if (!m.dups.emplace(c.key, c.ref).second) {
        return 10230;
      }
      return 0;
    case kDeleteKey:
      if (c.index == 1) {
        if (m.unique.erase(c.key) == 0) return 10220;
      } else if (m.dups.erase({c.key, c.ref}) == 0) {
        return 10220;
      }
      return 0;
  }
  return -1;
}

class ModelRun : public EngineTest {
 protected:
  std::mt19937 rng{std::uint32_t(EnvNumber("BOLVIKEN_MODEL_SEED", 20240611))};
  std::string name;
  FileBlock* fb = nullptr;
  Model m;
  long crashes = 0, undone = 0, reopens = 0, steps = 0;

  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

  // Short keys (with Swedish letters and bytes 0x80..0x9F) and 30-character
  // keys sharing long prefixes; index 2 takes keys of at most 8 characters
  // from a small set, so that equal keys are common.
  std::string UniqueKey() {
    static const std::string alphabet =
        "abAB\xC4\xC5\xD6\x80\x8A\x9F"
        "09";
    if (Pick(2) == 0) {
      std::string k;
      for (int n = 1 + Pick(3); n > 0; --n) k += alphabet[Pick(int(alphabet.size()))];
      return k;
    }
    std::string k(30, 'x');
    for (int i = 24; i < 30; ++i) k[i] = alphabet[Pick(int(alphabet.size()))];
    return k;
  }
  std::string DupKey() {
    static const char* keys[] = {"a", "b", "c", "\xC5sa", "\xC4ng", "\x80uro", "zzzzzzzz"};
    return Pick(4) ? keys[Pick(7)] : UniqueKey().substr(0, 1 + Pick(8));
  }

  // Index 1: key length 30 without duplicates, 62 items a page. Index 2: key
  // length 8 with duplicates and a legal key header of 6 items a page, so that
  // its tree is deep and restructures often.
  void Make() {
    name = Path("run");
    KeyDescriptions kd = isam_test::Keys({{30, false}, {8, true}});
    MakeFileBlock(name, kRecLength, 2, kd);
    ASSERT_TRUE(IsamSuccess) << IsamError;
    KeyHeader h1, h2;
    h1.PageLength = PageLengthFor(30);
    h2.PageLength = PageLengthFor(8, 6);
    h2.PageKeys = 6;
    h2.AllowDuplicates = 1;
    std::string row(h1.PageLength + h2.PageLength, '\0');
    PackKeyHeader(h1, reinterpret_cast<unsigned char*>(row.data()));
    PackKeyHeader(h2, reinterpret_cast<unsigned char*>(row.data()) + h1.PageLength);
    isam_test::WriteBytes(name + ".IX", row);
    Open();
  }
  void Open() {
    OpenFileBlock(fb, name, false, false, true, false);
    ASSERT_TRUE(IsamSuccess) << IsamError;
    for (auto& c : m.cursor) c.reset();
  }

  // Whether a snapshot shows the model.
  static bool Matches(const isam_test::Snapshot& s, const Model& mm) {
    if (s.allocated != mm.allocated) return false;
    if (s.chain != std::vector<std::int32_t>(mm.freeStack.rbegin(), mm.freeStack.rend()))
      return false;
    for (const auto& [no, rec] : mm.records) {
      if (no > std::int32_t(s.records.size()) || s.records[no - 1] != rec) return false;
    }
    std::vector<std::pair<std::int32_t, std::string>> u, d;
    for (const auto& [k, ref] : mm.unique) u.emplace_back(ref, k);
    for (const auto& [k, ref] : mm.dups) d.emplace_back(ref, k);
    return s.keys[0] == u && s.keys[1] == d;
  }

  // The engine's whole state against the model, records byte for byte (an
  // undone DeleteRec leaves its record's first 4 bytes as they were); walking
  // the indexes leaves every cursor before the first entry.
  void Compare() {
    isam_test::Snapshot s = isam_test::Take(fb);
    for (auto& c : m.cursor) c.reset();
    ASSERT_TRUE(Matches(s, m)) << "the engine differs from the model";
  }

  // The entry after the cursor of `index`, or none at the end.
  std::optional<Entry> After(int index, const std::optional<Entry>& at) {
    if (index == 1) {
      auto it = at ? m.unique.upper_bound(at->first) : m.unique.begin();
      if (it == m.unique.end()) return std::nullopt;
      return Entry{it->first, it->second};
    }
    auto it = at ? m.dups.upper_bound(*at) : m.dups.begin();
    if (it == m.dups.end()) return std::nullopt;
    return *it;
  }

  // The last operations, for the message of a failure.
  std::deque<std::string> recent;
  void Note(std::string what) {
    recent.push_back(std::move(what));
    if (recent.size() > 12) recent.pop_front();
  }

  void Next(int index) {
    Note("NextKey " + std::to_string(index) +
         (m.cursor[index]
              ? " after " + m.cursor[index]->first + "/" + std::to_string(m.cursor[index]->second)
              : " from the start"));
    // The caller passes back the entry last handed out: after an AddKey or
    // DeleteKey on this index NextKey finds its place again from it.
    std::optional<Entry>& cur = m.cursor[index];
    std::int32_t ref = cur ? cur->second : 0;
    IsamKeyStr key(cur ? std::string_view(cur->first) : std::string_view());
    NextKey(fb, index, ref, key);
    std::optional<Entry> want = After(index, cur);
    ++steps;
    if (!want) {
      ASSERT_EQ(IsamError, 10250) << "index " << index << " gave " << key.str() << "/" << ref;
      cur.reset();
      return;
    }
    ASSERT_TRUE(IsamSuccess) << IsamError;
    ASSERT_EQ(key.str(), want->first);
    ASSERT_EQ(ref, want->second);
    cur = want;
  }

  void Find(int index) {
    std::string k = index == 1 ? UniqueKey() : DupKey();
    if (index == 1 && Pick(2) && !m.unique.empty()) {
      auto it = m.unique.lower_bound(k);  // mostly a key that is there
      k = (it == m.unique.end() ? m.unique.begin() : it)->first;
    }
    std::int32_t ref = -7;
    Note("FindKey " + std::to_string(index) + " " + k);
    FindKey(fb, index, ref, k);
    if (index == 1) {
      auto it = m.unique.find(k);
      if (it != m.unique.end()) {
        ASSERT_TRUE(IsamSuccess) << IsamError;
        ASSERT_EQ(ref, it->second);
        m.cursor[1] = Entry{it->first, it->second};
      } else {
        ASSERT_EQ(IsamError, 10200);
        // The failed search stands after the last key below k; with none
        // below, its path is empty and NextKey starts from the first entry
        // (whatever an AddKey puts in front of k meanwhile).
        if (m.unique.lower_bound(k) == m.unique.begin()) {
          m.cursor[1].reset();
        } else {
          m.cursor[1] = Entry{k, 0};
        }
      }
      return;
    }
    // With duplicates: the first entry at or above (k, 0).
    auto it = m.dups.lower_bound({k, 0});
    if (it != m.dups.end() && it->first == k) {
      ASSERT_TRUE(IsamSuccess) << IsamError;
      ASSERT_EQ(ref, it->second);
    } else {
      ASSERT_EQ(IsamError, 10200);
    }
    if (it == m.dups.end()) {
      m.cursor[2].reset();
    } else {
      m.cursor[2] = *it;
    }
  }

  void Search(int index) {
    std::string k = index == 1 ? UniqueKey() : DupKey();
    std::int32_t ref = 0;
    IsamKeyStr key(k);
    Note("SearchKey " + std::to_string(index) + " " + k);
    SearchKey(fb, index, ref, key);
    std::optional<Entry> want;
    if (index == 1) {
      auto it = m.unique.lower_bound(k);
      if (it != m.unique.end()) want = Entry{it->first, it->second};
    } else {
      auto it = m.dups.lower_bound({k, 0});
      if (it != m.dups.end()) want = *it;
    }
    if (!want) {
      ASSERT_EQ(IsamError, 10210);
      m.cursor[index].reset();
      return;
    }
    ASSERT_TRUE(IsamSuccess) << IsamError;
    ASSERT_EQ(key.str(), want->first);
    ASSERT_EQ(ref, want->second);
    m.cursor[index] = want;
  }

  // Reads up to 10 record slots upward or downward from a random number and
  // checks each against the model.
  void Walk() {
    if (m.allocated == 0) return;
    std::int32_t r = 1 + Pick(m.allocated);
    int dir = Pick(2) ? 1 : -1;
    std::string rec(kRecLength, '\0');
    for (int n = 0; n < 10 && r >= 1 && r <= m.allocated; ++n, r += dir) {
      GetRec(fb, r, rec.data());
      ASSERT_TRUE(IsamSuccess) << IsamError;
      auto it = m.records.find(r);
      if (it != m.records.end()) {
        ASSERT_EQ(rec, it->second) << "record " << r;
      } else {
        ASSERT_NE(GetDword(reinterpret_cast<const unsigned char*>(rec.data())), 0)
            << "a deleted record carries a link";
      }
    }
  }

  void Run(const Change& c) {
    std::int32_t no = 0;
    switch (c.kind) {
      case kAddRec:
        AddRec(fb, no, c.record.data());
        break;
      case kDeleteRec:
        DeleteRec(fb, c.ref);
        break;
      case kAddKey:
        AddKey(fb, c.index, c.ref, c.key);
        break;
      case kDeleteKey:
        DeleteKey(fb, c.index, c.ref, c.key);
        break;
    }
    lastRecNo = no;
  }
  std::int32_t lastRecNo = 0;

  // One change, normally or with an I/O error or a power loss planned.
  void Change1(const Change& c, int fault) {
    Note("change " + std::to_string(c.kind) + " index " + std::to_string(c.index) + " " + c.key +
         "/" + std::to_string(c.ref) + " fault " + std::to_string(fault));
    std::int32_t want = 0;
    if (fault == 0) {
      Run(c);
      int err = Apply(m, c, &want);
      ASSERT_EQ(IsamError, err) << "change " << c.kind;
      if (c.kind == kAddRec) {
        ASSERT_EQ(lastRecNo, want);
      }
      // After AddKey or DeleteKey the engine's cursor of that index is
      // invalid; NextKey finds its place from the entry passed back, which the
      // model keeps as it was.
      return;
    }
    Model before = m;
    Model after = m;
    int err = Apply(after, c, &want);
    if (fault == 1) {
      fault::FailCall(1 + Pick(8));
    } else {
      fault::PowerLossAt(1 + Pick(24), fault::Loss(Pick(3)));
    }
    Run(c);
    bool failed = fault::Failed(), crashed = fault::Crashed();
    fault::Disarm();
    if (crashed) {
      ++crashes;
      Restart();
      Open();
      ASSERT_TRUE(isam_test::Sound(name));
      // Before or after, nothing else.
      isam_test::Snapshot s = isam_test::Take(fb);
      m = Matches(s, after) ? after : before;
      Compare();
      return;
    }
    if (failed && IsamError != err) {
      ++undone;
      const int undoneError[] = {10001, 10002, 10003, 10004};
      ASSERT_EQ(IsamError, undoneError[c.kind]);
      m = before;  // cursors included: an undone operation moves none
      for (int k = 1; k <= 2; ++k) Next(k);
      return;
    }
    // The planned fault came after the operation's last primitive.
    ASSERT_EQ(IsamError, err);
    if (c.kind == kAddRec) {
      ASSERT_EQ(lastRecNo, want);
    }
    after.cursor[1] = m.cursor[1];
    after.cursor[2] = m.cursor[2];
    m = after;
  }

  // Two to four random changes as one group of the access layer (one journal
  // cycle, as a register store or delete makes it): each call answers as it
  // would alone; an I/O error anywhere undoes the whole group (the calls from
  // there on report an undone number); a power loss leaves the model before
  // or after the whole group.
  void ChangeGroup(bool grow, int fault) {
    const Model before = m;
    std::vector<Change> changes;
    std::vector<int> errs;
    std::vector<std::int32_t> wants;
    // Each change made against the model as the changes before it left it.
    // A record the group deleted while it was live before the group is not
    // stored over in the same group: AddRec appends instead.
    std::set<std::int32_t> stored, freed;
    for (int n = 2 + Pick(3); n > 0; --n) {
      bool add = Pick(100) < (grow ? 70 : 30);
      Kind kind = Pick(3) == 0 ? (add || m.records.empty() ? kAddRec : kDeleteRec)
                               : (add ? kAddKey : kDeleteKey);
      const Change c = MakeChange(kind);
      std::int32_t want = 0;
      int err = 0;
      if (kind == kAddRec && !m.freeStack.empty() && freed.count(m.freeStack.back())) {
        want = ++m.allocated;
        m.records[want] = c.record;
      } else {
        err = Apply(m, c, &want);
      }
      if (kind == kAddRec) stored.insert(want);
      if (kind == kDeleteRec && !stored.count(c.ref)) freed.insert(c.ref);
      changes.push_back(c);
      wants.push_back(want);
      errs.push_back(err);
    }
    const Model after = m;
    m = before;
    Note("group of " + std::to_string(changes.size()) + " fault " + std::to_string(fault));
    if (fault == 1) {
      fault::FailCall(1 + Pick(16));
    } else if (fault == 2) {
      fault::PowerLossAt(1 + Pick(24), fault::Loss(Pick(3)));
    }
    {
      JournalCycle cycle(fb);
      for (std::size_t i = 0; i < changes.size(); ++i) {
        const Change& c = changes[i];
        Note("  change " + std::to_string(c.kind) + " index " + std::to_string(c.index) + " " +
             c.key + "/" + std::to_string(c.ref));
        Run(c);
        if (fault != 0) continue;
        ASSERT_EQ(IsamError, errs[i]) << "change " << c.kind;
        if (c.kind == kAddRec) {
          ASSERT_EQ(lastRecNo, wants[i]);
        }
      }
      cycle.End();
    }
    bool failed = fault::Failed(), crashed = fault::Crashed();
    fault::Disarm();
    if (crashed) {
      ++crashes;
      Restart();
      Open();
      ASSERT_TRUE(isam_test::Sound(name));
      m = Matches(isam_test::Take(fb), after) ? after : before;
      Compare();
      return;
    }
    if (failed) {
      ++undone;
      ASSERT_EQ(IsamErrorClass(), 3) << IsamError;
      for (int k = 1; k <= 2; ++k) Next(k);
      return;
    }
    // No fault, or one planned after the group's last primitive: the group's
    // end leaves the last call's answer.
    ASSERT_EQ(IsamError, errs.back());
    m = after;
  }

  // A random change of the given kind, sized by whether the run grows.
  Change MakeChange(Kind kind) {
    Change c;
    c.kind = kind;
    c.index = 1 + Pick(2);
    switch (kind) {
      case kAddRec:
        c.record.assign(kRecLength, '\0');
        std::snprintf(c.record.data() + 4, kRecLength - 4, "r%ld-%d", steps, Pick(1 << 20));
        break;
      case kDeleteRec: {
        auto it = m.records.lower_bound(1 + Pick(std::max(1, m.allocated)));
        if (it == m.records.end()) it = m.records.begin();
        c.ref = it->first;
        break;
      }
      case kAddKey:
        c.key = c.index == 1 ? UniqueKey() : DupKey();
        c.ref = 1 + Pick(c.index == 1 ? 5000 : 400);
        break;
      case kDeleteKey:
        if (c.index == 1) {
          auto it = m.unique.lower_bound(UniqueKey());
          if (it == m.unique.end() || Pick(20) == 0) {
            c.key = UniqueKey();  // perhaps missing: 10220
          } else {
            c.key = it->first;
          }
          c.ref = Pick(2) ? 0 : 1 + Pick(5000);  // ref does not matter without duplicates
        } else {
          auto it = m.dups.lower_bound({DupKey(), Pick(400)});
          if (it == m.dups.end() || Pick(20) == 0) {
            c.key = DupKey();
            c.ref = 1 + Pick(400);
          } else {
            c.key = it->first;
            c.ref = it->second;
          }
        }
        break;
    }
    return c;
  }
};

TEST_F(ModelRun, MixedOperationsAgreeWithTheModel) {
  const long ops = EnvNumber("BOLVIKEN_MODEL_OPS", 20000);
  const long checkEvery = std::max(1000L, ops / 100);
  Make();
  ASSERT_NE(fb, nullptr);
  bool grow = true;
  TreeStats s0 = treeStats();
  for (long op = 1; op <= ops; ++op) {
    // The sizes swing between nearly empty and a few thousand entries.
    std::size_t size = m.unique.size() + m.dups.size() + m.records.size();
    if (grow && size > 6000) grow = false;
    if (!grow && size < 300) grow = true;
    int r = Pick(1000);
    int fault = 0;
    if (r < 4)
      fault = 1;  // an I/O error undone by the journal
    else if (r < 8)
      fault = 2;  // a power loss and a restart
    int what = Pick(100);
    bool add = Pick(100) < (grow ? 70 : 30);
    if (what < 20) {
      if (add || m.records.empty()) {
        Change1(MakeChange(kAddRec), fault);
      } else {
        Change1(MakeChange(kDeleteRec), fault);
      }
    } else if (what < 50) {
      Change1(MakeChange(add ? kAddKey : kDeleteKey), fault);
    } else if (what < 55) {
      ChangeGroup(grow, fault);
    } else if (what < 63) {
      Find(1 + Pick(2));
    } else if (what < 70) {
      Search(1 + Pick(2));
    } else if (what < 88) {
      int index = 1 + Pick(2);
      for (int n = 1 + Pick(5); n > 0; --n) Next(index);
    } else if (what < 90) {
      int index = 1 + Pick(2);
      ClearKey(fb, index);
      ASSERT_TRUE(IsamSuccess);
      m.cursor[index].reset();
    } else if (what < 99) {
      Walk();
    } else if (Pick(10) == 0) {
      ++reopens;
      CloseFileBlock(fb);
      ASSERT_TRUE(IsamSuccess) << IsamError;
      Open();
    }
    if (HasFatalFailure()) {
      std::string last;
      for (const auto& r : recent) last += "\n  " + r;
      ADD_FAILURE() << "at operation " << op << " of seed "
                    << EnvNumber("BOLVIKEN_MODEL_SEED", 20240611)
                    << "; the last operations:" << last;
      return;
    }
    if (op % checkEvery == 0 || op == ops) {
      SCOPED_TRACE("after operation " + std::to_string(op));
      ASSERT_TRUE(isam_test::Sound(name));
      Compare();
      if (HasFatalFailure()) return;
    }
  }
  CloseFileBlock(fb);
  ASSERT_TRUE(IsamSuccess);
  EXPECT_TRUE(isam_test::Sound(name));
  TreeStats s1 = treeStats();
  EXPECT_GT(s1.splits, s0.splits);
  EXPECT_GT(s1.merges, s0.merges);
  EXPECT_GT(s1.borrows, s0.borrows);
  EXPECT_GT(s1.redistributions, s0.redistributions);
  EXPECT_GT(crashes, 0);
  EXPECT_GT(undone, 0);
  EXPECT_GT(reopens, 0);
  std::printf("%ld operations: %ld power losses, %ld undone, %ld reopens, %ld key steps\n", ops,
              crashes, undone, reopens, steps);
}

}  // namespace
