// The index file layout and the B-tree operations: page geometry, the first
// root, splitting, redistribution, duplicates, searching, the cursor after a
// deletion, and the key order.
#include "isam/internal.h"
#include "isam_test_util.h"

namespace {

using namespace isam;
using isam_test::EngineTest;
using isam_test::Keys;
using isam_test::ReadBytes;

class BtreeTest : public EngineTest {
 protected:
  // Creates a fileblock of 32-byte records with `n` indexes described by `kd`, then opens it,
  // passing `save` as OpenFileBlock's fifth argument. A failure is only reported through EXPECT,
  // so the returned pointer may still be null.
  FileBlock* Make(const std::string& base, KeyDescriptions kd, int n, bool save = true) {
    std::string name = Path(base);
    MakeFileBlock(name, 32, n, kd);
    EXPECT_TRUE(IsamSuccess) << IsamError;
    FileBlock* fb = nullptr;
    OpenFileBlock(fb, name, false, false, save, false);
    EXPECT_TRUE(IsamSuccess) << IsamError;
    return fb;
  }
  // Pads to five digits so that text order matches numeric order: K(42) = "k00042" sorts before
  // K(100) = "k00100".
  static std::string K(int i) {
    char b[16];
    std::snprintf(b, sizeof b, "k%05d", i);
    return b;
  }
  // ClearKey resets index `k`'s cursor, and NextKey then returns every entry as (record number,
  // key) in index order. The walk ends at the first failure, which must be 10250, the end of the
  // index.
  static std::vector<std::pair<std::int32_t, std::string>> Walk(FileBlock* fb, int k) {
    std::vector<std::pair<std::int32_t, std::string>> out;
    ClearKey(fb, k);
    std::int32_t ref = 0;
    IsamKeyStr key;
    for (;;) {
      NextKey(fb, k, ref, key);
      if (!IsamSuccess) break;
      out.emplace_back(ref, key.str());
    }
    EXPECT_EQ(IsamError, 10250);
    return out;
  }
};

TEST_F(BtreeTest, IndexFileGeometry) {
  struct Case {
    int keyLength, pageLength;
  };
  // Page length grows by 62 bytes per key byte, 564 + 62 × keyLength: key length 10 gives 564 +
  // 620 = 1184.
  for (Case c : {Case{1, 626}, Case{10, 1184}, Case{20, 1804}, Case{30, 2424}}) {
    EXPECT_EQ(PageLengthFor(c.keyLength), c.pageLength);
  }
  FileBlock* fb = Make("geo", Keys({{10, false}, {20, true}}), 2);
  // A row holds one page of each index side by side: 1184 + 1804 = 2988.
  EXPECT_EQ(fb->rowLength, 2988);
  // Page 3 of index 2 starts at row 3 (3 × 2988), after index 1's 1184-byte slot.
  EXPECT_EQ(detail::PageOffset(fb, 2, 3), 3 * 2988 + 1184);
  std::string ix = ReadBytes(Path("geo.IX"));
  // A fresh index file holds only row 0, which carries the key headers.
  ASSERT_EQ(ix.size(), 2988u);
  auto* p = reinterpret_cast<const unsigned char*>(ix.data());
  KeyHeader h2 = UnpackKeyHeader(p + 1184);
  EXPECT_EQ(h2.PageLength, 1804);
  EXPECT_EQ(h2.AllowDuplicates, 1);
  EXPECT_EQ(h2.FirstFreePage, -1);
  // The word at offset 26 is the header's PageKeys, 62 for the default page geometry.
  EXPECT_EQ(GetWord(p + 1184 + 26), 62);

  // The first AddKey makes page 1 the root and writes row 1 as zeros first.
  AddKey(fb, 2, 5, "hello");
  ASSERT_TRUE(IsamSuccess) << IsamError;
  ix = ReadBytes(Path("geo.IX"));
  ASSERT_EQ(ix.size(), 2u * 2988);
  p = reinterpret_cast<const unsigned char*>(ix.data());
  EXPECT_EQ(UnpackKeyHeader(p + 1184).RootPage, 1);
  EXPECT_EQ(UnpackKeyHeader(p + 1184).KeysStored, 1);
  // Index 2's slot in row 1: item count 1, a zero dword at offset 2, then item 1 at offset 6 (Ref
  // 5, Child, then the length byte 5 and "hello" at offset 14).
  const unsigned char* page = p + 2988 + 1184;
  EXPECT_EQ(GetWord(page), 1);
  EXPECT_EQ(GetDword(page + 2), 0);
  EXPECT_EQ(GetDword(page + 6), 5);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(page + 14), 6), std::string("\x05hello"));
  EXPECT_EQ(std::string(ix.data() + 2988, 1184), std::string(1184, '\0'))
      << "index 1's slot of row 1 stays zero";
  CloseFileBlock(fb);
}

TEST_F(BtreeTest, SixtyThirdKeySplitsTheRootLeafAndFullLeavesRedistribute) {
  // 62 keys fill the root leaf exactly, so the 63rd must split it.
  FileBlock* fb = Make("split", Keys({{6, false}}), 1);
  for (int i = 1; i <= 62; ++i) AddKey(fb, 1, i, K(i * 10));
  EXPECT_EQ(fb->desc[1].RootPage, 1);
  EXPECT_EQ(fb->desc[1].Allocated, 1);
  AddKey(fb, 1, 63, K(630));
  ASSERT_TRUE(IsamSuccess);
  const Descriptor& d = fb->desc[1];
  // The split yields two leaves of 31 keys each, with the middle key moved up into a new root,
  // page 3.
  EXPECT_EQ(d.Allocated, 3);
  EXPECT_EQ(d.RootPage, 3);
  {
    detail::PageRef root(detail::GetPage(fb, 1, 3));
    ASSERT_TRUE(root);
    EXPECT_EQ(root.pg().ItemCount, 1);
    EXPECT_EQ(root.pg().it[0].Child, 1);
    detail::PageRef l(detail::GetPage(fb, 1, 1)), r(detail::GetPage(fb, 1, 2));
    EXPECT_EQ(l.pg().ItemCount, 31);
    EXPECT_EQ(r.pg().ItemCount, 31);
  }
  // Fill the left leaf: the right sibling has room, so no page is taken.
  auto before = treeStats();
  // The new keys K(5)..K(315) all fall below the root's key K(320). They push the left leaf past
  // 62 entries (31 + 32), so entries shift into the right leaf. That makes 63 + 32 = 95 entries.
  for (int i = 1; i <= 32; ++i) AddKey(fb, 1, 100 + i, K(i * 10 - 5));
  ASSERT_TRUE(IsamSuccess);
  EXPECT_EQ(fb->desc[1].Allocated, 3);
  EXPECT_GT(treeStats().redistributions, before.redistributions);
  EXPECT_EQ(Walk(fb, 1).size(), 95u);
  CloseFileBlock(fb);
  EXPECT_TRUE(isam_test::Sound(Path("split")));
}

TEST_F(BtreeTest, DuplicatesOrderByRecordNumber) {
  FileBlock* fb = Make("dup", Keys({{10, true}, {10, false}}), 2);
  // Equal keys in an index with duplicates are ordered by record number, so 3 comes before 7.
  AddKey(fb, 1, 7, "same");
  AddKey(fb, 1, 3, "same");
  AddKey(fb, 1, 9, "other");
  ASSERT_TRUE(IsamSuccess);
  std::int32_t ref = 0;
  FindKey(fb, 1, ref, "same");
  ASSERT_TRUE(IsamSuccess);
  EXPECT_EQ(ref, 3);
  IsamKeyStr key("same");
  NextKey(fb, 1, ref, key);
  EXPECT_EQ(ref, 7);
  // The same key with the same record number is a duplicate even where duplicates are allowed.
  AddKey(fb, 1, 7, "same");
  EXPECT_EQ(IsamError, 10230);
  // A miss still sets `ref` to the record number of the next larger entry.
  FindKey(fb, 1, ref, "sam");
  EXPECT_EQ(IsamError, 10200);
  EXPECT_EQ(ref, 3) << "the next larger entry's number";

  // Index 2 allows no duplicates, so a second "same" is refused whatever its record number.
  AddKey(fb, 2, 1, "same");
  AddKey(fb, 2, 2, "same");
  EXPECT_EQ(IsamError, 10230);
  DeleteKey(fb, 2, 99, "same");  // without duplicates the number does not matter
  EXPECT_TRUE(IsamSuccess);
  DeleteKey(fb, 2, 1, "same");
  // The entry is already gone. The error is of class 1 and leaves the journal at its single byte.
  EXPECT_EQ(IsamError, 10220);
  EXPECT_EQ(IsamErrorClass(), 1);
  EXPECT_EQ(isam_test::fs::file_size(Path("dup.DIA")), 1u);
  CloseFileBlock(fb);
}

TEST_F(BtreeTest, SearchNextAndEmptyIndex) {
  FileBlock* fb = Make("search", Keys({{10, false}}), 1);
  std::int32_t ref = 0;
  IsamKeyStr key("a");
  ClearKey(fb, 1);
  NextKey(fb, 1, ref, key);
  EXPECT_EQ(IsamError, 10250);
  SearchKey(fb, 1, ref, key);
  EXPECT_EQ(IsamError, 10210);
  for (int i = 1; i <= 200; ++i) AddKey(fb, 1, i, K(i * 2));
  struct Case {
    std::string sought;
    int error;
    std::int32_t ref;
    std::string key;
  };
  // Keys are K(2)..K(400). SearchKey returns the first entry not below the sought key: K(3) gives
  // K(4) with record 2, the empty key gives the first entry, and K(401) lies past the end.
  for (const Case& c : {Case{K(3), 0, 2, K(4)}, Case{K(4), 0, 2, K(4)}, Case{"", 0, 1, K(2)},
                        Case{K(401), 10210, 0, ""}, Case{K(399), 0, 200, K(400)}}) {
    key = c.sought;
    ref = 0;
    SearchKey(fb, 1, ref, key);
    EXPECT_EQ(IsamError, c.error) << c.sought;
    if (c.error == 0) {
      EXPECT_EQ(ref, c.ref) << c.sought;
      EXPECT_EQ(key.str(), c.key) << c.sought;
    }
  }
  // NextKey after the end starts again from the first entry.
  key = K(400);
  SearchKey(fb, 1, ref, key);
  NextKey(fb, 1, ref, key);
  EXPECT_EQ(IsamError, 10250);
  NextKey(fb, 1, ref, key);
  EXPECT_EQ(ref, 1);

  // After DeleteKey of the entry last returned, NextKey goes on after it.
  FindKey(fb, 1, ref, K(100));
  key = K(100);
  NextKey(fb, 1, ref, key);
  ASSERT_EQ(key.str(), K(102));
  DeleteKey(fb, 1, ref, K(102));
  ASSERT_TRUE(IsamSuccess);
  NextKey(fb, 1, ref, key);
  EXPECT_EQ(key.str(), K(104));
  EXPECT_EQ(ref, 52);
  // An 11-character key is longer than index 1's key length of 10.
  AddKey(fb, 1, 1, std::string(11, 'x'));
  EXPECT_EQ(IsamError, 10125);
  CloseFileBlock(fb);
}

TEST_F(BtreeTest, KeysCompareByCodePageNotAlphabet) {
  // Ä (C4) < Å (C5) < Ö (D6); 0x80..0x9F sort by their UTF-16 values: € is
  // U+20AC and sorts after ÿ (U+00FF), Š (0x8A, U+0160) before it.
  struct Case {
    std::string a, b;
    int sign;
  };
  // Comparison follows code-page order, not the alphabet: "a" (0x61) sorts above "B" (0x42), and a
  // prefix sorts first.
  for (const Case& c : {Case{"\xC4", "\xC5", -1}, Case{"\xC5", "\xD6", -1}, Case{"a", "B", 1},
                        Case{"ab", "abc", -1}, Case{"\x80", "\xFF", 1}, Case{"\x8A", "\xFF", 1},
                        Case{"\x8A", "\x80", -1}, Case{"", "", 0}, Case{"\x81", "\x82", -1}}) {
    int r = CompareKeyText(c.a, c.b);
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
  }
  FileBlock* fb = Make("order", Keys({{4, false}}), 1);
  // `1 + (k[0] & 0x7F)` only gives each key a distinct record number.
  for (const char* k : {"\xD6", "\xC5", "\xC4", "Z"}) AddKey(fb, 1, 1 + (k[0] & 0x7F), k);
  auto list = Walk(fb, 1);
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0].second, "Z");
  EXPECT_EQ(list[1].second, "\xC4");
  EXPECT_EQ(list[2].second, "\xC5");
  EXPECT_EQ(list[3].second, "\xD6");
  CloseFileBlock(fb);
}

TEST_F(BtreeTest, DeletionsBorrowMergeAndCollapseTheRoot) {
  FileBlock* fb = Make("del", Keys({{6, false}}), 1);
  // 62 × 31 = 1922 keys build a multi-level tree. Deleting the odd keys and then the even ones
  // empties it, so every allocated page ends up on the free chain and the root becomes 0.
  const int n = 62 * 31;
  for (int i = 1; i <= n; ++i) AddKey(fb, 1, i, K(i));
  ASSERT_TRUE(IsamSuccess);
  auto before = treeStats();
  for (int i = 1; i <= n; i += 2) DeleteKey(fb, 1, i, K(i));
  ASSERT_TRUE(IsamSuccess) << IsamError;
  EXPECT_TRUE(isam_test::Sound(Path("del"))) << "written at every operation's end";
  for (int i = 2; i <= n; i += 2) {
    DeleteKey(fb, 1, i, K(i));
    ASSERT_TRUE(IsamSuccess) << i << " " << IsamError;
  }
  auto after = treeStats();
  EXPECT_GT(after.borrows, before.borrows);
  EXPECT_GT(after.merges, before.merges);
  EXPECT_GT(after.rootCollapses, before.rootCollapses);
  EXPECT_GT(after.innerDeletes, before.innerDeletes);
  EXPECT_EQ(fb->desc[1].RootPage, 0);
  EXPECT_EQ(fb->desc[1].KeysStored, 0);
  EXPECT_EQ(fb->desc[1].FreeCount, fb->desc[1].Allocated);
  CloseFileBlock(fb);
  EXPECT_TRUE(isam_test::Sound(Path("del")));
}

}  // namespace
