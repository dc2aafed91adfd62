// The page buffer pool shared by all open fileblocks.
//
// Buffers form a ring ordered by use: `head` is the least recently used buffer
// and the one before it the most recently used. A map from (fileblock, index,
// page) to buffer answers the look-up that the ring search would answer, in
// constant time. Buffers are pinned while the B-tree code holds them, so an
// eviction never takes a page that an operation is working on.
#include <algorithm>
#include <unordered_map>

#include "isam/internal.h"

namespace isam::detail {
namespace {

struct Pool {
  std::vector<Buffer> b;
  int head = 0;
  std::unordered_map<std::uint64_t, int> where;
  int nextId = 1;
};

Pool& pool() {
  static Pool* p = new Pool;  // never destroyed, see engine() in state.cpp
  return *p;
}

std::uint64_t Key(const FileBlock* fb, int k, std::int32_t p) {
  return std::uint64_t(std::uint32_t(fb->poolId)) << 40 | std::uint64_t(k & 0xFF) << 32 |
         std::uint32_t(p);
}

void Unlink(int i) {
  Pool& P = pool();
  Buffer& x = P.b[i];
  P.b[x.prev].next = x.next;
  P.b[x.next].prev = x.prev;
}

// Puts buffer i at the most-recently-used place (just before head).
void ToMru(int i) {
  Pool& P = pool();
  if (P.b.size() == 1) return;
  if (i == P.head) {
    P.head = P.b[i].next;
    return;
  }
  Unlink(i);
  int h = P.head;
  int t = P.b[h].prev;
  P.b[i].prev = t;
  P.b[i].next = h;
  P.b[t].next = i;
  P.b[h].prev = i;
}

void Forget(Buffer& x) {
  if (x.owner) pool().where.erase(Key(x.owner, x.index, x.page));
  x.owner = nullptr;
  x.dirty = x.journaled = false;
  x.pins = 0;
}

// Free buffers first, then the held ones, each group in its ring order.
void FreeBuffersFirst() {
  Pool& P = pool();
  std::vector<int> order, held;
  int i = P.head;
  for (std::size_t n = 0; n < P.b.size(); ++n, i = P.b[i].next) {
    (P.b[i].owner ? held : order).push_back(i);
  }
  order.insert(order.end(), held.begin(), held.end());
  int n = int(order.size());
  for (int j = 0; j < n; ++j) {
    P.b[order[j]].next = order[(j + 1) % n];
    P.b[order[j]].prev = order[(j + n - 1) % n];
  }
  P.head = order[0];
}

// The least recently used buffer that is not pinned, its page written first
// when dirty; nullptr (result state set) when none can be had.
Buffer* TakeBuffer() {
  Pool& P = pool();
  int i = P.head;
  for (std::size_t n = 0; n < P.b.size(); ++n, i = P.b[i].next) {
    Buffer& x = P.b[i];
    if (x.pins > 0) continue;
    if (x.owner && x.dirty && !WriteBuffer(x)) return nullptr;
    Forget(x);
    return &x;
  }
  SetError(kTooFewBuffers);
  return nullptr;
}

void Label(Buffer* x, FileBlock* fb, int k, std::int32_t p) {
  x->owner = fb;
  x->index = k;
  x->page = p;
  x->dirty = x->journaled = false;
  x->pins = 1;
  pool().where[Key(fb, k, p)] = int(x - pool().b.data());
  ToMru(int(x - pool().b.data()));
}

}  // namespace

bool PoolInit(int buffers) {
  Pool& P = pool();
  P.b.clear();
  P.where.clear();
  // Far more buffers than any fileblock set needs are not asked of the system.
  constexpr int kMostBuffers = 1 << 16;
  try {
    P.b.resize(std::min(buffers, kMostBuffers));
  } catch (const std::bad_alloc&) {
    P.b.clear();
  }
  int n = int(P.b.size());
  if (n < kMaxHeight) {
    P.b.clear();
    return false;
  }
  for (int i = 0; i < n; ++i) {
    P.b[i].prev = (i + n - 1) % n;
    P.b[i].next = (i + 1) % n;
  }
  P.head = 0;
  return true;
}

void PoolFree() {
  pool().b.clear();
  pool().b.shrink_to_fit();
  pool().where.clear();
}

int PoolSize() {
  return int(pool().b.size());
}

void Unpin(Buffer* b) {
  if (b->pins > 0) --b->pins;
}

void MarkDirty(Buffer* b) {
  // J1: a changed existing page has its image in the operation's entries.
  ISAM_DEBUG_CHECK(IsFresh(b->owner, b->index, b->page) || HasImage(b->owner, b->index, b->page));
  b->dirty = true;
}

Buffer* GetPage(FileBlock* fb, int k, std::int32_t p) {
  if (fb->poolId == 0) fb->poolId = pool().nextId++;
  const Descriptor& d = fb->desc[k];
  // A page number outside the index's pages is damage (a broken pointer).
  if (p < 1 || p > d.Allocated || p > fb->rows) {
    SetError(kDamagedPage);
    return nullptr;
  }
  Pool& P = pool();
  auto it = P.where.find(Key(fb, k, p));
  if (it != P.where.end()) {
    Buffer& x = P.b[it->second];
    ++x.pins;
    ToMru(it->second);
    return &x;
  }
  Buffer* x = TakeBuffer();
  if (!x) return nullptr;
  unsigned char raw[PageLengthFor(kMaxKeyLength)];
  int len = d.Length;
  if (!Ok(fileio::ReadAt(fb->index, PageOffset(fb, k, p), raw, len))) return nullptr;
  int count = GetWord(raw);
  if (count > d.PageKeys || !UnpackItems(raw, count, d.KeyLength, &x->pg)) {
    SetError(kDamagedPage);
    return nullptr;
  }
  Label(x, fb, k, p);
  return x;
}

Buffer* NewPage(FileBlock* fb, int k, bool fromChain) {
  if (fb->poolId == 0) fb->poolId = pool().nextId++;
  Descriptor& d = fb->desc[k];
  std::int32_t p = 0;
  if (fromChain && d.FirstFree != -1) {
    // Take the head of the free chain; its link sits in the slot's first 4 bytes.
    if (d.FirstFree < 1 || d.FirstFree > d.Allocated || d.FreeCount < 1) {
      SetError(kDamagedFreeChain);
      return nullptr;
    }
    unsigned char link[4];
    if (!Ok(fileio::ReadAt(fb->index, PageOffset(fb, k, d.FirstFree), link, 4))) return nullptr;
    std::int32_t next = GetDword(link);
    if (next == 0 || next < -1 || next > d.Allocated) {
      SetError(kDamagedFreeChain);
      return nullptr;
    }
    p = d.FirstFree;
    d.FirstFree = next;
    --d.FreeCount;
    d.reused = true;
  } else {
    if (d.Allocated >= 0x7FFFFFFE) {
      SetError(kGeneralFailure);
      return nullptr;
    }
    p = ++d.Allocated;
    d.reused = false;
    if (p > fb->rows) {
      // The file grows by a whole row of zeros.
      std::int64_t off = std::int64_t(fb->rows + 1) * fb->rowLength;
      if (!Ok(fileio::WriteZeros(fb->index, off, fb->rowLength))) {
        --d.Allocated;
        return nullptr;
      }
      ++fb->rows;
    }
  }
  d.headerChanged = true;
  Buffer* x = TakeBuffer();
  if (!x) return nullptr;
  x->pg.ItemCount = 0;
  x->pg.it[0] = Item{};
  Label(x, fb, k, p);
  x->dirty = true;
  // A page taken from the free chain overwrites the link that only the
  // journal's header image can put back: it is written after that image is on
  // disk, like a page whose before-image is in the journal (J2).
  x->journaled = fb->saveMode && d.reused;
  fb->cycle.fresh.push_back(std::uint64_t(k) << 32 | std::uint32_t(p));
  return x;
}

bool ReleasePage(FileBlock* fb, int k, std::int32_t p) {
  Pool& P = pool();
  Descriptor& d = fb->desc[k];
  auto it = P.where.find(Key(fb, k, p));
  if (it != P.where.end()) {
    // Write-ahead: the page's before-image reaches the journal file first.
    if (P.b[it->second].journaled && fb->saveMode && !JournalFlush(fb)) return false;
    Forget(P.b[it->second]);
  }
  unsigned char link[4];
  PutDword(link, d.FirstFree);
  ISAM_DEBUG_CHECK(BeforeImageOnDisk(fb, k, p));  // J2
  if (!Ok(fileio::WriteAt(fb->index, PageOffset(fb, k, p), link, 4))) return false;
  d.FirstFree = p;
  ++d.FreeCount;
  d.headerChanged = true;
  FreeBuffersFirst();
  return true;
}

bool WriteBuffer(Buffer& b) {
  FileBlock* fb = b.owner;
  if (fb->saveMode && b.journaled && !JournalFlush(fb)) return false;
  const Descriptor& d = fb->desc[b.index];
  unsigned char raw[PageLengthFor(kMaxKeyLength)];
  PackPage(b.pg, d.KeyLength, raw);
  ISAM_DEBUG_CHECK(BeforeImageOnDisk(fb, b.index, b.page));  // J2
  b.dirty = false;
  if (!Ok(fileio::WriteAt(fb->index, PageOffset(fb, b.index, b.page), raw,
                          UsedPageBytes(b.pg.ItemCount, d.KeyLength)))) {
    b.dirty = true;
    return false;
  }
  return true;
}

bool FlushPages(FileBlock* fb) {
  for (Buffer& x : pool().b) {
    if (x.owner == fb && x.dirty && !WriteBuffer(x)) return false;
  }
  return true;
}

void DropPages(FileBlock* fb) {
  bool any = false;
  for (Buffer& x : pool().b) {
    if (x.owner == fb) {
      Forget(x);
      any = true;
    }
  }
  if (any) FreeBuffersFirst();
}

void ClearJournaled(FileBlock* fb) {
  for (Buffer& x : pool().b) {
    if (x.owner == fb) x.journaled = false;
  }
}

}  // namespace isam::detail
