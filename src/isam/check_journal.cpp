// The checker's journal part: a clean journal is exactly 1 byte long.
#include "isam/check_parts.h"

namespace isam::detail {

void CheckJournal(Checker& c, const std::string& journalName) {
  RawFile j(journalName);
  if (j.ok() && j.size() != 1) {
    c.Warn("DIA", 0, 0, 0, "journal holds entries: the next open replays them");
  }
}

}  // namespace isam::detail
