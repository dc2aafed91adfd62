// A private home for configuration tests: HOME and the XDG folders point into
// a fresh temporary folder, the system's global state (the configuration
// areas, the working directory, ...) is put back afterwards, and the
// recording host answers boxes and reports plenty of memory.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/messages.h"
#include "config/konfig.h"
#include "support/global_state.h"
#include "support/recording_host.h"
#include "support/temp_home.h"

namespace config_test {

namespace fs = std::filesystem;

// Runs as an ordinary user while it lives: root writes read-only files.
class Unprivileged {
 public:
  Unprivileged() {
    if (::geteuid() != 0) return;
    dropped_ = ::setegid(65534) == 0 && ::seteuid(65534) == 0;
  }
  ~Unprivileged() {
    if (dropped_) dropped_ = ::seteuid(0) == 0 && ::setegid(0) == 0;
  }
  Unprivileged(const Unprivileged&) = delete;
  Unprivileged& operator=(const Unprivileged&) = delete;
  bool ok() const { return dropped_ || ::geteuid() != 0; }

 private:
  bool dropped_ = false;
};

class KonfigFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = home_.path();
    platform::MemoryStatus m;
    m.total_physical = m.free_physical = 1ull << 32;
    m.total_address_space = m.free_address_space = 1ull << 40;
    host_.memory = m;
    config::ProgramIdent = "BolvikenW6";
    shell::MyMsg = "";
  }

  std::string FilePath() const { return root_ + "/config/BolvikenW6/BolvikenW6.P64"; }
  std::string DataDir() const { return root_ + "/docs/BolvikenW6/data"; }

  std::vector<unsigned char> FileBytes() const {
    std::ifstream in(FilePath(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  void WriteFile(const std::vector<unsigned char>& bytes) const {
    fs::create_directories(fs::path(FilePath()).parent_path());
    std::ofstream out(FilePath(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }

  test_support::TempHome home_;
  test_support::GlobalState state_;
  test_support::RecordingHost host_;
  std::string root_;
};

}  // namespace config_test
