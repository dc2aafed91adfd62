// The save-mode undo journal (DIA file): before-images of headers and index
// pages, replayed after a failure or a crash. Entry layouts are in format.h.
//
// A cycle is one changing operation (AddRec, DeleteRec, AddKey, DeleteKey),
// or all the changing operations of one group that the access layer holds
// open (one register store or delete, access.h). Rules the code below keeps
// (cited as J1..J10):
//  J1 Within a cycle each existing page is imaged at most once, before its
//     first change, and each header's state at the cycle's start is imaged
//     once, before it is first written; newly allocated pages are not imaged.
//     The data header's image is appended again after each slot image (J8),
//     so that its last image, the one a replay applies last, is always the
//     state at the cycle's start.
//  J2 Write-ahead: no changed page, header or record reaches the data or
//     index file while the image of its old contents is only in memory. The
//     record writes of a cycle wait in memory until its commit, which flushes
//     the journal before its first write; the pool flushes it before it writes
//     a journaled page (an eviction inside a cycle); a page release flushes it
//     before it writes the link.
//  J3 A cycle ends by writing everything, flushing each file it changed once,
//     and only then emptying the journal (truncate at 1, flush): emptying is
//     the commit point. A failure anywhere in a cycle undoes the whole cycle.
//  J4 The key header of an index is imaged whenever the cycle changes it,
//     also when no page was allocated (KeysStored changes on every insert); the
//     image with a reused page's link is appended at the first allocation.
//  J5 Per index and cycle a new page comes from the page free chain only while
//     the key header has no image yet: at most the first new page, whose link
//     that image carries. Further pages are appended.
//  J6 A replay writes the data header, truncates the data file to FileLen x
//     RecLength and flushes the data and index files before it empties the
//     journal, so that a power loss after the replay cannot lose what it restored.
//  J7 A journal is read whole and every entry checked against the files (its
//     index, its page inside the index file, its header's counts and links
//     inside the slots the files hold, and the state it leaves) before the
//     first byte of any file changes: a damaged journal fails the open with
//     kRecoveryFailed and leaves all three files as they were.
//  J8 A record slot that held something before the cycle and whose first 4
//     bytes the cycle overwrites (a deleted record's link, a second reused slot
//     of one cycle) gets a slot image: a data header image that names the slot
//     as FirstFreeRec and carries the slot's old first 4 bytes as its link,
//     followed by the data header's own image again. Every replay of the
//     format writes an image's link into the slot it names before it sets the
//     header from the next image, so an undone DeleteRec leaves the record's
//     DataStatus as it was. The link of a slot image may be a value no free
//     chain holds (a live record's 0); a replay accepts that only where a
//     later data header image follows. Old first bytes of -2 (the "no link"
//     mark) cannot be imaged; no record of this system starts so.
//  J9 While the access layer holds a group open, the cycle stays open across
//     its operations. A failed operation undoes the whole group; the group's
//     later changes are refused with the failed operation's undone number, so
//     that none of them works on a record the undo took away.
// J10 The journal holds no image of a record's contents. So no AddRec stores
//     over a record that its cycle deleted while it was live before the cycle:
//     with such a record at the head of the free chain, AddRec appends (an undo
//     would otherwise bring the old record's keys back over the new contents).
//     A record the same cycle stored and deleted again may be reused.
#include <algorithm>

#include "isam/internal.h"

namespace isam::detail {
namespace {

std::uint64_t PageId(int k, std::int32_t p) {
  return std::uint64_t(k) << 32 | std::uint32_t(p);
}

bool Contains(const std::vector<std::uint64_t>& v, std::uint64_t x) {
  for (auto y : v)
    if (y == x) return true;
  return false;
}

// A primitive inside a recovery: keeps the first OS code, answers success.
bool RecOk(const fileio::Status& s) {
  if (!s && IsamDosError == 0) IsamDosError = s.os;
  return bool(s);
}

// The lengths of the data and index files, which every entry must stay inside.
struct FileSizes {
  std::int64_t data = 0, index = 0;
};

bool SizesOf(FileBlock* fb, FileSizes* s) {
  if (!RecOk(fileio::Size(fb->data, &s->data))) return false;
  return fb->NrOfKeys == 0 || RecOk(fileio::Size(fb->index, &s->index));
}

// The size of the entry at p[at..n), 0 when it is cut short or not an image
// (the end code, an unknown code, a page image of an index the fileblock
// lacks).
std::size_t EntrySize(const FileBlock* fb, const unsigned char* p, std::size_t n, std::size_t at) {
  if (n - at < 4) return 0;
  std::uint16_t code = GetWord(p + at);
  if (code == kHeaderImageCode) return n - at >= kHeaderImageSize ? kHeaderImageSize : 0;
  if (code < 1 || code > kMaxPageKeys) return 0;
  int k = GetWord(p + at + 2);
  if (k < 1 || k > fb->NrOfKeys) return 0;
  std::size_t size = 6 + std::size_t(code) * ItemSize(fb->desc[k].KeyLength) + 8;
  return n - at >= size ? size : 0;
}

// Whether the journal ends at `at` as a journal cut short does: fewer than 2
// bytes left, or an image entry without all its bytes.
bool CutShort(const FileBlock* fb, const unsigned char* p, std::size_t n, std::size_t at) {
  if (n - at < 2) return true;
  std::uint16_t code = GetWord(p + at);
  if (code == kHeaderImageCode) return n - at < kHeaderImageSize;
  if (code < 1 || code > kMaxPageKeys) return false;
  if (n - at < 6) return true;
  int k = GetWord(p + at + 2);
  return k >= 1 && k <= fb->NrOfKeys && EntrySize(fb, p, n, at) == 0;
}

bool IsSlotImage(const unsigned char* entry) {
  return GetWord(entry) == kHeaderImageCode && GetWord(entry + 2) == 0 &&
         std::memcmp(entry + 4 + kDataHeaderSize, kSlotImageMark, sizeof kSlotImageMark) == 0;
}

// Whether a data header image follows the entry that ends at `from` (J8).
bool DataImageFollows(const FileBlock* fb, const unsigned char* p, std::size_t n,
                      std::size_t from) {
  for (std::size_t at = from, size; (size = EntrySize(fb, p, n, at)) != 0; at += size) {
    if (GetWord(p + at) == kHeaderImageCode && GetWord(p + at + 2) == 0) return true;
  }
  return false;
}

// Replays journal entries (without the journal's leading byte) in order.
// Answers false for damage or a failed write; *dataTouched tells whether the
// data header was restored, *sawEnd whether the entries ended with code 2000.
// Without `apply` nothing is written: the entries are only checked (J7), and
// the descriptors are left as the replay would leave them.
bool Replay(FileBlock* fb, const unsigned char* p, std::size_t n, const FileSizes& sizes,
            bool apply, bool* dataTouched, bool* sawEnd) {
  std::size_t at = 0;
  auto have = [&](std::size_t k) { return n - at >= k; };
  while (have(2)) {
    std::uint16_t code = GetWord(p + at);
    if (code >= 1 && code <= kMaxPageKeys) {
      if (!have(6)) return true;  // cut short: the journal ends before this entry
      int k = GetWord(p + at + 2);
      if (k < 1 || k > fb->NrOfKeys) return false;
      const Descriptor& d = fb->desc[k];
      std::size_t items = std::size_t(code) * ItemSize(d.KeyLength);
      if (!have(6 + items + 8)) return true;
      if (code > d.PageKeys) return false;
      std::int32_t page = GetDword(p + at + 6 + items);
      std::int32_t left = GetDword(p + at + 10 + items);
      if (page < 1 || page > fb->rows) return false;
      if (PageOffset(fb, k, page) + d.Length > sizes.index) return false;
      if (!apply) {
        at += 6 + items + 8;
        continue;
      }
      std::vector<unsigned char> raw(6 + items);
      PutWord(raw.data(), code);
      PutDword(raw.data() + 2, left);
      std::memcpy(raw.data() + 6, p + at + 6, items);
      if (!RecOk(fileio::WriteAt(fb->index, PageOffset(fb, k, page), raw.data(), raw.size())))
        return false;
      at += 6 + items + 8;
    } else if (code == kHeaderImageCode) {
      if (!have(kHeaderImageSize)) return true;
      int k = GetWord(p + at + 2);
      const unsigned char* img = p + at + 4;
      std::int32_t link = GetDword(p + at + 32);
      if (k > fb->NrOfKeys) return false;
      // J8: a slot image comes with the data header image after it. When the
      // journal ends first (a write torn between the two), it ends before
      // the slot image, which no write of the files has relied on yet.
      const bool slot = IsSlotImage(p + at);
      if (slot && !DataImageFollows(fb, p, n, at + kHeaderImageSize))
        return CutShort(fb, p, n, at + kHeaderImageSize);
      Descriptor& d = fb->desc[k];
      std::int32_t firstFree, freeCount, allocated;
      if (k == 0) {
        DataHeader h = UnpackDataHeader(img);
        if (h.RecLength != d.Length || h.NrOfKeys != fb->NrOfKeys) return false;
        firstFree = h.FirstFreeRec;
        freeCount = h.FreeRecs;
        allocated = h.AllocatedRecs;
        // The slots the image counts were all in the file before the
        // operation; the file has not shrunk since.
        if (allocated < 0 || (std::int64_t(allocated) + 1) * d.Length > sizes.data) return false;
      } else {
        KeyHeader h = UnpackKeyHeader(img);
        if (h.PageLength != d.Length || h.PageKeys != d.PageKeys) return false;
        firstFree = h.FirstFreePage;
        freeCount = h.FreePages;
        allocated = h.AllocatedPages;
        if (allocated < 0 || allocated > fb->rows || h.RootPage < 0 || h.RootPage > allocated ||
            h.KeysStored < 0 || (h.RootPage == 0) != (h.KeysStored == 0) ||
            std::int64_t(h.KeysStored) > std::int64_t(allocated) * d.PageKeys)
          return false;
        d.RootPage = h.RootPage;
        d.AllowDuplicates = h.AllowDuplicates ? 1 : 0;
        d.KeysStored = h.KeysStored;
      }
      if (firstFree != -1 && (firstFree < 1 || firstFree > allocated)) return false;
      if (freeCount < 0 || freeCount > allocated) return false;
      if ((firstFree == -1) != (freeCount == 0)) return false;
      if (link != kNoLink) {
        // The cycle took slot `firstFree` from the chain, or (a slot image,
        // J8) changed a record's first 4 bytes: put them back. A value that
        // is no link is a record's own; the header it comes with must not stay.
        if (firstFree == -1) return false;
        bool isLink = link == -1 || (link >= 1 && link <= allocated);
        if (!isLink && !slot) return false;
        if (k > 0 && PageOffset(fb, k, firstFree) + 4 > sizes.index) return false;
      }
      if (link != kNoLink && apply) {
        unsigned char raw[4];
        PutDword(raw, link);
        std::int64_t off =
            k == 0 ? std::int64_t(firstFree) * d.Length : PageOffset(fb, k, firstFree);
        if (!RecOk(fileio::WriteAt(k == 0 ? fb->data : fb->index, off, raw, 4))) return false;
      }
      d.FirstFree = firstFree;
      d.FreeCount = freeCount;
      d.Allocated = allocated;
      d.cursorValid = false;
      d.depth = 0;
      if (k == 0) *dataTouched = true;
      if (apply && !(k == 0 ? WriteDataHeader(fb) : WriteKeyHeader(fb, k))) return false;
      at += kHeaderImageSize;
    } else if (code == kJournalEndCode) {
      *sawEnd = true;
      return true;
    } else {
      return false;
    }
  }
  return true;
}

// What every replay ends with (J6), then the journal emptied.
bool FinishReplay(FileBlock* fb, bool dataTouched) {
  if (dataTouched) {
    std::int64_t size = 0;
    std::int64_t want = (std::int64_t(fb->desc[0].Allocated) + 1) * fb->desc[0].Length;
    if (!RecOk(fileio::Size(fb->data, &size))) return false;
    if (size > want && !RecOk(fileio::Truncate(fb->data, want))) return false;
  }
  if (!RecOk(fileio::Flush(fb->data))) return false;
  if (fb->NrOfKeys > 0 && !RecOk(fileio::Flush(fb->index))) return false;
  if (!RecOk(fileio::Truncate(fb->journal, 1)) || !RecOk(fileio::Flush(fb->journal))) return false;
  fb->cycle.journalEnd = fb->cycle.durableEnd = 1;
  fb->cycle.entries.clear();
  fb->cycle.pendingFrom = 0;
  return true;
}

// Runs `body` with the result state saved: the writers used by a replay report
// through the state, but a replay answers only success or failure.
template <class F>
bool Quietly(F body) {
  bool success = IsamSuccess;
  std::int32_t error = IsamError;
  bool ok = body();
  IsamSuccess = success;
  IsamError = error;
  return ok;
}

// One entry of the running cycle, as the debug checks need it.
struct EntryView {
  bool header = false;  // a header image, else a page image
  int k = 0;
  std::int32_t page = 0;       // page images
  std::int32_t firstFree = 0;  // header images: the slot a reuse took, or a slot image's slot
  std::int32_t link = kNoLink;
  std::size_t end = 0;  // offset in cycle.entries just past the entry
};

// The running cycle's entries in order; stops at anything it cannot read
// (every entry there was written by this file, so nothing is left out).
std::vector<EntryView> Entries(const FileBlock* fb) {
  std::vector<EntryView> out;
  const auto* p = reinterpret_cast<const unsigned char*>(fb->cycle.entries.data());
  const std::size_t n = fb->cycle.entries.size();
  for (std::size_t at = 0, size; (size = EntrySize(fb, p, n, at)) != 0; at += size) {
    EntryView e;
    e.k = GetWord(p + at + 2);
    e.end = at + size;
    if (GetWord(p + at) == kHeaderImageCode) {
      e.header = true;
      e.firstFree = GetDword(p + at + 4);  // FirstFreeRec / FirstFreePage
      e.link = GetDword(p + at + 32);
    } else {
      e.page = GetDword(p + at + size - 8);
    }
    out.push_back(e);
  }
  return out;
}

// Bytes at the start of cycle.entries that are on disk: those written to the
// journal file less the tail written since its last flush.
std::int64_t DurableEntryBytes(const FileBlock* fb) {
  const auto& c = fb->cycle;
  return c.pendingFrom - (c.journalEnd - c.durableEnd);
}

// The cycle's record writes, in order, then every changed header and page,
// one flush of each changed file and the journal emptied (J2, J3, J4).
bool Commit(FileBlock* fb) {
  auto& c = fb->cycle;
  bool changed = !c.writes.empty() || c.indexChanged;
  for (const Descriptor& d : fb->desc) changed = changed || d.headerChanged;
  if (!changed) {
    // Only refusals (a duplicate key, a key not found): nothing to write.
    if (!JournalEmpty(fb)) return false;
    c.open = false;
    return true;
  }
  for (int k = 1; k <= fb->NrOfKeys; ++k) {
    if (c.headers[k].copied && !c.headers[k].imaged && fb->desc[k].headerChanged)
      JournalHeader(fb, k, kNoLink);
  }
  if (!JournalFlush(fb)) return false;
  ISAM_DEBUG_CHECK(DurableEntryBytes(fb) == std::int64_t(c.entries.size()));  // J2
  const bool dataChanged = !c.writes.empty() || fb->desc[0].headerChanged;
  for (const auto& [off, bytes] : c.writes) {
    if (!Ok(fileio::WriteAt(fb->data, off, bytes.data(), std::int64_t(bytes.size())))) return false;
  }
  c.writes.clear();
  if (fb->desc[0].headerChanged) {
    ISAM_DEBUG_CHECK(HasImage(fb, 0, 0));  // J1
    if (!WriteDataHeader(fb)) return false;
  }
  if (!FlushPages(fb)) return false;
  for (int k = 1; k <= fb->NrOfKeys; ++k) {
    if (!fb->desc[k].headerChanged) continue;
    ISAM_DEBUG_CHECK(HasImage(fb, k, 0));  // J1, J4
    if (!WriteKeyHeader(fb, k)) return false;
  }
  if (dataChanged && !Ok(fileio::Flush(fb->data))) return false;
  if (c.indexChanged && !Ok(fileio::Flush(fb->index))) return false;
  if (!JournalEmpty(fb)) return false;
  c.open = false;
  return true;
}

}  // namespace

bool HasImage(const FileBlock* fb, int k, std::int32_t page) {
  if (!fb->saveMode) return true;
  for (const EntryView& e : Entries(fb)) {
    if (e.k == k && (page == 0 ? e.header : !e.header && e.page == page)) return true;
  }
  return false;
}

bool BeforeImageOnDisk(const FileBlock* fb, int k, std::int32_t page) {
  if (!fb->saveMode) return true;
  const bool fresh = page != 0 && IsFresh(fb, k, page);
  const std::int64_t durable = DurableEntryBytes(fb);
  bool found = false;
  for (const EntryView& e : Entries(fb)) {
    bool holds = false;
    if (page == 0)
      holds = e.header && e.k == k;  // every image of a header: a replay applies the last
    else if (fresh)
      holds = e.header && e.k == k && e.link != kNoLink && e.firstFree == page;
    else
      holds = !e.header && e.k == k && e.page == page;
    if (!holds) continue;
    if (std::int64_t(e.end) > durable) return false;
    found = true;
    if (page != 0) break;
  }
  return found || fresh;
}

bool IsFresh(const FileBlock* fb, int k, std::int32_t page) {
  return Contains(fb->cycle.fresh, PageId(k, page));
}

void CycleBegin(FileBlock* fb) {
  auto& c = fb->cycle;
  c.copied.clear();
  c.fresh.clear();
  c.entries.clear();
  c.pendingFrom = 0;
  c.writes.clear();
  c.coveredRecs.clear();
  c.freedRecs.clear();
  c.indexChanged = false;
  c.undoneError = 0;
  if (!fb->saveMode) return;
  c.before = fb->desc;
  c.headers.assign(std::size_t(fb->NrOfKeys) + 1, FileBlock::Cycle::Header{});
  c.open = true;
}

bool CycleJoin(FileBlock* fb, std::int32_t undoneError) {
  auto& c = fb->cycle;
  if (c.groupDepth > 0 && c.groupError != 0) {
    SetError(c.groupError);  // J9
    return false;
  }
  if (!c.open) CycleBegin(fb);
  if (undoneError != 0) c.undoneError = undoneError;
  return true;
}

void CycleFail(FileBlock* fb) {
  auto& c = fb->cycle;
  bool undone = RecoverOp(fb);
  c.open = false;
  c.writes.clear();
  IsamSuccess = false;
  if (!undone)
    IsamError = kRecoveryFailed;
  else if (c.undoneError != 0)
    IsamError = c.undoneError;  // else a cycle of record writes only: the failure's own number
  if (c.groupDepth > 0) c.groupError = IsamError;  // J9
}

void CycleDone(FileBlock* fb) {
  if (fb->cycle.groupDepth > 0) return;
  if (!Commit(fb)) CycleFail(fb);
}

void CycleDrop(FileBlock* fb) {
  ISAM_DEBUG_CHECK(fb->cycle.writes.empty() && !fb->cycle.indexChanged);
  if (!JournalEmpty(fb)) {
    CycleFail(fb);
    return;
  }
  fb->cycle.open = false;
}

bool CycleClose(FileBlock* fb) {
  auto& c = fb->cycle;
  c.groupDepth = 0;
  c.groupError = 0;
  if (!c.open) return true;
  if (Commit(fb)) return true;
  CycleFail(fb);
  return false;
}

std::uint64_t GroupBegin(FileBlock* fb) {
  static std::uint64_t serials = 0;
  auto& c = fb->cycle;
  if (!fb->saveMode) return 0;
  if (c.groupDepth++ == 0) {
    c.groupSerial = ++serials;
    c.groupError = 0;
  }
  return c.groupSerial;
}

void GroupEnd(FileBlock* fb, std::uint64_t serial) {
  if (serial == 0 || !IsOpen(fb)) return;
  auto& c = fb->cycle;
  if (c.groupSerial != serial || c.groupDepth == 0 || --c.groupDepth > 0) return;
  if (c.groupError != 0) {
    c.groupError = 0;  // the failure was reported by the operation that undid the group
    return;
  }
  if (!c.open) return;
  // A sound commit leaves the result state as the group's last call left it
  // (a refused key stays reported); a failed one reports the undo.
  const bool success = IsamSuccess;
  const std::int32_t error = IsamError, dos = IsamDosError;
  ClearState();
  if (!Commit(fb)) {
    CycleFail(fb);
    return;
  }
  IsamSuccess = success;
  IsamError = error;
  IsamDosError = dos;
}

void CopyHeader(FileBlock* fb, int h) {
  auto& hc = fb->cycle.headers[h];
  if (hc.copied) return;
  if (h == 0) {
    const Descriptor& d = fb->desc[0];
    DataHeader dh{d.FirstFree, d.FreeCount, d.Allocated, d.Length, fb->NrOfKeys, 0};
    std::memset(hc.copy, 0, sizeof hc.copy);
    PackDataHeader(dh, hc.copy);
  } else {
    PackDescriptorHeader(fb, h, hc.copy);
  }
  hc.copied = true;
}

void JournalAppendHeader(FileBlock* fb, int k, const unsigned char* header28, std::int32_t link) {
  unsigned char e[kHeaderImageSize] = {};
  PutWord(e, kHeaderImageCode);
  PutWord(e + 2, static_cast<std::uint16_t>(k));
  std::memcpy(e + 4, header28, kKeyHeaderSize);
  PutDword(e + 32, link);
  fb->cycle.entries.append(reinterpret_cast<const char*>(e), sizeof e);
}

void JournalHeader(FileBlock* fb, int k, std::int32_t link) {
  auto& hc = fb->cycle.headers[k];
  ISAM_DEBUG_CHECK(hc.copied && !hc.imaged && !HasImage(fb, k, 0));  // J1: once per cycle
  JournalAppendHeader(fb, k, hc.copy, link);
  hc.imaged = true;
}

void JournalSlot(FileBlock* fb, std::int32_t rec, std::int32_t old) {
  auto& c = fb->cycle;
  ISAM_DEBUG_CHECK(c.headers[0].copied && old != kNoLink && !Covered(fb, rec));
  DataHeader slot = UnpackDataHeader(c.headers[0].copy);
  slot.FirstFreeRec = rec;
  slot.FreeRecs = std::max(slot.FreeRecs, 1);
  unsigned char image[kKeyHeaderSize] = {};
  PackDataHeader(slot, image);
  std::memcpy(image + kDataHeaderSize, kSlotImageMark, sizeof kSlotImageMark);
  JournalAppendHeader(fb, 0, image, old);
  JournalAppendHeader(fb, 0, c.headers[0].copy, kNoLink);  // J1: the last image is the start
  c.headers[0].imaged = true;
  c.coveredRecs.push_back(rec);
}

bool Covered(const FileBlock* fb, std::int32_t rec) {
  const auto& v = fb->cycle.coveredRecs;
  return std::find(v.begin(), v.end(), rec) != v.end();
}

bool FreedLive(const FileBlock* fb, std::int32_t rec) {
  const auto& v = fb->cycle.freedRecs;
  return std::find(v.begin(), v.end(), rec) != v.end();
}

bool JournalPage(FileBlock* fb, Buffer& b) {
  if (!fb->saveMode) return true;
  std::uint64_t id = PageId(b.index, b.page);
  if (Contains(fb->cycle.fresh, id) || Contains(fb->cycle.copied, id)) return true;  // J1
  // J1: imaged before its first change. A cycle starts with no dirty page
  // (the last one wrote them all or dropped them), and a page the cycle
  // changed is among its copied or fresh pages.
  ISAM_DEBUG_CHECK(!b.dirty && !HasImage(fb, b.index, b.page));
  const Descriptor& d = fb->desc[b.index];
  const Page& pg = b.pg;
  if (pg.ItemCount < 1 || pg.ItemCount > d.PageKeys) {
    SetError(kDamagedPage);  // a page of the tree without items cannot be imaged
    return false;
  }
  int n = pg.ItemCount * ItemSize(d.KeyLength);
  std::vector<unsigned char> e(6 + n + 8);
  PackPage(pg, d.KeyLength, e.data() + 0);  // ItemCount, LeftPage, items
  // The packed page has LeftPage at 2..5; the entry wants the index number at 2
  // and LeftPage's high word at 4, with the items from 6 on as packed.
  std::int32_t left = pg.it[0].Child;
  PutWord(e.data() + 2, static_cast<std::uint16_t>(b.index));
  PutWord(e.data() + 4, static_cast<std::uint16_t>(std::uint32_t(left) >> 16));
  PutDword(e.data() + 6 + n, b.page);
  PutDword(e.data() + 10 + n, left);
  fb->cycle.entries.append(reinterpret_cast<const char*>(e.data()), e.size());
  fb->cycle.copied.push_back(id);
  b.journaled = true;
  return true;
}

bool JournalFlush(FileBlock* fb) {
  auto& c = fb->cycle;
  std::int64_t n = std::int64_t(c.entries.size()) - c.pendingFrom;
  if (n > 0) {
    if (!Ok(fileio::WriteAt(fb->journal, c.journalEnd, c.entries.data() + c.pendingFrom, n)))
      return false;
    c.journalEnd += n;
    c.pendingFrom = std::int64_t(c.entries.size());
  } else if (c.journalEnd == c.durableEnd) {
    return true;  // everything appended is on disk already
  }
  if (!Ok(fileio::Flush(fb->journal))) return false;
  c.durableEnd = c.journalEnd;
  ClearJournaled(fb);
  return true;
}

bool JournalEmpty(FileBlock* fb) {
  auto& c = fb->cycle;
  c.pendingFrom = std::int64_t(c.entries.size());
  if (c.journalEnd <= 1) return true;
  if (!Ok(fileio::Truncate(fb->journal, 1)) || !Ok(fileio::Flush(fb->journal))) return false;
  c.journalEnd = c.durableEnd = 1;
  ClearJournaled(fb);
  return true;
}

void PendWrite(FileBlock* fb, std::int64_t off, const void* bytes, std::int64_t n) {
  auto& w = fb->cycle.writes;
  const auto* b = static_cast<const char*>(bytes);
  // A write inside an earlier one of the cycle (a PutRec of the record an
  // AddRec stored, a DeleteRec's link over it) changes that one in place.
  for (auto& [at, held] : w) {
    if (off >= at && off + n <= at + std::int64_t(held.size())) {
      held.replace(std::size_t(off - at), std::size_t(n), b, std::size_t(n));
      return;
    }
  }
  w.emplace_back(off, std::string(b, std::size_t(n)));
}

bool ReadData(FileBlock* fb, std::int64_t off, void* buf, std::int64_t n) {
  const auto& w = fb->cycle.writes;
  if (w.empty()) return Ok(fileio::ReadAt(fb->data, off, buf, n));
  // The file's bytes as far as it holds them, then the held writes over them;
  // a byte neither gives (past the end of the file) is a short read.
  auto* out = static_cast<char*>(buf);
  std::int64_t got = 0;
  if (!Ok(fileio::ReadSome(fb->data, off, out, n, &got))) return false;
  std::vector<bool> have(std::size_t(n), false);
  std::fill(have.begin(), have.begin() + got, true);
  for (const auto& [at, held] : w) {
    std::int64_t from = std::max(off, at), to = std::min(off + n, at + std::int64_t(held.size()));
    for (std::int64_t i = from; i < to; ++i) {
      out[i - off] = held[std::size_t(i - at)];
      have[std::size_t(i - off)] = true;
    }
  }
  if (std::find(have.begin(), have.end(), false) != have.end()) {
    SetError(kShortRead);
    return false;
  }
  return true;
}

bool RecoverOp(FileBlock* fb) {
  if (fb->readOnly) return false;
  return Quietly([&] {
    DropPages(fb);
    fb->cycle.writes.clear();  // never written: nothing of them to undo
    // The undo puts the files back as they were, so every cursor stays where
    // it stood: those of indexes the cycle did not change are untouched, and
    // an AddKey or DeleteKey has already invalidated its own (NextKey then
    // finds its place again from the entry the caller passes back).
    std::vector<Descriptor> cursors = fb->desc;
    fb->desc = fb->cycle.before;
    // The entries of this cycle are all in memory, also those whose write
    // to the journal file failed; replaying them is the same as replaying the file.
    std::string entries = fb->cycle.entries;
    bool dataTouched = false, sawEnd = false;
    FileSizes sizes;
    bool ok = SizesOf(fb, &sizes) &&
              Replay(fb, reinterpret_cast<const unsigned char*>(entries.data()), entries.size(),
                     sizes, true, &dataTouched, &sawEnd) &&
              FinishReplay(fb, dataTouched);
    for (std::size_t k = 1; k < fb->desc.size() && k < cursors.size(); ++k) {
      Descriptor& d = fb->desc[k];
      // After a failed undo the tree may not be what a cursor points into.
      std::copy(std::begin(cursors[k].path), std::end(cursors[k].path), std::begin(d.path));
      d.depth = ok ? cursors[k].depth : 0;
      d.steps = cursors[k].steps;
      d.cursorValid = ok && cursors[k].cursorValid;
    }
    return ok;
  });
}

bool RecoverFromFile(FileBlock* fb) {
  if (fb->readOnly) {
    SetError(kReadOnlyRecovery);
    return false;
  }
  bool ok = Quietly([&] {
    DropPages(fb);
    std::int64_t size = 0;
    if (!RecOk(fileio::Size(fb->journal, &size))) return false;
    if (size > (std::int64_t(64) << 20)) return false;  // no operation writes this much
    std::vector<unsigned char> j(size > 1 ? size - 1 : 0);
    std::int64_t got = 0;
    if (!j.empty() && !RecOk(fileio::ReadSome(fb->journal, 1, j.data(), j.size(), &got)))
      return false;
    // J7: the whole journal checked first, on a copy of the descriptors.
    FileSizes sizes;
    if (!SizesOf(fb, &sizes)) return false;
    const std::vector<Descriptor> before = fb->desc;
    bool dataTouched = false, sawEnd = false;
    bool sound = Replay(fb, j.data(), std::size_t(got), sizes, false, &dataTouched, &sawEnd);
    if (sound) {
      // The data file must still reach its last slot after the replay's cut.
      const Descriptor& d = fb->desc[0];
      std::int64_t after = sizes.data;
      if (dataTouched) after = std::min(after, (std::int64_t(d.Allocated) + 1) * d.Length);
      sound = after > std::int64_t(d.Allocated) * d.Length;
    }
    fb->desc = before;
    if (!sound) return false;
    unsigned char zero = 0;
    if (!RecOk(fileio::WriteAt(fb->journal, 0, &zero, 1))) return false;
    dataTouched = sawEnd = false;
    if (!Replay(fb, j.data(), std::size_t(got), sizes, true, &dataTouched, &sawEnd)) return false;
    return FinishReplay(fb, dataTouched);
  });
  if (!ok) SetError(kRecoveryFailed);
  return ok;
}

}  // namespace isam::detail
