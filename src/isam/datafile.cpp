// Fileblocks as a whole (names, creating, opening, closing) and the record
// operations on the data file. The data file is a row of RecLength-byte slots;
// slot 0 holds the data header (format.h), slots 1.. the records. A deleted
// record carries the free-chain link in its first 4 bytes (a stack whose head
// is FirstFreeRec); valid links are -1 and 1..AllocatedRecs.
#include <limits>
#include <memory>
#include <new>

#include "isam/internal.h"

namespace isam {

using detail::Ok;
using detail::SetError;

namespace {

// Gives `part` the extension `ext`: the characters after a last '.' that is
// followed by no path separator are replaced, otherwise ".ext" is appended.
std::string WithExtension(std::string_view part, std::string_view ext) {
  std::string s(part);
  auto dot = s.rfind('.');
  if (dot != std::string::npos && s.find('/', dot) == std::string::npos) {
    s.resize(dot);
  }
  s += '.';
  s += ext;
  return s;
}

Descriptor DataDescriptor(const DataHeader& h) {
  Descriptor d;
  d.FirstFree = h.FirstFreeRec;
  d.FreeCount = h.FreeRecs;
  d.Allocated = h.AllocatedRecs;
  d.Length = h.RecLength;
  return d;
}

// Closes whatever is open and frees the handle (a failed open or a close).
bool ReleaseFiles(FileBlock* fb) {
  bool ok = true;
  for (FileEntry* f : {&fb->index, &fb->data, &fb->journal}) {
    if (f->open() && !Ok(fileio::Close(*f))) ok = false;
  }
  return ok;
}

void Unlist(FileBlock* fb) {
  auto& l = detail::OpenList();
  for (auto it = l.begin(); it != l.end(); ++it) {
    if (*it == fb) {
      l.erase(it);
      return;
    }
  }
}

}  // namespace

bool BuildFileNames(std::string_view name, FileNames* out) {
  if (name.size() > 255) name = name.substr(0, 255);
  std::string_view data = name, index = name;
  auto semi = name.find(';');
  if (semi != std::string_view::npos) {
    data = name.substr(0, semi);
    index = name.substr(semi + 1);
    auto semi2 = index.find(';');
    if (semi2 != std::string_view::npos) index = index.substr(0, semi2);
    // An empty index part names no file of its own.
    if (index.empty()) index = data;
  }
  out->data = WithExtension(data, "DAT");
  out->index = WithExtension(index, "IX");
  out->journal = WithExtension(data, "DIA");
  return out->data.size() <= 255 && out->index.size() <= 255 && out->journal.size() <= 255;
}

namespace detail {

bool WriteDataHeader(FileBlock* fb) {
  const Descriptor& d = fb->desc[0];
  DataHeader h;
  h.FirstFreeRec = d.FirstFree;
  h.FreeRecs = d.FreeCount;
  h.AllocatedRecs = d.Allocated;
  h.RecLength = d.Length;
  h.NrOfKeys = fb->NrOfKeys;
  h.UpdateMark = 0;
  unsigned char raw[kDataHeaderSize];
  PackDataHeader(h, raw);
  if (!Ok(fileio::WriteAt(fb->data, 0, raw, sizeof raw))) return false;
  fb->desc[0].headerChanged = false;
  return true;
}

void PackDescriptorHeader(const FileBlock* fb, int k, unsigned char* out) {
  const Descriptor& d = fb->desc[k];
  KeyHeader h;
  h.FirstFreePage = d.FirstFree;
  h.FreePages = d.FreeCount;
  h.AllocatedPages = d.Allocated;
  h.PageLength = d.Length;
  h.RootPage = d.RootPage;
  h.AllowDuplicates = d.AllowDuplicates;
  h.KeysStored = d.KeysStored;
  h.PageKeys = d.PageKeys;
  PackKeyHeader(h, out);
}

bool WriteKeyHeader(FileBlock* fb, int k) {
  const Descriptor& d = fb->desc[k];
  unsigned char raw[kKeyHeaderSize];
  PackDescriptorHeader(fb, k, raw);
  if (!Ok(fileio::WriteAt(fb->index, d.sectionOffset, raw, sizeof raw))) return false;
  fb->desc[k].headerChanged = false;
  return true;
}

// Before the first change after opening. Outside save mode the update mark
// tells a later open that this run's changes may not all be on disk.
void MarkUpdate(FileBlock* fb) {
  if (fb->updateBegun) return;
  fb->updateBegun = true;
  if (!fb->saveMode) {
    unsigned char one = 1;
    Ok(fileio::WriteAt(fb->data, 20, &one, 1));
  }
}

}  // namespace detail

namespace {

// What MakeFileBlock needs in memory, had before any file is touched: when
// memory is short the call ends with kMakeNoMemory and no file deleted or created.
struct MakeWork {
  FileNames n;
  std::string row0;  // row 0 of the index file: zeros with the key headers
  // Files of an earlier fileblock of this name, held open and locked while
  // they are deleted, so that no other holder can take them in between.
  FileEntry held[3];
};

// Opens every existing file of the old fileblock with its exclusive lock. A
// file that another holder (this process or another) has open gives kGeneralFailure:
// deleting it would leave that holder writing into a file without a name.
bool HoldOldFiles(MakeWork& w) {
  const std::string* names[3] = {&w.n.index, &w.n.journal, &w.n.data};
  for (int i = 0; i < 3; ++i) {
    fileio::Status s = fileio::Open(w.held[i], *names[i], fileio::OpenMode::kOpenExisting, true);
    if (s) continue;
    if (s.os == fileio::kWinSharingViolation) {
      SetError(kGeneralFailure, s.os);
      return false;
    }
    // Missing or unreadable: the deletion below decides, and its failure is
    // ignored.
  }
  return true;
}

void ReleaseHeld(MakeWork& w) {
  for (FileEntry& f : w.held) {
    if (f.open()) fileio::Close(f);  // a failure here changes nothing on disk
  }
}

void MakeFiles(MakeWork& w, int recLength, int nrOfKeys) {
  const FileNames& n = w.n;
  if (!HoldOldFiles(w)) return;
  fileio::Delete(n.index);
  fileio::Delete(n.journal);
  fileio::Delete(n.data);

  // Data file: slot 0 of zeros carrying the header of an empty file; the
  // zeros are written in pieces, so a long record needs no buffer of its size.
  FileEntry data;
  if (!Ok(fileio::Open(data, n.data, fileio::OpenMode::kCreateTruncate, false))) return;
  DataHeader h;
  h.RecLength = recLength;
  h.NrOfKeys = nrOfKeys;
  unsigned char raw[kDataHeaderSize];
  PackDataHeader(h, raw);
  bool ok = Ok(fileio::WriteAt(data, 0, raw, sizeof raw)) &&
            Ok(fileio::WriteZeros(data, sizeof raw, recLength - kDataHeaderSize)) &&
            Ok(fileio::Flush(data));
  Ok(fileio::Close(data));
  if (!ok || !IsamSuccess) {
    fileio::Delete(n.data);
    return;
  }
  if (nrOfKeys == 0) {
    if (!Ok(fileio::SyncDirectoryOf(n.data))) fileio::Delete(n.data);
    return;
  }

  // Index file: row 0 of zeros with the key headers at their section offsets.
  FileEntry index;
  if (!Ok(fileio::Open(index, n.index, fileio::OpenMode::kCreateTruncate, false))) {
    fileio::Delete(n.data);
    return;
  }
  ok = Ok(fileio::WriteAt(index, 0, w.row0.data(), std::int64_t(w.row0.size()))) &&
       Ok(fileio::Flush(index));
  Ok(fileio::Close(index));
  if (ok && IsamSuccess) ok = Ok(fileio::SyncDirectoryOf(n.index));
  if (!ok || !IsamSuccess) {
    fileio::Delete(n.index);
    fileio::Delete(n.data);
  }
}

}  // namespace

void MakeFileBlock(std::string_view name, int recLength, int nrOfKeys,
                   const KeyDescriptions& keys) {
  if (!detail::CheckStarted()) return;
  int err = 0;
  if (recLength <= kDataHeaderSize - 1) err = kRecLengthTooSmall;
  if (nrOfKeys > kMaxNrOfKeys || nrOfKeys < 0) err = kMakeTooManyKeys;
  std::unique_ptr<MakeWork> w(new (std::nothrow) MakeWork);
  if (!w) err = kMakeNoMemory;
  if (err) {
    SetError(err);
    return;
  }
  bool filesTouched = false;
  try {
    if (!BuildFileNames(name, &w->n)) {
      SetError(kPathNotFound, fileio::kWinPathNotFound);
      return;
    }
    // Key headers are laid out before anything is deleted, so that a
    // shortage of memory destroys nothing. A key length outside 1..30 ends the
    // call as the index file would: after the old files are gone, with nothing
    // new left behind.
    std::vector<std::pair<std::int32_t, KeyHeader>> headers;
    std::int64_t row = 0;
    for (int k = 1; k <= nrOfKeys; ++k) {
      int kl = keys[k].KeyLength;
      if (kl < 1 || kl > kMaxKeyLength) {
        if (HoldOldFiles(*w)) {
          fileio::Delete(w->n.index);
          fileio::Delete(w->n.journal);
          fileio::Delete(w->n.data);
          SetError(kMakeKeyLength);
        }
        ReleaseHeld(*w);
        return;
      }
      KeyHeader kh;
      kh.PageLength = PageLengthFor(kl);
      kh.AllowDuplicates = keys[k].AllowDuplicates ? 1 : 0;
      headers.emplace_back(std::int32_t(row), kh);
      row += kh.PageLength;
    }
    w->row0.assign(row, '\0');
    for (const auto& [off, kh] : headers) {
      PackKeyHeader(kh, reinterpret_cast<unsigned char*>(w->row0.data()) + off);
    }
    filesTouched = true;
    MakeFiles(*w, recLength, nrOfKeys);
  } catch (const std::bad_alloc&) {
    // Only the primitives' own bookkeeping can run out after the files were
    // touched; what was created goes again.
    if (filesTouched) {
      fileio::Delete(w->n.index);
      fileio::Delete(w->n.data);
    }
    IsamError = 0;
    SetError(kMakeNoMemory);
  }
  ReleaseHeld(*w);
}

void OpenFileBlock(FileBlock*& out, std::string_view name, bool readOnly, bool allReadOnly,
                   bool saveMode, bool net) {
  (void)net;  // every fileblock is opened without network sharing
  out = nullptr;
  if (!detail::CheckStarted()) return;
  if (allReadOnly) readOnly = true;
  if (readOnly) saveMode = false;
  FileNames n;
  if (!BuildFileNames(name, &n)) {
    SetError(kPathNotFound, fileio::kWinPathNotFound);
    return;
  }
  FileBlock* fb = new (std::nothrow) FileBlock;
  if (!fb) {
    SetError(kOpenNoMemory);
    return;
  }
  fb->readOnly = readOnly;
  fb->saveMode = saveMode;
  // A journal this open made is removed again when the open fails: an open of
  // a register whose files are missing (a new data directory) leaves nothing.
  bool madeJournal = false;
  auto fail = [&](std::int32_t error, int os = 0) {
    if (error) SetError(error, os);
    detail::DropPages(fb);
    // The open has failed already; a failing close of what it had opened is
    // ignored and leaves no code beside the failure's own.
    for (FileEntry* f : {&fb->index, &fb->data, &fb->journal}) {
      if (f->open()) fileio::Close(*f);
    }
    Unlist(fb);
    fb->mark = 0;
    delete fb;
    if (madeJournal) fileio::Delete(n.journal);
  };

  // 1. The journal: created when missing in save mode (and taken away again
  // when the open fails, so that a failed open leaves the files as it found them).
  bool haveJournal = false;
  fileio::Status s =
      fileio::Open(fb->journal, n.journal, fileio::OpenMode::kOpenExisting, readOnly);
  if (!s && s.error == kFileNotFound && saveMode) {
    FileEntry create;
    unsigned char zero = 0;
    // The new journal is flushed with its folder: a journal that a power loss
    // could take away by name would leave later operations unprotected.
    madeJournal = true;
    if (!Ok(fileio::Open(create, n.journal, fileio::OpenMode::kCreateTruncate, false)) ||
        !Ok(fileio::WriteAt(create, 0, &zero, 1)) || !Ok(fileio::Flush(create))) {
      if (create.open()) fileio::Close(create);
      return fail(0);
    }
    if (!Ok(fileio::Close(create)) || !Ok(fileio::SyncDirectoryOf(n.journal))) return fail(0);
    s = fileio::Open(fb->journal, n.journal, fileio::OpenMode::kOpenExisting, false);
  }
  if (s) {
    haveJournal = true;
  } else if (!(s.error == kFileNotFound && !saveMode)) {
    return fail(s.error, s.os);
  }

  // 2.-3. The data file and its header.
  if (!Ok(fileio::Open(fb->data, n.data, fileio::OpenMode::kOpenExisting, readOnly))) {
    return fail(0);
  }
  unsigned char raw[kDataHeaderSize];
  if (!Ok(fileio::ReadAt(fb->data, 0, raw, sizeof raw))) return fail(0);
  DataHeader h = UnpackDataHeader(raw);
  if (h.NrOfKeys > kMaxNrOfKeys) return fail(kOpenTooManyKeys);
  // A header no run of the engine can write: refuse before any offset or
  // count is computed from it. Slot 0 is always written whole, so the file
  // holds at least one RecLength; the free chain's head and count lie within
  // the allocated records.
  std::int64_t dataSize = 0;
  if (!Ok(fileio::Size(fb->data, &dataSize))) return fail(0);
  if (h.RecLength <= kDataHeaderSize - 1 || h.AllocatedRecs < 0 ||
      (std::int64_t(h.AllocatedRecs) + 1) * h.RecLength >= (std::int64_t(1) << 31) ||
      dataSize < h.RecLength || h.FreeRecs < 0 || h.FreeRecs > h.AllocatedRecs ||
      (h.FirstFreeRec != -1 && (h.FirstFreeRec < 1 || h.FirstFreeRec > h.AllocatedRecs)) ||
      (h.FirstFreeRec == -1) != (h.FreeRecs == 0)) {
    return fail(kDamagedHeader);
  }
  fb->NrOfKeys = static_cast<std::uint8_t>(h.NrOfKeys);
  try {
    fb->desc.assign(fb->NrOfKeys + 1, Descriptor{});
  } catch (const std::bad_alloc&) {
    return fail(kOpenNoMemory);
  }
  fb->desc[0] = DataDescriptor(h);

  // 4. The index file and its key headers.
  if (fb->NrOfKeys > 0) {
    fileio::Status is = fileio::Open(fb->index, n.index, fileio::OpenMode::kOpenExisting, readOnly);
    if (!is)
      return fail(is.error == kTooManyOpenFiles ? kTooManyOpenFiles : kIndexOpenFailed, is.os);
    std::int64_t row = 0;
    std::int32_t R = 0;
    for (int k = 1; k <= fb->NrOfKeys; ++k) {
      unsigned char kr[kKeyHeaderSize];
      if (!Ok(fileio::ReadAt(fb->index, row, kr, sizeof kr))) return fail(0);
      KeyHeader kh = UnpackKeyHeader(kr);
      KeyLengthCheck c = DeriveKeyLength(kh);
      if (c.error) return fail(c.error);
      // Counts and links within the index's pages; KeysStored within what
      // its pages can hold, and 0 exactly when the tree is empty.
      const std::int64_t most = std::int64_t(kh.AllocatedPages) * kh.PageKeys;
      if (kh.AllocatedPages < 0 || kh.FreePages < 0 || kh.FreePages > kh.AllocatedPages ||
          (kh.FirstFreePage != -1 &&
           (kh.FirstFreePage < 1 || kh.FirstFreePage > kh.AllocatedPages)) ||
          (kh.FirstFreePage == -1) != (kh.FreePages == 0) || kh.RootPage < 0 ||
          kh.RootPage > kh.AllocatedPages || kh.KeysStored < 0 || kh.KeysStored > most ||
          kh.KeysStored >= std::numeric_limits<std::int32_t>::max() ||
          (kh.RootPage == 0) != (kh.KeysStored == 0)) {
        return fail(kDamagedHeader);
      }
      Descriptor& d = fb->desc[k];
      d.FirstFree = kh.FirstFreePage;
      d.FreeCount = kh.FreePages;
      d.Allocated = kh.AllocatedPages;
      d.Length = kh.PageLength;
      d.RootPage = kh.RootPage;
      d.AllowDuplicates = kh.AllowDuplicates ? 1 : 0;
      d.KeysStored = kh.KeysStored;
      d.PageKeys = kh.PageKeys;
      d.KeyLength = static_cast<std::uint8_t>(c.keyLength);
      d.sectionOffset = std::int32_t(row);
      row += kh.PageLength;
      R = std::max(R, kh.AllocatedPages);
    }
    fb->rowLength = std::int32_t(row);
    fb->rows = R;
    // Row R must at least begin inside the file: a damaged page count cannot
    // send the file growing far past its end.
    std::int64_t size = 0;
    if (!Ok(fileio::Size(fb->index, &size))) return fail(0);
    if (size < row || (R > 0 && std::int64_t(R) * row >= size)) return fail(kDamagedHeader);
  }

  // 5. Unsaved changes of an earlier run.
  if (h.UpdateMark != 0) return fail(kIndexOpenFailed);

  // 6. Listed, then the journal checked and replayed.
  fb->updateBegun = false;
  try {
    detail::OpenList().push_back(fb);
  } catch (const std::bad_alloc&) {
    return fail(kOpenListNoMemory);
  }
  fb->mark = kValidMark;
  // The data file holds every allocated slot (the last one may be cut short).
  // One that does not even reach the last slot is damaged: an AddRec would
  // leave a hole of phantom records behind it. A journal that holds entries is
  // checked for this on the state its replay leaves, before it changes anything.
  std::int64_t jsize = 1;
  if (haveJournal && !Ok(fileio::Size(fb->journal, &jsize))) return fail(0);
  if (jsize == 1 && dataSize <= std::int64_t(h.AllocatedRecs) * h.RecLength) {
    return fail(kDamagedHeader);
  }
  if (haveJournal) {
    if (jsize != 1) {
      if (readOnly) return fail(kReadOnlyJournal);
      if (!detail::RecoverFromFile(fb)) return fail(0);
    }
    if (!saveMode) {
      Ok(fileio::Close(fb->journal));
      if (!readOnly) fileio::Delete(n.journal);
      if (!IsamSuccess) return fail(0);
    }
  }
  out = fb;
}

void CloseFileBlock(FileBlock*& fb) {
  if (!detail::CheckStarted()) return;
  if (!detail::IsOpen(fb)) {
    SetError(kCloseNotOpen);
    return;
  }
  bool ok = true;
  // A group still open is committed: its operations have all reported success.
  if (fb->saveMode && !detail::CycleClose(fb)) ok = false;
  if (!fb->saveMode && !fb->readOnly) {
    ok = detail::FlushPages(fb);
    for (int k = 1; k <= fb->NrOfKeys; ++k) {
      if (fb->desc[k].headerChanged && !detail::WriteKeyHeader(fb, k)) ok = false;
    }
    if (!detail::WriteDataHeader(fb)) ok = false;
  }
  detail::DropPages(fb);
  if (!ReleaseFiles(fb)) ok = false;
  Unlist(fb);
  fb->mark = 0;
  delete fb;
  fb = nullptr;
  if (!ok) {
    IsamError = 0;
    SetError(kCloseFailed);
  }
}

void AddRec(FileBlock* fb, std::int32_t& recNo, const void* record) {
  if (!detail::CheckChange(fb)) return;
  detail::MarkUpdate(fb);
  if (!IsamSuccess) return;
  if (fb->saveMode) {
    if (!detail::CycleJoin(fb, kAddRecUndone)) return;
    detail::CopyHeader(fb, 0);
  }
  Descriptor& d = fb->desc[0];
  // Allocate a number: the head of the free chain, or one past the end (also
  // when the head is a record this cycle deleted, J10).
  std::int32_t no = 0;
  bool reused = false;
  std::int32_t link = kNoLink;
  if (d.FirstFree == -1 || (fb->saveMode && detail::FreedLive(fb, d.FirstFree))) {
    if ((std::int64_t(d.Allocated) + 2) * d.Length >= (std::int64_t(1) << 31)) {
      SetError(kShortWrite);
    } else {
      no = ++d.Allocated;
    }
  } else if (d.FirstFree < 1 || d.FirstFree > d.Allocated || d.FreeCount < 1) {
    SetError(kDamagedFreeChain);
  } else {
    // Through the cycle's held writes: a slot freed earlier in the cycle
    // holds its link there.
    unsigned char raw[4];
    if (detail::ReadData(fb, std::int64_t(d.FirstFree) * d.Length, raw, 4)) {
      std::int32_t next = GetDword(raw);
      if (next == 0 || next < -1 || next > d.Allocated) {
        SetError(kDamagedFreeChain);
      } else {
        no = d.FirstFree;
        link = next;  // the slot's first 4 bytes, which the record goes over
        d.FirstFree = next;
        --d.FreeCount;
        reused = true;
      }
    }
  }
  if (IsamSuccess) {
    d.headerChanged = true;
    d.reused = reused;
  }
  if (!fb->saveMode) {
    if (IsamSuccess &&
        !Ok(fileio::WriteAt(fb->data, std::int64_t(no) * d.Length, record, d.Length))) {
      // Give the number back.
      if (reused) {
        d.FirstFree = no;
        ++d.FreeCount;
      } else {
        --d.Allocated;
      }
    }
    if (IsamSuccess) recNo = no;
    return;
  }
  if (!IsamSuccess) return detail::CycleFail(fb);
  // The images that undo the allocation (J1, J8): the header as the cycle
  // found it, carrying the link of a slot taken from the chain; a slot that
  // was free before the cycle and is taken after that image needs a slot
  // image of its own. The record itself waits for the commit (J2).
  if (!fb->cycle.headers[0].imaged) {
    detail::JournalHeader(fb, 0, reused ? link : kNoLink);
    fb->cycle.coveredRecs.push_back(no);
  } else if (reused && !detail::Covered(fb, no)) {
    detail::JournalSlot(fb, no, link);
  } else if (!reused) {
    fb->cycle.coveredRecs.push_back(no);
  }
  detail::PendWrite(fb, std::int64_t(no) * d.Length, record, d.Length);
  detail::CycleDone(fb);
  if (IsamSuccess) recNo = no;
}

void GetRec(FileBlock* fb, std::int32_t recNo, void* record) {
  if (!detail::CheckHandle(fb)) return;
  const Descriptor& d = fb->desc[0];
  detail::ReadData(fb, std::int64_t(recNo) * d.Length, record, d.Length);
}

void PutRec(FileBlock* fb, std::int32_t recNo, const void* record) {
  if (!detail::CheckChange(fb)) return;
  const Descriptor& d = fb->desc[0];
  if (recNo == 0) {
    SetError(kPutRecZero);
    return;
  }
  // A slot that was never handed out is refused: writing it would lengthen the
  // file past its header's count (or far past its end).
  if (recNo < 0 || recNo > d.Allocated) {
    SetError(kRecordOutOfRange);
    return;
  }
  // Inside a group the write joins the cycle's held writes and reaches the
  // file at the commit. It has no image: the format has none for a record's
  // contents, so an undo leaves a rewritten record as the commit wrote it.
  if (fb->saveMode && fb->cycle.groupDepth > 0) {
    if (!detail::CycleJoin(fb, 0)) return;
    detail::PendWrite(fb, std::int64_t(recNo) * d.Length, record, d.Length);
    return;
  }
  if (Ok(fileio::WriteAt(fb->data, std::int64_t(recNo) * d.Length, record, d.Length)) &&
      fb->saveMode) {
    Ok(fileio::Flush(fb->data));
  }
}

void DeleteRec(FileBlock* fb, std::int32_t recNo) {
  if (!detail::CheckChange(fb)) return;
  Descriptor& d = fb->desc[0];
  if (recNo < 1 || recNo > d.Allocated) {
    SetError(kRecordOutOfRange);
    return;
  }
  detail::MarkUpdate(fb);
  if (!IsamSuccess) return;
  if (fb->saveMode) {
    if (!detail::CycleJoin(fb, kDeleteRecUndone)) return;
    detail::CopyHeader(fb, 0);
    if (!detail::Covered(fb, recNo)) {
      // J8: the record's first 4 bytes as they are on disk, before the
      // cycle, come back with an undo; the link goes over them.
      unsigned char raw[4];
      if (!Ok(fileio::ReadAt(fb->data, std::int64_t(recNo) * d.Length, raw, 4)))
        return detail::CycleFail(fb);
      std::int32_t old = GetDword(raw);
      if (old != kNoLink) {
        detail::JournalSlot(fb, recNo, old);
      } else if (!fb->cycle.headers[0].imaged) {
        detail::JournalHeader(fb, 0, kNoLink);
      }
      fb->cycle.freedRecs.push_back(recNo);
    } else if (!fb->cycle.headers[0].imaged) {
      detail::JournalHeader(fb, 0, kNoLink);
    }
  }
  unsigned char link[4];
  PutDword(link, d.FirstFree);
  if (fb->saveMode) {
    detail::PendWrite(fb, std::int64_t(recNo) * d.Length, link, 4);
  } else if (!Ok(fileio::WriteAt(fb->data, std::int64_t(recNo) * d.Length, link, 4))) {
    return;
  }
  d.FirstFree = recNo;
  ++d.FreeCount;
  d.headerChanged = true;
  if (fb->saveMode) detail::CycleDone(fb);
}

std::int32_t UsedRecs(FileBlock* fb) {
  if (!detail::CheckHandle(fb)) return 0;
  return fb->desc[0].Allocated - fb->desc[0].FreeCount;
}

std::int32_t FileLen(FileBlock* fb) {
  if (!detail::CheckHandle(fb)) return 0;
  return fb->desc[0].Allocated + 1;
}

}  // namespace isam
