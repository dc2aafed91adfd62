// Shared helpers of the engine tests: a temporary folder per test, the engine
// started and stopped around each test, key descriptions, and a logical
// snapshot of a fileblock (read through the engine) to compare states.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "isam/checker.h"
#include "isam/engine.h"
#include "isam/file_io.h"
#include "support/global_state.h"
#include "support/temp_home.h"

namespace isam_test {

namespace fs = std::filesystem;

inline std::string ReadBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}
inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), std::streamsize(bytes.size()));
}

inline isam::KeyDescriptions Keys(std::initializer_list<std::pair<int, bool>> list) {
  isam::KeyDescriptions kd{};
  int k = 1;
  for (auto [len, dup] : list) {
    kd[k].KeyLength = static_cast<std::uint8_t>(len);
    kd[k].AllowDuplicates = dup ? 1 : 0;
    ++k;
  }
  return kd;
}

// A temporary folder and a started engine for each test.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    isam::fault::SimulateRestart();  // no state from an earlier test
    isam::fault::SkipRealSync(true);
    ASSERT_EQ(isam::InitIsam(0, 200), 200);
  }
  void TearDown() override { isam::fault::SimulateRestart(); }
  std::string Path(const std::string& base) const { return dir_.Path(base); }
  // Restarts the engine as a new process would, keeping the files.
  void Restart(int buffers = 200) {
    isam::fault::SimulateRestart();
    ASSERT_EQ(isam::InitIsam(0, buffers), buffers);
  }
  test_support::TempDir dir_{"isam-test"};
  test_support::GlobalState state_;
};

// Everything a caller can observe of a fileblock, read through the engine.
struct Snapshot {
  std::int32_t firstFree = 0, freeRecs = 0, allocated = 0;
  std::vector<std::int32_t> chain;
  std::vector<std::string> records;
  std::vector<std::vector<std::pair<std::int32_t, std::string>>> keys;
  bool operator==(const Snapshot&) const = default;
};

inline Snapshot Take(isam::FileBlock* fb) {
  Snapshot s;
  const isam::Descriptor& d = fb->desc[0];
  s.firstFree = d.FirstFree;
  s.freeRecs = d.FreeCount;
  s.allocated = d.Allocated;
  std::string rec(d.Length, '\0');
  for (std::int32_t r = 1; r <= d.Allocated; ++r) {
    isam::GetRec(fb, r, rec.data());
    s.records.push_back(isam::IsamSuccess ? rec : "<unreadable>");
  }
  for (std::int32_t r = d.FirstFree, n = 0; r > 0 && n <= d.Allocated; ++n) {
    s.chain.push_back(r);
    isam::GetRec(fb, r, rec.data());
    r = isam::GetDword(reinterpret_cast<const unsigned char*>(rec.data()));
  }
  for (int k = 1; k <= fb->NrOfKeys; ++k) {
    std::vector<std::pair<std::int32_t, std::string>> list;
    isam::ClearKey(fb, k);
    std::int32_t ref = 0;
    IsamKeyStr key;
    for (;;) {
      isam::NextKey(fb, k, ref, key);
      if (!isam::IsamSuccess) break;
      list.emplace_back(ref, key.str());
    }
    s.keys.push_back(list);
  }
  return s;
}

inline ::testing::AssertionResult Sound(const std::string& name, bool refs = false) {
  isam::CheckReport r = isam::CheckFileBlock(name, refs);
  if (r.sound()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << r.Text();
}

}  // namespace isam_test
