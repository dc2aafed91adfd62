// The ISAM engine: fileblocks of fixed-length records (DAT), B-tree indexes
// (IX) and an undo journal (DIA); the record and key operations; the engine's
// process-wide result state.
//
// Ownership: the engine owns every FileBlock from OpenFileBlock to
// CloseFileBlock (or ExitIsam); callers hold the pointer only. The result state,
// the list of open fileblocks and the page buffer pool are process-wide and
// live in state.cpp. The engine never throws: every operation clears the result
// state first and leaves IsamSuccess false and IsamError set when it fails.
// Single-threaded.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/short_string.h"
#include "isam/errors.h"
#include "isam/file_io.h"
#include "isam/format.h"

namespace isam {

// ---- result state -------------------------------------------------------------
extern bool IsamSuccess;
extern std::int32_t IsamError;
extern std::int32_t IsamDosError;  // OS code of the first failed primitive since cleared

// 0 none, 1 not found, 2 access refused or locked, 3 failed but undone, 4 other.
int IsamErrorClass();

// ---- engine start and stop ----------------------------------------------------
// Answers the number of page buffers allocated, 0 on failure.
int InitIsam(int lockMode, int pageBuffers);
void ExitIsam();
bool IsamStarted();
// Number of network stations of the lock mode (0 single user, 50 network).
int IsamStations();

// ---- fileblocks ---------------------------------------------------------------
struct KeyDescription {
  std::uint8_t KeyLength = 0;  // 1..30
  std::uint8_t AllowDuplicates = 0;
};
// 100 entries of 2 bytes; entry k (1-based, as the callers number indexes)
// describes index k.
struct KeyDescriptions {
  KeyDescription entry[kMaxNrOfKeys];
  KeyDescription& operator[](int k) { return entry[k - 1]; }
  const KeyDescription& operator[](int k) const { return entry[k - 1]; }
};
static_assert(sizeof(KeyDescriptions) == 200);

// One entry of an index cursor's path: page and item position (0 = left of item 1).
struct PathEntry {
  std::int32_t page = 0;
  std::uint8_t pos = 0;
};

// Descriptor 0 describes the data file, descriptors 1..NrOfKeys the indexes.
struct Descriptor {
  std::int32_t KeysStored = 0;
  std::int32_t FirstFree = -1;  // FirstFreeRec / FirstFreePage
  std::int32_t FreeCount = 0;   // FreeRecs / FreePages
  std::int32_t Allocated = 0;   // AllocatedRecs / AllocatedPages
  std::int32_t Length = 0;      // RecLength / PageLength
  std::int32_t RootPage = 0;
  std::uint16_t PageKeys = kMaxPageKeys;
  std::uint8_t AllowDuplicates = 0;
  bool headerChanged = false;
  bool reused = false;
  bool cursorValid = false;
  std::uint8_t KeyLength = 0;
  std::int32_t sectionOffset = 0;
  PathEntry path[kMaxHeight];
  std::uint8_t depth = 0;
  // Entries the cursor has handed out since it was last positioned (a search,
  // ClearKey, a start from the first entry): a walk of a sound tree never
  // hands out more than KeysStored, so a damaged one that would is stopped.
  std::int32_t steps = 0;
};

constexpr std::uint32_t kValidMark = 0x4B565A4F;

struct FileBlock {
  std::uint32_t mark = 0;
  FileEntry data, index, journal;
  std::uint8_t NrOfKeys = 0;
  std::int32_t rowLength = 0;
  std::int32_t rows = 0;  // R: the index file holds rows 0..R
  std::vector<Descriptor> desc;
  bool updateBegun = false;
  bool readOnly = false;
  bool saveMode = false;
  void* net = nullptr;  // network sharing information; always empty here
  // The running journal cycle (save mode); see journal.cpp. A cycle is one
  // changing operation, or every changing operation of a group that the access
  // layer holds open (JournalCycle, access.h): their before-images go into one
  // journal, their writes reach the files at one commit, and one emptying of
  // the journal ends them all.
  struct Cycle {
    bool open = false;
    std::vector<std::uint64_t> copied;  // (index << 32 | page) imaged in this cycle
    std::vector<std::uint64_t> fresh;   // pages allocated in this cycle
    std::vector<Descriptor> before;     // descriptors at the start
    std::string entries;                // every entry appended in this cycle
    std::int64_t pendingFrom = 0;       // entries[pendingFrom..] not yet in the file
    std::int64_t journalEnd = 1;        // length of the journal file
    std::int64_t durableEnd = 1;        // length known to be on disk
    // Header h (0 the data file, k index k) as it was when the cycle first
    // touched it, and whether its image is among the entries.
    struct Header {
      bool copied = false;
      bool imaged = false;
      unsigned char copy[kKeyHeaderSize] = {};
    };
    std::vector<Header> headers;
    // Records whose first 4 bytes a replay puts back (their slot image is
    // among the entries) or that this cycle appended: a later change of their
    // first 4 bytes in the cycle needs no image of its own.
    std::vector<std::int32_t> coveredRecs;
    // Records the cycle deleted that were live before it: their contents have
    // no image, so no later AddRec of the cycle may store over them (J10).
    std::vector<std::int32_t> freedRecs;
    // Record writes held until the commit, in order: (offset in the data
    // file, bytes). Reads of the data file inside the cycle see them.
    std::vector<std::pair<std::int64_t, std::string>> writes;
    bool indexChanged = false;
    // What a failed commit reports: the undone number of the cycle's last
    // journaled operation.
    std::int32_t undoneError = 0;
    // The access layer's group: nesting depth, the group's serial (so that a
    // group object outliving its fileblock touches nothing), and the error of
    // a failed operation that undid the group's cycle; the group's later
    // changes are refused with it.
    int groupDepth = 0;
    std::uint64_t groupSerial = 0;
    std::int32_t groupError = 0;
  } cycle;
  int poolId = 0;  // names this fileblock's pages in the pool
};

// Data file operations.
void MakeFileBlock(std::string_view name, int recLength, int nrOfKeys, const KeyDescriptions& keys);
void OpenFileBlock(FileBlock*& fb, std::string_view name, bool readOnly, bool allReadOnly,
                   bool saveMode, bool net);
void CloseFileBlock(FileBlock*& fb);
void AddRec(FileBlock* fb, std::int32_t& recNo, const void* record);
void GetRec(FileBlock* fb, std::int32_t recNo, void* record);
void PutRec(FileBlock* fb, std::int32_t recNo, const void* record);
void DeleteRec(FileBlock* fb, std::int32_t recNo);
std::int32_t UsedRecs(FileBlock* fb);
std::int32_t FileLen(FileBlock* fb);

// Key operations; index numbers 1..NrOfKeys. Keys given to AddKey, DeleteKey
// and FindKey are cut to 30 characters.
void AddKey(FileBlock* fb, int index, std::int32_t ref, std::string_view key);
void DeleteKey(FileBlock* fb, int index, std::int32_t ref, std::string_view key);
void FindKey(FileBlock* fb, int index, std::int32_t& ref, std::string_view key);
void SearchKey(FileBlock* fb, int index, std::int32_t& ref, IsamKeyStr& key);
void NextKey(FileBlock* fb, int index, std::int32_t& ref, IsamKeyStr& key);
void ClearKey(FileBlock* fb, int index);

// The three file names of a fileblock name ("data;index;rest"), with the
// engine's extensions. Answers false when a built name exceeds 255 characters.
struct FileNames {
  std::string data, index, journal;
};
bool BuildFileNames(std::string_view name, FileNames* out);

// Counters of B-tree restructurings since the process started, so that tests can
// show that each kind happened.
struct TreeStats {
  std::int64_t splits = 0, rootSplits = 0, redistributions = 0, borrows = 0, merges = 0,
               rootCollapses = 0, innerDeletes = 0;
};
TreeStats& treeStats();

}  // namespace isam
