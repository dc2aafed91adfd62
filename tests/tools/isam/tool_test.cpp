// The command-line tool end to end: its commands, exit statuses, UTF-8 keys
// stored as Windows-1252, scripts on one open fileblock, the replay of a
// holding journal and the report on a damaged fileblock; the carton and
// shipment registers' own fields in the dump and the check, and their
// damage cleared by the repair.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "isam/engine.h"
#include "packing/records.h"
#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;

struct Result {
  int status = -1;
  std::string out;
};

class ToolTest : public ::testing::Test {
 protected:
  // Runs the tool (or, with `isamTool` false, the command `args` names) with
  // `args` (shell words) and `input` on standard input.
  Result Run(const std::string& args, const std::string& input = "", bool isamTool = true) {
    std::string in = dir_ + "/stdin";
    std::ofstream(in) << input;
    std::string cmd =
        (isamTool ? std::string(BOLVIKEN_ISAM_TOOL) + " " : "") + args + " <" + in + " 2>&1";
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

// Patches record `no` of fileblock `name`'s data file through its record type.
template <typename Rec>
void Patch(const std::string& name, std::int32_t no, const std::function<void(Rec&)>& change) {
  std::fstream f(name + ".DAT", std::ios::in | std::ios::out | std::ios::binary);
  Rec r;
  f.seekg(std::streamoff(no) * sizeof r);
  f.read(reinterpret_cast<char*>(&r), sizeof r);
  change(r);
  f.seekp(std::streamoff(no) * sizeof r);
  f.write(reinterpret_cast<const char*>(&r), sizeof r);
}

// The carton and shipment registers show their weights and flags in the
// dump; the check names a record whose weights or flags are damaged, and
// only in those registers (another fileblock with the same record length
// holds no cartons); the repair clears the damage and keeps the record.
TEST_F(ToolTest, CartonAndShipmentWeightsAreDumpedCheckedAndMended) {
  using packing::PaketRec;
  using packing::SkickaRec;
  const std::string paket = dir_ + "/paket", skicka = dir_ + "/skicka", other = dir_ + "/other";
  ASSERT_EQ(Run("create " + paket + " 352 4").status, 0);
  ASSERT_EQ(Run("create " + skicka + " 8680 4").status, 0);
  ASSERT_EQ(Run("create " + other + " 352 4").status, 0);
  for (const char* key : {"0001", "0002", "0003"}) {
    ASSERT_EQ(Run("add " + paket + " " + key).status, 0);
    ASSERT_EQ(Run("add " + other + " " + key).status, 0);
  }
  ASSERT_EQ(Run("add " + skicka + " 0001").status, 0);
  ASSERT_EQ(Run("delete " + paket + " 3 0003").status, 0);  // a deleted carton is not listed
  auto carton = [](const char* lnr, const char* name, std::int32_t vikt, std::int32_t maxlast,
                   std::uint8_t flaggor) {
    return [=](PaketRec& r) {
      r.Lnr = lnr;
      r.pnamn = name;
      r.box.len = 30, r.box.width = 20, r.box.height = 10;
      r.vikt = vikt, r.maxlast = maxlast, r.flaggor = flaggor;
    };
  };
  // Carton 1 sound, with every field; carton 2 ("Låda") damaged.
  for (const std::string& n : {paket, other}) {
    Patch<PaketRec>(n, 1, carton("0001", "Sko", 350, 15000, packing::kFlagUpright));
    Patch<PaketRec>(n, 2,
                    carton("0002",
                           "L\xE5"
                           "da",
                           -1, 2000, packing::kFlagNotOuter | 0x40));
  }
  Patch<SkickaRec>(skicka, 1, [](SkickaRec& r) {
    r.Lnr = "0001";
    r.Date = "2026-12-14";
    r.prec = 1;
    r.innervikt = 1000, r.bruttovikt = -5, r.utanvikt = 1;
  });

  Result r = Run("dump " + paket);
  EXPECT_EQ(r.status, 0);
  EXPECT_THAT(r.out, ::testing::EndsWith(
                         "KeysStored 2\n"
                         "carton 1: Lnr 0001, pnamn \"Sko\", 30 x 20 x 10 cm, vikt 350 g, "
                         "maxlast 15000 g, flaggor 2 (denna sida upp)\n"
                         "carton 2: Lnr 0002, pnamn \"L\u00e5da\", 30 x 20 x 10 cm, vikt -1 g, "
                         "maxlast 2000 g, flaggor 65 (ej ytterkartong, ok\u00e4nda bitar)\n"));
  r = Run("dump " + skicka);
  EXPECT_THAT(r.out, ::testing::EndsWith("shipment 1: Lnr 0001, Date \"2026-12-14\", npakets 0, "
                                         "prec 1, packning 0, innervikt 1000 g, bruttovikt -5 g, "
                                         "utanvikt 1\n"));
  EXPECT_THAT(Run("dump " + other).out, ::testing::Not(::testing::HasSubstr("carton")));

  const struct {
    std::string name;
    int status;
    std::string out;
  } checks[] = {
      {paket, 1,
       "error DAT record 2: vikten \u00e4r negativ, ok\u00e4nda flaggor\n"
       "damaged: 2 records, index 1: 2 entries, 1 errors, 0 warnings\n"},
      {skicka, 1,
       "error DAT record 1: vikten \u00e4r negativ\n"
       "damaged: 1 records, index 1: 1 entries, 1 errors, 0 warnings\n"},
      {other, 0, "sound: 3 records, index 1: 3 entries, 0 errors, 0 warnings\n"},
  };
  for (const auto& c : checks) {
    SCOPED_TRACE(c.name);
    r = Run("check " + c.name + " --refs");
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    // A script's check line reports the same.
    EXPECT_EQ(Run("script " + c.name, "check\n").out, c.out);
  }

  r = Run(std::string(BOLVIKEN_PACK_TOOL) + " repair --data-dir " + dir_, "", false);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_THAT(r.out, ::testing::HasSubstr("  post 2: vikten \u00e4r negativ, ok\u00e4nda flaggor, "
                                          "rensat till ok\u00e4nt\n"));
  for (const std::string& n : {paket, skicka}) {
    r = Run("check " + n + " --refs");
    EXPECT_EQ(r.status, 0) << r.out;
  }
  EXPECT_THAT(Run("dump " + paket).out,
              ::testing::HasSubstr("carton 2: Lnr 0002, pnamn \"L\u00e5da\", 30 x 20 x 10 cm, "
                                   "vikt 0 g, maxlast 2000 g, flaggor 1 (ej ytterkartong)\n"));
  EXPECT_THAT(Run("dump " + skicka).out,
              ::testing::HasSubstr("innervikt 0 g, bruttovikt 0 g, utanvikt 0\n"));
}

}  // namespace
