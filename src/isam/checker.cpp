// CheckFileBlock and its report: runs the checker's parts (check_parts.h) in
// their order and stops where a damaged header leaves nothing further to read.
#include "isam/checker.h"

#include "isam/check_parts.h"
#include "isam/engine.h"

namespace isam {

namespace detail {

// Follows a free chain from `first` through `link` until the -1 end, reporting at most one
// finding. The walk stops at the first slot outside 1..allocated, a revisited slot, a step past
// `count`, an unreadable slot or a link of 0. `member` is indexed by slot number, so it needs
// allocated+1 entries, and it keeps the marks of the slots in the chain for the caller.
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
    // With count 2 and a chain 3→5→7, slot 7 makes n 3, and the walk stops there.
    if (++n > count) {
      c.Err(file, index, cur, 0, "free chain is longer than its count " + std::to_string(count));
      return;
    }
    std::int32_t next = 0;
    if (!link(cur, &next)) {
      c.Err(file, index, cur, 0, "free slot cannot be read");
      return;
    }
    // A link of 0 would otherwise surface on the next step as a range error; this gives it its own
    // message.
    if (next == 0) {
      c.Err(file, index, cur, 0, "free chain link 0");
      return;
    }
    cur = next;
  }
  // Only a chain that ends at -1 reaches here, so this catches one shorter than its count.
  if (n != count) {
    c.Err(file, index, 0, 0,
          "free chain holds " + std::to_string(n) + " slots, count says " + std::to_string(count));
  }
}

}  // namespace detail

bool CheckReport::sound() const {
  return errors() == 0;
}
int CheckReport::errors() const {
  int n = 0;
  // Each error adds 1, since a bool counts as 0 or 1.
  for (const auto& f : findings) n += f.error;
  return n;
}
int CheckReport::warnings() const {
  // Every finding that is not an error counts as a warning.
  return int(findings.size()) - errors();
}

std::string CheckReport::Text() const {
  std::string s;
  for (const auto& f : findings) {
    s += f.error ? "error " : "warning ";
    s += f.file;
    if (f.file == "IX") s += " index " + std::to_string(f.index);
    // A zero where or item leaves out its part of the line.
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
  detail::Checker c{rep};
  FileNames names;
  if (!BuildFileNames(name, &names)) {
    c.Err("DAT", 0, 0, 0, "file name too long");
    return rep;
  }
  // The journal goes first, so its findings come before the data file's.
  detail::CheckJournal(c, names.journal);
  detail::DataFileState data;
  if (!detail::CheckDataFile(c, names.data, &data)) return rep;

  const int nk = data.nrOfKeys;
  if (nk == 0 || nk > kMaxNrOfKeys) return rep;
  detail::RawFile ix(names.index);
  if (!ix.ok()) {
    c.Err("IX", 0, 0, 0, "index file cannot be opened");
    return rep;
  }
  detail::IndexLayout layout;
  if (!detail::ReadIndexLayout(c, ix, nk, &layout)) return rep;
  // Sized before the walks, so each CheckOneIndex can fill entries[k-1].
  rep.entries.assign(nk, 0);
  for (int k = 1; k <= nk; ++k) detail::CheckOneIndex(c, ix, layout, k, data, checkRefs);
  return rep;
}

}  // namespace isam
