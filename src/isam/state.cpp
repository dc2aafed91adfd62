// The engine's process-wide state, in one place: the result state, the started
// flag and lock mode, the list of open fileblocks. The page buffer pool lives in
// pool.cpp and is started and stopped from here.
#include <algorithm>
#include <array>
#include <chrono>
#include <thread>

#include "base/codepage.h"
#include "isam/internal.h"

namespace isam {

bool IsamSuccess = true;
std::int32_t IsamError = 0;
std::int32_t IsamDosError = 0;

namespace {

struct EngineState {
  bool started = false;
  int lockMode = 0;
  int stations = 0;
  std::vector<FileBlock*> open;  // in opening order
};

// Never destroyed: the closing of fileblocks at program end (below) runs during
// static destruction and must still find the engine, its list and its pool.
EngineState& engine() {
  static EngineState* e = new EngineState;
  return *e;
}

// Lock services. Nothing in this system locks a byte range (every fileblock is
// opened without network sharing), so both services only answer at stop.
bool LockServiceStop() {
  return true;
}

// When the program ends with the engine still started, every fileblock still
// open is closed and the result state cleared.
struct AtExit {
  ~AtExit() {
    if (engine().started) {
      auto open = engine().open;
      for (FileBlock* fb : open) CloseFileBlock(fb);
      detail::ClearState();
    }
  }
} g_at_exit;

}  // namespace

namespace detail {

void ClearState() {
  IsamSuccess = true;
  IsamError = 0;
  IsamDosError = 0;
}

void SetError(std::int32_t error, int os) {
  IsamSuccess = false;
  if (IsamError == 0) IsamError = error;
  if (IsamDosError == 0 && os != 0) IsamDosError = os;
}

bool LockRange(FileEntry& f, std::int64_t off, std::int64_t len) {
  if (engine().lockMode != 2) return true;
  constexpr int kRetryMs = 64, kTimeoutMs = 768;
  for (int waited = 0;; waited += kRetryMs) {
    fileio::Status s = fileio::LockRange(f, off, len);
    if (s) return true;
    if (waited + kRetryMs > kTimeoutMs) return Ok(s);
    if (IsamDosError == 0) IsamDosError = s.os;
    std::this_thread::sleep_for(std::chrono::milliseconds(kRetryMs));
  }
}

bool UnlockRange(FileEntry& f, std::int64_t off, std::int64_t len) {
  if (engine().lockMode != 2) return true;
  return Ok(fileio::UnlockRange(f, off, len));
}

bool CheckStarted() {
  ClearState();
  if (!engine().started) {
    SetError(kNotStarted);
    return false;
  }
  return true;
}

std::vector<FileBlock*>& OpenList() {
  return engine().open;
}

bool IsOpen(const FileBlock* fb) {
  if (fb == nullptr) return false;
  const auto& l = engine().open;
  return std::find(l.begin(), l.end(), fb) != l.end();
}

// The handle is looked up in the open list before it is touched, so a stale
// copy of a closed handle is refused without reading freed memory.
bool CheckHandle(FileBlock* fb) {
  if (!CheckStarted()) return false;
  if (!IsOpen(fb) || fb->mark != kValidMark) {
    SetError(kNotOpen);
    return false;
  }
  return true;
}

bool CheckChange(FileBlock* fb) {
  if (!CheckHandle(fb)) return false;
  if (fb->readOnly) {
    SetError(kReadOnlyChange);
    return false;
  }
  return true;
}

bool CheckIndex(FileBlock* fb, int index) {
  if (index < 1 || index > fb->NrOfKeys) {
    SetError(kIndexOutOfRange);
    return false;
  }
  return true;
}

}  // namespace detail

int InitIsam(int lockMode, int pageBuffers) {
  detail::ClearState();
  EngineState& e = engine();
  if (e.started) {
    detail::SetError(kAlreadyStarted);
    return 0;
  }
  if (pageBuffers <= 7) {
    detail::SetError(kBuffersAsked);
    return 0;
  }
  e.open.clear();
  if (lockMode == 0) {
    e.stations = 0;
  } else if (lockMode == 2) {
    e.stations = 50;
  } else {
    detail::SetError(kBadLockMode);
    return 0;
  }
  e.lockMode = lockMode;
  if (!detail::PoolInit(pageBuffers)) {
    detail::SetError(kTooFewBuffers);
    LockServiceStop();
    return 0;
  }
  e.started = true;
  return detail::PoolSize();
}

void ExitIsam() {
  detail::ClearState();
  EngineState& e = engine();
  if (!e.started) {
    detail::SetError(kNotStarted);
    return;
  }
  // The first failing close is reported with the operating-system code of
  // its first failed primitive; later closes change neither.
  std::int32_t first = 0, firstOs = 0;
  auto open = e.open;
  for (FileBlock* fb : open) {
    FileBlock* h = fb;
    CloseFileBlock(h);
    if (!IsamSuccess && first == 0) {
      first = IsamError;
      firstOs = IsamDosError;
    }
  }
  detail::ClearState();
  if (first != 0) {
    detail::SetError(first, firstOs);
    return;
  }
  e.started = false;
  detail::PoolFree();
  if (!LockServiceStop()) detail::SetError(kLockStopFailed);
}

bool IsamStarted() {
  return engine().started;
}
int IsamStations() {
  return engine().stations;
}

int IsamErrorClass() {
  const std::int32_t e = IsamError;
  if (e == 0) return 0;
  if (e == kFileNotFound || (e >= kNotFoundFirst && e <= kNotFoundLast) || e == kReorgFileMissing)
    return 1;
  if (e == kPathNotFound || e == kReadOnlyChange || e == kLockFileBlockFailed ||
      std::find(std::begin(kUnproducedAccessRefusals), std::end(kUnproducedAccessRefusals), e) !=
          std::end(kUnproducedAccessRefusals))
    return 2;
  if (e >= kUndoneFirst && e <= kUndoneLast) return 3;
  return 4;
}

TreeStats& treeStats() {
  static TreeStats* s = new TreeStats;
  return *s;
}

int CompareKeyText(std::string_view a, std::string_view b) {
  static const auto table = [] {
    std::array<char16_t, 256> t{};
    for (int i = 0; i < 256; ++i) t[i] = platform::Win1252ToUnicode(static_cast<unsigned char>(i));
    return t;
  }();
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    char16_t x = table[static_cast<unsigned char>(a[i])];
    char16_t y = table[static_cast<unsigned char>(b[i])];
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

namespace fault {

void SimulateRestart() {
  Disarm();
  EngineState& e = engine();
  for (FileBlock* fb : e.open) {
    detail::DropPages(fb);
    for (FileEntry* f : {&fb->data, &fb->index, &fb->journal}) {
      if (f->open()) fileio::Close(*f);
    }
    fb->mark = 0;
    delete fb;
  }
  e.open.clear();
  if (e.started) detail::PoolFree();
  e.started = false;
  detail::ClearState();
}

}  // namespace fault
}  // namespace isam
