// The integrity checker: reads a closed (or open) fileblock's files directly,
// without the engine and without changing a byte, and reports every
// inconsistency it finds and where: the data header and file length, the
// record free chain, each key header, each B-tree (reachability, depth, item
// counts, fill, key order, KeysStored), each page free chain, and optionally
// whether every index entry points at a live record.
//
// Damage is an error; a slot whose first 4 bytes hold a link although it is not
// in the free chain (a DeleteRec undone or cut by a crash under a journal that
// did not image the record's first bytes, as earlier versions of the engine
// wrote) and a journal that still holds entries are warnings: the fileblock is
// usable, a slot is lost to reuse or the next open will replay.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace isam {

struct CheckFinding {
  bool error = true;       // false: a warning
  std::string file;        // "DAT", "IX" or "DIA"
  int index = 0;           // index number for IX findings, else 0
  std::int64_t where = 0;  // record or page number, 0 when the finding is about a header
  int item = 0;            // item in the page, 0 when not about an item
  std::string text;
};

struct CheckReport {
  std::vector<CheckFinding> findings;
  std::int64_t records = 0;           // live records (AllocatedRecs - FreeRecs)
  std::vector<std::int64_t> entries;  // entries found per index (1-based: entries[k-1])
  bool sound() const;
  int errors() const;
  int warnings() const;
  // One line per finding, then a summary line.
  std::string Text() const;
};

// `name` as for OpenFileBlock (data part, optional ";index part").
CheckReport CheckFileBlock(std::string_view name, bool checkRefs = false);

}  // namespace isam
