// A data directory of its own with the engine started and the platform seam
// recorded; the giro file is closed and the system's global state put back
// afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/messages.h"
#include "config/konfig.h"
#include "giro/giro_file.h"
#include "isam/access.h"
#include "support/global_state.h"
#include "support/recording_host.h"
#include "support/temp_home.h"

namespace giro {

class GiroFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string& d = dir.path();
    std::memset(config::Global.datadir, 0, sizeof config::Global.datadir);
    std::memcpy(config::Global.datadir, d.data(), d.size());
    shell::MyMsg = "";
    shell::LastShownMsg = "";
    ASSERT_TRUE(isam::InitBtree());
    std::memset(&GiroBuf, 0, sizeof GiroBuf);
  }
  void TearDown() override {
    CloseGiroFile();
    isam::ExitIsam();
    std::memset(&GiroBuf, 0, sizeof GiroBuf);
  }

  // Stores a new form into the open giro file; answers its record number.
  std::int32_t AddForm(std::string_view tillg, std::string_view mottagare, std::string_view lnr) {
    std::memset(&GiroBuf, 0, sizeof GiroBuf);
    GiroBuf.TillG = tillg;
    GiroBuf.Mottagare = mottagare;
    GiroBuf.Lnr = lnr;
    GiroBuf.AttBetala = "0";
    std::int32_t rec = 0;
    GiroAdd(true, rec);
    return isam::IsamSuccess ? rec : 0;
  }

  test_support::TempDir dir{"bolviken-giro"};
  test_support::GlobalState state;
  test_support::RecordingHost host;
};

}  // namespace giro
