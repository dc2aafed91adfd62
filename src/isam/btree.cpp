// The B-tree indexes: search, the per-index cursor, insertion with
// redistribution and splitting, deletion with borrowing, merging and root
// collapse. Pages come from the shared pool (pool.cpp) pinned through PageRef;
// every page is imaged in the journal before its first change (journal.cpp, J1).
//
// Depth is bounded by MaxHeight on every descent, page numbers by the index's
// pages (GetPage), item counts by PageKeys: a damaged index ends an operation
// with an error number, never with a loop or a read outside a page. A descent
// also refuses a page already on its path and a page whose entries stray
// outside the separators above it (Guard); a cursor walk refuses an entry
// that is not above the one before it, and more entries than KeysStored, so
// that a tree whose links meet again cannot hand out entries without end.
#include <algorithm>
#include <iterator>

#include "isam/internal.h"

namespace isam {

using detail::Buffer;
using detail::Ok;
using detail::PageRef;
using detail::SetError;

namespace {

struct Ctx {
  FileBlock* fb;
  int k;
  Descriptor& d;
  int P() const { return d.PageKeys; }
  int m() const { return d.PageKeys / 2; }
  bool dup() const { return d.AllowDuplicates != 0; }
};

Ctx MakeCtx(FileBlock* fb, int k) {
  return Ctx{fb, k, fb->desc[k]};
}

PageRef Get(Ctx& c, std::int32_t p) {
  return PageRef(detail::GetPage(c.fb, c.k, p));
}

// Binary search of one page as the index's search rule has it: answers found;
// *hi is the last item below (key, ref), *mid the item found.
bool BinSearch(const Ctx& c, const Page& pg, const IsamKeyStr& key, std::int32_t ref, int* hi,
               int* mid) {
  int lo = 1, h = pg.ItemCount, md = 0;
  while (h >= lo) {
    md = (lo + h) / 2;
    int r = CompareEntry(key.view(), ref, pg.it[md].Key.view(), pg.it[md].Ref, c.dup());
    if (r <= 0) h = md - 1;
    if (r >= 0) lo = md + 1;
  }
  *hi = h;
  *mid = md;
  return lo - h == 2;
}

bool Journal(Ctx& c, PageRef& r) {
  return detail::JournalPage(c.fb, *r.buf());
}

int Compare(const Ctx& c, const Item& a, const Item& b) {
  return CompareEntry(a.Key.view(), a.Ref, b.Key.view(), b.Ref, c.dup());
}

// What a descent knows of the page it enters: the pages above it, and the
// separators that bound it (the nearest entries left and right of it in the
// pages above; none at the tree's edges). In a sound tree the page is not on
// its own path and its entries lie strictly between the two.
struct Guard {
  std::int32_t pages[kMaxHeight] = {};
  int depth = 0;
  bool hasLo = false, hasHi = false;
  Item lo, hi;
  bool Above(std::int32_t page) const {
    for (int i = 0; i < depth; ++i) {
      if (pages[i] == page) return true;
    }
    return false;
  }
};

// Checks page `page` entered under `g`; answers false (kDamagedPage set) for a
// tree deeper than MaxHeight, a cycle, or key order broken across pages.
bool Enter(const Ctx& c, const Guard& g, std::int32_t page, const Page& pg) {
  bool sound = g.depth < kMaxHeight && !g.Above(page);
  if (sound && pg.ItemCount >= 1) {
    if (g.hasLo && Compare(c, pg.it[1], g.lo) <= 0) sound = false;
    if (g.hasHi && Compare(c, pg.it[pg.ItemCount], g.hi) >= 0) sound = false;
  }
  if (!sound) SetError(kDamagedPage);
  return sound;
}

// The guard of the child left of item pos + 1 of an entered page.
Guard Below(const Guard& g, std::int32_t page, const Page& pg, int pos) {
  Guard b = g;
  b.pages[b.depth++] = page;
  if (pos >= 1) {
    b.hasLo = true;
    b.lo = pg.it[pos];
  }
  if (pos < pg.ItemCount) {
    b.hasHi = true;
    b.hi = pg.it[pos + 1];
  }
  return b;
}

// ---- search and cursor ------------------------------------------------------

// Positions the cursor at (key, ref) or after the last entry below it. Answers
// false only on an error (result state set); *found tells the outcome.
bool Search(Ctx& c, const IsamKeyStr& key, std::int32_t ref, bool* found, std::int32_t* refOut) {
  Descriptor& d = c.d;
  d.cursorValid = false;
  d.depth = 0;
  d.steps = 0;
  *found = false;
  Guard g;
  std::int32_t page = d.RootPage;
  while (page != 0 && !*found) {
    PageRef r = Get(c, page);
    if (!r || !Enter(c, g, page, r.pg())) return false;
    int hi, mid;
    d.path[d.depth++] = {page, 0};
    if (BinSearch(c, r.pg(), key, ref, &hi, &mid)) {
      *found = true;
      d.path[d.depth - 1].pos = static_cast<std::uint8_t>(mid);
      *refOut = r.pg().it[mid].Ref;
    } else {
      d.path[d.depth - 1].pos = static_cast<std::uint8_t>(hi);
      g = Below(g, page, r.pg(), hi);
      page = r.pg().it[hi].Child;
    }
  }
  if (!*found) {
    while (d.depth > 0 && d.path[d.depth - 1].pos == 0) --d.depth;
  }
  d.cursorValid = true;
  return true;
}

// One step of the cursor. Answers 1 with an entry, 0 at the end, -1 on error.
// The step works on a copy of the cursor's path and keeps it only when it
// succeeds: a step refused for damage leaves the cursor where it stood, so a
// caller that goes on calling meets the same damage again, never an entry.
int Step(Ctx& c, std::int32_t* ref, IsamKeyStr* key) {
  Descriptor& d = c.d;
  PathEntry path[kMaxHeight];
  std::copy(std::begin(d.path), std::end(d.path), std::begin(path));
  int depth = d.depth;
  std::int32_t steps = depth == 0 ? 0 : d.steps;
  std::int32_t page;
  // The entry the cursor stands on: the next one must lie above it.
  bool hasPrev = false;
  Item prev;
  if (depth == 0) {
    page = d.RootPage;
  } else {
    PageRef r = Get(c, path[depth - 1].page);
    if (!r) return -1;
    int pos = path[depth - 1].pos;
    if (pos >= 1 && pos <= r.pg().ItemCount) {
      hasPrev = true;
      prev = r.pg().it[pos];
    }
    page = pos <= r.pg().ItemCount ? r.pg().it[pos].Child : 0;
  }
  auto onPath = [&](std::int32_t p) {
    for (int i = 0; i < depth; ++i) {
      if (path[i].page == p) return true;
    }
    return false;
  };
  while (page != 0) {
    if (depth >= kMaxHeight || onPath(page)) {
      SetError(kDamagedPage);
      return -1;
    }
    PageRef r = Get(c, page);
    if (!r) return -1;
    path[depth++] = {page, 0};
    page = r.pg().it[0].Child;
  }
  int got = 0;
  while (depth >= 1) {
    PageRef r = Get(c, path[depth - 1].page);
    if (!r) return -1;
    PathEntry& e = path[depth - 1];
    if (e.pos < r.pg().ItemCount) {
      if ((hasPrev && Compare(c, r.pg().it[e.pos + 1], prev) <= 0) || steps >= d.KeysStored) {
        SetError(kDamagedPage);
        return -1;
      }
      ++e.pos;
      ++steps;
      *ref = r.pg().it[e.pos].Ref;
      *key = r.pg().it[e.pos].Key;
      got = 1;
      break;
    }
    if (depth < 2) break;
    --depth;
  }
  if (got == 0) depth = 0;
  std::copy(std::begin(path), std::end(path), std::begin(d.path));
  d.depth = static_cast<std::uint8_t>(depth);
  d.steps = steps;
  d.cursorValid = true;
  return got;
}

// ---- restructuring ------------------------------------------------------------

// A run of items in order with the child left of the first: the material of a
// rotation, a split and a merge.
struct Run {
  std::int32_t left = 0;
  int n = 0;
  Item items[2 * kMaxPageKeys + 3];
};

void AppendItems(Run& run, const Page& pg) {
  for (int i = 1; i <= pg.ItemCount; ++i) run.items[run.n++] = pg.it[i];
}

// Left page, separator (whose Child becomes the right page's LeftPage), right page.
void Gather(Run& run, const Page& L, const Item& sep, const Page& R) {
  run.left = L.it[0].Child;
  run.n = 0;
  AppendItems(run, L);
  Item s = sep;
  s.Child = R.it[0].Child;
  run.items[run.n++] = s;
  AppendItems(run, R);
}

// The first nl items to L, the next one up as the separator (pointing at the
// right page), the rest to R.
Item Distribute(const Run& run, int nl, Page& L, Page& R, std::int32_t rightNo) {
  L.it[0].Child = run.left;
  for (int i = 0; i < nl; ++i) L.it[i + 1] = run.items[i];
  L.ItemCount = static_cast<std::uint16_t>(nl);
  Item sep = run.items[nl];
  R.it[0] = Item{};
  R.it[0].Child = sep.Child;
  int nr = run.n - nl - 1;
  for (int i = 0; i < nr; ++i) R.it[i + 1] = run.items[nl + 1 + i];
  R.ItemCount = static_cast<std::uint16_t>(nr);
  sep.Child = rightNo;
  return sep;
}

// A new page for an AddKey. J5: a page comes from the free chain only while
// the key header has no image in this cycle; J4: the image goes to the
// journal at the first allocation, with the link of a reused page.
Buffer* Allocate(Ctx& c) {
  FileBlock* fb = c.fb;
  bool fromChain = !fb->saveMode || !fb->cycle.headers[c.k].imaged;
  Buffer* b = detail::NewPage(fb, c.k, fromChain);
  if (b && fb->saveMode && !fb->cycle.headers[c.k].imaged)
    detail::JournalHeader(fb, c.k, c.d.reused ? c.d.FirstFree : kNoLink);
  return b;
}

// Puts `ins` after position pos of page `self`; parent/posInParent locate it
// (no parent for the root). *passUp/*up: an item for the parent after a split.
// `g` is self's guard: the pages above it.
bool PutItem(Ctx& c, PageRef& self, PageRef* parent, int posInParent, int pos, const Item& ins,
             const Guard& g, bool* passUp, Item* up) {
  Page& pg = self.pg();
  const int P = c.P();
  *passUp = false;
  if (pg.ItemCount < P) {
    if (!Journal(c, self)) return false;
    for (int i = pg.ItemCount; i > pos; --i) pg.it[i + 1] = pg.it[i];
    pg.it[pos + 1] = ins;
    ++pg.ItemCount;
    detail::MarkDirty(self.buf());
    return true;
  }
  // The page is full: its P items and the new one, in order.
  Run full;
  full.left = pg.it[0].Child;
  for (int i = 1; i <= pos; ++i) full.items[full.n++] = pg.it[i];
  full.items[full.n++] = ins;
  for (int i = pos + 1; i <= pg.ItemCount; ++i) full.items[full.n++] = pg.it[i];

  if (parent) {
    Page& par = parent->pg();
    // An inner page without items has no sibling to offer; a sibling that is
    // this page, a page above it, or of the other kind (leaf or inner) is a
    // pointer in the wrong place. Either is a damaged tree, never a page to fill.
    if (par.ItemCount < 1) {
      SetError(kDamagedPage);
      return false;
    }
    bool right = posInParent < par.ItemCount;
    int sibPos = right ? posInParent + 1 : posInParent - 1;
    PageRef sib = Get(c, par.it[sibPos].Child);
    if (!sib) return false;
    if (sib.buf() == self.buf() || g.Above(sib.no()) ||
        (sib.pg().it[0].Child == 0) != (pg.it[0].Child == 0)) {
      SetError(kDamagedPage);
      return false;
    }
    if (sib.pg().ItemCount < P) {
      // Redistribute with the sibling: nothing passes up.
      if (!Journal(c, self) || !Journal(c, sib) || !Journal(c, *parent)) return false;
      int s = right ? posInParent + 1 : posInParent;  // separator between the two
      Page over;
      over.ItemCount = 0;
      over.it[0].Child = full.left;
      Run run;
      int T = P + sib.pg().ItemCount + 2;
      if (right) {
        run = full;
        Item sep = par.it[s];
        sep.Child = sib.pg().it[0].Child;
        run.items[run.n++] = sep;
        AppendItems(run, sib.pg());
        par.it[s] = Distribute(run, T / 2, pg, sib.pg(), sib.no());
      } else {
        Gather(run, sib.pg(), par.it[s], over);
        for (int i = 0; i < full.n; ++i) run.items[run.n++] = full.items[i];
        par.it[s] = Distribute(run, T - T / 2 - 1, sib.pg(), pg, self.no());
      }
      detail::MarkDirty(self.buf());
      detail::MarkDirty(sib.buf());
      detail::MarkDirty(parent->buf());
      ++treeStats().redistributions;
      return true;
    }
  }
  // Split: the first P div 2 stay, the next passes up, the rest (P div 2 when
  // P is even) go to a new page.
  if (!Journal(c, self)) return false;
  PageRef fresh(Allocate(c));
  if (!fresh) return false;
  *up = Distribute(full, P / 2, pg, fresh.pg(), fresh.no());
  detail::MarkDirty(self.buf());
  detail::MarkDirty(fresh.buf());
  *passUp = true;
  ++treeStats().splits;
  return true;
}

bool Insert(Ctx& c, std::int32_t page, PageRef* parent, int posInParent, const Guard& g,
            const IsamKeyStr& key, std::int32_t ref, bool* passUp, Item* up, bool* dup) {
  *passUp = false;
  PageRef self = Get(c, page);
  if (!self || !Enter(c, g, page, self.pg())) return false;
  int hi, mid;
  if (BinSearch(c, self.pg(), key, ref, &hi, &mid)) {
    *dup = true;
    return true;
  }
  std::int32_t child = self.pg().it[hi].Child;
  Item ins;
  if (child == 0) {
    ins.Ref = ref;
    ins.Child = 0;
    ins.Key = key;
  } else {
    bool have = false;
    if (!Insert(c, child, &self, hi, Below(g, page, self.pg(), hi), key, ref, &have, &ins, dup))
      return false;
    if (!have) return true;
  }
  return PutItem(c, self, parent, posInParent, hi, ins, g, passUp, up);
}

// Repairs the underflowing child at position ci of `parent` by borrowing from
// or merging with its sibling; `g` is the parent's guard (the pages above it).
bool Repair(Ctx& c, PageRef& parent, int ci, const Guard& g) {
  Page& par = parent.pg();
  if (par.ItemCount < 1) {
    SetError(kDamagedPage);
    return false;
  }
  bool right = ci < par.ItemCount;
  int s = right ? ci + 1 : ci;  // the separator between the two pages
  std::int32_t leftNo = par.it[s - 1].Child;
  std::int32_t rightNo = par.it[s].Child;
  PageRef L = Get(c, leftNo);
  if (!L) return false;
  PageRef R = Get(c, rightNo);
  if (!R) return false;
  if (L.buf() == R.buf() || L.buf() == parent.buf() || R.buf() == parent.buf() || g.Above(leftNo) ||
      g.Above(rightNo)) {
    SetError(kDamagedPage);  // a page that is its own sibling or ancestor
    return false;
  }
  Page& U = right ? L.pg() : R.pg();
  Page& S = right ? R.pg() : L.pg();
  int f = S.ItemCount, cu = U.ItemCount, m = c.m();
  int n = (f - m + 1) / 2;
  if (!Journal(c, L) || !Journal(c, R) || !Journal(c, parent)) return false;
  Run run;
  Gather(run, L.pg(), par.it[s], R.pg());
  if (n > 0) {
    int nl = right ? cu + n : f - n;
    par.it[s] = Distribute(run, nl, L.pg(), R.pg(), rightNo);
    detail::MarkDirty(L.buf());
    detail::MarkDirty(R.buf());
    ++treeStats().borrows;
  } else {
    if (run.n > c.P()) {
      SetError(kDamagedPage);
      return false;
    }
    Page& M = L.pg();
    M.it[0].Child = run.left;
    for (int i = 0; i < run.n; ++i) M.it[i + 1] = run.items[i];
    M.ItemCount = static_cast<std::uint16_t>(run.n);
    detail::MarkDirty(L.buf());
    for (int i = s; i < par.ItemCount; ++i) par.it[i] = par.it[i + 1];
    --par.ItemCount;
    R.reset();
    if (!detail::ReleasePage(c.fb, c.k, rightNo)) return false;
    ++treeStats().merges;
  }
  detail::MarkDirty(parent.buf());
  return true;
}

// Removes the largest entry of the subtree at `page` into *out.
bool RemoveLargest(Ctx& c, std::int32_t page, const Guard& g, Item* out, bool* underflow) {
  PageRef self = Get(c, page);
  if (!self || !Enter(c, g, page, self.pg())) return false;
  Page& pg = self.pg();
  if (pg.ItemCount < 1) {
    SetError(kDamagedPage);
    return false;
  }
  std::int32_t child = pg.it[pg.ItemCount].Child;
  if (child == 0) {
    if (!Journal(c, self)) return false;
    *out = pg.it[pg.ItemCount];
    --pg.ItemCount;
    detail::MarkDirty(self.buf());
  } else {
    bool cu = false;
    if (!RemoveLargest(c, child, Below(g, page, pg, pg.ItemCount), out, &cu)) return false;
    if (cu && !Repair(c, self, pg.ItemCount, g)) return false;
  }
  *underflow = pg.ItemCount < c.m();
  return true;
}

bool Remove(Ctx& c, std::int32_t page, const Guard& g, const IsamKeyStr& key, std::int32_t ref,
            bool* underflow, bool* notFound) {
  *underflow = false;
  PageRef self = Get(c, page);
  if (!self || !Enter(c, g, page, self.pg())) return false;
  Page& pg = self.pg();
  // A page of the tree without items is damage: an empty index has no root,
  // and a deletion that empties the root collapses it at once. Going on would
  // release such a root at the end of the deletion (or repair below it)
  // although its old contents have no image in the journal, since a page
  // image needs at least one item: a crash after that write would lose the page.
  if (pg.ItemCount < 1) {
    SetError(kDamagedPage);
    return false;
  }
  int hi, mid;
  if (BinSearch(c, pg, key, ref, &hi, &mid)) {
    if (pg.it[0].Child == 0) {
      if (!Journal(c, self)) return false;
      for (int i = mid; i < pg.ItemCount; ++i) pg.it[i] = pg.it[i + 1];
      --pg.ItemCount;
      detail::MarkDirty(self.buf());
    } else {
      // An inner entry takes the place of the largest entry of its left subtree.
      if (!Journal(c, self)) return false;
      Item largest;
      bool cu = false;
      if (!RemoveLargest(c, pg.it[mid - 1].Child, Below(g, page, pg, mid - 1), &largest, &cu))
        return false;
      pg.it[mid].Ref = largest.Ref;
      pg.it[mid].Key = largest.Key;
      detail::MarkDirty(self.buf());
      ++treeStats().innerDeletes;
      if (cu && !Repair(c, self, mid - 1, g)) return false;
    }
  } else {
    std::int32_t child = pg.it[hi].Child;
    if (child == 0) {
      *notFound = true;
      return true;
    }
    bool cu = false;
    if (!Remove(c, child, Below(g, page, pg, hi), key, ref, &cu, notFound)) return false;
    if (cu && !Repair(c, self, hi, g)) return false;
  }
  *underflow = pg.ItemCount < c.m();
  return true;
}

bool KeyOpChecks(FileBlock* fb, int index, bool change) {
  if (!(change ? detail::CheckChange(fb) : detail::CheckHandle(fb))) return false;
  return detail::CheckIndex(fb, index);
}

// The start of a changing key operation once its checks passed: the cycle
// joined (or, outside save mode, the bookkeeping of new pages begun) and
// the key header's state at the cycle's start kept. False when the
// operation is refused (an undone group, J9).
bool BeginKeyOp(FileBlock* fb, int index, Error undone) {
  detail::MarkUpdate(fb);
  if (!IsamSuccess) return false;
  if (!fb->saveMode) {
    detail::CycleBegin(fb);
    return true;
  }
  if (!detail::CycleJoin(fb, undone)) return false;
  detail::CopyHeader(fb, index);
  return true;
}

// The end of a changing key operation. `refused` (a duplicate key, a key not
// found) is the operation's own refusal with `refusal`; it changed nothing.
// Otherwise a sound operation is done (committed, or left to its group), and
// a failed one undoes the cycle.
void FinishKeyOp(FileBlock* fb, bool ok, bool refused, Error refusal) {
  if (!fb->saveMode) {
    if (ok && refused) SetError(refusal);
    return;
  }
  if (!ok) return detail::CycleFail(fb);
  if (refused) {
    if (fb->cycle.groupDepth == 0) detail::CycleDrop(fb);
    if (IsamSuccess) SetError(refusal);
    return;
  }
  fb->cycle.indexChanged = true;
  detail::CycleDone(fb);
}

// Steps the cursor to the next entry and hands it out in `ref` and `key`;
// `none` is the error when there is no next entry.
void StepOut(Ctx& c, std::int32_t& ref, IsamKeyStr& key, Error none) {
  std::int32_t r = 0;
  IsamKeyStr k;
  int got = Step(c, &r, &k);
  if (got < 0) return;
  if (got == 0) {
    SetError(none);
    return;
  }
  ref = r;
  key = k;
}

}  // namespace

void AddKey(FileBlock* fb, int index, std::int32_t ref, std::string_view keyText) {
  const IsamKeyStr key(keyText);
  if (!KeyOpChecks(fb, index, true)) return;
  Ctx c = MakeCtx(fb, index);
  if (key.size() > c.d.KeyLength) {
    SetError(kKeyTooLong);
    return;
  }
  if (!BeginKeyOp(fb, index, kAddKeyUndone)) return;
  c.d.cursorValid = false;
  bool passUp = false, dup = false;
  Item up;
  bool ok = true;
  std::int32_t oldRoot = c.d.RootPage;
  if (oldRoot == 0) {
    passUp = true;
    up.Ref = ref;
    up.Child = 0;
    up.Key = key;
  } else {
    ok = Insert(c, oldRoot, nullptr, 0, Guard{}, key, ref, &passUp, &up, &dup);
  }
  if (ok && !dup && passUp) {
    PageRef root(Allocate(c));
    if (root) {
      root.pg().ItemCount = 1;
      root.pg().it[0].Child = oldRoot;
      root.pg().it[1] = up;
      c.d.RootPage = root.no();
      if (oldRoot != 0) ++treeStats().rootSplits;
    } else {
      ok = false;
    }
  }
  if (ok && !dup) {
    ++c.d.KeysStored;
    c.d.headerChanged = true;
  }
  FinishKeyOp(fb, ok, dup, kDuplicateKey);
}

void DeleteKey(FileBlock* fb, int index, std::int32_t ref, std::string_view keyText) {
  const IsamKeyStr key(keyText);
  if (!KeyOpChecks(fb, index, true)) return;
  Ctx c = MakeCtx(fb, index);
  if (!BeginKeyOp(fb, index, kDeleteKeyUndone)) return;
  if (fb->saveMode && !fb->cycle.headers[index].imaged) detail::JournalHeader(fb, index, kNoLink);
  c.d.cursorValid = false;
  bool ok = true, notFound = false, underflow = false;
  if (c.d.RootPage == 0) {
    notFound = true;
  } else {
    ok = Remove(c, c.d.RootPage, Guard{}, key, ref, &underflow, &notFound);
  }
  if (ok && !notFound) {
    PageRef root = Get(c, c.d.RootPage);
    if (!root) {
      ok = false;
    } else if (root.pg().ItemCount == 0) {
      std::int32_t old = root.no();
      std::int32_t next = root.pg().it[0].Child;
      root.reset();
      if (detail::ReleasePage(fb, index, old)) {
        c.d.RootPage = next;
        ++treeStats().rootCollapses;
      } else {
        ok = false;
      }
    }
    if (ok) {
      --c.d.KeysStored;
      c.d.headerChanged = true;
    }
  }
  FinishKeyOp(fb, ok, notFound, kDeleteKeyNotFound);
}

void ClearKey(FileBlock* fb, int index) {
  if (!KeyOpChecks(fb, index, false)) return;
  Descriptor& d = fb->desc[index];
  d.depth = 0;
  d.steps = 0;
  d.cursorValid = true;
}

void NextKey(FileBlock* fb, int index, std::int32_t& ref, IsamKeyStr& key) {
  if (!KeyOpChecks(fb, index, false)) return;
  Ctx c = MakeCtx(fb, index);
  if (c.d.depth == 0) {
    c.d.cursorValid = true;
  } else if (!c.d.cursorValid) {
    // Continue after the entry last returned, which the caller passes back.
    bool found = false;
    std::int32_t r = 0;
    if (!Search(c, key, ref, &found, &r)) return;
  }
  StepOut(c, ref, key, kNoNextKey);
}

void SearchKey(FileBlock* fb, int index, std::int32_t& ref, IsamKeyStr& key) {
  if (!KeyOpChecks(fb, index, false)) return;
  Ctx c = MakeCtx(fb, index);
  bool found = false;
  std::int32_t r = 0;
  if (!Search(c, key, 0, &found, &r)) return;
  if (found) {
    ref = r;
    return;
  }
  StepOut(c, ref, key, kNoKeyAtOrAbove);
}

void FindKey(FileBlock* fb, int index, std::int32_t& ref, std::string_view keyText) {
  const IsamKeyStr key(keyText);
  if (!KeyOpChecks(fb, index, false)) return;
  Ctx c = MakeCtx(fb, index);
  bool found = false;
  std::int32_t r = 0;
  if (!Search(c, key, 0, &found, &r)) return;
  if (found) {
    ref = r;
    return;
  }
  if (c.dup()) {
    IsamKeyStr k;
    int got = Step(c, &r, &k);
    if (got < 0) return;
    if (got == 1) {
      ref = r;
      if (k.len == key.len && std::memcmp(k.data, key.data, key.size()) == 0) return;
    }
  }
  SetError(kKeyNotFound);
}

}  // namespace isam
