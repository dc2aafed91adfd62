// Hand-built fileblocks (tests/data/isam, made from the byte tables by
// make_fixture.py) read by the engine, and the journal's replay rules.
#include <functional>

#include "isam/internal.h"
#include "isam_test_util.h"

namespace {

using namespace isam;
using isam_test::EngineTest;
using isam_test::Keys;
using isam_test::ReadBytes;
using isam_test::WriteBytes;

// Tests run on copies of the stored fileblocks, so each test may change its files freely; every
// copy lands in EngineTest's temporary folder for that test.
class JournalTest : public EngineTest {
 protected:
  // Copies a fixture's three files and answers the copied base name without an extension, the form
  // OpenFileBlock and CheckFileBlock take; copy_file fails if the target exists, so each base is
  // copied once per test.
  std::string CopyFixture(const std::string& base) {
    for (const char* ext : {".DAT", ".IX", ".DIA"}) {
      isam_test::fs::copy_file(std::string(BOLVIKEN_TEST_DATA) + "/isam/" + base + ext,
                               Path(base) + ext);
    }
    return Path(base);
  }
  FileBlock* Open(const std::string& name) {
    FileBlock* fb = nullptr;
    // The tests expect fb to come back null when the open fails.
    OpenFileBlock(fb, name, false, false, true, false);
    return fb;
  }
  // Packs each value as a 2-byte little-endian word, keeping only its low 16 bits; Entry({500, 0})
  // gives the bytes F4 01 00 00.
  static std::string Entry(std::initializer_list<int> words) {
    std::string s;
    for (int w : words) s += std::string{char(w & 0xFF), char((w >> 8) & 0xFF)};
    return s;
  }
};

TEST_F(JournalTest, HandBuiltFileblockIsRead) {
  std::string name = CopyFixture("shop");
  EXPECT_TRUE(isam_test::Sound(name, true));
  FileBlock* fb = Open(name);
  ASSERT_TRUE(IsamSuccess) << IsamError;
  // Records 2 and 4 are on the free chain, so 68 of the 70 allocated records are live; FileLen
  // answers one more than the allocated count.
  EXPECT_EQ(UsedRecs(fb), 68);
  EXPECT_EQ(FileLen(fb), 71);
  std::string rec(32, '\0');
  GetRec(fb, 70, rec.data());
  // A record's first 4 bytes hold the free-chain link, so its text starts at byte 4.
  EXPECT_EQ(rec.substr(4, 7), "item070");
  std::int32_t ref = 0;
  for (int r : {1, 3, 36, 37, 38, 70}) {
    char key[8];
    std::snprintf(key, sizeof key, "k%03d", r);
    FindKey(fb, 1, ref, key);
    EXPECT_TRUE(IsamSuccess) << key;
    EXPECT_EQ(ref, r);
  }
  // Record 2 is free and has no key, so FindKey answers 10200.
  FindKey(fb, 1, ref, "k002");
  EXPECT_EQ(IsamError, 10200);
  isam_test::Snapshot s = isam_test::Take(fb);
  ASSERT_EQ(s.keys[0].size(), 68u);
  EXPECT_EQ(s.keys[0].front().second, "k001");
  EXPECT_EQ(s.keys[0].back().second, "k070");
  EXPECT_EQ(s.chain, (std::vector<std::int32_t>{2, 4}));

  // The free chains are taken as stacks: records 2, 4, then 71; page 4 first.
  std::int32_t no = 0;
  // AddRec pops the chain head first, giving 2 and then 4, and appends record 71 only once the
  // chain is empty.
  for (std::int32_t want : {2, 4, 71}) {
    AddRec(fb, no, std::string(32, '\0').data());
    EXPECT_EQ(no, want);
  }
  // These keys are enough to need new index pages. The first new page comes from index 1's free
  // chain, so FreeCount drops to 0 before Allocated grows past 4.
  for (int i = 0; i < 120; ++i) AddKey(fb, 1, 71, "a" + std::to_string(100 + i));
  ASSERT_TRUE(IsamSuccess) << IsamError;
  EXPECT_EQ(fb->desc[1].FreeCount, 0) << "the free page is taken first";
  EXPECT_GT(fb->desc[1].Allocated, 4);
  CloseFileBlock(fb);
  EXPECT_TRUE(isam_test::Sound(name));
}

TEST_F(JournalTest, HoldingJournalIsReplayedAtOpen) {
  std::string held = CopyFixture("held");
  std::string shop = CopyFixture("shop");
  isam::CheckReport before = CheckFileBlock(held);
  // The held fixture still has journal images, so the checker sees the files as inconsistent until
  // they are replayed.
  EXPECT_FALSE(before.sound()) << "KeysStored and file length disagree before the replay";
  FileBlock* fb = Open(held);
  ASSERT_TRUE(IsamSuccess) << IsamError;
  EXPECT_EQ(FileLen(fb), 71) << "AllocatedRecs 70 from the image, not 71";
  CloseFileBlock(fb);
  // The replay must make held byte-identical to shop in both files. It must also cut the journal
  // down to its single leading byte.
  EXPECT_EQ(ReadBytes(held + ".DAT"), ReadBytes(shop + ".DAT"));
  EXPECT_EQ(ReadBytes(held + ".IX"), ReadBytes(shop + ".IX"));
  EXPECT_EQ(ReadBytes(held + ".DIA").size(), 1u);
  EXPECT_TRUE(isam_test::Sound(held, true));
}

TEST_F(JournalTest, ReplayRules) {
  std::string shop = CopyFixture("shop");
  const std::string shopDat = ReadBytes(shop + ".DAT");
  const std::string shopIx = ReadBytes(shop + ".IX");
  std::string heldDia = ReadBytes(std::string(BOLVIKEN_TEST_DATA) + "/isam/held.DIA");
  std::string heldDat = ReadBytes(std::string(BOLVIKEN_TEST_DATA) + "/isam/held.DAT");
  std::string heldIx = ReadBytes(std::string(BOLVIKEN_TEST_DATA) + "/isam/held.IX");
  // The held journal is a leading byte, then a 36-byte data header image at offset 1, then a
  // 31-byte page image at offset 37. The cases below build their journals from these pieces.
  const std::string dataImage = heldDia.substr(1, 36);
  const std::string pageImage = heldDia.substr(37, 31);
  auto dword = [](std::int32_t v) {
    unsigned char b[4];
    PutDword(b, v);
    return std::string(reinterpret_cast<char*>(b), 4);
  };
  // A slot image as a DeleteRec of record 5 journals it: the header naming
  // the slot, marked, with the record's old first bytes (0) as its link.
  std::string slotImage = dataImage;
  // Record number 5 goes at offset 4, the mark at offset 25 and link 0 at offset 32.
  slotImage.replace(4, 4, dword(5)).replace(25, 7, "RECSLOT").replace(32, 4, dword(0));
  // This image has link 0 but no mark, which the replay must reject (see the last case).
  std::string unmarkedLink0 = dataImage;
  unmarkedLink0.replace(32, 4, dword(0));
  // Bytes after the used part of the root's slot: a replay leaves them alone.
  heldIx[3 * 1060 + 100] = 'Z';
  const std::string z(1, '\0');  // the journal's leading byte

  struct Case {
    const char* what;
    std::string journal;
    int error;
    bool dataRestored, rootRestored;
    bool linkOverRecord5 = false;  // the DAT given holds a link over record 5's DataStatus
  };
  // A case with error 0 opens the fileblock and empties the journal. Its DAT and root slot then
  // match shop's as the flags say. A case with an error fails the open and leaves the journal as
  // written. A torn last entry is dropped, code 2000 ends the replay before the page image, and
  // code 500 fails with 10180.
  std::vector<Case> cases = {
      {"all entries", heldDia, 0, true, true},
      {"last entry cut short", z + dataImage + pageImage.substr(0, 20), 0, true, false},
      {"code 7 with too few bytes", z + dataImage + Entry({7, 1}), 0, true, false},
      {"unknown code 500", z + dataImage + Entry({500, 0}) + pageImage, 10180, true, false},
      {"end code stops the replay", z + dataImage + Entry({2000}) + pageImage, 0, true, false},
      {"page image of index 2", z + Entry({1, 2, 0}) + std::string(25, '\0'), 10180, false, false},
      {"header image for another record length",
       z + Entry({1000, 0}) + std::string(12, '\0') + Entry({64, 0}) + std::string(18, '\0'), 10180,
       false, false},
      {"empty journal file", "", 0, false, false},
      {"slot image puts a record's first bytes back", z + slotImage + dataImage + pageImage, 0,
       true, true, true},
      {"slot image torn from the header image after it ends the journal",
       z + dataImage + pageImage + slotImage + dataImage.substr(0, 20), 0, true, true},
      {"slot image without a header image after it", z + slotImage + pageImage, 10180, false,
       false},
      {"link 0 in a header image that is no slot image", z + unmarkedLink0 + pageImage, 10180,
       false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string dat = heldDat;
    // With 32-byte records, offset 5*32 = 160 is record 5's first 4 bytes. The slot image must put
    // 0 back over the link 2 written there.
    if (c.linkOverRecord5) dat.replace(5 * 32, 4, dword(2));
    WriteBytes(shop + ".DAT", dat);
    WriteBytes(shop + ".IX", heldIx);
    WriteBytes(shop + ".DIA", c.journal);
    FileBlock* fb = Open(shop);
    EXPECT_EQ(IsamError, c.error);
    if (c.error) {
      EXPECT_EQ(fb, nullptr);
      EXPECT_EQ(ReadBytes(shop + ".DIA"), c.journal) << "not emptied";
      continue;
    }
    ASSERT_NE(fb, nullptr);
    CloseFileBlock(fb);
    EXPECT_EQ(ReadBytes(shop + ".DAT") == shopDat, c.dataRestored);
    // The page image restores the used part of the slot; the rest stays.
    std::string ix = ReadBytes(shop + ".IX");
    // Only the 23 bytes the page image covers are compared. The 'Z' planted at byte 100 of the
    // same slot must survive the replay.
    EXPECT_EQ(ix.substr(3 * 1060, 23) == shopIx.substr(3 * 1060, 23), c.rootRestored);
    EXPECT_EQ(ix[3 * 1060 + 100], 'Z');
    EXPECT_EQ(ReadBytes(shop + ".DIA").size(), 1u);
  }
}

TEST_F(JournalTest, ReadOnlyOpenRefusesAHoldingJournalAndPutRecIsNotJournaled) {
  std::string held = CopyFixture("held");
  FileBlock* fb = nullptr;
  // With the first flag set, the open refuses the holding journal with 10440 and keeps the journal
  // longer than one byte.
  OpenFileBlock(fb, held, true, false, true, false);
  EXPECT_EQ(IsamError, 10440);
  EXPECT_EQ(fb, nullptr);
  EXPECT_GT(ReadBytes(held + ".DIA").size(), 1u);

  std::string shop = CopyFixture("shop");
  fb = Open(shop);
  ASSERT_TRUE(IsamSuccess);
  // From here on, PutRec must cost exactly one write and one flush, and it must leave the journal
  // at one byte.
  fault::StartCounting();
  PutRec(fb, 5, std::string(32, 'p').data());
  EXPECT_TRUE(IsamSuccess);
  EXPECT_EQ(fault::WriteFlushPoints(), 2) << "one write and one flush of the data file";
  fault::Disarm();
  EXPECT_EQ(ReadBytes(shop + ".DIA").size(), 1u);
  CloseFileBlock(fb);
}

}  // namespace

namespace {

// A page taken from the free chain is written over the chain's link; if the
// pool evicts it during the operation, the journal holding the header image
// with that link must reach the disk first.
TEST_F(JournalTest, EvictedReusedPageWaitsForTheJournal) {
  std::string shop = CopyFixture("shop");
  // Restarting with a pool of 8 buffers lets the pages of eight other fileblocks push shop's page
  // out.
  Restart(8);
  FileBlock* fb = Open(shop);
  ASSERT_TRUE(IsamSuccess);
  detail::CycleBegin(fb);
  unsigned char header[kKeyHeaderSize] = {};
  std::memcpy(header, ReadBytes(shop + ".IX").data(), kKeyHeaderSize);
  // NewPage takes page 4, the head of index 1's free chain, and writes over its link. The header
  // image journaled next records FirstFree, that link as it stood.
  detail::Buffer* b = detail::NewPage(fb, 1, true);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(b->page, 4) << "the free page";
  detail::JournalAppendHeader(fb, 1, header, fb->desc[1].FirstFree);
  // Item count 1 differs from what is on disk, so an eviction of the page shows in the .IX file.
  b->pg.ItemCount = 1;
  detail::Unpin(b);
  // Other fileblocks' pages push it out of the pool of 8 buffers.
  std::vector<FileBlock*> others;
  // Each other fileblock's AddKey and FindKey take pool buffers.
  for (int i = 0; i < 8; ++i) {
    std::string other = Path("o" + std::to_string(i));
    MakeFileBlock(other, 32, 1, Keys({{4, false}}));
    FileBlock* o = Open(other);
    AddKey(o, 1, 1, "a");
    std::int32_t ref = 0;
    FindKey(o, 1, ref, "a");
    others.push_back(o);
  }
  std::string ix = ReadBytes(shop + ".IX");
  // A word of 1 at page 4's offset shows that the page was written. The journal must already be
  // longer than its leading byte by then.
  ASSERT_EQ(GetWord(reinterpret_cast<const unsigned char*>(ix.data()) + 4 * 1060), 1)
      << "the page was written";
  EXPECT_GT(ReadBytes(shop + ".DIA").size(), 1u) << "after the journal";
  for (FileBlock* o : others) CloseFileBlock(o);
  CloseFileBlock(fb);
}

// An operation that fails and is undone leaves every cursor where it stood: a
// listing with NextKey goes on with the next entry, on the operation's own
// index as on the others.
TEST_F(JournalTest, UndoneOperationsKeepTheCursors) {
  std::string name = Path("cursor");
  MakeFileBlock(name, 32, 2, Keys({{4, false}, {4, true}}));
  ASSERT_TRUE(IsamSuccess);
  FileBlock* fb = Open(name);
  ASSERT_TRUE(IsamSuccess) << IsamError;
  std::string rec(32, '\0');
  // A new fileblock appends records 1 to 80 in order, so record i carries key i (as %03d) on both
  // indexes.
  for (int i = 1; i <= 80; ++i) {
    std::int32_t no = 0;
    AddRec(fb, no, rec.data());
    char k[8];
    std::snprintf(k, sizeof k, "%03d", i);
    AddKey(fb, 1, no, k);
    AddKey(fb, 2, no, k);
    ASSERT_TRUE(IsamSuccess) << IsamError;
  }
  struct Case {
    const char* what;
    std::int32_t undone;
    std::function<void()> op;
  };
  std::int32_t spare = 0;
  // FailCall(1) fails each operation's first I/O call, and 10001 to 10004 mark the operation as
  // undone. DeleteKey removes 003, which the cursors have already passed. AddKey puts 050 ahead of
  // them. Neither may move a cursor.
  const Case cases[] = {
      {"AddRec", 10001, [&] { AddRec(fb, spare, rec.data()); }},
      {"DeleteRec", 10002, [&] { DeleteRec(fb, 7); }},
      {"AddKey", 10003, [&] { AddKey(fb, 2, 99, "050"); }},
      {"DeleteKey", 10004, [&] { DeleteKey(fb, 2, 3, "003"); }},
  };
  std::int32_t ref1 = 0, ref2 = 0;
  IsamKeyStr key1, key2;
  ClearKey(fb, 1);
  ClearKey(fb, 2);
  int at = 0;
  // at counts the entries handed out. Case one reads 001 to 005, fails, then expects 006. Case two
  // reads 007 to 011 and expects 012, and so on up to 024.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int i = 0; i < 5; ++i) {
      NextKey(fb, 1, ref1, key1);
      NextKey(fb, 2, ref2, key2);
    }
    at += 5;
    fault::FailCall(1);
    c.op();
    ASSERT_TRUE(fault::Failed());
    fault::Disarm();
    ASSERT_EQ(IsamError, c.undone);
    NextKey(fb, 1, ref1, key1);
    NextKey(fb, 2, ref2, key2);
    ++at;
    ASSERT_TRUE(IsamSuccess) << IsamError;
    char want[16];  // room for any int, so the text is never cut
    std::snprintf(want, sizeof want, "%03d", at);
    EXPECT_EQ(key1.str(), want);
    EXPECT_EQ(key2.str(), want);
    // ref2 equals at because record i carries key i.
    EXPECT_EQ(ref2, at);
  }
  CloseFileBlock(fb);
  // After the undone operations, the fileblock must still pass the check with refs.
  EXPECT_TRUE(isam_test::Sound(name, true));
}

}  // namespace
