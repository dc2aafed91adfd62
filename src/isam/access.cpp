/*
 * Starts the engine with this program's settings and opens register fileblocks, checking their
 * record length and creating them only when none of their files exists. Turns the key step of a
 * register's select into a yes or no answer. The parameters are kept in a static that
 * SetCommandLine sets and InitBtree reads, so SetCommandLine must run first for "/NET" to count.
 * JournalCycle pairs one group begin with at most one group end.
 */
#include "isam/access.h"

#include <sys/resource.h>

#include <filesystem>

#include "base/messages.h"
#include "base/text.h"
#include "isam/internal.h"

namespace isam {
namespace {
// A function-local static, built on first use.
std::vector<std::string>& Params() {
  static std::vector<std::string> p;
  return p;
}
}  // namespace

void SetCommandLine(std::vector<std::string> params) {
  Params() = std::move(params);
}

// Only the soft limit is raised, and only when it is finite and below n. A finite hard limit below
// n answers false with nothing changed. Example: soft 20, hard 4096 and n 64 give soft 64 and
// true.
bool IsamExtendHandles(int n) {
  rlimit rl{};
  if (getrlimit(RLIMIT_NOFILE, &rl) != 0) return false;
  if (rl.rlim_cur != RLIM_INFINITY && rl.rlim_cur < rlim_t(n)) {
    if (rl.rlim_max != RLIM_INFINITY && rl.rlim_max < rlim_t(n)) return false;
    rl.rlim_cur = n;
    if (setrlimit(RLIMIT_NOFILE, &rl) != 0) return false;
  }
  return true;
}

std::string InitBtreeMessage() {
  // Numbers right-aligned in 3 characters; longer ones are written in full.
  std::string s = "IsamDosError: " + shell::IntRight(IsamDosError, 3) +
                  " IsamError: " + shell::IntRight(IsamError, 3) +
                  " IsamErrorClass:" + shell::IntRight(IsamErrorClass(), 3);
  s += "Ej tillr\xE4"
       "ckligt minne vid initiering av BTREE!";
  s += "eller, Fel n\xE4tverk. Kan endast k\xF6ras lokalt!";
  s += "eller, Arbetsstationens nummer f\xF6r h\xF6gt >";
  // Appends 50, then the character with code 50 + 64 = 114.
  int stations = 50;
  s += std::to_string(stations);
  s += " eller >";
  s += char(stations + 64);
  return s;
}

bool InitBtree() {
  int lockMode = 0;
  // Each parameter is uppercased before the search, so "/net" also selects lock mode 2.
  for (const std::string& p : Params()) {
    if (shell::SweUpperStr(p).find("/NET") != std::string::npos) lockMode = 2;
  }
  if (!IsamExtendHandles(64)) {
    IsamSuccess = false;
    IsamError = kExtendHandlesFailed;  // cleared again by InitIsam: it never reaches the user
  }
  InitIsam(lockMode, 200);
  if (IsamSuccess) return true;
  shell::MyMsg = InitBtreeMessage();  // cut to 160 characters
  shell::MsgBox(shell::kInfo, shell::MyMsg);
  return false;
}

void CreateFileBlock(std::string_view name, int recLength, int nrOfKeys,
                     const KeyDescriptions& keys) {
  MakeFileBlock(name, recLength, nrOfKeys, keys);
}

void OpenFileBlock(FileBlock*& fb, std::string_view name) {
  OpenFileBlock(fb, name, false, false, true, false);
}

namespace {

// A name whose file names cannot be built counts as having no file. The error-code form of exists
// answers false instead of throwing when a path cannot be checked.
bool AnyFileExists(std::string_view name) {
  FileNames files;
  if (!BuildFileNames(name, &files)) return false;
  std::error_code ec;
  for (const std::string* f : {&files.data, &files.index, &files.journal}) {
    if (std::filesystem::exists(*f, ec)) return true;
  }
  return false;
}

}  // namespace

bool OpenRegisterFile(FileBlock*& fb, std::string_view name, int recLength, int keyLength,
                      bool create) {
  OpenFileBlock(fb, name);
  bool open = IsamSuccess;
  if (open && fb->desc[0].Length != recLength) {
    // The error is set after the close, so the close's own result cannot replace it.
    CloseFileBlock(fb);
    open = false;
    IsamSuccess = false;
    IsamError = kDamagedHeader;
  }
  if (!open && create && !AnyFileExists(name)) {
    KeyDescriptions keys{};
    // The descriptions start zeroed; entry 1 is the register's only index.
    keys[1].KeyLength = static_cast<std::uint8_t>(keyLength);
    keys[1].AllowDuplicates = 0;
    CreateFileBlock(name, recLength, 1, keys);
    if (IsamSuccess) {
      OpenFileBlock(fb, name);
      open = IsamSuccess;
    }
  }
  if (!open) fb = nullptr;
  return open;
}

bool FixtStep(FileBlock* fb, FixtRtnTypes rtn, std::string_view key, std::int32_t& rc) {
  // Valid records run from 1 to FileLen - 1: with FileLen 10, an rc of 0 or 10 answers false.
  const std::int32_t last = FileLen(fb) - 1;
  bool fileEnd = false;
  // Reset first, so the branches that call nothing are judged by rc alone.
  IsamSuccess = true;
  switch (rtn) {
    case FindRtn:
      FindKey(fb, 1, rc, key);
      break;
    case NextRtn: {
      IsamKeyStr found(key);
      NextKey(fb, 1, rc, found);
      fileEnd = !IsamSuccess;
      break;
    }
    case SearchRtn: {
      IsamKeyStr found(key);
      SearchKey(fb, 1, rc, found);
      break;
    }
    case ClearRtn:
      ClearKey(fb, 1);
      rc = 0;
      break;
    default:  // FindRcRtn, RcRtn, PrevRtn: the record number as given
      break;
  }
  return IsamSuccess && !fileEnd && rc <= last && rc != 0;
}

JournalCycle::JournalCycle(FileBlock* fb) : fb_(fb) {
  // Only an open fileblock with a valid mark begins a group; otherwise serial_ stays 0 and End
  // does nothing.
  if (detail::IsOpen(fb) && fb->mark == kValidMark) serial_ = detail::GroupBegin(fb);
}

JournalCycle::~JournalCycle() {
  End();
}

void JournalCycle::End() {
  // The fileblock may have been closed meanwhile (its close committed the
  // group): GroupEnd touches it only while it is open and still this group's.
  if (serial_ != 0) detail::GroupEnd(fb_, serial_);
  // Zeroing makes a second End, such as the destructor's after an explicit End, do nothing.
  serial_ = 0;
}

}  // namespace isam
