// The access layer through which the registers use the engine: it starts the
// engine with this system's settings (InitBtree), creates fileblocks, opens
// every fileblock the same way (read and write, save mode, no network
// sharing), declares the record-selection operations of the register hooks
// and groups the operations of one register store or delete into one journal
// cycle (JournalCycle). Every other operation is the engine's own (engine.h);
// keys given as text are cut to 30 characters by IsamKeyStr. The layer shows
// no message except in InitBtree; callers test IsamSuccess after every call.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "isam/engine.h"

namespace isam {

enum FixtRtnTypes : int {
  FindRtn = 0,
  FindRcRtn = 1,
  NextRtn = 2,
  SearchRtn = 3,
  ClearRtn = 4,
  RcRtn = 5,
  PrevRtn = 6,
};

// The program's command-line parameters, as InitBtree looks at them for "/NET".
void SetCommandLine(std::vector<std::string> params);

// Asks the platform for at least `n` open files; false when the limit stays lower.
bool IsamExtendHandles(int n);

// Starts the engine (lock mode 2 when a parameter holds "/NET", else 0; 200
// page buffers). On failure stores the report in MyMsg, shows it as a message
// of kind 201 and answers false.
bool InitBtree();
// The text InitBtree shows, from the current result state (before the cut to 160).
std::string InitBtreeMessage();

void CreateFileBlock(std::string_view name, int recLength, int nrOfKeys,
                     const KeyDescriptions& keys);
void OpenFileBlock(FileBlock*& fb, std::string_view name);

// Opens a register's fileblock `name`: records of `recLength` bytes, one
// index of `keyLength` characters without duplicates. A fileblock of another
// record length (foreign or damaged) is refused with kDamagedHeader, since
// every read fills the register's buffer with the file's own length. With
// `create` the files are made only when none of the three exists: a damaged
// or held register is a failed open, never replaced. Answers whether the
// fileblock is open; on failure fb is null and the result state says why.
bool OpenRegisterFile(FileBlock*& fb, std::string_view name, int recLength, int keyLength,
                      bool create);

// The key step of a register's select on its first index: Find, Next and
// Search move `rc` by `key` (already cut to the index's key length), Clear
// rewinds the index and answers record 0, FindRcRtn, RcRtn and PrevRtn keep
// the record number given. Answers whether `rc` now names a record: the step
// succeeded, did not run off the index and `rc` is inside the data file.
bool FixtStep(FileBlock* fb, FixtRtnTypes rtn, std::string_view key, std::int32_t& rc);

// A register's select (its FixtSelect hook): FixtStep, then the record read
// into `buf`. `fileEnd` says the step found no record; `exst` that a live
// record (DataStatus 0) was read. A free slot starts with its free-chain link
// and a record that could not be read counts as absent too, but neither is
// the end of the file: a walk with NextRtn goes on past them.
template <typename Rec>
void FixtRecord(FileBlock* fb, FixtRtnTypes rtn, std::string_view key, std::int32_t& rc, bool& exst,
                bool& fileEnd, Rec& buf) {
  exst = FixtStep(fb, rtn, key, rc);
  fileEnd = !exst;
  if (exst) {
    GetRec(fb, rc, &buf);
    exst = IsamSuccess && buf.DataStatus == 0;
  }
}

// One register store (AddRec, PutRec, an AddKey per index) or delete
// (a DeleteKey per index, DeleteRec) as one journal cycle:
//
//   isam::JournalCycle cycle(fb);
//   isam::AddRec(fb, no, &rec); ... isam::AddKey(fb, 1, no, key);
//   cycle.End();  // or leave the scope
//
// While it lives, the changing operations on fb answer as they always do, but
// their before-images go into one journal, their writes wait in memory (reads
// through the engine see them), and End writes everything, flushes each
// changed file once and empties the journal once. A crash before that point
// leaves the fileblock as it was before the group, a crash after it as the
// group left it: a record with all its keys or neither.
//
// A failed operation undoes the whole group (the record and the keys stored
// before it too) and reports its own undone number (10001..10004); every later
// change in the group is refused with that number and changes nothing. End
// leaves the result state as the group's last call left it when its commit
// succeeds (a refused duplicate key stays reported); a commit that fails is
// undone and reported with the undone number of the group's last journaled
// operation (10180 when the undo failed).
//
// The journal's format has no image of a record's contents. A PutRec of the
// record the group stored goes with the store; a PutRec over a record that
// existed before the group is written at the commit and may stay when the
// group is undone after that write. For the same reason an AddRec after the
// group deleted a record does not store over that record but appends.
//
// Groups nest (the outermost End commits); closing the fileblock commits a
// group still open; outside save mode a group does nothing.
class JournalCycle {
 public:
  explicit JournalCycle(FileBlock* fb);
  ~JournalCycle();
  JournalCycle(const JournalCycle&) = delete;
  JournalCycle& operator=(const JournalCycle&) = delete;
  void End();

 private:
  FileBlock* fb_;
  std::uint64_t serial_ = 0;  // 0: ended, or nothing to end
};

}  // namespace isam
