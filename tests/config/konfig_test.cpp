/*
 * Tests the configuration store. KonfigInit checks memory, lays out the configuration and document
 * folders, reads or builds a 318272-byte file and enters the data directory. The file holds the
 * general area Global at offset 0, ten label settings from 60352 and ten report settings from
 * 158112. KonfigExit writes Global and the two selected settings back, and between the two calls
 * OpenKonfigFile, the Read and Write calls for settings 1 to 10 and CloseKonfigFile move single
 * slots. Each test starts from the fixture's empty private home.
 */
#include "config/konfig.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>

#include <cstring>
#include <filesystem>
#include <random>

#include "base/codepage.h"
#include "config/ememory.h"
#include "konfig_fixture.h"
#include "platform/devmode.h"

namespace config_test {
namespace {

using config::Global;
using ::testing::HasSubstr;

// A length-prefixed text inside the file bytes.
std::string StoredShort(const std::vector<unsigned char>& f, std::size_t at) {
  // The byte at `at` is the length and the text follows it: bytes 5,'L','a','g','e','r' give
  // "Lager".
  return std::string(reinterpret_cast<const char*>(&f[at + 1]), f[at]);
}

std::string LabelName(const std::vector<unsigned char>& f, int slot) {
  // Name slots lie 41 bytes apart, one length byte plus 40 characters; slot 0 holds the
  // communication setting and slots 1 to 10 the label settings.
  return StoredShort(f, offsetof(config::TGlobalRec, namn) + slot * 41);
}
std::string ReportName(const std::vector<unsigned char>& f, int n) {
  // Report names start at slot 0, so report n sits at slot n-1, unlike label names.
  return StoredShort(f, offsetof(config::TGlobalRec, rapportnamn) + (n - 1) * 41);
}

using KonfigStartTest = KonfigFixture;

TEST_F(KonfigStartTest, FirstStartBuildsTheFileAndTheFolders) {
  // The fixture's home is empty, so this is a first start: neither the file nor any folder exists
  // yet.
  config::KonfigInit(config::kPackProgram, true);

  EXPECT_TRUE(fs::is_directory(root_ + "/docs/BolvikenW6/text"));
  EXPECT_TRUE(fs::is_directory(DataDir()));
  // KonfigInit leaves the program in the data directory, and both datadir and slot 22 name it.
  EXPECT_EQ(fs::current_path(), fs::path(DataDir()));
  EXPECT_EQ(config::ZText(Global.datadir), DataDir());
  EXPECT_EQ(config::ZText(Global.programdatadir[22]), DataDir());
  EXPECT_TRUE(host_.boxes.empty());

  std::vector<unsigned char> f = FileBytes();
  // 318272 = 60352 + 10 × 9776 label bytes + 10 × 16016 report bytes.
  ASSERT_EQ(f.size(), 318272u);
  // The general area went to the file before the settings named their slots.
  EXPECT_EQ(LabelName(f, 0), "Kommunikationsinst\xE4llning default");
  EXPECT_EQ(LabelName(f, 1), "Etikettinst\xE4llning01 default");
  EXPECT_EQ(ReportName(f, 10), "Utskriftsinst\xE4llning10 default");

  // Memory holds label and report setting 1.
  EXPECT_EQ(config::EtikettInst.antalkolumn, 3);
  EXPECT_EQ(config::EtikettInst.antalrader, 8);
  EXPECT_EQ(config::RapportInst.skrivare.stor.name, "Arial");
  // Memory already holds the communication string in slot 0, while the file still has the
  // placeholder.
  EXPECT_EQ(Global.namn[0], "Com3:96,n,8,1");

  config::KonfigExit();
  f = FileBytes();
  ASSERT_EQ(f.size(), 318272u);
  const char* labels[] = {"Laser 3x8",         "Laser 6x8",          "Laser 2x8",
                          "L\xF6pande 2x12 I", "L\xF6pande 2x12 II", "L\xF6pande 3x12",
                          "L\xF6pande 1x8",    "L\xF6pande 1x12 I",  "L\xF6pande 1x12 II",
                          "Giroblanketter"};
  // After KonfigExit the file carries all ten label names and slot 0's string.
  for (int n = 1; n <= 10; ++n) EXPECT_EQ(LabelName(f, n), labels[n - 1]) << n;
  EXPECT_EQ(LabelName(f, 0), "Com3:96,n,8,1");
  EXPECT_EQ(ReportName(f, 1),
            "arial.st\xE5"
            "ende");
  for (int n = 8; n <= 10; ++n) EXPECT_EQ(ReportName(f, n), "Krafsen");
}

// The documents folder is the desktop's own, as xdg-user-dirs records it;
// XDG_DOCUMENTS_DIR set in the environment overrides it.
TEST_F(KonfigStartTest, DocumentsFolderFollowsTheDesktopsUserDirs) {
  const std::string home = root_;
  struct Case {
    const char* what;
    const char* user_dirs;  // nullptr: no file
    std::string expected;
  } cases[] = {
      {"no file", nullptr, home + "/Documents"},
      {"Swedish desktop",
       "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Skrivbord\"\n"
       "XDG_DOCUMENTS_DIR=\"$HOME/Dokument\"\n",
       home + "/Dokument"},
      {"absolute path", "XDG_DOCUMENTS_DIR=\"/srv/papper\"\n", "/srv/papper"},
      {"escaped quote", "XDG_DOCUMENTS_DIR=\"$HOME/Mina \\\"papper\\\"\"\n",
       home + "/Mina \"papper\""},
      {"relative path ignored", "XDG_DOCUMENTS_DIR=\"Dokument\"\n", home + "/Documents"},
      {"unquoted ignored", "XDG_DOCUMENTS_DIR=$HOME/Dokument\n", home + "/Documents"},
      {"other keys only", "XDG_MUSIC_DIR=\"$HOME/Musik\"\n", home + "/Documents"},
  };
  ::unsetenv("XDG_DOCUMENTS_DIR");
  // Each case rewrites or removes user-dirs.dirs under the fixture's configuration home, so no
  // case sees the file of the one before.
  for (const Case& c : cases) {
    std::filesystem::create_directories(root_ + "/config");
    std::filesystem::remove(root_ + "/config/user-dirs.dirs");
    if (c.user_dirs != nullptr) {
      std::FILE* f = std::fopen((root_ + "/config/user-dirs.dirs").c_str(), "w");
      ASSERT_NE(f, nullptr);
      std::fputs(c.user_dirs, f);
      std::fclose(f);
    }
    // Only a double-quoted value counts: $HOME is expanded, a backslash keeps the next quote, and
    // an absolute path stands as it is. A relative or unquoted value, or no such key, falls back
    // to the home's Documents.
    EXPECT_EQ(config::DocumentsHome(), c.expected) << c.what;
  }
  // The program's folders are made there at start.
  config::KonfigInit(config::kPackProgram, true);
  // The last case left a file without the documents key, so the folders go under the home's
  // Documents.
  EXPECT_TRUE(std::filesystem::is_directory(home + "/Documents/BolvikenW6/text"));
  config::KonfigExit();
  // The environment variable overrides the desktop's choice.
  ::setenv("XDG_DOCUMENTS_DIR", (root_ + "/docs").c_str(), 1);
  // XDG_DOCUMENTS_DIR was unset before the cases so that only the file decided them; once set, it
  // wins.
  EXPECT_EQ(config::DocumentsHome(), root_ + "/docs");
}

TEST_F(KonfigStartTest, WrongSizeIsReportedAndRebuilt) {
  for (std::size_t size : {318271u, 318273u}) {
    SCOPED_TRACE(size);
    host_.boxes.clear();
    // One byte short and one byte over: any size but 318272 counts as a mismatch.
    WriteFile(std::vector<unsigned char>(size, 0x55));
    config::KonfigInit(config::kPackProgram, true);
    ASSERT_EQ(host_.boxes.size(), 1u);
    EXPECT_EQ(host_.boxes[0].caption, "info");
    // The box names the path, and the file is then written afresh from defaults, so label setting
    // 1 is selected again.
    EXPECT_EQ(host_.boxes[0].text,
              "Versionskonflikt av konfigurationsfilen \"" + FilePath() + "\" Nollställer. ");
    std::vector<unsigned char> f = FileBytes();
    ASSERT_EQ(f.size(), 318272u);
    EXPECT_EQ(Global.etikettnr, 1);
    EXPECT_EQ(config::EtikettInst.antalkolumn, 3);
    EXPECT_EQ(LabelName(f, 1), "Etikettinst\xE4llning01 default");
  }
}

TEST_F(KonfigStartTest, FileOfZerosIsAcceptedAndItsNumbersKept) {
  // A file of the right size but all zeros is taken as it stands, setting numbers 0 included, with
  // no box.
  WriteFile(std::vector<unsigned char>(318272, 0));
  config::KonfigInit(config::kPackProgram, true);
  EXPECT_TRUE(host_.boxes.empty());
  EXPECT_EQ(Global.etikettnr, 0);
  EXPECT_EQ(Global.rapportnr, 0);
  // An empty slot path keeps the working directory, which becomes the data directory.
  EXPECT_EQ(config::ZText(Global.datadir), fs::current_path().string());

  // At exit Global goes to offset 0 as its raw bytes, and settings numbered 0 are skipped, so
  // every later byte stays zero.
  config::KonfigExit();
  std::vector<unsigned char> f = FileBytes();
  ASSERT_EQ(f.size(), 318272u);
  // Setting number 0 names no slot: nothing was written over the general area's
  // tail or the settings.
  std::vector<unsigned char> mem(sizeof Global);
  std::memcpy(mem.data(), &Global, sizeof Global);
  EXPECT_TRUE(std::equal(mem.begin(), mem.end(), f.begin()));
  EXPECT_TRUE(
      std::all_of(f.begin() + sizeof Global, f.end(), [](unsigned char c) { return c == 0; }));
}

TEST_F(KonfigStartTest, StoredSettingsAreReadBackAtTheNextStart) {
  config::KonfigInit(config::kPackProgram, true);
  ASSERT_TRUE(config::OpenKonfigFile());
  // Label 7 is read first so only the copy count changes; its other fields keep their defaults, as
  // the 8 rows checked below show.
  config::ReadEtikettInst(7);
  config::EtikettInst.antalkopior = 4;
  config::WriteEtikettInst(7);
  config::ReadRapportInst(3);
  config::RapportInst.fottext = "#annan fot#";
  config::WriteRapportInst(3);
  config::CloseKonfigFile();
  // These selected numbers decide which settings the next KonfigInit reads into EtikettInst and
  // RapportInst.
  Global.etikettnr = 7;
  Global.rapportnr = 3;
  Global.datornamn = "kassan";
  config::KonfigExit();

  // Memory is wiped so every value checked below must come from the file.
  std::memset(&Global, 0, sizeof Global);
  std::memset(&config::EtikettInst, 0, sizeof config::EtikettInst);
  config::KonfigInit(config::kPackProgram, true);
  EXPECT_TRUE(host_.boxes.empty());
  EXPECT_EQ(Global.datornamn, "kassan");
  EXPECT_EQ(config::EtikettInst.antalkopior, 4);
  EXPECT_EQ(config::EtikettInst.antalrader, 8);  // "Löpande 1x8"
  EXPECT_EQ(config::RapportInst.fottext, "#annan fot#");
}

TEST_F(KonfigStartTest, DataDirectoryThatCannotBeEnteredLeavesAStatusMessage) {
  config::KonfigInit(config::kPackProgram, true);
  std::string missing = root_ + "/borta";
  // Slot 22 holds the folder that the next start tries to enter.
  config::SetZText(Global.programdatadir[22], missing);
  config::KonfigExit();

  // Starting from root_ shows that a failed change leaves the working directory where it was.
  fs::current_path(root_);
  config::KonfigInit(config::kPackProgram, true);
  // The failure becomes a status message carrying ChangeDataDir's code 3 as three digits, not a
  // box.
  EXPECT_EQ(shell::MyMsg, "Kan ej byta till biblioteket \"" + missing + "\" 003");
  EXPECT_TRUE(host_.boxes.empty());
  EXPECT_EQ(fs::current_path(), fs::path(root_));
  EXPECT_EQ(config::ZText(Global.datadir), root_);
}

TEST_F(KonfigStartTest, FileThatCannotBeCreatedRunsOnDefaults) {
  // A folder where the file should be: it can neither be read nor replaced.
  fs::create_directories(FilePath());
  config::KonfigInit(config::kPackProgram, true);
  EXPECT_TRUE(fs::is_directory(FilePath()));
  // With no file, every setting comes from defaults and the file cannot be opened later either.
  EXPECT_EQ(config::EtikettInst.antalkolumn, 3);
  EXPECT_EQ(Global.rapportnamn[0],
            "arial.st\xE5"
            "ende");
  EXPECT_FALSE(config::OpenKonfigFile());
  config::KonfigExit();
  EXPECT_TRUE(fs::is_directory(FilePath()));
}

TEST_F(KonfigStartTest, ConfigurationFolderThatCannotBeMadeIsReported) {
  std::string h = root_ + "/inte-en-mapp";
  std::ofstream(h) << "x";
  ::setenv("XDG_CONFIG_HOME", h.c_str(), 1);
  // XDG_CONFIG_HOME names a plain file, so the configuration folder cannot be made; one info box
  // names it and start goes on.
  config::KonfigInit(config::kPackProgram, true);
  ASSERT_EQ(host_.boxes.size(), 1u);
  EXPECT_EQ(host_.boxes[0].caption, "info");
  EXPECT_EQ(host_.boxes[0].text, "kan inte skapa path \"" + h + "\" ");
  // The program runs on defaults; the documents folders are laid out all the same.
  EXPECT_EQ(config::EtikettInst.antalrader, 8);
  EXPECT_EQ(fs::current_path(), fs::path(DataDir()));
  config::KonfigExit();
}

TEST_F(KonfigStartTest, WithoutTheUseFileFlagAStoredFileIsLeftAlone) {
  WriteFile(std::vector<unsigned char>(318272, 0x11));
  // With the flag false the stored file is neither read nor written, whatever it holds.
  config::KonfigInit(config::kPackProgram, false);
  EXPECT_EQ(Global.etikettnr, 1);
  EXPECT_EQ(config::EtikettInst.antalkolumn, 3);
  EXPECT_FALSE(config::OpenKonfigFile());
  config::KonfigExit();
  std::vector<unsigned char> f = FileBytes();
  EXPECT_EQ(f.size(), 318272u);
  EXPECT_TRUE(std::all_of(f.begin(), f.end(), [](unsigned char c) { return c == 0x11; }));
}

TEST_F(KonfigStartTest, MemoryShortageStopsBeforeAnythingIsTouched) {
  platform::MemoryStatus m;
  m.free_address_space = 1000;
  host_.memory = m;
  const fs::path cwd = fs::current_path();
  // The memory check comes before any folder, file or directory change, and KonfigInit returns
  // false.
  EXPECT_FALSE(config::KonfigInit(config::kPackProgram, true));
  ASSERT_EQ(host_.boxes.size(), 1u);
  EXPECT_EQ(host_.boxes[0].caption, "info");
  EXPECT_EQ(host_.boxes[0].text, "Minnesbrist!!");
  // No folder laid out, no file written, no change of directory.
  EXPECT_FALSE(fs::exists(root_ + "/config"));
  EXPECT_FALSE(fs::exists(root_ + "/docs"));
  EXPECT_EQ(fs::current_path(), cwd);
}

TEST_F(KonfigStartTest, ReadOnlyFileGivesItsSettingsAndStaysAsItWas) {
  config::KonfigInit(config::kPackProgram, true);
  EXPECT_EQ(shell::MyMsg, "");  // a file that can be written: nothing to say
  Global.datornamn = "kassan";
  config::KonfigExit();
  const std::vector<unsigned char> before = FileBytes();
  // The file becomes read-only and the home passable for others, so the ordinary user below can
  // read it but not write it.
  fs::permissions(FilePath(),
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // The ordinary user may pass through the home and read the file.
  fs::permissions(root_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  // Leaving the data directory lets the check below show that KonfigInit entered it again.
  fs::current_path("/");
  {
    Unprivileged user;
    ASSERT_TRUE(user.ok());
    // Wiping Global proves datornamn comes from the read-only file.
    std::memset(&Global, 0, sizeof Global);
    EXPECT_TRUE(config::KonfigInit(config::kPackProgram, true));
    EXPECT_EQ(Global.datornamn, "kassan");
    EXPECT_EQ(fs::current_path(), fs::path(DataDir()));
    // Said once at start, as a status message: changes will not be kept.
    EXPECT_EQ(shell::MyMsg, "inst\xE4llningarna kan inte sparas: filen \"" + FilePath() +
                                "\" \xE4r skrivskyddad");
    Global.datornamn = "annan";
    config::KonfigExit();  // the writes fail
  }
  EXPECT_TRUE(host_.boxes.empty());
  EXPECT_TRUE(FileBytes() == before);
}

using KonfigFileTest = KonfigFixture;

// Every area through the file and back, byte for byte, at its own offset.
TEST_F(KonfigFileTest, EveryAreaRoundTripsAtItsOffset) {
  config::KonfigInit(config::kPackProgram, true);
  // A fixed seed makes each run write the same bytes, so a failure repeats.
  std::mt19937 rng(7);
  auto fill = [&](void* p, std::size_t n) {
    auto* b = static_cast<unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<unsigned char>(rng());
  };
  std::vector<unsigned char> expect(318272);
  ASSERT_TRUE(config::OpenKonfigFile());
  for (int n = 1; n <= 10; ++n) {
    fill(&config::EtikettInst, sizeof config::EtikettInst);
    // Label n lands at 60352 + (n-1) × 9776 and report n at 158112 + (n-1) × 16016: label 10 at
    // 148336, report 2 at 174128.
    std::memcpy(&expect[60352 + (n - 1) * 9776], &config::EtikettInst, 9776);
    config::WriteEtikettInst(n);
    fill(&config::RapportInst, sizeof config::RapportInst);
    std::memcpy(&expect[158112 + (n - 1) * 16016], &config::RapportInst, 16016);
    config::WriteRapportInst(n);
  }
  config::CloseKonfigFile();
  fill(&Global, sizeof Global);
  Global.etikettnr = 10;
  Global.rapportnr = 2;
  // The selected numbers are set before Global is copied so the expected header matches what
  // KonfigExit writes.
  std::memcpy(&expect[0], &Global, sizeof Global);
  // KonfigExit writes the general area and the two selected settings again.
  std::memcpy(&config::EtikettInst, &expect[60352 + 9 * 9776], 9776);
  std::memcpy(&config::RapportInst, &expect[158112 + 1 * 16016], 16016);
  config::KonfigExit();
  EXPECT_TRUE(FileBytes() == expect);

  ASSERT_TRUE(config::OpenKonfigFile());
  for (int n = 1; n <= 10; ++n) {
    // Reading each slot back after reopening proves reads use the same offsets as writes.
    config::ReadEtikettInst(n);
    EXPECT_EQ(std::memcmp(&config::EtikettInst, &expect[60352 + (n - 1) * 9776], 9776), 0) << n;
    config::ReadRapportInst(n);
    EXPECT_EQ(std::memcmp(&config::RapportInst, &expect[158112 + (n - 1) * 16016], 16016), 0) << n;
  }
  config::CloseKonfigFile();
}

TEST_F(KonfigFileTest, ClosedFileAndSlotsOutsideTheRange) {
  config::KonfigInit(config::kPackProgram, true);
  std::vector<unsigned char> before = FileBytes();

  // Closed file: reads build the defaults of n, writes do nothing.
  config::EtikettInst.antalkopior = 9;
  // With the file closed the write is dropped and each read builds the defaults of its number:
  // label 2 has six across, report 4 a middle size of 14.
  config::WriteEtikettInst(1);
  config::ReadEtikettInst(2);
  EXPECT_EQ(config::EtikettInst.antalkolumn, 6);
  config::ReadRapportInst(4);
  EXPECT_EQ(config::RapportInst.skrivare.mellan.size, 14);

  // Open file, numbers 0 and 11: nothing moves in either direction.
  ASSERT_TRUE(config::OpenKonfigFile());
  config::EtikettInst.antalkopior = 5;
  // 0, 11 and -1 lie outside 1..10: reads leave memory alone, so antalkopior stays 5, and writes
  // leave the file alone.
  for (int n : {0, 11, -1}) {
    config::WriteEtikettInst(n);
    config::WriteRapportInst(n);
    config::ReadEtikettInst(n);
    config::ReadRapportInst(n);
  }
  config::CloseKonfigFile();
  EXPECT_EQ(config::EtikettInst.antalkopior, 5);
  EXPECT_TRUE(FileBytes() == before);
}

TEST_F(KonfigFileTest, DamagedTextsReadWithinTheirFields) {
  config::KonfigInit(config::kPackProgram, true);
  std::memset(Global.datadir, 'x', sizeof Global.datadir);  // no terminator
  // With no terminator ZText stops at the field's 1024 bytes.
  EXPECT_EQ(config::ZText(Global.datadir).size(), 1024u);
  Global.datornamn.len = 200;  // beyond the capacity of 31
  // A length byte above capacity is clamped to 31 in view().
  EXPECT_EQ(Global.datornamn.view().size(), 31u);
}

struct LimitCase {
  const char* what;
  std::size_t capacity;
  // Stores a text in one field and returns the length kept, so all fields share one loop.
  std::size_t (*store)(const std::string&);
};

TEST_F(KonfigFileTest, TextsAreCutToTheirCapacity) {
  const LimitCase cases[] = {
      {"computer name", 31, [](const std::string& s) { return (Global.datornamn = s).size(); }},
      {"label name", 40, [](const std::string& s) { return (Global.namn[3] = s).size(); }},
      {"report name", 40, [](const std::string& s) { return (Global.rapportnamn[9] = s).size(); }},
      {"footer", 64, [](const std::string& s) { return (config::RapportInst.fottext = s).size(); }},
      {"data directory", 1024,
       [](const std::string& s) {
         config::SetZText(Global.datadir, s);
         return config::ZText(Global.datadir).size();
       }},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Exactly the capacity is kept whole; one character more is cut back to it.
    EXPECT_EQ(c.store(std::string(c.capacity, 'a')), c.capacity);
    EXPECT_EQ(c.store(std::string(c.capacity + 1, 'a')), c.capacity);
  }
}

using DefaultsTest = KonfigFixture;

TEST_F(DefaultsTest, LabelSettingsByNumber) {
  using platform::GetI16;
  namespace dm = platform::devmode;
  struct Case {
    int n;
    std::int32_t left;
    int across, rows;
    std::int16_t paper, orientation;
    const char* stor;
    std::int32_t sizes[3];
  };
  const Case cases[] = {
      {1, -50, 3, 8, 0, 0, "Courier New", {16, 12, 10}},
      {4, -50, 2, 11, 40, 0, "Courier 5cpi", {15, 15, 15}},
      {5, -100, 2, 11, 40, 0, "Courier 5cpi", {15, 15, 15}},
      {6, -100, 3, 11, 40, 0, "Courier New", {16, 12, 10}},
      {9, 70, 1, 12, 40, 0, "Courier New", {16, 12, 10}},
      {10, 25, 1, 1, 27, 2, "Courier New", {16, 14, 12}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    config::DefaultEtikettInst(c.n);
    const config::TEtikettInstRec& e = config::EtikettInst;
    EXPECT_EQ(e.vanstermarg, c.left);
    EXPECT_EQ(e.antalkolumn, c.across);
    EXPECT_EQ(e.antalrader, c.rows);
    EXPECT_EQ(e.antalkopior, 1);
    EXPECT_EQ(e.unused24, 10);
    EXPECT_EQ(e.skrivare.columns, 1);
    // GetI16 reads a 16-bit value from the devmode bytes at the named offset.
    EXPECT_EQ(GetI16(e.skrivare.devmode, dm::kPaperSize), c.paper);
    EXPECT_EQ(GetI16(e.skrivare.devmode, dm::kOrientation), c.orientation);
    EXPECT_EQ(e.skrivare.stor.name, c.stor);
    EXPECT_EQ(e.skrivare.stor.size, c.sizes[0]);
    EXPECT_EQ(e.skrivare.mellan.size, c.sizes[1]);
    EXPECT_EQ(e.skrivare.liten.size, c.sizes[2]);
    // Heights never follow the special sizes.
    EXPECT_EQ(e.skrivare.stor.height, 16);
    EXPECT_EQ(e.skrivare.liten.height, 10);
  }
  config::DefaultEtikettInst(4);
  EXPECT_EQ(config::EtikettInst.skrivare.mellan.style, 1);
  EXPECT_EQ(config::EtikettInst.skrivare.liten.style, 0);
  EXPECT_EQ(config::EtikettInst.skrivare.liten.pitch, 2);
}

TEST_F(DefaultsTest, ReportSettingsByNumber) {
  using platform::GetI16;
  using platform::GetI32;
  struct Case {
    int n;
    const char* name;
    std::int16_t orientation;
    const char* font;
    std::int32_t sizes[3];
  };
  const Case cases[] = {
      {1,
       "arial.st\xE5"
       "ende",
       1,
       "Arial",
       {14, 11, 8}},
      {2, "arial.liggande", 2, "Arial", {14, 11, 8}},
      {3,
       "Courier.st\xE5"
       "ende",
       1,
       "Courier New",
       {16, 12, 8}},
      {4, "Courier.liggande", 2, "Courier New", {16, 14, 10}},
      {7, "Proprinter.A3.40,36,16", 1, "Arial", {14, 11, 8}},
      {10, "Krafsen", 1, "Arial", {14, 11, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    // DefaultRapportInst also writes the report's name into Global.rapportnamn[n-1].
    config::DefaultRapportInst(c.n);
    const config::TRapportInstRec& r = config::RapportInst;
    EXPECT_EQ(Global.rapportnamn[c.n - 1], c.name);
    EXPECT_EQ(GetI16(r.skrivare.devmode, platform::devmode::kOrientation), c.orientation);
    EXPECT_EQ(r.skrivare.mellan.name, c.font);
    EXPECT_EQ(r.skrivare.stor.size, c.sizes[0]);
    EXPECT_EQ(r.skrivare.mellan.size, c.sizes[1]);
    EXPECT_EQ(r.skrivare.liten.size, c.sizes[2]);
    EXPECT_EQ(r.skrivare.stor.height, 14);
    EXPECT_EQ(r.skrivare.liten.height, 8);
    // The page-setup block is read as 32-bit values at byte offsets 60 to 72.
    const std::uint8_t* ps = r.skrivare.pagesetup;
    EXPECT_EQ(GetI32(ps, 60), 500);
    EXPECT_EQ(GetI32(ps, 64), 500);
    EXPECT_EQ(GetI32(ps, 68), 100);
    EXPECT_EQ(GetI32(ps, 72), 0);
    EXPECT_EQ(r.flags[1], 1);
    EXPECT_EQ(r.flags[0] + r.flags[2] + r.flags[20], 0);
    EXPECT_EQ(r.bilder[0].active, 1);
    EXPECT_EQ(r.bilder[0].divisor, 6);
    EXPECT_EQ(r.bilder[1].divisor, 4);
    EXPECT_EQ(r.bilder[4].divisor, 5);
    EXPECT_EQ(r.skrivare.columns, 1);
    EXPECT_THAT(std::string(r.fottext.view()), ::testing::StartsWith("#"));
  }
}

TEST_F(DefaultsTest, GeneralArea) {
  config::KonfigInit(config::kPackProgram, true);
  config::DefaultGlobal();
  EXPECT_EQ(Global.datornamn, "kvistdator.DatorID.ejdef");
  EXPECT_EQ(config::ZText(Global.syspath), "c:\\windows\\command\\system32");
  EXPECT_EQ(config::ZText(Global.filmask), "*.*");
  EXPECT_EQ(Global.flagga, 1);
  EXPECT_EQ(Global.zoom, 1);
  EXPECT_EQ(Global.forstasida, 1);
  EXPECT_EQ(config::ZText(Global.programdatadir[22]), DataDir());
  EXPECT_EQ(config::ZText(Global.programdatadir[21]), "");
  EXPECT_EQ(Global.rapportnamn[4], "Utskriftsinst\xE4llning05 default");
}

using DataDirTest = KonfigFixture;

TEST_F(DataDirTest, ChangeDataDirStoresTheFolderWithoutTrailingSlash) {
  fs::create_directories(root_ + "/a b");
  // A short name for a folder whose real name is 1024 characters or more.
  fs::path deep = root_;
  while (deep.string().size() < sizeof(config::TextField)) deep /= std::string(200, 'd');
  // Each component adds 201 characters, so the path passes 1024: from a 30-character root, five
  // components give 1035.
  fs::create_directories(deep);
  fs::create_directory_symlink(deep, root_ + "/lang");
  struct Case {
    std::string in;
    std::string stored;
    int code;
    std::string field = "";  // what the field holds afterwards when not `stored`
  };
  // The cases run in order on one working directory: the empty input reads back the folder the
  // case before entered, and refused ones leave it there.
  const Case cases[] = {
      {"/", "/", 0},
      {root_ + "/a b/", root_ + "/a b", 0},
      {root_ + "/a b/../a b", root_ + "/a b", 0},
      {"", root_ + "/a b", 0},  // empty: stays, reads back
      {root_ + "/saknas", root_ + "/a b", 3},
      // A folder whose real name does not fit the field is refused, not cut.
      {root_ + "/lang", root_ + "/a b", 3, root_ + "/lang"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    config::TextField field;
    config::SetZText(field, c.in);
    EXPECT_EQ(config::ChangeDataDir(field), c.code);
    // A refused path leaves the field as given; an accepted one is rewritten to the real folder
    // without a trailing slash, the root excepted.
    EXPECT_EQ(config::ZText(field), c.field.empty() ? c.stored : c.field);
    EXPECT_EQ(config::ZText(Global.datadir), c.stored);
    EXPECT_EQ(fs::current_path().string(), c.stored);
  }
}

TEST_F(DataDirTest, ProgramSlotsMoveBothWays) {
  config::KonfigInit(config::kPackProgram, true);
  Global.programvarden[22] = 77;
  config::SetZText(Global.programdatadir[22], "/srv/lager");
  // LoadProgramSlots copies slot 22's value and folder into programvarde and datadir;
  // StoreProgramSlots copies them back and leaves the other slots alone.
  config::LoadProgramSlots();
  EXPECT_EQ(Global.programvarde, 77);
  EXPECT_EQ(config::ZText(Global.datadir), "/srv/lager");
  Global.programvarde = 5;
  config::SetZText(Global.datadir, "/srv/annat");
  config::StoreProgramSlots();
  EXPECT_EQ(Global.programvarden[22], 5);
  EXPECT_EQ(config::ZText(Global.programdatadir[22]), "/srv/annat");
  EXPECT_EQ(Global.programvarden[21], 0);
}

TEST(FontRecTest, HeightDecidesAndStoreCutsTheName) {
  config::TFontRec r{};
  r.charset = 0;
  r.color = 0x0000FF;
  r.size = 14;
  r.height = -20;
  r.name = "Arial";
  r.pitch = 1;
  r.style = 3;
  platform::FontSpec f;
  // A nonzero height decides and the size is derived from it: height -20 gives size 15.
  config::ApplyFontRec(r, f);
  EXPECT_EQ(f.height, -20);
  EXPECT_EQ(f.Size(), 15);
  EXPECT_EQ(f.color, 0x0000FF);
  EXPECT_EQ(f.style, 3);

  r.height = 0;  // no height: the size decides
  config::ApplyFontRec(r, f);
  EXPECT_EQ(f.Size(), 14);

  f.name = std::string(90, 'F');
  config::TFontRec out{};
  // StoreFontRec cuts a 90-character name to 80 and copies size, height and pitch.
  config::StoreFontRec(f, out);
  EXPECT_EQ(out.name.size(), 80u);
  EXPECT_EQ(out.size, 14);
  EXPECT_EQ(out.height, f.height);
  EXPECT_EQ(out.pitch, 1);
}

// A stored size of any value gives a height without overflow: the platform's
// MulDiv answers -1 when the result leaves 32 bits, so the height is then 1.
TEST(FontRecTest, StoredSizesAtTheirExtremes) {
  struct Case {
    std::int32_t size;
    std::int32_t height;
  };
  // The cases fit height = -(size × 4 / 3), rounded: 12 gives -16 and 1610612735 gives
  // -2147483647, while 1610612736 would need 2147483648, so the height becomes 1.
  for (Case c : {Case{12, -16}, Case{-12, 16}, Case{0, 0}, Case{1610612735, -2147483647},
                 Case{1610612736, 1}, Case{INT32_MAX, 1}, Case{INT32_MIN, 1}}) {
    SCOPED_TRACE(c.size);
    config::TFontRec r{};
    r.size = c.size;
    platform::FontSpec f;
    config::ApplyFontRec(r, f);
    EXPECT_EQ(f.height, c.height);
    config::TFontRec back{};
    config::StoreFontRec(f, back);
    f.SetSize(f.Size() / 2);
  }
}

TEST(GlobalMemoryTest, HelpersReportFailuresWithTheirLabel) {
  test_support::RecordingHost host;
  std::size_t live = config::GlobalBlocksLive();
  // Allocates 8416 bytes under the label printerinit; the label only appears in failure boxes.
  config::GlobalHandle h = config::GlobalAllocBlock(8416, "printerinit");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(config::GlobalSizeBlock(h, "printerinit"), 8416u);
  std::uint8_t* p = config::GlobalLockBlock(h, "printerinit");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[8415], 0);
  EXPECT_TRUE(config::GlobalUnlockBlock(h, "printerinit"));
  // A second unlock fails with one info box: the code right-aligned in four characters, the
  // operation, then the label.
  EXPECT_FALSE(config::GlobalUnlockBlock(h, "printerinit"));
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].caption, "info");
  EXPECT_EQ(host.boxes[0].text, " 158 globalunlock error printerinit");

  config::GlobalFreeBlock(h, "Setdefdevmode");
  // GlobalFreeBlock nulls the caller's handle and the live count drops back.
  EXPECT_EQ(h, nullptr);
  EXPECT_EQ(config::GlobalBlocksLive(), live);

  // A handle that is gone is refused, never followed.
  config::GlobalHandle stale = reinterpret_cast<config::GlobalHandle>(&live);
  // A handle GlobalAllocBlock never gave is refused: lock gives null and flags give 0, each with
  // its own box.
  EXPECT_EQ(config::GlobalLockBlock(stale, "gettheprinter"), nullptr);
  EXPECT_EQ(config::GlobalFlagsBlock(stale, "initdefprini"), 0u);
  ASSERT_EQ(host.boxes.size(), 3u);
  EXPECT_EQ(host.boxes[1].text, "   6 globallock error gettheprinter");
  EXPECT_EQ(host.boxes[2].text, "   6 globalflags error initdefprini");
}

}  // namespace
}  // namespace config_test
