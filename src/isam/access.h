// The access layer through which the registers use the engine: it starts the
// engine with this system's settings (InitBtree), creates fileblocks, opens
// every fileblock the same way (read and write, save mode, no network
// sharing) and declares the record-selection operations of the register hooks.
// Every other operation is the engine's own (engine.h); keys given as text are
// cut to 30 characters by IsamKeyStr. The layer shows no message except in
// InitBtree; callers test IsamSuccess after every call.
#pragma once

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

}  // namespace isam
