// Shared pieces of the fuzz targets: a private scratch folder on a memory file
// system, whole-file reads and writes, a silent platform host, and the input
// reader that cuts one fuzz input into fields.
//
// Every target keeps its files in one folder per process (under /dev/shm when
// it exists, so that the engine's flushes cost nothing) and names them anew
// for each input; nothing outside that folder is touched.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "platform/host.h"

namespace fuzz {

inline const std::string& ScratchDir() {
  static const std::string dir = [] {
    std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    std::string tmpl = base + "/bolviken-fuzz-XXXXXX";
    if (!::mkdtemp(tmpl.data())) std::abort();
    // The folder goes with the process, also when the fuzzer stops it.
    static struct Remover {
      std::string path;
      ~Remover() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
      }
    } remover{tmpl};
    return tmpl;
  }();
  return dir;
}

inline bool Exists(const std::string& path) {
  return ::access(path.c_str(), F_OK) == 0;
}

inline std::string ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

inline void WriteAll(const std::string& path, std::string_view bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), std::streamsize(bytes.size()));
}

// A file's bytes, or "no file": the state a failed open must leave behind.
struct FileState {
  bool exists = false;
  std::string bytes;
  bool operator==(const FileState&) const = default;
};
inline FileState StateOf(const std::string& path) {
  FileState s;
  s.exists = Exists(path);
  if (s.exists) s.bytes = ReadAll(path);
  return s;
}

// Stops the run with a message when an invariant of the program is broken;
// libFuzzer keeps the input that did it.
[[noreturn]] inline void Broken(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

// No windows, no tones, plenty of memory; every box answered with its safest
// button and not printed (the fuzzer would drown in them).
class QuietHost : public platform::ConsoleHost {
 public:
  int MessageBox(std::string_view, std::string_view, unsigned flags) override {
    switch (flags & platform::kFlagButtonMask) {
      case platform::kFlagOkCancel:
      case platform::kFlagRetryCancel:
      case platform::kFlagYesNoCancel:
        return platform::kResultCancel;
      case platform::kFlagYesNo:
        return platform::kResultNo;
      case platform::kFlagAbortRetryIgnore:
        return platform::kResultAbort;
      default:
        return platform::kResultOk;
    }
  }
  platform::MemoryStatus Memory() override {
    platform::MemoryStatus m;
    m.total_physical = m.free_physical = 1ull << 32;
    m.total_address_space = m.free_address_space = 1ull << 40;
    return m;
  }
};

// Reads fields from the front of an input; past its end every field is zero.
class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : p_(data), n_(size) {}
  std::uint8_t Byte() { return n_ ? (--n_, *p_++) : 0; }
  std::uint32_t U32() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= std::uint32_t(Byte()) << (8 * i);
    return v;
  }
  // Up to n bytes (fewer at the end of the input).
  std::string_view Bytes(std::size_t n) {
    n = n < n_ ? n : n_;
    std::string_view s(reinterpret_cast<const char*>(p_), n);
    p_ += n;
    n_ -= n;
    return s;
  }
  std::string_view Rest() { return Bytes(n_); }
  std::size_t left() const { return n_; }

 private:
  const std::uint8_t* p_;
  std::size_t n_;
};

}  // namespace fuzz
