// Damaged files: a table of single faults with the error each must give, and
// random byte damage anywhere in the data file, index file or journal, after
// which opening and every operation end with an error number or succeed,
// never with a crash, an endless loop or an access outside a buffer (the
// sanitizers watch), and the checker reports without crashing.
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
  static std::string Word(std::uint16_t v) {
    unsigned char b[2];
    PutWord(b, v);
    return std::string(reinterpret_cast<char*>(b), 2);
  }
};

// Offsets in the shop fixture: record r at r*32; key header at 0 of the IX;
// page p at p*1060 (one index of key length 8); page 3 is the root, 4 free.
TEST_F(DamageTest, SingleFaultsGiveTheirErrors) {
  enum When { kOpen, kAddRec, kFind, kAddKeyFromChain, kWalk };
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
      {"RecLength 0", ".DAT", 12, Dword(0), kOpen, 10010},
      {"update mark", ".DAT", 20, "\x01", kOpen, 10010},
      {"AllocatedRecs negative", ".DAT", 8, Dword(-5), kOpen, 10010},
      {"AllocatedRecs past the end of the file", ".DAT", 8, Dword(500), kOpen, 10010},
      {"PageKeys 63", ".IX", 26, Word(63), kOpen, 10122},
      {"PageLength not whole items", ".IX", 12, Dword(1000), kOpen, 10120},
      {"PageLength of key length 31", ".IX", 12, Dword(6 + 62 * 40), kOpen, 10121},
      {"AllocatedPages far past the file", ".IX", 8, Dword(1000000), kOpen, 10010},
      {"journal entry code 500", ".DIA", 0, std::string("\0\xF4\x01", 3), kOpen, 10180},
      {"FirstFreeRec past the records", ".DAT", 0, Dword(99), kAddRec, 10001},
      {"record link 0 in the chain", ".DAT", 2 * 32, Dword(0), kAddRec, 10001},
      {"root page past AllocatedPages", ".IX", 16, Dword(9), kFind, 10010},
      {"root with 63 items", ".IX", 3 * 1060, Word(63), kFind, 10010},
      {"key longer than the key length", ".IX", 3 * 1060 + 6 + 8, "\x09", kFind, 10010},
      {"child pointing at its own page", ".IX", 3 * 1060 + 6 + 4, Dword(3), kWalk, 10010},
      {"free page link 0", ".IX", 4 * 1060, Dword(0), kAddKeyFromChain, 10003},
      {"FreePages 0 with a chain", ".IX", 4, Dword(0), kAddKeyFromChain, 10003},
  };
  const std::string dat = ReadBytes(name + ".DAT"), ix = ReadBytes(name + ".IX"),
                    dia = ReadBytes(name + ".DIA");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(name + ".DAT", dat);
    WriteBytes(name + ".IX", ix);
    WriteBytes(name + ".DIA", dia);
    Poke(c.ext, c.off, c.bytes);
    FileBlock* fb = nullptr;
    OpenFileBlock(fb, name, false, false, true, false);
    if (c.when == kOpen) {
      EXPECT_EQ(IsamError, c.error);
      EXPECT_EQ(fb, nullptr);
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
        EXPECT_LT(steps, 20000) << "a walk must end";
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

}  // namespace
