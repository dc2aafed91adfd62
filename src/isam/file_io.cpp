#include "isam/file_io.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "isam/errors.h"

namespace isam {
namespace {

// ---- fault seam state -------------------------------------------------------

struct UndoWrite {
  std::int64_t off = 0;
  std::string old;  // bytes that the write or truncation replaced (those that existed)
  std::int64_t old_size = 0;
};

struct Seam {
  bool armed = false;
  std::int64_t calls = 0;
  std::int64_t points = 0;
  std::int64_t fail_call = 0;  // 0 = none
  std::int64_t loss_point = 0;
  fault::Loss loss = fault::Loss::kDropUnflushed;
  bool failed = false;
  bool crashed = false;
  // Per file name: what was written since its last flush, oldest first.
  std::map<std::string, std::vector<UndoWrite>> unflushed;
};

Seam& seam() {
  static Seam* s = new Seam;  // never destroyed: files may close during static destruction
  return *s;
}

std::int64_t g_flushes = 0;
bool g_skip_sync = false;

// Counts a primitive call; answers true when this call must fail.
bool CallFails() {
  Seam& s = seam();
  if (!s.armed) return false;
  if (s.crashed) return true;
  ++s.calls;
  if (s.fail_call != 0 && s.calls == s.fail_call) {
    s.failed = true;
    return true;
  }
  return false;
}

void RollBackUnflushed() {
  for (auto& [name, log] : seam().unflushed) {
    int fd = ::open(name.c_str(), O_RDWR);
    if (fd < 0) continue;
    for (auto it = log.rbegin(); it != log.rend(); ++it) {
      if (!it->old.empty()) {
        [[maybe_unused]] auto n = ::pwrite(fd, it->old.data(), it->old.size(), it->off);
      }
      [[maybe_unused]] int r = ::ftruncate(fd, it->old_size);
    }
    ::close(fd);
  }
  seam().unflushed.clear();
}

// Counts a write or flush point; answers true when the power goes here (the
// caller then does not perform the operation, except a torn write).
bool PowerGoes() {
  Seam& s = seam();
  if (!s.armed || s.crashed) return false;
  ++s.points;
  return s.loss_point != 0 && s.points == s.loss_point;
}

void Crash() {
  Seam& s = seam();
  if (s.loss == fault::Loss::kDropUnflushed) RollBackUnflushed();
  s.unflushed.clear();
  s.crashed = true;
}

// Remembers what a write of n bytes at off (or a truncation at off, n < 0)
// replaces, so that a power loss can roll it back.
void LogWrite(FileEntry& f, std::int64_t off, std::int64_t n) {
  Seam& s = seam();
  if (!s.armed) return;
  struct stat st {};
  if (::fstat(f.fd, &st) != 0) return;
  UndoWrite u;
  u.off = off;
  u.old_size = st.st_size;
  std::int64_t end = n < 0 ? st.st_size : std::min<std::int64_t>(off + n, st.st_size);
  if (end > off) {
    u.old.resize(end - off);
    auto got = ::pread(f.fd, u.old.data(), u.old.size(), off);
    u.old.resize(got > 0 ? got : 0);
  }
  s.unflushed[f.name].push_back(std::move(u));
}

// The folder of `path` into `out` (4096 bytes): "." without a separator.
// Without allocating, so that the primitives need no memory of their own.
void DirectoryOf(const char* path, char* out) {
  const char* slash = std::strrchr(path, '/');
  if (slash == nullptr) {
    std::strcpy(out, ".");
    return;
  }
  std::size_t n = slash == path ? 1 : std::size_t(slash - path);
  n = std::min<std::size_t>(n, 4095);
  std::memcpy(out, path, n);
  out[n] = '\0';
}

fileio::Status Fail(int err, const char* path, int engineError) {
  return {engineError, fileio::WinCodeFromErrno(err, path)};
}

// The general rule of the mapping table for close, flush, read, write and
// truncate: an invalid handle is kInvalidHandle, anything else kGeneralFailure.
fileio::Status FailIo(int err, const char* path) {
  int os = fileio::WinCodeFromErrno(err, path);
  return {os == fileio::kWinInvalidHandle ? kInvalidHandle : kGeneralFailure, os};
}

}  // namespace

namespace fileio {

int WinCodeFromErrno(int err, const char* path) {
  switch (err) {
    case ENOENT: {
      // 3 when the folder itself is missing.
      char dir[4096];
      DirectoryOf(path ? path : "", dir);
      struct stat st {};
      if (::stat(dir, &st) != 0 || !S_ISDIR(st.st_mode)) return kWinPathNotFound;
      return kWinFileNotFound;
    }
    case ENOTDIR:
      return kWinPathNotFound;
    case EMFILE:
    case ENFILE:
      return kWinTooManyOpenFiles;
    case EBADF:
      return kWinInvalidHandle;
    case EACCES:
    case EPERM:
    case EROFS:
      return kWinAccessDenied;
    case EWOULDBLOCK:
      return kWinSharingViolation;
    default:
      return kWinGeneralFailure;
  }
}

Status Open(FileEntry& f, const std::string& name, OpenMode mode, bool readOnly) {
  std::memset(f.name, 0, sizeof f.name);
  std::memcpy(f.name, name.data(), std::min<std::size_t>(name.size(), 255));
  f.fd = -1;
  f.exclusive = false;
  if (CallFails()) return {kGeneralFailure, kWinGeneralFailure};
  int flags = (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC;
  // Created without O_TRUNC: the file is cut only once the lock below is held,
  // so that creating never empties a file that another holder has open.
  if (mode == OpenMode::kCreateTruncate) flags |= O_CREAT;
  int fd = ::open(f.name, flags, 0666);
  if (fd < 0) {
    int err = errno;
    int os = WinCodeFromErrno(err, f.name);
    int e = kGeneralFailure;
    if (os == kWinPathNotFound)
      e = kPathNotFound;
    else if (os == kWinTooManyOpenFiles)
      e = kTooManyOpenFiles;
    else if (mode == OpenMode::kOpenExisting && os == kWinFileNotFound)
      e = kFileNotFound;
    else if (mode == OpenMode::kOpenExisting && os == kWinInvalidAccess)
      e = kInvalidAccessCode;
    return {e, os};
  }
  // "No sharing": a second open of the same file fails.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int err = errno;
    ::close(fd);
    return Fail(err, f.name, kGeneralFailure);
  }
  if (mode == OpenMode::kCreateTruncate && ::ftruncate(fd, 0) != 0) {
    int err = errno;
    ::close(fd);
    return Fail(err, f.name, kGeneralFailure);
  }
  f.fd = fd;
  f.exclusive = true;
  return {};
}

Status Close(FileEntry& f) {
  if (!f.open()) return {kInvalidHandle, kWinInvalidHandle};
  int fd = f.fd;
  f.fd = -1;
  bool fails = CallFails();
  if (::close(fd) != 0 && !fails) return FailIo(errno, f.name);
  if (fails) return {kGeneralFailure, kWinGeneralFailure};
  return {};
}

Status Delete(const std::string& name) {
  if (CallFails()) return {kGeneralFailure, kWinGeneralFailure};
  if (::unlink(name.c_str()) != 0) {
    int err = errno;
    int os = WinCodeFromErrno(err, name.c_str());
    int e = os == kWinPathNotFound ? kPathNotFound
                                   : (os == kWinFileNotFound ? kFileNotFound : kGeneralFailure);
    return {e, os};
  }
  if (!seam().unflushed.empty()) seam().unflushed.erase(name);
  return {};
}

Status Flush(FileEntry& f) {
  if (!f.open()) return {kInvalidHandle, kWinInvalidHandle};
  if (CallFails()) return {kGeneralFailure, kWinGeneralFailure};
  if (PowerGoes()) {
    Crash();
    return {kGeneralFailure, kWinGeneralFailure};
  }
  ++g_flushes;
  if (!g_skip_sync && ::fdatasync(f.fd) != 0) return FailIo(errno, f.name);
  // Only a test's write log is kept by name: outside one nothing is looked up
  // (and nothing allocated), so a flush cannot run out of memory.
  if (!seam().unflushed.empty()) seam().unflushed.erase(f.name);
  return {};
}

Status Size(FileEntry& f, std::int64_t* size) {
  *size = 0;
  if (!f.open()) return {kInvalidHandle, kWinInvalidHandle};
  if (CallFails()) return {kGeneralFailure, kWinGeneralFailure};
  struct stat st {};
  if (::fstat(f.fd, &st) != 0) return FailIo(errno, f.name);
  *size = st.st_size;
  return {};
}

Status ReadSome(FileEntry& f, std::int64_t off, void* buf, std::int64_t n, std::int64_t* got) {
  *got = 0;
  if (!f.open()) return {kInvalidHandle, kWinInvalidHandle};
  if (off < 0 || n < 0) return {kGeneralFailure, kWinGeneralFailure};
  if (CallFails()) return {kGeneralFailure, kWinGeneralFailure};
  auto* p = static_cast<char*>(buf);
  while (*got < n) {
    auto r = ::pread(f.fd, p + *got, n - *got, off + *got);
    if (r < 0) {
      if (errno == EINTR) continue;
      return FailIo(errno, f.name);
    }
    if (r == 0) break;
    *got += r;
  }
  return {};
}

Status ReadAt(FileEntry& f, std::int64_t off, void* buf, std::int64_t n) {
  std::int64_t got = 0;
  Status s = ReadSome(f, off, buf, n, &got);
  if (!s) return s;
  if (got < n) return {kShortRead, 0};
  return {};
}

Status Truncate(FileEntry& f, std::int64_t off) {
  if (!f.open()) return {kInvalidHandle, kWinInvalidHandle};
  if (off < 0) return {kGeneralFailure, kWinGeneralFailure};
  if (CallFails()) return {kGeneralFailure, kWinGeneralFailure};
  if (PowerGoes()) {
    Crash();
    return {kGeneralFailure, kWinGeneralFailure};
  }
  LogWrite(f, off, -1);
  if (::ftruncate(f.fd, off) != 0) return FailIo(errno, f.name);
  return {};
}

Status WriteAt(FileEntry& f, std::int64_t off, const void* buf, std::int64_t n) {
  if (n == 0) return Truncate(f, off);
  if (!f.open()) return {kInvalidHandle, kWinInvalidHandle};
  if (off < 0 || n < 0) return {kGeneralFailure, kWinGeneralFailure};
  if (CallFails()) return {kGeneralFailure, kWinGeneralFailure};
  if (PowerGoes()) {
    if (seam().loss == fault::Loss::kTornWrite) {
      [[maybe_unused]] auto r = ::pwrite(f.fd, buf, n / 2, off);
    }
    Crash();
    return {kGeneralFailure, kWinGeneralFailure};
  }
  LogWrite(f, off, n);
  const auto* p = static_cast<const char*>(buf);
  std::int64_t done = 0;
  while (done < n) {
    auto r = ::pwrite(f.fd, p + done, n - done, off + done);
    if (r < 0) {
      if (errno == EINTR) continue;
      return FailIo(errno, f.name);
    }
    if (r == 0) return {kShortWrite, 0};
    done += r;
  }
  return {};
}

// In 1024-byte pieces: zeros never need memory of their own, so a large slot
// cannot fail for want of a buffer.
Status WriteZeros(FileEntry& f, std::int64_t off, std::int64_t n) {
  static const char zeros[1024] = {};
  if (n <= 0) return {};
  for (std::int64_t done = 0; done < n;) {
    std::int64_t piece = std::min<std::int64_t>(n - done, sizeof zeros);
    Status s = WriteAt(f, off + done, zeros, piece);
    if (!s) return s;
    done += piece;
  }
  return {};
}

namespace {
Status RangeLock(FileEntry& f, std::int64_t off, std::int64_t len, short type) {
  if (!f.open()) return {kInvalidHandle, kWinInvalidHandle};
  if (CallFails()) return {kGeneralFailure, kWinGeneralFailure};
  struct flock l {};
  l.l_type = type;
  l.l_whence = SEEK_SET;
  l.l_start = off;
  l.l_len = len;
  if (::fcntl(f.fd, F_SETLK, &l) != 0) return FailIo(errno == EAGAIN ? EWOULDBLOCK : errno, f.name);
  return {};
}
}  // namespace

Status LockRange(FileEntry& f, std::int64_t off, std::int64_t len) {
  return RangeLock(f, off, len, F_WRLCK);
}
Status UnlockRange(FileEntry& f, std::int64_t off, std::int64_t len) {
  return RangeLock(f, off, len, F_UNLCK);
}

Status SyncDirectoryOf(const std::string& name) {
  if (CallFails()) return {kGeneralFailure, kWinGeneralFailure};
  char dir[4096];
  DirectoryOf(name.c_str(), dir);
  int fd = ::open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Fail(errno, dir, kGeneralFailure);
  ++g_flushes;
  int r = g_skip_sync ? 0 : ::fsync(fd);
  int err = errno;
  ::close(fd);
  if (r != 0) return Fail(err, dir, kGeneralFailure);
  return {};
}

std::int64_t FlushCount() {
  return g_flushes;
}

}  // namespace fileio

namespace fault {

void StartCounting() {
  Disarm();
  seam().armed = true;
}
void FailCall(std::int64_t n) {
  StartCounting();
  seam().fail_call = n;
}
void PowerLossAt(std::int64_t n, Loss how) {
  StartCounting();
  seam().loss_point = n;
  seam().loss = how;
}
void SkipRealSync(bool skip) {
  g_skip_sync = skip;
}
void Disarm() {
  Seam& s = seam();
  s.armed = false;
  s.calls = s.points = s.fail_call = s.loss_point = 0;
  s.failed = s.crashed = false;
  s.unflushed.clear();
}
std::int64_t Calls() {
  return seam().calls;
}
std::int64_t WriteFlushPoints() {
  return seam().points;
}
bool Failed() {
  return seam().failed;
}
bool Crashed() {
  return seam().crashed;
}

}  // namespace fault
}  // namespace isam
