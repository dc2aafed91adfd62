// The packing program's two files in a data directory of their own, with the
// engine started, the clock fixed at Monday 2024-04-08 10:00 and the platform
// seam recorded. The files are created and opened unless a test says otherwise;
// the system's global state is put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "base/dates.h"
#include "base/messages.h"
#include "config/konfig.h"
#include "registers/pack_files.h"
#include "support/global_state.h"
#include "support/recording_host.h"
#include "support/temp_home.h"

namespace registers {

class PackFilesFixture : public ::testing::Test {
 protected:
  explicit PackFilesFixture(bool openFiles = true) : openFiles_(openFiles) {}

  void SetUp() override {
    const std::string& d = dir.path();
    std::memset(config::Global.datadir, 0, sizeof config::Global.datadir);
    std::memcpy(config::Global.datadir, d.data(), d.size());
    host.now = test_support::At(2024, 4, 8, 1, 10);
    shell::UpdateClock();
    shell::MyMsg = "";
    shell::LastShownMsg = "";
    EngineStarted = isam::InitBtree();
    ASSERT_TRUE(EngineStarted);
    PackKeys = isam::KeyDescriptions{};
    PackKeys[1].KeyLength = 4;
    if (openFiles_) {
      OpenPackFiles(true);
      ASSERT_TRUE(FilesOpen);
    }
  }
  void TearDown() override {
    ClosePackFiles();
    isam::ExitIsam();
    EngineStarted = false;
  }

  // Stores a new carton of those dimensions; answers its record number.
  std::int32_t AddCarton(const char* name, int l = 1, int w = 1, int h = 1,
                         std::uint8_t flaggor = 0, std::int32_t vikt = 0,
                         std::int32_t maxlast = 0) {
    packing::ClearPaketBuf();
    packing::PaketBuf.pnamn = name;
    packing::PaketBuf.flaggor = flaggor;
    packing::PaketBuf.vikt = vikt;
    packing::PaketBuf.maxlast = maxlast;
    packing::PaketBuf.box.len = l;
    packing::PaketBuf.box.width = w;
    packing::PaketBuf.box.height = h;
    packing::DeriveBox(packing::PaketBuf.box);
    std::int32_t rec = 0;
    PaketAdd(true, rec);
    EXPECT_TRUE(isam::IsamSuccess) << isam::IsamError;
    return rec;
  }

  test_support::TempDir dir{"bolviken-data"};
  test_support::GlobalState state;
  test_support::RecordingHost host;

 private:
  bool openFiles_;
};

}  // namespace registers
