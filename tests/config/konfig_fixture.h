// A private home for configuration tests: HOME and the XDG folders point into
// a fresh temporary folder, the working directory is restored afterwards, and
// the recording host answers boxes and reports plenty of memory.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/messages.h"
#include "config/konfig.h"
#include "support/recording_host.h"

namespace config_test {

namespace fs = std::filesystem;

class KonfigFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    cwd_ = fs::current_path();
    char tmpl[] = "/tmp/bolviken-cfg-XXXXXX";
    root_ = ::mkdtemp(tmpl);
    ::setenv("HOME", root_.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root_ + "/config").c_str(), 1);
    ::setenv("XDG_DOCUMENTS_DIR", (root_ + "/docs").c_str(), 1);
    platform::MemoryStatus m;
    m.total_physical = m.free_physical = 1ull << 32;
    m.total_address_space = m.free_address_space = 1ull << 40;
    host_.memory = m;
    config::ProgramIdent = "BolvikenW6";
    shell::MyMsg = "";
  }
  void TearDown() override {
    fs::current_path(cwd_);
    std::error_code ec;
    fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(root_, ec);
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

  test_support::RecordingHost host_;
  std::string root_;
  fs::path cwd_;
};

}  // namespace config_test
