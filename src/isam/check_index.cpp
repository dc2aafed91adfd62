// The checker's index part: the key headers of the index file, then for each
// index its header's counts and links, its B-tree walked from the root and its
// page free chain; every page is in the tree or free, never both.
#include <algorithm>
#include <optional>

#include "isam/check_parts.h"

namespace isam::detail {

// Reads key headers 1..nrOfKeys back to back from offset 0, each taking its own PageLength bytes,
// so each header's offset becomes its index's section and their sum becomes the row length.
// Example: page lengths 512 and 1024 give sections 0 and 512 and a row of 1536.
bool ReadIndexLayout(Checker& c, const RawFile& ix, int nrOfKeys, IndexLayout* out) {
  out->indexes.assign(nrOfKeys + 1, {});
  std::int64_t row = 0;
  std::int32_t R = 0;
  for (int k = 1; k <= nrOfKeys; ++k) {
    unsigned char kr[kKeyHeaderSize];
    if (!ix.read(row, kr, sizeof kr)) {
      c.Err("IX", k, 0, 0, "key header cannot be read");
      return false;
    }
    IndexLayout::Index& x = out->indexes[k];
    x.h = UnpackKeyHeader(kr);
    KeyLengthCheck kl = DeriveKeyLength(x.h);
    if (kl.error) {
      c.Err("IX", k, 0, 0, "key header inconsistent (" + std::to_string(kl.error) + ")");
      return false;
    }
    x.keyLength = kl.keyLength;
    x.section = row;
    row += x.h.PageLength;
    if (x.h.AllocatedPages < 0) {
      c.Err("IX", k, 0, 0, "AllocatedPages negative");
      return false;
    }
    // R is the largest AllocatedPages over all indexes, and the file must hold rows 0..R: with R =
    // 3 and a row of 1536 that is at least 6144 bytes. A short file is only reported here, because
    // each later walk clamps its page range to the file.
    R = std::max(R, x.h.AllocatedPages);
  }
  out->row = row;
  if (ix.size() < (std::int64_t(R) + 1) * row) {
    c.Err("IX", 0, 0, 0, "index file shorter than its rows 0.." + std::to_string(R));
  }
  return true;
}

void CheckOneIndex(Checker& c, const RawFile& ix, const IndexLayout& layout, int k,
                   const DataFileState& data, bool checkRefs) {
  const IndexLayout::Index& x = layout.indexes[k];
  const KeyHeader& kh = x.h;
  const std::int64_t row = layout.row;
  // Adding row to both sides cancels, so this reports only when AllocatedPages rows alone exceed
  // the file's size.
  if ((std::int64_t(kh.AllocatedPages) + 1) * row > ix.size() + row) {
    c.Err("IX", k, 0, 0,
          "AllocatedPages " + std::to_string(kh.AllocatedPages) +
              " reaches past the end of the file");
  }
  // Pages are walked only as far as the file holds them.
  const std::int32_t A = std::int32_t(
      std::min<std::int64_t>(kh.AllocatedPages, std::max<std::int64_t>(ix.size() / row - 1, 0)));
  if (kh.FreePages < 0 || kh.FreePages > kh.AllocatedPages)
    c.Err("IX", k, 0, 0, "FreePages out of range");
  if (kh.FirstFreePage != -1 && (kh.FirstFreePage < 1 || kh.FirstFreePage > kh.AllocatedPages))
    c.Err("IX", k, 0, 0, "FirstFreePage out of range");
  if (kh.RootPage < 0 || kh.RootPage > kh.AllocatedPages) {
    c.Err("IX", k, 0, 0, "RootPage out of range");
    return;
  }
  if (kh.KeysStored < 0) c.Err("IX", k, 0, 0, "KeysStored negative");

  // ---- the tree ----
  const bool dup = kh.AllowDuplicates != 0;
  // m is the fewest items a non-root page may hold: PageKeys 9 gives m = 4.
  const int m = kh.PageKeys / 2;
  std::vector<char> inTree(std::size_t(A) + 1, 0);
  std::int64_t count = 0;
  int leafDepth = -1;
  std::optional<std::pair<std::string, std::int32_t>> prev;
  std::vector<unsigned char> buf(kh.PageLength);

  // Depth-first in order: child 0, then entry i followed by child i. This lets prev check key
  // order across the whole tree. The page is marked before it is read, so a cycle reaches a page
  // twice and stops there.
  std::function<void(std::int32_t, int, bool)> visit = [&](std::int32_t p, int depth, bool isRoot) {
    if (p < 1 || p > A) {
      c.Err("IX", k, p, 0, "page number outside 1..AllocatedPages");
      return;
    }
    if (inTree[p]) {
      c.Err("IX", k, p, 0, "page reached twice");
      return;
    }
    inTree[p] = 1;
    if (depth > kMaxHeight) {
      c.Err("IX", k, p, 0, "tree deeper than 8 levels");
      return;
    }
    // Page p of index k lies in row p at the index's section; row 0 holds the key headers.
    if (!ix.read(p * row + x.section, buf.data(), kh.PageLength)) {
      c.Err("IX", k, p, 0, "page cannot be read");
      return;
    }
    int n = GetWord(buf.data());
    if (n > kh.PageKeys) {
      c.Err("IX", k, p, 0, "ItemCount " + std::to_string(n) + " above PageKeys");
      return;
    }
    Page local;
    if (!UnpackItems(buf.data(), n, x.keyLength, &local))
      c.Err("IX", k, p, 0, "a key is longer than the key length");
    if (n == 0)
      c.Err("IX", k, p, 0, "page without items");
    else if (!isRoot && n < m)
      c.Err("IX", k, p, 0, "page less than half full (" + std::to_string(n) + " items)");
    // Child 0 decides whether the page is a leaf; if any other child disagrees, the page's
    // children are not visited.
    bool leaf = local.it[0].Child == 0;
    for (int i = 1; i <= n; ++i) {
      if ((local.it[i].Child == 0) != leaf) {
        c.Err("IX", k, p, i, "leaf and inner pointers mixed in one page");
        return;
      }
    }
    // The first leaf reached fixes the depth that every later leaf must match.
    if (leaf) {
      if (leafDepth < 0)
        leafDepth = depth;
      else if (leafDepth != depth)
        c.Err("IX", k, p, 0, "leaves at different depths");
    }
    for (int i = 0; i <= n; ++i) {
      if (i > 0) {
        const Item& it = local.it[i];
        std::string key(it.Key.view());
        // Each entry must compare above the one before it in walk order; the record number and the
        // duplicates flag go to CompareEntry as well.
        if (prev && CompareEntry(prev->first, prev->second, key, it.Ref, dup) >= 0)
          c.Err("IX", k, p, i, "entry out of key order");
        prev = {key, it.Ref};
        ++count;
        if (it.Ref < 1) c.Err("IX", k, p, i, "record number below 1");
        if (checkRefs) CheckReference(c, k, p, i, it.Ref, data);
      }
      if (!leaf) visit(local.it[i].Child, depth + 1, false);
    }
  };
  if (kh.RootPage != 0) visit(kh.RootPage, 1, true);
  // The count covers only the entries reached, even when parts of the tree were cut off.
  c.rep.entries[k - 1] = count;
  if (count != kh.KeysStored) {
    c.Err("IX", k, 0, 0,
          "KeysStored " + std::to_string(kh.KeysStored) + " but " + std::to_string(count) +
              " entries in the tree");
  }

  // ---- the page free chain ----
  std::vector<char> freePage(std::size_t(A) + 1, 0);
  // A free page's first four bytes hold the link to the next free page, at the same offset as a
  // tree page.
  auto pageLink = [&](std::int32_t p, std::int32_t* next) {
    unsigned char b[4];
    if (!ix.read(p * row + x.section, b, 4)) return false;
    *next = GetDword(b);
    return true;
  };
  WalkChain(c, "IX", k, kh.FirstFreePage, std::max(kh.FreePages, 0), A, freePage, pageLink);
  // Each page 1..A should be exactly one of in the tree or free: both is an error, neither only a
  // warning.
  for (std::int32_t p = 1; p <= A; ++p) {
    if (freePage[p] && inTree[p])
      c.Err("IX", k, p, 0, "free page is also in the tree");
    else if (!freePage[p] && !inTree[p])
      c.Warn("IX", k, p, 0, "page neither in the tree nor free");
  }
}

}  // namespace isam::detail
