// On-disk formats of a fileblock: the data header, the key header, the index
// page and the two journal entries, written down once beside the code that packs
// and unpacks them. Everything here is pure (no files, no engine state), so the
// engine, the integrity checker and the tests share one reading of the bytes.
//
// All integers are little-endian: dword = signed 32-bit, word = unsigned 16-bit,
// byte = unsigned 8-bit.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "base/short_string.h"
#include "isam/errors.h"

namespace isam {

constexpr int kMaxNrOfKeys = 100;  // MaxNrOfKeys
constexpr int kMaxHeight = 8;      // MaxHeight: deepest tree a cursor can hold
constexpr int kMaxPageKeys = 62;
constexpr int kMaxKeyLength = 30;

// Little-endian access to byte areas.
inline std::int32_t GetDword(const unsigned char* p) {
  return static_cast<std::int32_t>(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 |
                                   std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24);
}
inline std::uint16_t GetWord(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
inline void PutDword(unsigned char* p, std::int32_t v) {
  auto u = static_cast<std::uint32_t>(v);
  p[0] = u & 0xFF;
  p[1] = (u >> 8) & 0xFF;
  p[2] = (u >> 16) & 0xFF;
  p[3] = (u >> 24) & 0xFF;
}
inline void PutWord(unsigned char* p, std::uint16_t v) {
  p[0] = v & 0xFF;
  p[1] = (v >> 8) & 0xFF;
}

// Data header: the first 21 bytes of slot 0 of the data file (the rest of the
// slot is zero bytes).
//
//   offset size  field          meaning
//   0      dword FirstFreeRec   first record of the free chain, -1 when empty
//   4      dword FreeRecs       records in the free chain
//   8      dword AllocatedRecs  highest record number handed out; file holds slots 0..this
//   12     dword RecLength      record length in bytes, > 20
//   16     dword NrOfKeys       number of indexes 0..100 (only the low byte is read back)
//   20     byte  UpdateMark     1 while a fileblock outside save mode has unsaved changes
struct DataHeader {
  std::int32_t FirstFreeRec = -1;
  std::int32_t FreeRecs = 0;
  std::int32_t AllocatedRecs = 0;
  std::int32_t RecLength = 0;
  std::int32_t NrOfKeys = 0;
  std::uint8_t UpdateMark = 0;
};
constexpr int kDataHeaderSize = 21;

inline void PackDataHeader(const DataHeader& h, unsigned char* p) {
  PutDword(p + 0, h.FirstFreeRec);
  PutDword(p + 4, h.FreeRecs);
  PutDword(p + 8, h.AllocatedRecs);
  PutDword(p + 12, h.RecLength);
  PutDword(p + 16, h.NrOfKeys);
  p[20] = h.UpdateMark;
}
inline DataHeader UnpackDataHeader(const unsigned char* p) {
  DataHeader h;
  h.FirstFreeRec = GetDword(p + 0);
  h.FreeRecs = GetDword(p + 4);
  h.AllocatedRecs = GetDword(p + 8);
  h.RecLength = GetDword(p + 12);
  h.NrOfKeys = p[16];  // only the low byte counts
  h.UpdateMark = p[20];
  return h;
}

// Key header: 28 bytes at the index's section offset in row 0 of the index file.
//
//   offset size  field            meaning
//   0      dword FirstFreePage    first page of the index's free chain, -1 when empty
//   4      dword FreePages        pages in the free chain
//   8      dword AllocatedPages   highest page number handed out for this index
//   12     dword PageLength       6 + PageKeys * (KeyLength + 9)
//   16     dword RootPage         root page, 0 when the index is empty
//   20     byte  AllowDuplicates  1 when equal keys may occur (ordered by record number)
//   21     byte  reserved         ignored when read, written as 0
//   22     dword KeysStored       entries in the index
//   26     word  PageKeys         most items in a page; 62 in files we make; 0 reads as 62
struct KeyHeader {
  std::int32_t FirstFreePage = -1;
  std::int32_t FreePages = 0;
  std::int32_t AllocatedPages = 0;
  std::int32_t PageLength = 0;
  std::int32_t RootPage = 0;
  std::uint8_t AllowDuplicates = 0;
  std::int32_t KeysStored = 0;
  std::uint16_t PageKeys = kMaxPageKeys;
};
constexpr int kKeyHeaderSize = 28;

inline void PackKeyHeader(const KeyHeader& h, unsigned char* p) {
  PutDword(p + 0, h.FirstFreePage);
  PutDword(p + 4, h.FreePages);
  PutDword(p + 8, h.AllocatedPages);
  PutDword(p + 12, h.PageLength);
  PutDword(p + 16, h.RootPage);
  p[20] = h.AllowDuplicates;
  p[21] = 0;
  PutDword(p + 22, h.KeysStored);
  PutWord(p + 26, h.PageKeys);
}
inline KeyHeader UnpackKeyHeader(const unsigned char* p) {
  KeyHeader h;
  h.FirstFreePage = GetDword(p + 0);
  h.FreePages = GetDword(p + 4);
  h.AllocatedPages = GetDword(p + 8);
  h.PageLength = GetDword(p + 12);
  h.RootPage = GetDword(p + 16);
  h.AllowDuplicates = p[20];
  h.KeysStored = GetDword(p + 22);
  h.PageKeys = GetWord(p + 26);
  if (h.PageKeys == 0) h.PageKeys = kMaxPageKeys;
  return h;
}

inline constexpr std::int32_t PageLengthFor(int keyLength, int pageKeys = kMaxPageKeys) {
  return 6 + pageKeys * (keyLength + 9);
}

// The key length a key header implies, or the error number that refuses it:
// kBadPageKeys PageKeys above 62 (or below 2, where no B-tree can split),
// kBadPageLength PageLength not a whole number of items, or a page slot shorter
// than the key header that row 0 keeps in it, kBadKeyLength key length outside
// 1..30. The
// arithmetic is done in 64 bits so that no stored value can overflow it.
struct KeyLengthCheck {
  int keyLength = 0;
  int error = 0;
};
inline KeyLengthCheck DeriveKeyLength(const KeyHeader& h) {
  if (h.PageKeys > kMaxPageKeys || h.PageKeys < 2) return {0, kBadPageKeys};
  std::int64_t q = (std::int64_t(h.PageLength) * 10000 - 60000) / h.PageKeys;
  std::int64_t g = q - 90000;
  if (g % 10000 != 0) return {0, kBadPageLength};
  if (g < 10000 || g > 300000) return {0, kBadKeyLength};
  // PageKeys 2 with key length 1 gives a 26-byte slot: the key header would
  // spill into the next index's slot (or row 1) at every write.
  if (h.PageLength < kKeyHeaderSize) return {0, kBadPageLength};
  return {int(g / 10000), 0};
}

// An index page in memory, unpacked: item 0 is not an item, its Child is the
// page's LeftPage, so "the Child of item i" reads the same for i = 0. Items are
// addressed by a fixed stride whatever the index's key length.
//
// On disk, at the start of the page slot (only the used part is ever written):
//
//   offset size   field      meaning
//   0      word   ItemCount  items in the page, 1..PageKeys in a page of the tree
//   2      dword  LeftPage   subtree left of item 1, 0 in a leaf
//   6      items  ItemCount items of KeyLength + 9 bytes:
//                   dword Ref (record number), dword Child (subtree right of the
//                   item, 0 in a leaf), byte key length, KeyLength key bytes
struct Item {
  std::int32_t Ref = 0;
  std::int32_t Child = 0;
  IsamKeyStr Key;
};
struct Page {
  std::uint16_t ItemCount = 0;
  Item it[kMaxPageKeys + 2];  // it[0].Child = LeftPage; one spare for an overflowing insert
  std::int32_t LeftPage() const { return it[0].Child; }
};

inline int ItemSize(int keyLength) {
  return keyLength + 9;
}
inline int UsedPageBytes(int itemCount, int keyLength) {
  return 6 + itemCount * ItemSize(keyLength);
}

// Packs `pg` into `out` (at least UsedPageBytes bytes). Key bytes past the
// key's length are written as they are held (they are not significant).
inline void PackPage(const Page& pg, int keyLength, unsigned char* out) {
  PutWord(out, pg.ItemCount);
  PutDword(out + 2, pg.it[0].Child);
  unsigned char* p = out + 6;
  for (int i = 1; i <= pg.ItemCount; ++i, p += ItemSize(keyLength)) {
    PutDword(p, pg.it[i].Ref);
    PutDword(p + 4, pg.it[i].Child);
    p[8] = pg.it[i].Key.len;
    std::memcpy(p + 9, pg.it[i].Key.data, keyLength);
  }
}

// Unpacks the items of a page whose ItemCount the caller has already bounded
// by the index's PageKeys. Answers false when a key's length byte exceeds the
// key length (a damaged page).
inline bool UnpackItems(const unsigned char* in, int itemCount, int keyLength, Page* pg) {
  pg->ItemCount = static_cast<std::uint16_t>(itemCount);
  pg->it[0] = Item{};
  pg->it[0].Child = GetDword(in + 2);
  const unsigned char* p = in + 6;
  bool sound = true;
  for (int i = 1; i <= itemCount; ++i, p += ItemSize(keyLength)) {
    Item& it = pg->it[i];
    it.Ref = GetDword(p);
    it.Child = GetDword(p + 4);
    it.Key.len = p[8];
    std::memset(it.Key.data, 0, sizeof it.Key.data);
    std::memcpy(it.Key.data, p + 9, keyLength);
    if (it.Key.len > keyLength) sound = false;
  }
  return sound;
}

// Key order: both texts read as UTF-16 (from Windows-1252) and compared code
// unit by code unit, a prefix first. For 1252 this is byte order except for
// 0x80..0x9F, which sort by their UTF-16 values.
int CompareKeyText(std::string_view a, std::string_view b);

// Entry order of an index: key first; with duplicates allowed, equal keys by
// record number. Without duplicates equal keys are the same entry.
inline int CompareEntry(std::string_view keyA, std::int32_t refA, std::string_view keyB,
                        std::int32_t refB, bool allowDuplicates) {
  int c = CompareKeyText(keyA, keyB);
  if (c != 0 || !allowDuplicates) return c;
  return refA < refB ? -1 : (refA > refB ? 1 : 0);
}

// Journal entries (the journal file is one insignificant byte, then entries).
//
// Header image, 36 bytes:
//   0  word     entry code 1000
//   2  word     0 for the data file, k for index k
//   4  28 bytes the header before the operation: data header (21 bytes,
//               UpdateMark 0) + 7 insignificant bytes, or the 28-byte key header
//   32 dword    link taken out of a reused slot, or -2 when none was taken
//
// Page image, 6 + n + 8 bytes, n = ItemCount * (KeyLength + 9):
//   0      word   ItemCount (1..62), which is also the entry code
//   2      word   index number k
//   4      word   high word of LeftPage
//   6      n      the items in disk form
//   6+n    dword  page number
//   10+n   dword  LeftPage
//
// Slot image: a header image of index 0 whose 7 insignificant bytes (entry
// offsets 25..31) read "RECSLOT". Its FirstFreeRec names a record slot and its
// link is that slot's first 4 bytes before the change (for a live record its
// DataStatus, which need not be a link); the header it carries is never the
// final one: a plain data header image follows it. A replay writes the link
// into the slot like any header image's link, so readers that do not know the
// mark replay it too.
//
// Code 2000 ends a journal; any other code is damage.
constexpr char kSlotImageMark[7] = {'R', 'E', 'C', 'S', 'L', 'O', 'T'};
constexpr std::uint16_t kHeaderImageCode = 1000;
constexpr std::uint16_t kJournalEndCode = 2000;
constexpr int kHeaderImageSize = 36;
constexpr std::int32_t kNoLink = -2;

}  // namespace isam
