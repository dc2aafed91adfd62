// File primitives of the engine over POSIX, and the fault seam the tests use.
//
// Every file access of the engine goes through the few functions here: open
// (with an exclusive `flock`, so a second open of the same file, in this
// process or another, fails), close, delete, flush (`fdatasync`), size, read,
// write and truncate at an offset. A failure records the platform error as its
// Windows code (for IsamDosError) and answers the engine's error number from
// the mapping table; the caller stores it in the result state.
//
// The fault seam (namespace isam::fault) can make the n-th primitive call fail,
// or cut the power at the n-th write or flush: then what was written since the
// last flush of each file is rolled back (or the write at that point is torn),
// every later primitive fails, and the test calls SimulateRestart() to drop the
// engine's state as a new process would before it opens the fileblock again.
#pragma once

#include <cstdint>
#include <string>

namespace isam {

// One of a fileblock's three files.
struct FileEntry {
  int fd = -1;          // invalid when closed
  char name[256] = {};  // zero-terminated, at most 255 characters
  bool exclusive = false;
  bool open() const { return fd >= 0; }
};

namespace fileio {

// Windows codes that the engine's mapping table knows.
constexpr int kWinFileNotFound = 2;
constexpr int kWinPathNotFound = 3;
constexpr int kWinTooManyOpenFiles = 4;
constexpr int kWinAccessDenied = 5;
constexpr int kWinInvalidHandle = 6;
constexpr int kWinInvalidAccess = 12;
constexpr int kWinSharingViolation = 32;
constexpr int kWinGeneralFailure = 31;

// Result of a primitive: 0 or the engine error number; `os` the Windows code.
struct Status {
  int error = 0;
  int os = 0;
  explicit operator bool() const { return error == 0; }
};

// Maps errno of an operation on `path` to a Windows code (ENOENT is 3 when the
// folder is missing, else 2).
int WinCodeFromErrno(int err, const char* path);

enum class OpenMode { kOpenExisting, kCreateTruncate };
Status Open(FileEntry& f, const std::string& name, OpenMode mode, bool readOnly);
Status Close(FileEntry& f);
Status Delete(const std::string& name);
Status Flush(FileEntry& f);
Status Size(FileEntry& f, std::int64_t* size);
// Reads exactly n bytes at off; fewer is kShortRead.
Status ReadAt(FileEntry& f, std::int64_t off, void* buf, std::int64_t n);
// Reads up to n bytes at off and answers the count (a short read is no error).
Status ReadSome(FileEntry& f, std::int64_t off, void* buf, std::int64_t n, std::int64_t* got);
// Writes exactly n bytes at off; fewer is kShortWrite. n = 0 truncates at off.
Status WriteAt(FileEntry& f, std::int64_t off, const void* buf, std::int64_t n);
Status Truncate(FileEntry& f, std::int64_t off);
Status WriteZeros(FileEntry& f, std::int64_t off, std::int64_t n);
// Byte-range lock and unlock (POSIX record locks), used only by the network
// lock service.
Status LockRange(FileEntry& f, std::int64_t off, std::int64_t len);
Status UnlockRange(FileEntry& f, std::int64_t off, std::int64_t len);
// Flushes the folder that holds `name`, so that a file just created there
// survives a power loss by name, not only by contents.
Status SyncDirectoryOf(const std::string& name);

// Calls of fsync-class flushes since the process started (for the benchmark).
std::int64_t FlushCount();

}  // namespace fileio

namespace fault {

enum class Loss {
  kDropUnflushed,  // writes since each file's last flush are lost
  kTornWrite,      // earlier writes survive; the write at the point is half done
  kKeepWritten,    // everything written survives (the process merely stops)
};

// Counts primitive calls and write/flush points from now on, without faults.
void StartCounting();
// The n-th primitive call from now (1-based) fails with an I/O error, once.
void FailCall(std::int64_t n);
// The power goes at the n-th write or flush from now (1-based).
void PowerLossAt(std::int64_t n, Loss how);
// Back to normal operation; forgets the counters and the write log.
void Disarm();

std::int64_t Calls();
std::int64_t WriteFlushPoints();
bool Failed();   // the planned call failure happened
bool Crashed();  // the power went; every primitive fails until SimulateRestart

// Tests that simulate power losses through this seam may skip the real
// fdatasync, which proves nothing they can observe and costs most of their time.
void SkipRealSync(bool skip);

// Forgets every open fileblock and the page pool without writing anything,
// closes their files (releasing the locks) and stops the engine, as the death
// of the process would; disarms the seam.
void SimulateRestart();

}  // namespace fault
}  // namespace isam
