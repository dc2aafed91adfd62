// The save-mode undo journal (DIA file): before-images of headers and index
// pages, replayed after a failure or a crash. Entry layouts are in format.h.
//
// Rules the code below keeps (cited as J1..J6):
//  J1 Each header and each existing page is imaged at most once per operation,
//     before its first change; newly allocated pages are not imaged.
//  J2 Write-ahead: no changed page or header reaches the data or index file
//     while the image of its old contents is only in memory. Record operations
//     flush the journal right after appending; the pool flushes it before it
//     writes a journaled page; key operations flush it before their final writes.
//  J3 An operation ends by writing everything, flushing the changed file, and
//     only then emptying the journal (truncate at 1, flush): emptying is the
//     commit point.
//  J4 The key header of an AddKey is imaged whenever the operation changes it,
//     also when no page was allocated (KeysStored changes on every insert); the
//     image with a reused page's link is appended at the first allocation.
//  J5 Within one AddKey at most the first new page comes from the page free
//     chain; further pages are appended. Replay restores the link of one
//     reused page only (the header image carries one link).
//  J6 A replay writes the data header, truncates the data file to FileLen x
//     RecLength and flushes the data and index files before it empties the
//     journal, so that a power loss after the replay cannot lose what it restored.
//  J7 A journal is read whole and every entry checked against the files (its
//     index, its page inside the index file, its header's counts and links
//     inside the slots the files hold, and the state it leaves) before the
//     first byte of any file changes: a damaged journal fails the open with
//     kRecoveryFailed and leaves all three files as they were.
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
        // The operation took slot `firstFree` from the chain: put its link back.
        if (firstFree == -1 || link == 0 || link < -1 || link > allocated) return false;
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
  fb->op.journalEnd = fb->op.durableEnd = 1;
  fb->op.entries.clear();
  fb->op.pendingFrom = 0;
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

// One entry of the running operation, as the debug checks need it.
struct EntryView {
  bool header = false;  // a header image, else a page image
  int k = 0;
  std::int32_t page = 0;       // page images
  std::int32_t firstFree = 0;  // header images: the slot a reuse took
  std::int32_t link = kNoLink;
  std::size_t end = 0;  // offset in op.entries just past the entry
};

// The running operation's entries in order; stops at anything it cannot read
// (every entry there was written by this file, so nothing is left out).
std::vector<EntryView> Entries(const FileBlock* fb) {
  std::vector<EntryView> out;
  const auto* p = reinterpret_cast<const unsigned char*>(fb->op.entries.data());
  const std::size_t n = fb->op.entries.size();
  std::size_t at = 0;
  while (n - at >= 4) {
    EntryView e;
    std::uint16_t code = GetWord(p + at);
    e.k = GetWord(p + at + 2);
    if (code == kHeaderImageCode && n - at >= kHeaderImageSize) {
      e.header = true;
      e.firstFree = GetDword(p + at + 4);  // FirstFreeRec / FirstFreePage
      e.link = GetDword(p + at + 32);
      e.end = at + kHeaderImageSize;
    } else if (code >= 1 && code <= kMaxPageKeys && e.k >= 1 && e.k <= fb->NrOfKeys) {
      std::size_t items = std::size_t(code) * ItemSize(fb->desc[e.k].KeyLength);
      if (n - at < 6 + items + 8) break;
      e.page = GetDword(p + at + 6 + items);
      e.end = at + 6 + items + 8;
    } else {
      break;
    }
    out.push_back(e);
    at = e.end;
  }
  return out;
}

// Bytes at the start of op.entries that are on disk: those written to the
// journal file less the tail written since its last flush.
std::int64_t DurableEntryBytes(const FileBlock* fb) {
  const auto& op = fb->op;
  return op.pendingFrom - (op.journalEnd - op.durableEnd);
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
  for (const EntryView& e : Entries(fb)) {
    bool holds = false;
    if (page == 0)
      holds = e.header && e.k == k;
    else if (fresh)
      holds = e.header && e.k == k && e.link != kNoLink && e.firstFree == page;
    else
      holds = !e.header && e.k == k && e.page == page;
    if (holds) return std::int64_t(e.end) <= DurableEntryBytes(fb);
  }
  return fresh;
}

bool IsFresh(const FileBlock* fb, int k, std::int32_t page) {
  return Contains(fb->op.fresh, PageId(k, page));
}

void OpBegin(FileBlock* fb) {
  auto& op = fb->op;
  op.copied.clear();
  op.fresh.clear();
  op.before = fb->desc;
  op.entries.clear();
  op.pendingFrom = 0;
  op.headerImaged = false;
  op.pagesAllocated = 0;
  op.keyIndex = 0;
  op.headerLink = kNoLink;
}

void JournalAppendHeader(FileBlock* fb, int k, const unsigned char* header28, std::int32_t link) {
  ISAM_DEBUG_CHECK(!fb->saveMode || !HasImage(fb, k, 0));  // J1: once per operation
  unsigned char e[kHeaderImageSize] = {};
  PutWord(e, kHeaderImageCode);
  PutWord(e + 2, static_cast<std::uint16_t>(k));
  std::memcpy(e + 4, header28, kKeyHeaderSize);
  PutDword(e + 32, link);
  fb->op.entries.append(reinterpret_cast<const char*>(e), sizeof e);
}

bool JournalPage(FileBlock* fb, Buffer& b) {
  if (!fb->saveMode) return true;
  std::uint64_t id = PageId(b.index, b.page);
  if (Contains(fb->op.fresh, id) || Contains(fb->op.copied, id)) return true;  // J1
  // J1: imaged before its first change. A save-mode operation starts with no
  // dirty page (the last one wrote them all or dropped them).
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
  fb->op.entries.append(reinterpret_cast<const char*>(e.data()), e.size());
  fb->op.copied.push_back(id);
  b.journaled = true;
  return true;
}

bool JournalFlush(FileBlock* fb) {
  auto& op = fb->op;
  std::int64_t n = std::int64_t(op.entries.size()) - op.pendingFrom;
  if (n > 0) {
    if (!Ok(fileio::WriteAt(fb->journal, op.journalEnd, op.entries.data() + op.pendingFrom, n)))
      return false;
    op.journalEnd += n;
    op.pendingFrom = std::int64_t(op.entries.size());
  } else if (op.journalEnd == op.durableEnd) {
    return true;  // everything appended is on disk already
  }
  if (!Ok(fileio::Flush(fb->journal))) return false;
  op.durableEnd = op.journalEnd;
  ClearJournaled(fb);
  return true;
}

bool JournalEmpty(FileBlock* fb) {
  auto& op = fb->op;
  op.pendingFrom = std::int64_t(op.entries.size());
  if (op.journalEnd <= 1) return true;
  if (!Ok(fileio::Truncate(fb->journal, 1)) || !Ok(fileio::Flush(fb->journal))) return false;
  op.journalEnd = op.durableEnd = 1;
  ClearJournaled(fb);
  return true;
}

bool RecoverOp(FileBlock* fb) {
  if (fb->readOnly) return false;
  return Quietly([&] {
    DropPages(fb);
    // The undo puts the files back as they were, so every cursor stays where
    // it stood: those of other indexes are untouched by the operation, and an
    // AddKey or DeleteKey has already invalidated its own (NextKey then finds
    // its place again from the entry the caller passes back).
    std::vector<Descriptor> cursors = fb->desc;
    fb->desc = fb->op.before;
    // The entries of this operation are all in memory, also those whose write
    // to the journal file failed; replaying them is the same as replaying the file.
    std::string entries = fb->op.entries;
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

void OpEnd(FileBlock* fb, std::int32_t undoneError) {
  if (IsamSuccess) {
    if (JournalEmpty(fb)) return;  // J3: committed
  }
  bool undone = RecoverOp(fb);
  IsamSuccess = false;
  IsamError = undone ? undoneError : kRecoveryFailed;
}

}  // namespace isam::detail
