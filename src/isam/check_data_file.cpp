// The checker's data-file part: the data header against itself and the
// file's length, the record free chain, and slots that start with a link
// although they are not free (lost to reuse: a warning).
#include <algorithm>

#include "isam/check_parts.h"

namespace isam::detail {

bool CheckDataFile(Checker& c, const std::string& dataName, DataFileState* out) {
  RawFile data(dataName);
  if (!data.ok()) {
    c.Err("DAT", 0, 0, 0, "data file cannot be opened");
    return false;
  }
  unsigned char raw[kDataHeaderSize];
  if (!data.read(0, raw, sizeof raw)) {
    c.Err("DAT", 0, 0, 0, "data header is short");
    return false;
  }
  DataHeader h = UnpackDataHeader(raw);
  if (raw[16] > kMaxNrOfKeys) c.Err("DAT", 0, 0, 0, "NrOfKeys above 100");
  if (h.RecLength <= 20) {
    c.Err("DAT", 0, 0, 0, "RecLength " + std::to_string(h.RecLength) + " is 20 or less");
    return false;
  }
  if (h.AllocatedRecs < 0 ||
      (std::int64_t(h.AllocatedRecs) + 1) * h.RecLength >= (std::int64_t(1) << 31)) {
    c.Err("DAT", 0, 0, 0, "AllocatedRecs out of range");
    return false;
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
  c.rep.records = std::int64_t(h.AllocatedRecs) - h.FreeRecs;
  // Slots are walked only as far as the file holds them: a damaged count
  // cannot make the checker allocate or read without bound.
  const std::int32_t recs = std::int32_t(std::min<std::int64_t>(
      h.AllocatedRecs, std::max<std::int64_t>(data.size() / h.RecLength - 1, 0)));
  out->nrOfKeys = raw[16];
  out->recs = recs;
  out->freeRec.assign(std::size_t(recs) + 1, 0);
  auto recLink = [&](std::int32_t r, std::int32_t* next) {
    unsigned char b[4];
    if (!data.read(std::int64_t(r) * h.RecLength, b, 4)) return false;
    *next = GetDword(b);
    return true;
  };
  WalkChain(c, "DAT", 0, h.FirstFreeRec, std::max(h.FreeRecs, 0), recs, out->freeRec, recLink);
  out->lost.assign(std::size_t(recs) + 1, 0);
  for (std::int32_t r = 1; r <= recs; ++r) {
    std::int32_t first = 0;
    if (out->freeRec[r] || !recLink(r, &first)) continue;
    if (first != 0) {
      out->lost[r] = 1;
      c.Warn("DAT", 0, r, 0,
             "starts with link " + std::to_string(first) +
                 " but is not in the free chain: slot lost to reuse");
    }
  }
  return true;
}

}  // namespace isam::detail
