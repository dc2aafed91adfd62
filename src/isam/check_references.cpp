// The checker's reference part: an index entry must point at a live record.
// A record lost to reuse (its DeleteRec undone or cut by a crash without an
// image of its first bytes) still holds its data, so an entry pointing at it
// is a warning only.
#include "isam/check_parts.h"

namespace isam::detail {

void CheckReference(Checker& c, int k, std::int32_t page, int item, std::int32_t ref,
                    const DataFileState& data) {
  if (ref < 1 || ref > data.recs)
    c.Err("IX", k, page, item, "points past the records");
  else if (data.freeRec[ref])
    c.Err("IX", k, page, item, "points at a deleted record");
  else if (data.lost[ref])
    c.Warn("IX", k, page, item, "points at a record lost to reuse");
}

}  // namespace isam::detail
