// Engine internals shared by the engine's own translation units: the result
// state helpers, the entry check, the open-fileblock list, the page buffer pool
// and the journal. Not for callers outside src/isam.
#pragma once

#include <cassert>
#include <cstdint>
#include <vector>

#include "isam/engine.h"

// ISAM_DEBUG_CHECK(cond) states an invariant of the engine's own making. A build
// without NDEBUG (the sanitizer test build is one) aborts with the condition's
// text when it fails; a release build compiles the condition but never runs it.
#ifdef NDEBUG
#define ISAM_DEBUG_CHECK(cond) static_cast<void>(sizeof((cond) ? 1 : 0))
#else
#define ISAM_DEBUG_CHECK(cond) assert(cond)
#endif

namespace isam::detail {

// ---- result state -----------------------------------------------------------
void ClearState();
// Records a failure: the first error number and the first OS code win.
void SetError(std::int32_t error, int os = 0);
// Records a failed primitive; answers whether it succeeded.
inline bool Ok(const fileio::Status& s) {
  if (!s) SetError(s.error, s.os);
  return bool(s);
}

// The entry check: engine started, handle open and marked; for changing
// operations not read-only; for key operations an index in range.
bool CheckStarted();
bool CheckHandle(FileBlock* fb);
bool CheckChange(FileBlock* fb);
bool CheckIndex(FileBlock* fb, int index);

// The lock service chosen by the lock mode: single user always succeeds
// without touching a file; network locks the range, retrying every 64 ms for
// up to 768 ms. Nothing in this system calls it (no fileblock is opened with
// network sharing); it is kept for the lock mode's completeness.
bool LockRange(FileEntry& f, std::int64_t off, std::int64_t len);
bool UnlockRange(FileEntry& f, std::int64_t off, std::int64_t len);

// ---- open fileblocks --------------------------------------------------------
std::vector<FileBlock*>& OpenList();
bool IsOpen(const FileBlock* fb);

// ---- files of a fileblock ---------------------------------------------------
bool WriteDataHeader(FileBlock* fb);
bool WriteKeyHeader(FileBlock* fb, int k);
// Index k's key header as it stands in memory, in its file layout.
void PackDescriptorHeader(const FileBlock* fb, int k, unsigned char* out);
void MarkUpdate(FileBlock* fb);
inline std::int64_t PageOffset(const FileBlock* fb, int k, std::int32_t page) {
  return std::int64_t(page) * fb->rowLength + fb->desc[k].sectionOffset;
}

// ---- page buffer pool -------------------------------------------------------
struct Buffer {
  int prev = 0, next = 0;
  FileBlock* owner = nullptr;  // nullptr: free
  int index = 0;
  std::int32_t page = 0;
  bool dirty = false;
  bool journaled = false;
  int pins = 0;
  Page pg;
};

bool PoolInit(int buffers);  // answers false when fewer than 8 could be had
void PoolFree();
int PoolSize();
// Page p of index k, read through the pool and pinned; nullptr on failure
// (result state set: kDamagedPage for a page number outside the index or a damaged
// page, or the read's error).
Buffer* GetPage(FileBlock* fb, int k, std::int32_t p);
// A new page of index k, pinned, empty and dirty. `fromChain` false forces an
// appended page number.
Buffer* NewPage(FileBlock* fb, int k, bool fromChain);
// Puts page p on the free chain and frees its buffer (unpinned by the caller).
bool ReleasePage(FileBlock* fb, int k, std::int32_t p);
void Unpin(Buffer* b);
void MarkDirty(Buffer* b);
bool WriteBuffer(Buffer& b);
bool FlushPages(FileBlock* fb);  // writes every dirty page of fb
void DropPages(FileBlock* fb);   // forgets fb's pages without writing
void ClearJournaled(FileBlock* fb);

// A pinned page that unpins itself.
class PageRef {
 public:
  PageRef() = default;
  explicit PageRef(Buffer* b) : b_(b) {}
  PageRef(const PageRef&) = delete;
  PageRef& operator=(const PageRef&) = delete;
  PageRef(PageRef&& o) noexcept : b_(o.b_) { o.b_ = nullptr; }
  PageRef& operator=(PageRef&& o) noexcept {
    reset();
    b_ = o.b_;
    o.b_ = nullptr;
    return *this;
  }
  ~PageRef() { reset(); }
  void reset() {
    if (b_) Unpin(b_);
    b_ = nullptr;
  }
  explicit operator bool() const { return b_ != nullptr; }
  Buffer* buf() const { return b_; }
  Page& pg() const { return b_->pg; }
  std::int32_t no() const { return b_->page; }

 private:
  Buffer* b_ = nullptr;
};

// ---- journal (save mode) ----------------------------------------------------
// A changing operation joins the running cycle (or begins one) with the number
// it reports when the cycle is undone; false (result state set) when the
// access layer's group was undone by an earlier failure: the operation is
// refused and changes nothing.
bool CycleJoin(FileBlock* fb, std::int32_t undoneError);
// Starts the cycle's bookkeeping afresh (also outside save mode, where only
// the pages allocated by an operation are remembered).
void CycleBegin(FileBlock* fb);
// The end of a changing operation in save mode. Done: outside a group the
// cycle is committed (and undone when the commit fails); inside one it stays
// open. Fail: the whole cycle is undone and the operation reports its undone
// number (10180 when the undo failed). Drop: an operation that changed
// nothing ends a cycle of its own without a commit.
void CycleDone(FileBlock* fb);
void CycleFail(FileBlock* fb);
void CycleDrop(FileBlock* fb);
// Header h's state at the cycle's start, taken at its first touch.
void CopyHeader(FileBlock* fb, int h);
void JournalAppendHeader(FileBlock* fb, int k, const unsigned char* header28, std::int32_t link);
// The image of header k as the cycle found it, once per cycle (J1).
void JournalHeader(FileBlock* fb, int k, std::int32_t link);
// A slot image for record `rec` whose first 4 bytes were `old` before the
// cycle, then the data header's image again (J8).
void JournalSlot(FileBlock* fb, std::int32_t rec, std::int32_t old);
bool Covered(const FileBlock* fb, std::int32_t rec);
// Deleted in this cycle while it was live before it (J10).
bool FreedLive(const FileBlock* fb, std::int32_t rec);
// Before-image of an existing page before its first change in this cycle.
bool JournalPage(FileBlock* fb, Buffer& b);
bool JournalFlush(FileBlock* fb);
// Empties the journal file (truncate at 1, flush) when it holds anything.
bool JournalEmpty(FileBlock* fb);
// Undo of a failed cycle from what it journaled; answers success.
bool RecoverOp(FileBlock* fb);
// At open: replays a journal file that is not clean.
bool RecoverFromFile(FileBlock* fb);
bool IsFresh(const FileBlock* fb, int k, std::int32_t page);

// Record writes of a cycle: held until the commit; reads see them.
void PendWrite(FileBlock* fb, std::int64_t off, const void* bytes, std::int64_t n);
bool ReadData(FileBlock* fb, std::int64_t off, void* buf, std::int64_t n);

// The access layer's group (access.h): answers the group's serial, 0 outside
// save mode. GroupEnd ends the outermost level by committing the cycle; a
// serial that no longer names fb's group ends nothing.
std::uint64_t GroupBegin(FileBlock* fb);
void GroupEnd(FileBlock* fb, std::uint64_t serial);
// The commit of an open cycle at close; answers success.
bool CycleClose(FileBlock* fb);

// For the debug checks of the journal rules (journal.cpp), read from the
// running cycle's entries; both answer true outside save mode.
// J1: header k (page 0; k 0 is the data file's) or page p of index k has an
// image in this cycle.
bool HasImage(const FileBlock* fb, int k, std::int32_t page);
// J2: a write of header k (page 0) or of page p of index k may go to its file
// now: the entry that holds what the write overwrites is on disk. That is
// every image of the header; an existing page's image; for a new page taken from the free
// chain the header image that carries its link. An appended page overwrites
// nothing. An existing page or a header without an image fails (J1).
bool BeforeImageOnDisk(const FileBlock* fb, int k, std::int32_t page);

}  // namespace isam::detail
