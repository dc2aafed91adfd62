// A data directory of its own with the engine started, the clock fixed and
// the platform seam recorded; the label file is closed and the system's
// global state put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "base/dates.h"
#include "base/messages.h"
#include "config/konfig.h"
#include "isam/access.h"
#include "labels/label_file.h"
#include "support/global_state.h"
#include "support/recording_host.h"
#include "support/temp_home.h"

namespace labels {

class LabelsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string& d = dir.path();
    std::memset(config::Global.datadir, 0, sizeof config::Global.datadir);
    std::memcpy(config::Global.datadir, d.data(), d.size());
    host.now = test_support::At(2026, 3, 2, 1, 9);
    shell::UpdateClock();
    shell::MyMsg = "";
    shell::LastShownMsg = "";
    ASSERT_TRUE(isam::InitBtree());
    std::memset(&EtikettBuf, 0, sizeof EtikettBuf);
  }
  void TearDown() override {
    CloseEtikettFile();
    isam::ExitIsam();
    std::memset(&EtikettBuf, 0, sizeof EtikettBuf);
  }

  test_support::TempDir dir{"bolviken-labels"};
  test_support::GlobalState state;
  test_support::RecordingHost host;
};

}  // namespace labels
