// The command-line tool end to end: its commands, exit statuses, UTF-8 keys
// stored as Windows-1252, scripts on one open fileblock, the replay of a
// holding journal and the report on a damaged fileblock.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "isam/engine.h"
#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;

struct Result {
  int status = -1;
  std::string out;
};

class ToolTest : public ::testing::Test {
 protected:
  // Runs the tool with `args` (shell words) and `input` on standard input.
  Result Run(const std::string& args, const std::string& input = "") {
    std::string in = dir_ + "/stdin";
    std::ofstream(in) << input;
    std::string cmd = std::string(BOLVIKEN_ISAM_TOOL) + " " + args + " <" + in + " 2>&1";
    Result r;
    FILE* p = ::popen(cmd.c_str(), "r");
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) r.out.append(buf, n);
    int st = ::pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
  }
  test_support::TempDir tmp_{"isam-tool"};
  const std::string dir_ = tmp_.path();
};

TEST_F(ToolTest, CommandsAndExitStatuses) {
  const std::string n = dir_ + "/reg";
  struct Step {
    std::string args, input;
    int status;
    std::string out;  // expected output, or a part of it after '~'
  };
  const std::vector<Step> steps = {
      {"create " + n + " 32 10 6:dup", "", 0, ""},
      {"add " + n + " \xC3\x85sa x", "", 0, "1\n"},  // "Åsa" in UTF-8
      {"add " + n + " Bo x", "", 0, "2\n"},
      // A duplicate key: the record taken for it goes back to the free chain.
      {"add " + n + " Bo y", "", 2, "~error 10230"},
      {"keys " + n, "", 0, "2\tBo\n1\t\xC3\x85sa\n"},
      {"keys " + n + " 2", "", 0, "1\tx\n2\tx\n"},
      {"find " + n + " 1 \xC3\x85sa", "", 0, "1\n"},
      {"find " + n + " 1 Nobody", "", 1, "not found\n"},
      {"find " + n + " 3 Bo", "", 2, "~error 10164"},
      {"delete " + n + " 2 Bo x", "", 0, ""},
      {"script " + n, "add \"Anna B\" z\n# a comment\nfind 1 \"Anna B\"\nkeys 2\n", 0,
       "2\n2\n1\tx\n2\tz\n"},
      {"dump " + n, "", 0, "~free records: 3\n"},
      {"check " + n + " --refs", "", 0, "~sound: 2 records"},
      {"add " + dir_ + "/missing a", "", 2, "~error 9903"},
      {"frobnicate " + n, "", 2, "~unknown command"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.args);
    Result r = Run(s.args, s.input);
    EXPECT_EQ(r.status, s.status) << r.out;
    if (!s.out.empty() && s.out[0] == '~') {
      EXPECT_NE(r.out.find(s.out.substr(1)), std::string::npos) << r.out;
    } else {
      EXPECT_EQ(r.out, s.out);
    }
  }
  // The key is stored in Windows-1252.
  isam::fault::SimulateRestart();
  ASSERT_EQ(isam::InitIsam(0, 16), 16);
  isam::FileBlock* fb = nullptr;
  isam::OpenFileBlock(fb, n, true, false, false, false);
  std::int32_t ref = 0;
  isam::FindKey(fb, 1, ref, "\xC5sa");
  EXPECT_TRUE(isam::IsamSuccess);
  EXPECT_EQ(ref, 1);
  isam::ExitIsam();
}

TEST_F(ToolTest, HelpAndVersionAnswerWithoutAFileblock) {
  for (const char* help : {"--help", "-h"}) {
    const Result r = Run(help);
    EXPECT_EQ(r.status, 0) << help;
    EXPECT_THAT(r.out, ::testing::StartsWith("usage: bolviken-isam COMMAND NAME")) << help;
    for (const char* cmd :
         {"check", "dump", "keys", "find", "recover", "create", "add", "delete", "script"}) {
      EXPECT_THAT(r.out, ::testing::HasSubstr(std::string("  ") + cmd + " NAME")) << cmd;
    }
  }
  const Result v = Run("--version");
  EXPECT_EQ(v.status, 0);
  EXPECT_THAT(v.out, ::testing::MatchesRegex("bolviken-isam [0-9]+\\.[0-9]+(\\.[0-9]+)*\n"));
  // A wrong call points at the help.
  EXPECT_THAT(Run("check").out, ::testing::HasSubstr("bolviken-isam --help"));
}

TEST_F(ToolTest, RecoverReplaysAndCheckReportsDamage) {
  for (const char* ext : {".DAT", ".IX", ".DIA"}) {
    fs::copy_file(std::string(BOLVIKEN_TEST_DATA) + "/isam/held" + ext, dir_ + "/held" + ext);
  }
  const std::string n = dir_ + "/held";
  Result r = Run("check " + n);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("warning DIA: journal holds entries"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("error IX index 1: KeysStored 69 but 68 entries"), std::string::npos)
      << r.out;
  r = Run("keys " + n);
  EXPECT_EQ(r.status, 2) << "reading commands do not replay: " << r.out;
  EXPECT_NE(r.out.find("error 10440"), std::string::npos) << r.out;
  r = Run("recover " + n);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "journal replayed\n");
  r = Run("check " + n + " --refs");
  EXPECT_EQ(r.status, 0) << r.out;
  r = Run("recover " + n);
  EXPECT_EQ(r.out, "journal clean\n");
}

TEST_F(ToolTest, AFileblockOpenInOneProcessIsRefusedToAnother) {
  const std::string n = dir_ + "/busy";
  ASSERT_EQ(Run("create " + n + " 32 8").status, 0);
  isam::fault::SimulateRestart();
  ASSERT_EQ(isam::InitIsam(0, 16), 16);
  isam::FileBlock* fb = nullptr;
  isam::OpenFileBlock(fb, n, false, false, true, false);
  ASSERT_TRUE(isam::IsamSuccess);
  // Changing and reading commands alike name the holder, with the engine's error.
  for (const std::string& command : {"add " + n + " a", "keys " + n}) {
    Result r = Run(command);
    EXPECT_EQ(r.status, 2) << command;
    EXPECT_NE(r.out.find("the register is open in the program (here or on another station)"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("error 10140"), std::string::npos) << r.out;
  }
  isam::ExitIsam();
  EXPECT_EQ(Run("add " + n + " a").status, 0) << "free again once closed";
}

}  // namespace
