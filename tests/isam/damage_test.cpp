// Damaged files: a table of single faults with the error each must give, and
// random byte damage anywhere in the data file, index file or journal, after
// which opening and every operation end with an error number or succeed,
// never with a crash, an endless loop or an access outside a buffer (the
// sanitizers watch), and the checker reports without crashing.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>

#include "isam_test_util.h"

namespace {

using namespace isam;
using isam_test::EngineTest;
using isam_test::Keys;
using isam_test::ReadBytes;
using isam_test::WriteBytes;

class DamageTest : public EngineTest {
 protected:
  std::string name;
  void SetUp() override {
    EngineTest::SetUp();
    name = Path("shop");
    for (const char* ext : {".DAT", ".IX", ".DIA"}) {
      isam_test::fs::copy_file(std::string(BOLVIKEN_TEST_DATA) + "/isam/shop" + ext, name + ext);
    }
  }
  void Poke(const char* ext, std::size_t off, const std::string& bytes) {
    std::string f = ReadBytes(name + ext);
    f.replace(off, bytes.size(), bytes);
    WriteBytes(name + ext, f);
  }
  static std::string Dword(std::int32_t v) {
    unsigned char b[4];
    PutDword(b, v);
    return std::string(reinterpret_cast<char*>(b), 4);
  }
  std::vector<std::string> Files() const {
    return {ReadBytes(name + ".DAT"), ReadBytes(name + ".IX"), ReadBytes(name + ".DIA")};
  }
  static std::string Word(std::uint16_t v) {
    unsigned char b[2];
    PutWord(b, v);
    return std::string(reinterpret_cast<char*>(b), 2);
  }
};

// Offsets in the shop fixture: record r at r*32; key header at 0 of the IX;
// page p at p*1060 (one index of key length 8); page 3 is the root, 4 free.
TEST_F(DamageTest, SingleFaultsGiveTheirErrors) {
  enum When { kOpen, kAddRec, kFind, kAddKeyFromChain, kWalk, kFillLeftLeaf };
  struct Case {
    const char* what;
    const char* ext;
    std::size_t off;
    std::string bytes;
    When when;
    int error;
  };
  const std::vector<Case> cases = {
      {"NrOfKeys 101", ".DAT", 16, Dword(101), kOpen, 10060},
      {"RecLength 0", ".DAT", 12, Dword(0), kOpen, 10011},
      {"RecLength longer than the file", ".DAT", 12, Dword(5000), kOpen, 10011},
      {"update mark", ".DAT", 20, "\x01", kOpen, 10010},
      {"AllocatedRecs negative", ".DAT", 8, Dword(-5), kOpen, 10011},
      {"AllocatedRecs past the end of the file", ".DAT", 8, Dword(500), kOpen, 10011},
      {"FirstFreeRec past the records", ".DAT", 0, Dword(99), kOpen, 10011},
      {"FreeRecs above AllocatedRecs", ".DAT", 4, Dword(71), kOpen, 10011},
      {"FreeRecs 0 with a chain", ".DAT", 4, Dword(0), kOpen, 10011},
      {"PageKeys 63", ".IX", 26, Word(63), kOpen, 10122},
      {"PageLength not whole items", ".IX", 12, Dword(1000), kOpen, 10120},
      {"PageLength of key length 31", ".IX", 12, Dword(6 + 62 * 40), kOpen, 10121},
      // 6 + 2 x (1 + 9) = 26 bytes: the 28-byte key header does not fit its slot.
      {"PageKeys 2 with key length 1", ".IX", 12,
       Dword(26) + Dword(3) + std::string(2, '\0') + Dword(68) + Word(2), kOpen, 10120},
      {"AllocatedPages far past the file", ".IX", 8, Dword(1000000), kOpen, 10011},
      {"FreePages above AllocatedPages", ".IX", 4, Dword(5), kOpen, 10011},
      {"FreePages 0 with a chain", ".IX", 4, Dword(0), kOpen, 10011},
      {"root page past AllocatedPages", ".IX", 16, Dword(9), kOpen, 10011},
      {"KeysStored negative", ".IX", 22, Dword(-1), kOpen, 10011},
      {"KeysStored 0 with a root", ".IX", 22, Dword(0), kOpen, 10011},
      {"KeysStored above what the pages hold", ".IX", 22, Dword(0x7FFFFFFF), kOpen, 10011},
      {"journal entry code 500", ".DIA", 0, std::string("\0\xF4\x01", 3), kOpen, 10180},
      {"record link 0 in the chain", ".DAT", 2 * 32, Dword(0), kAddRec, 10001},
      {"root with 63 items", ".IX", 3 * 1060, Word(63), kFind, 10012},
      {"key longer than the key length", ".IX", 3 * 1060 + 6 + 8, "\x09", kFind, 10012},
      {"child pointing at its own page", ".IX", 3 * 1060 + 6 + 4, Dword(3), kWalk, 10012},
      {"free page link 0", ".IX", 4 * 1060, Dword(0), kAddKeyFromChain, 10003},
      // The root keeps its left page but no items: the insertion that fills
      // the left leaf must not look for a sibling through item -1.
      {"inner page without items above a full leaf", ".IX", 3 * 1060, Word(0), kFillLeftLeaf,
       10003},
  };
  const std::string dat = ReadBytes(name + ".DAT"), ix = ReadBytes(name + ".IX"),
                    dia = ReadBytes(name + ".DIA");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(name + ".DAT", dat);
    WriteBytes(name + ".IX", ix);
    WriteBytes(name + ".DIA", dia);
    Poke(c.ext, c.off, c.bytes);
    const std::vector<std::string> given = Files();
    FileBlock* fb = nullptr;
    OpenFileBlock(fb, name, false, false, true, false);
    if (c.when == kOpen) {
      EXPECT_EQ(IsamError, c.error);
      EXPECT_EQ(fb, nullptr);
      EXPECT_EQ(Files(), given) << "a failed open changed a file";
      if (c.ext != std::string(".DIA")) {
        EXPECT_FALSE(CheckFileBlock(name).sound()) << "the checker sees the damage too";
      }
      continue;
    }
    ASSERT_TRUE(IsamSuccess) << IsamError;
    std::int32_t ref = 0;
    switch (c.when) {
      case kAddRec:
        AddRec(fb, ref, std::string(32, '\0').data());
        break;
      case kFind:
        FindKey(fb, 1, ref, "k070");
        break;
      case kAddKeyFromChain:
        // Fill the left leaf until it splits and takes the free page.
        for (int i = 0; i < 60 && IsamSuccess; ++i) AddKey(fb, 1, 1, "a" + std::to_string(i));
        break;
      case kFillLeftLeaf:
        for (int i = 0; i < 40 && IsamSuccess; ++i) AddKey(fb, 1, 1, "a" + std::to_string(i));
        break;
      case kWalk: {
        IsamKeyStr key;
        ClearKey(fb, 1);
        for (int i = 0; i < 1000 && IsamSuccess; ++i) NextKey(fb, 1, ref, key);
        break;
      }
      default:
        break;
    }
    EXPECT_EQ(IsamError, c.error);
    EXPECT_NE(IsamErrorClass(), 0);
    CloseFileBlock(fb);
    EXPECT_FALSE(CheckFileBlock(name).sound()) << "the checker sees the damage too";
  }
}

// A journal is checked whole against the files before its replay changes
// anything: an entry that points outside the files, or a damaged entry after
// sound ones, fails the open with 10180 and leaves all three files as they were.
TEST_F(DamageTest, DamagedJournalChangesNoFile) {
  auto headerImage = [](int k, const unsigned char* header28, std::int32_t link) {
    unsigned char e[kHeaderImageSize] = {};
    PutWord(e, kHeaderImageCode);
    PutWord(e + 2, static_cast<std::uint16_t>(k));
    std::memcpy(e + 4, header28, kKeyHeaderSize);
    PutDword(e + 32, link);
    return std::string(reinterpret_cast<char*>(e), sizeof e);
  };
  auto dataImage = [&](std::int32_t firstFree, std::int32_t freeRecs, std::int32_t allocated,
                       std::int32_t link) {
    unsigned char h[kKeyHeaderSize] = {};
    PackDataHeader(DataHeader{firstFree, freeRecs, allocated, 32, 1, 0}, h);
    return headerImage(0, h, link);
  };
  auto keyImage = [&](std::int32_t root) {
    KeyHeader kh;
    kh.FirstFreePage = 4;
    kh.FreePages = 1;
    kh.AllocatedPages = 4;
    kh.PageLength = 1060;
    kh.RootPage = root;
    kh.KeysStored = 68;
    unsigned char h[kKeyHeaderSize];
    PackKeyHeader(kh, h);
    return headerImage(1, h, kNoLink);
  };
  // Page 1 of index 1 as a leaf holding the one entry "k001" -> 1.
  auto pageImage = [] {
    Page pg;
    pg.ItemCount = 1;
    pg.it[1].Ref = 1;
    pg.it[1].Key = "k001";
    unsigned char raw[6 + 17 + 8];
    PackPage(pg, 8, raw);
    PutWord(raw + 2, 1);  // index number in place of LeftPage's low word
    PutWord(raw + 4, 0);
    PutDword(raw + 23, 1);
    PutDword(raw + 27, 0);
    return std::string(reinterpret_cast<char*>(raw), sizeof raw);
  };
  struct Case {
    const char* what;
    std::string entries;
  };
  const std::vector<Case> cases = {
      // 37 bytes that would write a record link 32 MB past the end of the file.
      {"a record link far past the file", dataImage(1000000, 1, 1000000, -1)},
      {"a sound data header, then code 500",
       dataImage(2, 2, 69, kNoLink) + std::string("\xF4\x01", 2)},
      {"a sound page image, then a root past the pages", pageImage() + keyImage(9)},
      {"a page image of an index the fileblock lacks",
       std::string("\x01\x00\x02\x00", 4) + pageImage().substr(4)},
      {"a free page head without a count", pageImage() +
                                               [&] {
                                                 KeyHeader kh;
                                                 kh.FirstFreePage = 4;
                                                 kh.FreePages = 0;
                                                 kh.AllocatedPages = 4;
                                                 kh.PageLength = 1060;
                                                 kh.RootPage = 3;
                                                 kh.KeysStored = 68;
                                                 unsigned char h[kKeyHeaderSize];
                                                 PackKeyHeader(kh, h);
                                                 return headerImage(1, h, kNoLink);
                                               }()},
  };
  const std::string dat = ReadBytes(name + ".DAT"), ix = ReadBytes(name + ".IX");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(name + ".DAT", dat);
    WriteBytes(name + ".IX", ix);
    WriteBytes(name + ".DIA", std::string(1, '\0') + c.entries);
    const std::vector<std::string> given = Files();
    FileBlock* fb = nullptr;
    OpenFileBlock(fb, name, false, false, true, false);
    EXPECT_EQ(IsamError, 10180);
    EXPECT_EQ(fb, nullptr);
    EXPECT_EQ(Files(), given);
  }

  // A failed open does not leave behind the journal it created.
  WriteBytes(name + ".DAT", dat);
  Poke(".DAT", 12, Dword(0));
  std::remove((name + ".DIA").c_str());
  FileBlock* fb = nullptr;
  OpenFileBlock(fb, name, false, false, true, false);
  EXPECT_EQ(IsamError, 10011);
  EXPECT_FALSE(isam_test::fs::exists(name + ".DIA"));
}

TEST_F(DamageTest, RandomDamageNeverCrashes) {
  // A bigger fileblock beside the fixture: two indexes, a root with dozens of
  // children and a page free chain, so that damage meets every structure.
  std::string big = Path("big");
  MakeFileBlock(big, 24, 2, Keys({{6, false}, {3, true}}));
  FileBlock* fb = nullptr;
  OpenFileBlock(fb, big, false, false, true, false);
  for (int i = 0; i < 2500; ++i) {
    std::int32_t no = 0;
    AddRec(fb, no, std::string(24, '\0').data());
    AddKey(fb, 1, no, std::to_string(100000 + i * 7 % 2500));
    AddKey(fb, 2, no, std::to_string(i % 13));
  }
  for (int i = 0; i < 2500; i += 3) DeleteKey(fb, 1, 0, std::to_string(100000 + i));
  ASSERT_TRUE(IsamSuccess) << IsamError;
  CloseFileBlock(fb);

  std::mt19937 rng(7);
  for (const std::string& target : {name, big}) {
    const std::string files[3] = {ReadBytes(target + ".DAT"), ReadBytes(target + ".IX"),
                                  ReadBytes(target + ".DIA")};
    const char* exts[3] = {".DAT", ".IX", ".DIA"};
    for (int round = 0; round < 120; ++round) {
      std::string damaged[3] = {files[0], files[1], files[2]};
      int which = round % 3;
      if (which == 2) {
        // A journal of random entries, some of them plausible.
        damaged[2] = std::string(1, '\0');
        for (int e = 0; e < 3; ++e) {
          std::uint16_t code =
              std::uniform_int_distribution<int>(0, 3)(rng) == 0 ? 1000 : std::uint16_t(rng() % 70);
          damaged[2] += Word(code) + Word(std::uint16_t(rng() % 3));
          for (int b = 0, n = int(rng() % 80); b < n; ++b) damaged[2] += char(rng());
        }
      } else {
        std::string& f = damaged[which];
        for (int n = 1 + int(rng() % 4); n > 0; --n) {
          // Headers and page starts are hit more often than record bodies.
          std::size_t off =
              rng() % 2 ? rng() % std::min<std::size_t>(f.size(), 64) : rng() % f.size();
          f[off] = char(rng());
        }
      }
      for (int i = 0; i < 3; ++i) WriteBytes(target + exts[i], damaged[i]);
      SCOPED_TRACE(target + " round " + std::to_string(round));
      (void)CheckFileBlock(target, true);
      Restart();
      OpenFileBlock(fb, target, false, false, true, false);
      if (!IsamSuccess) {
        EXPECT_NE(IsamError, 0);
        continue;
      }
      for (int k = 1; k <= fb->NrOfKeys; ++k) {
        std::int32_t ref = 0;
        IsamKeyStr key;
        ClearKey(fb, k);
        int steps = 0;
        while (steps < 20000) {
          NextKey(fb, k, ref, key);
          if (!IsamSuccess) break;
          ++steps;
        }
        EXPECT_LE(steps, fb->desc[k].KeysStored) << "a walk hands out no more than the index holds";
        FindKey(fb, k, ref, "100007");
        SearchKey(fb, k, ref, key);
        AddKey(fb, k, 5, "1000");
        DeleteKey(fb, k, 0, "100010");
        DeleteKey(fb, k, 0, "k035");
        AddKey(fb, k, 6, "a");
      }
      std::int32_t no = 0;
      std::string rec(fb->desc[0].Length, '\0');
      AddRec(fb, no, rec.data());
      DeleteRec(fb, 3);
      GetRec(fb, 2, rec.data());
      PutRec(fb, 1, rec.data());
      CloseFileBlock(fb);
    }
  }
}

// A three-level tree made by the engine (one index, key length 8, keys
// "k0000".."k4999" for records 1..5000), then one link, key or count of it
// damaged in the index file. Page p lies at p x 1060: ItemCount (word),
// LeftPage (dword), then items of 17 bytes: Ref, Child (dwords), the key as
// length byte and 8 characters.
class DamagedTreeTest : public EngineTest {
 public:
  static constexpr std::size_t kPage = 1060, kItem = 17;
  static constexpr int kKeys = 5000;
  std::string name, ix;
  void SetUp() override {
    EngineTest::SetUp();
    name = Path("tree");
    MakeFileBlock(name, 24, 1, Keys({{8, false}}));
    FileBlock* fb = nullptr;
    OpenFileBlock(fb, name, false, false, false, false);
    for (int i = 0; i < kKeys; ++i) AddKey(fb, 1, i + 1, K(i));
    ASSERT_TRUE(IsamSuccess) << IsamError;
    CloseFileBlock(fb);
    ix = ReadBytes(name + ".IX");
    ASSERT_NE(Child(Child(Root(), 0), 0), 0) << "the fixture needs three levels";
  }
  static std::string K(int i) {
    char b[16];
    std::snprintf(b, sizeof b, "k%04d", i);
    return b;
  }
  // The key that follows `key` among the stored ones.
  static std::string After(const std::string& key) { return K(std::stoi(key.substr(1)) + 1); }
  const unsigned char* At(std::size_t off) const {
    return reinterpret_cast<const unsigned char*>(ix.data()) + off;
  }
  static std::size_t ItemAt(std::int32_t p, int i) { return p * kPage + 6 + (i - 1) * kItem; }
  std::int32_t Root() const { return GetDword(At(16)); }
  int Count(std::int32_t p) const { return GetWord(At(p * kPage)); }
  // Child 0 is the page's LeftPage.
  std::int32_t Child(std::int32_t p, int i) const {
    return GetDword(At(i == 0 ? p * kPage + 2 : ItemAt(p, i) + 4));
  }
  void SetChild(std::int32_t p, int i, std::int32_t v) {
    unsigned char b[4];
    PutDword(b, v);
    ix.replace(i == 0 ? p * kPage + 2 : ItemAt(p, i) + 4, 4, reinterpret_cast<char*>(b), 4);
  }
  std::string Key(std::int32_t p, int i) const {
    std::size_t off = ItemAt(p, i) + 8;
    return ix.substr(off + 1, std::uint8_t(ix[off]));
  }
  void SetKey(std::int32_t p, int i, const std::string& key) {
    ix[ItemAt(p, i) + 8] = char(key.size());
    ix.replace(ItemAt(p, i) + 9, key.size(), key);
  }
};

// A full NextKey walk of a damaged tree ends with 10012, after no more
// entries than KeysStored and each above the one before; a further NextKey
// hands out nothing more. A search whose descent meets the damage fails with
// 10012, and a deletion there is undone (10004) with the index file as it was.
TEST_F(DamagedTreeTest, WalksAndDescentsStopAtTheDamage) {
  struct Case {
    const char* what;
    // Damages `ix`; answers a key whose descent meets the damage, or "".
    std::function<std::string(DamagedTreeTest&)> damage;
  };
  const std::vector<Case> cases = {
      {"every inner page's children are its left child",
       [](DamagedTreeTest& t) {
         const std::int32_t r = t.Root();
         std::vector<std::int32_t> inner = {r};
         for (int i = 0; i <= t.Count(r); ++i) inner.push_back(t.Child(r, i));
         for (std::int32_t p : inner) {
           for (int i = 1; i <= t.Count(p); ++i) t.SetChild(p, i, t.Child(p, 0));
         }
         return K(kKeys - 1);
       }},
      {"the root pointing to itself",
       [](DamagedTreeTest& t) {
         t.SetChild(t.Root(), 1, t.Root());
         return After(t.Key(t.Root(), 1));
       }},
      {"an inner page pointing to the root, its ancestor",
       [](DamagedTreeTest& t) {
         const std::int32_t c = t.Child(t.Root(), 0);
         t.SetChild(c, 1, t.Root());
         return After(t.Key(c, 1));
       }},
      {"two items of an inner page pointing to one leaf",
       [](DamagedTreeTest& t) {
         const std::int32_t c = t.Child(t.Root(), 0);
         t.SetChild(c, 2, t.Child(c, 1));
         return After(t.Key(c, 2));
       }},
      {"a leaf key above its parent's separator",
       [](DamagedTreeTest& t) {
         const std::int32_t leaf = t.Child(t.Child(t.Root(), 0), 0);
         t.SetKey(leaf, t.Count(leaf), "zz");
         return t.Key(leaf, 1);
       }},
      {"KeysStored below the entries of a sound tree",
       [](DamagedTreeTest& t) {
         unsigned char b[4];
         PutDword(b, 100);
         t.ix.replace(22, 4, reinterpret_cast<char*>(b), 4);
         return std::string();
       }},
  };
  const std::string sound = ix;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ix = sound;
    const std::string find = c.damage(*this);
    WriteBytes(name + ".IX", ix);
    Restart();
    FileBlock* fb = nullptr;
    OpenFileBlock(fb, name, false, false, true, false);
    ASSERT_TRUE(IsamSuccess) << IsamError;
    const std::int32_t stored = fb->desc[1].KeysStored;

    std::vector<std::pair<std::string, std::int32_t>> seen;
    std::int32_t ref = 0;
    IsamKeyStr key;
    ClearKey(fb, 1);
    // Bounded here too, so that a walk that does not stop fails the test.
    for (int i = 0; i < 4 * kKeys; ++i) {
      NextKey(fb, 1, ref, key);
      if (!IsamSuccess) break;
      seen.emplace_back(key.str(), ref);
    }
    EXPECT_EQ(IsamError, 10012);
    EXPECT_LE(std::int64_t(seen.size()), stored);
    EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end(), std::greater_equal<>()), seen.end())
        << "entries out of order";
    NextKey(fb, 1, ref, key);
    EXPECT_EQ(IsamError, 10012) << "a listing that goes on gets no further entry";

    if (!find.empty()) {
      FindKey(fb, 1, ref, find);
      EXPECT_EQ(IsamError, 10012) << "FindKey " << find;
      DeleteKey(fb, 1, 0, find);
      EXPECT_EQ(IsamError, 10004) << "DeleteKey " << find;
    }
    CloseFileBlock(fb);
    EXPECT_TRUE(ReadBytes(name + ".IX") == ix) << "the index file changed";
  }
}

}  // namespace

// A root without items whose left page still holds the tree: a deletion in
// that subtree that needs no repair would end by collapsing the root, and its
// old contents cannot be imaged (a page image holds at least one item). The
// deletion is refused as damage and undone, so no file changes, the journal
// is clean and the tree reads as before; a power loss can lose nothing.
TEST_F(DamagedTreeTest, DeletionUnderAnEmptyRootChangesNothing) {
  const std::int32_t root = Root(), inner = Child(root, 0);
  std::string key;
  for (int i = 0; i <= Count(inner) && key.empty(); ++i) {
    const std::int32_t leaf = Child(inner, i);
    if (Count(leaf) > 31) key = Key(leaf, 1);  // stays above PageKeys / 2: no repair
  }
  ASSERT_FALSE(key.empty()) << "the fixture needs a leaf with items to spare";
  ix.replace(root * kPage, 2, std::string(2, '\0'));
  WriteBytes(name + ".IX", ix);
  const std::string dat = ReadBytes(name + ".DAT");
  Restart();
  FileBlock* fb = nullptr;
  OpenFileBlock(fb, name, false, false, true, false);
  ASSERT_TRUE(IsamSuccess) << IsamError;
  std::int32_t ref = 0;
  FindKey(fb, 1, ref, key);
  ASSERT_TRUE(IsamSuccess) << "the key lies below the empty root";

  DeleteKey(fb, 1, ref, key);
  EXPECT_EQ(IsamError, 10004);
  EXPECT_EQ(fb->desc[1].RootPage, root);
  EXPECT_EQ(ReadBytes(name + ".DIA").size(), 1u) << "the journal is clean";
  EXPECT_TRUE(ReadBytes(name + ".IX") == ix) << "the index file changed";
  FindKey(fb, 1, ref, key);
  EXPECT_TRUE(IsamSuccess) << "the key is still there";
  CloseFileBlock(fb);
  EXPECT_TRUE(ReadBytes(name + ".IX") == ix) << "the index file changed at the close";
  EXPECT_TRUE(ReadBytes(name + ".DAT") == dat);
}
