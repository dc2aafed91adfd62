/*
 * Implements the host seam's process-wide state and its operating-system fallbacks. A global
 * pointer that starts at a console host selects the Host that host() answers, and SetHost swaps
 * it. The base Host methods delegate to free functions, so a subclass overrides only what it
 * replaces. Memory status combines sysinfo, /proc/meminfo and the process's address-space limit,
 * and local time comes from the system clock.
 */
#include "platform/host.h"

#include <sys/resource.h>
#include <sys/sysinfo.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>

namespace platform {

namespace {
// The console host lives for the whole process, so the pointer always has a host to fall back to.
ConsoleHost g_console;
Host* g_host = &g_console;

// Virtual memory the process has mapped, from /proc/self/status (VmSize, in kB).
std::uint64_t MappedBytes() {
  // Answers 0 when the file cannot be read or has no VmSize line. The number after the prefix is
  // in kB, so 2048 kB gives 2097152 bytes.
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("VmSize:", 0) == 0) return std::stoull(line.substr(7)) * 1024;
  }
  return 0;
}
}  // namespace

Host& host() {
  return *g_host;
}

Host* SetHost(Host* h) {
  // The previous host is answered so that a test can restore it. Passing nullptr reinstalls the
  // console host rather than leaving no host.
  Host* old = g_host;
  g_host = h != nullptr ? h : &g_console;
  return old;
}

MemoryStatus Host::Memory() {
  return SystemMemoryStatus();
}
bool Host::OpenUrl(std::string_view) {
  return false;
}
StartResult Host::StartProgram(std::string_view name) {
  return StartProgramByName(name);
}
StartResult Host::StartTextEditor() {
  return StartDefaultTextEditor();
}
LocalTime Host::Now() {
  return SystemLocalTime();
}

int ConsoleHost::ShowModal(QDialog&) {
  return 0;
}

int ConsoleHost::MessageBox(std::string_view caption, std::string_view text, unsigned flags) {
  std::fprintf(stderr, "[%.*s] %.*s\n", static_cast<int>(caption.size()), caption.data(),
               static_cast<int>(text.size()), text.data());
  // Only the low nibble decides. Any choice with Cancel gets Cancel, Yes/No gets No, and
  // Abort/Retry/Ignore gets Abort. OK and any other nibble get OK.
  switch (flags & kFlagButtonMask) {
    case kFlagOkCancel:
    case kFlagRetryCancel:
    case kFlagYesNoCancel:
      return kResultCancel;
    case kFlagYesNo:
      return kResultNo;
    case kFlagAbortRetryIgnore:
      return kResultAbort;
    default:
      return kResultOk;
  }
}

MemoryStatus SystemMemoryStatus() {
  MemoryStatus m;
  struct sysinfo si {};
  // If sysinfo fails, these fields stay zero.
  if (sysinfo(&si) == 0) {
    m.total_physical = static_cast<std::uint64_t>(si.totalram) * si.mem_unit;
    m.free_physical = static_cast<std::uint64_t>(si.freeram + si.bufferram) * si.mem_unit;
    m.total_page_file = static_cast<std::uint64_t>(si.totalswap) * si.mem_unit;
    m.free_page_file = static_cast<std::uint64_t>(si.freeswap) * si.mem_unit;
  }
  // MemAvailable counts reclaimable cache as free, as a user would.
  std::ifstream in("/proc/meminfo");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("MemAvailable:", 0) == 0) {
      m.free_physical = std::stoull(line.substr(13)) * 1024;
      break;
    }
  }
  // Skipped when the total is unknown, which avoids a division by zero. With 8 GiB total and 2 GiB
  // free, 100 - 25 gives a load of 75.
  if (m.total_physical > 0) {
    m.load_percent = static_cast<std::uint32_t>(100 - (m.free_physical * 100) / m.total_physical);
  }
  // Address space: the process limit, or the 47-bit user space of x86-64.
  std::uint64_t limit = std::uint64_t{1} << 47;
  struct rlimit rl {};
  // An unlimited limit keeps the 2^47 default. The free address space stops at zero when more is
  // mapped than the limit allows.
  if (getrlimit(RLIMIT_AS, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY) limit = rl.rlim_cur;
  std::uint64_t used = MappedBytes();
  m.total_address_space = limit;
  m.free_address_space = used < limit ? limit - used : 0;
  return m;
}

LocalTime SystemLocalTime() {
  std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  localtime_r(&t, &tm);
  LocalTime lt;
  lt.year = tm.tm_year + 1900;
  lt.month = tm.tm_mon + 1;
  lt.day = tm.tm_mday;
  // The C library counts Sunday as 0. Mapping it to 7 makes Monday 1, as LocalTime numbers
  // weekdays.
  lt.weekday = tm.tm_wday == 0 ? 7 : tm.tm_wday;
  lt.hour = tm.tm_hour;
  lt.minute = tm.tm_min;
  lt.second = tm.tm_sec;
  return lt;
}

}  // namespace platform
