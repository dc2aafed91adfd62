// The parts of the integrity checker (CheckFileBlock in checker.cpp runs them
// in this order): the journal, the data file, the index file's key headers,
// each index, and, for each index entry when asked, the record it points at.
// Each part reads the files with plain POSIX calls, changes nothing and adds
// its findings to the report in the order it meets them. Not for callers
// outside the checker.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "isam/checker.h"
#include "isam/format.h"

namespace isam::detail {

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

// Where the parts put their findings.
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
               const std::function<bool(std::int32_t, std::int32_t*)>& link);

// ---- journal ----------------------------------------------------------------
// A journal that holds entries is a warning: the next open replays it.
void CheckJournal(Checker& c, const std::string& journalName);

// ---- data file --------------------------------------------------------------
// What the later parts need of the data file.
struct DataFileState {
  int nrOfKeys = 0;           // the header's NrOfKeys byte
  std::int32_t recs = 0;      // slots 1..recs are both allocated and in the file
  std::vector<char> freeRec;  // [r]: slot r is in the free chain
  std::vector<char> lost;     // [r]: slot r starts with a link but is not free
};
// The data header and the file's length, the record free chain and slots lost
// to reuse. Answers false when the header is too damaged for any further part.
bool CheckDataFile(Checker& c, const std::string& dataName, DataFileState* out);

// ---- index file -------------------------------------------------------------
struct IndexLayout {
  struct Index {
    KeyHeader h;
    int keyLength = 0;
    std::int64_t section = 0;  // offset of the index's slot within a row
  };
  std::vector<Index> indexes;  // 1-based: indexes[k]
  std::int64_t row = 0;        // row length: the sum of the page lengths
};
// Every key header of the index file and the rows they need. Answers false
// when a header is too damaged for the indexes to be walked.
bool ReadIndexLayout(Checker& c, const RawFile& ix, int nrOfKeys, IndexLayout* out);

// Index k: its key header's counts and links, its B-tree (reachability,
// depth, item counts, fill, key order, KeysStored) and its page free chain;
// with `checkRefs` every entry's record too. Sets rep.entries[k-1].
void CheckOneIndex(Checker& c, const RawFile& ix, const IndexLayout& layout, int k,
                   const DataFileState& data, bool checkRefs);

// ---- references -------------------------------------------------------------
// The record that item `item` of page `page` of index k points at: allocated,
// live, and not a slot lost to reuse.
void CheckReference(Checker& c, int k, std::int32_t page, int item, std::int32_t ref,
                    const DataFileState& data);

}  // namespace isam::detail
