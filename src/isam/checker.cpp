#include "isam/checker.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <optional>

#include "isam/engine.h"
#include "isam/format.h"

namespace isam {
namespace {

// A file read with plain POSIX calls: no lock, no fault seam, read only.
class RawFile {
 public:
  explicit RawFile(const std::string& name) : fd_(::open(name.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~RawFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  RawFile(const RawFile&) = delete;
  RawFile& operator=(const RawFile&) = delete;
  bool ok() const { return fd_ >= 0; }
  std::int64_t size() const {
    struct stat st {};
    return ::fstat(fd_, &st) == 0 ? st.st_size : 0;
  }
  bool read(std::int64_t off, void* buf, std::int64_t n) const {
    if (off < 0 || n < 0) return false;
    auto* p = static_cast<char*>(buf);
    std::int64_t got = 0;
    while (got < n) {
      auto r = ::pread(fd_, p + got, n - got, off + got);
      if (r <= 0) return false;
      got += r;
    }
    return true;
  }

 private:
  int fd_;
};

struct Checker {
  CheckReport& rep;
  void Add(bool error, const char* file, int index, std::int64_t where, int item, std::string t) {
    rep.findings.push_back({error, file, index, where, item, std::move(t)});
  }
  void Err(const char* file, int index, std::int64_t where, int item, std::string t) {
    Add(true, file, index, where, item, std::move(t));
  }
  void Warn(const char* file, int index, std::int64_t where, int item, std::string t) {
    Add(false, file, index, where, item, std::move(t));
  }
};

// Walks a free chain (records or pages): links in range, no cycle, length =
// count. Marks the members in `member`.
void WalkChain(Checker& c, const char* file, int index, std::int32_t first, std::int32_t count,
               std::int32_t allocated, std::vector<char>& member,
               const std::function<bool(std::int32_t, std::int32_t*)>& link) {
  std::int32_t cur = first;
  std::int64_t n = 0;
  while (cur != -1) {
    if (cur < 1 || cur > allocated) {
      c.Err(file, index, cur, 0, "free chain leaves the allocated range");
      return;
    }
    if (member[cur]) {
      c.Err(file, index, cur, 0, "free chain is cyclic");
      return;
    }
    member[cur] = 1;
    if (++n > count) {
      c.Err(file, index, cur, 0, "free chain is longer than its count " + std::to_string(count));
      return;
    }
    std::int32_t next = 0;
    if (!link(cur, &next)) {
      c.Err(file, index, cur, 0, "free slot cannot be read");
      return;
    }
    if (next == 0) {
      c.Err(file, index, cur, 0, "free chain link 0");
      return;
    }
    cur = next;
  }
  if (n != count) {
    c.Err(file, index, 0, 0,
          "free chain holds " + std::to_string(n) + " slots, count says " + std::to_string(count));
  }
}

}  // namespace

bool CheckReport::sound() const {
  return errors() == 0;
}
int CheckReport::errors() const {
  int n = 0;
  for (const auto& f : findings) n += f.error;
  return n;
}
int CheckReport::warnings() const {
  return int(findings.size()) - errors();
}

std::string CheckReport::Text() const {
  std::string s;
  for (const auto& f : findings) {
    s += f.error ? "error " : "warning ";
    s += f.file;
    if (f.file == "IX") s += " index " + std::to_string(f.index);
    if (f.where) s += (f.file == "IX" ? " page " : " record ") + std::to_string(f.where);
    if (f.item) s += " item " + std::to_string(f.item);
    s += ": " + f.text + "\n";
  }
  s += sound() ? "sound" : "damaged";
  s += ": " + std::to_string(records) + " records";
  for (std::size_t k = 0; k < entries.size(); ++k) {
    s += ", index " + std::to_string(k + 1) + ": " + std::to_string(entries[k]) + " entries";
  }
  s += ", " + std::to_string(errors()) + " errors, " + std::to_string(warnings()) + " warnings\n";
  return s;
}

CheckReport CheckFileBlock(std::string_view name, bool checkRefs) {
  CheckReport rep;
  Checker c{rep};
  FileNames names;
  if (!BuildFileNames(name, &names)) {
    c.Err("DAT", 0, 0, 0, "file name too long");
    return rep;
  }

  // ---- journal ----
  {
    RawFile j(names.journal);
    if (j.ok() && j.size() != 1) {
      c.Warn("DIA", 0, 0, 0, "journal holds entries: the next open replays them");
    }
  }

  // ---- data file ----
  RawFile data(names.data);
  if (!data.ok()) {
    c.Err("DAT", 0, 0, 0, "data file cannot be opened");
    return rep;
  }
  unsigned char raw[kDataHeaderSize];
  if (!data.read(0, raw, sizeof raw)) {
    c.Err("DAT", 0, 0, 0, "data header is short");
    return rep;
  }
  DataHeader h = UnpackDataHeader(raw);
  if (raw[16] > kMaxNrOfKeys) c.Err("DAT", 0, 0, 0, "NrOfKeys above 100");
  if (h.RecLength <= 20) {
    c.Err("DAT", 0, 0, 0, "RecLength " + std::to_string(h.RecLength) + " is 20 or less");
    return rep;
  }
  if (h.AllocatedRecs < 0 ||
      (std::int64_t(h.AllocatedRecs) + 1) * h.RecLength >= (std::int64_t(1) << 31)) {
    c.Err("DAT", 0, 0, 0, "AllocatedRecs out of range");
    return rep;
  }
  if (h.UpdateMark != 0) c.Err("DAT", 0, 0, 0, "update mark set: unsaved changes of a run");
  if (h.FreeRecs < 0 || h.FreeRecs > h.AllocatedRecs)
    c.Err("DAT", 0, 0, 0, "FreeRecs out of range");
  if (h.FirstFreeRec != -1 && (h.FirstFreeRec < 1 || h.FirstFreeRec > h.AllocatedRecs))
    c.Err("DAT", 0, 0, 0, "FirstFreeRec out of range");
  std::int64_t want = (std::int64_t(h.AllocatedRecs) + 1) * h.RecLength;
  if (data.size() != want) {
    c.Err("DAT", 0, 0, 0,
          "file length " + std::to_string(data.size()) +
              " is not FileLen x RecLength = " + std::to_string(want));
  }
  rep.records = std::int64_t(h.AllocatedRecs) - h.FreeRecs;
  // Slots are walked only as far as the file holds them: a damaged count
  // cannot make the checker allocate or read without bound.
  const std::int32_t recs = std::int32_t(std::min<std::int64_t>(
      h.AllocatedRecs, std::max<std::int64_t>(data.size() / h.RecLength - 1, 0)));
  std::vector<char> freeRec(std::size_t(recs) + 1, 0);
  auto recLink = [&](std::int32_t r, std::int32_t* next) {
    unsigned char b[4];
    if (!data.read(std::int64_t(r) * h.RecLength, b, 4)) return false;
    *next = GetDword(b);
    return true;
  };
  WalkChain(c, "DAT", 0, h.FirstFreeRec, std::max(h.FreeRecs, 0), recs, freeRec, recLink);
  std::vector<char> lost(std::size_t(recs) + 1, 0);
  for (std::int32_t r = 1; r <= recs; ++r) {
    std::int32_t first = 0;
    if (freeRec[r] || !recLink(r, &first)) continue;
    if (first != 0) {
      lost[r] = 1;
      c.Warn("DAT", 0, r, 0,
             "starts with link " + std::to_string(first) +
                 " but is not in the free chain: slot lost to reuse");
    }
  }

  // ---- index file ----
  const int nk = raw[16];
  if (nk == 0 || nk > kMaxNrOfKeys) return rep;
  RawFile ix(names.index);
  if (!ix.ok()) {
    c.Err("IX", 0, 0, 0, "index file cannot be opened");
    return rep;
  }
  struct Ix {
    KeyHeader h;
    int keyLength = 0;
    std::int64_t section = 0;
  };
  std::vector<Ix> ixs(nk + 1);
  std::int64_t row = 0;
  std::int32_t R = 0;
  for (int k = 1; k <= nk; ++k) {
    unsigned char kr[kKeyHeaderSize];
    if (!ix.read(row, kr, sizeof kr)) {
      c.Err("IX", k, 0, 0, "key header cannot be read");
      return rep;
    }
    Ix& x = ixs[k];
    x.h = UnpackKeyHeader(kr);
    KeyLengthCheck kl = DeriveKeyLength(x.h);
    if (kl.error) {
      c.Err("IX", k, 0, 0, "key header inconsistent (" + std::to_string(kl.error) + ")");
      return rep;
    }
    x.keyLength = kl.keyLength;
    x.section = row;
    row += x.h.PageLength;
    if (x.h.AllocatedPages < 0) {
      c.Err("IX", k, 0, 0, "AllocatedPages negative");
      return rep;
    }
    R = std::max(R, x.h.AllocatedPages);
  }
  if (ix.size() < (std::int64_t(R) + 1) * row) {
    c.Err("IX", 0, 0, 0, "index file shorter than its rows 0.." + std::to_string(R));
  }
  rep.entries.assign(nk, 0);
  for (int k = 1; k <= nk; ++k) {
    const Ix& x = ixs[k];
    const KeyHeader& kh = x.h;
    if ((std::int64_t(kh.AllocatedPages) + 1) * row > ix.size() + row) {
      c.Err("IX", k, 0, 0,
            "AllocatedPages " + std::to_string(kh.AllocatedPages) +
                " reaches past the end of the file");
    }
    const std::int32_t A = std::int32_t(
        std::min<std::int64_t>(kh.AllocatedPages, std::max<std::int64_t>(ix.size() / row - 1, 0)));
    if (kh.FreePages < 0 || kh.FreePages > kh.AllocatedPages)
      c.Err("IX", k, 0, 0, "FreePages out of range");
    if (kh.FirstFreePage != -1 && (kh.FirstFreePage < 1 || kh.FirstFreePage > kh.AllocatedPages))
      c.Err("IX", k, 0, 0, "FirstFreePage out of range");
    if (kh.RootPage < 0 || kh.RootPage > kh.AllocatedPages) {
      c.Err("IX", k, 0, 0, "RootPage out of range");
      continue;
    }
    if (kh.KeysStored < 0) c.Err("IX", k, 0, 0, "KeysStored negative");
    const bool dup = kh.AllowDuplicates != 0;
    const int m = kh.PageKeys / 2;
    std::vector<char> inTree(std::size_t(A) + 1, 0);
    std::int64_t count = 0;
    int leafDepth = -1;
    std::optional<std::pair<std::string, std::int32_t>> prev;
    std::vector<unsigned char> buf(kh.PageLength);

    std::function<void(std::int32_t, int, bool)> visit = [&](std::int32_t p, int depth,
                                                             bool isRoot) {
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
      bool leaf = local.it[0].Child == 0;
      for (int i = 1; i <= n; ++i) {
        if ((local.it[i].Child == 0) != leaf) {
          c.Err("IX", k, p, i, "leaf and inner pointers mixed in one page");
          return;
        }
      }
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
          if (prev && CompareEntry(prev->first, prev->second, key, it.Ref, dup) >= 0)
            c.Err("IX", k, p, i, "entry out of key order");
          prev = {key, it.Ref};
          ++count;
          if (it.Ref < 1) c.Err("IX", k, p, i, "record number below 1");
          if (checkRefs) {
            if (it.Ref < 1 || it.Ref > recs)
              c.Err("IX", k, p, i, "points past the records");
            else if (freeRec[it.Ref])
              c.Err("IX", k, p, i, "points at a deleted record");
            else if (lost[it.Ref])
              c.Warn("IX", k, p, i, "points at a record lost to reuse");
          }
        }
        if (!leaf) visit(local.it[i].Child, depth + 1, false);
      }
    };
    if (kh.RootPage != 0) visit(kh.RootPage, 1, true);
    rep.entries[k - 1] = count;
    if (count != kh.KeysStored) {
      c.Err("IX", k, 0, 0,
            "KeysStored " + std::to_string(kh.KeysStored) + " but " + std::to_string(count) +
                " entries in the tree");
    }
    std::vector<char> freePage(std::size_t(A) + 1, 0);
    auto pageLink = [&](std::int32_t p, std::int32_t* next) {
      unsigned char b[4];
      if (!ix.read(p * row + x.section, b, 4)) return false;
      *next = GetDword(b);
      return true;
    };
    WalkChain(c, "IX", k, kh.FirstFreePage, std::max(kh.FreePages, 0), A, freePage, pageLink);
    for (std::int32_t p = 1; p <= A; ++p) {
      if (freePage[p] && inTree[p])
        c.Err("IX", k, p, 0, "free page is also in the tree");
      else if (!freePage[p] && !inTree[p])
        c.Warn("IX", k, p, 0, "page neither in the tree nor free");
    }
  }
  return rep;
}

}  // namespace isam
