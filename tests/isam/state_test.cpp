// Engine start and stop, the result state, the entry checks, the error classes,
// fileblock names and the exclusive opening.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "base/codepage.h"
#include "base/messages.h"
#include "isam/access.h"
#include "isam/internal.h"
#include "isam_test_util.h"
#include "support/recording_host.h"
#include "support/temp_home.h"

namespace {

using namespace isam;
using isam_test::EngineTest;
using isam_test::Keys;

// InitIsam returns the buffer count on success and 0 on refusal: 7 buffers give 10451, lock mode 1
// gives 10310, while 8 buffers or mode 2 with 200 succeed.
TEST(IsamStateTest, InitAndExitRefuseWrongUse) {
  fault::SimulateRestart();
  struct Case {
    int lockMode, buffers, result, error;
  };
  // Each row starts from a stopped engine.
  for (Case c :
       {Case{0, 7, 0, 10451}, Case{1, 200, 0, 10310}, Case{0, 8, 8, 0}, Case{2, 200, 200, 0}}) {
    // The trace encodes the row, for example 2200 for lock mode 2 with 200 buffers.
    SCOPED_TRACE(c.lockMode * 1000 + c.buffers);
    EXPECT_EQ(InitIsam(c.lockMode, c.buffers), c.result);
    EXPECT_EQ(IsamError, c.error);
    EXPECT_EQ(IsamSuccess, c.error == 0);
    fault::SimulateRestart();
  }
  // The loop left the engine stopped, so ExitIsam, OpenFileBlock and UsedRecs all fail with 10455,
  // and UsedRecs then returns 0.
  ExitIsam();
  EXPECT_EQ(IsamError, 10455);
  FileBlock* fb = nullptr;
  OpenFileBlock(fb, "/tmp/none", false, false, true, false);
  EXPECT_EQ(IsamError, 10455);
  EXPECT_EQ(UsedRecs(fb), 0);
  EXPECT_EQ(IsamError, 10455);

  ASSERT_EQ(InitIsam(2, 200), 200);
  // Lock mode 2 reports 50 stations.
  EXPECT_EQ(IsamStations(), 50);
  // A second InitIsam is refused with 10450 and leaves the engine running, so the following
  // ExitIsam succeeds.
  EXPECT_EQ(InitIsam(0, 200), 0);
  EXPECT_EQ(IsamError, 10450);
  ExitIsam();
  EXPECT_TRUE(IsamSuccess);
  EXPECT_FALSE(IsamStarted());
}

TEST(IsamStateTest, ErrorClasses) {
  struct Case {
    int error, cls;
  };
  for (Case c : {Case{0, 0}, Case{10250, 1}, Case{9903, 1}, Case{10200, 1}, Case{10410, 1},
                 Case{10003, 3}, Case{10001, 3}, Case{10065, 2}, Case{9900, 2}, Case{10399, 2},
                 Case{10140, 4}, Case{10180, 4}, Case{10010, 4}}) {
    // IsamErrorClass derives the class from IsamError alone, so setting the global is enough; the
    // class numbers are those in the rows.
    IsamError = c.error;
    EXPECT_EQ(IsamErrorClass(), c.cls) << c.error;
  }
  // IsamError is global, so it is reset for later tests.
  IsamError = 0;
}

TEST(IsamStateTest, FileNames) {
  struct Case {
    const char* name;
    const char* data;
    const char* index;
    const char* journal;
  };
  for (Case c : {
           // The extension of the last component is replaced while a dot in a directory is kept; a
           // ';' separates the data path from the index path, text after a second ';' is ignored,
           // an empty index part falls back to the data path, and the journal always follows the
           // data path.
           Case{"/reg/paket", "/reg/paket.DAT", "/reg/paket.IX", "/reg/paket.DIA"},
           Case{"/reg/paket.old", "/reg/paket.DAT", "/reg/paket.IX", "/reg/paket.DIA"},
           Case{"/my.dir/paket", "/my.dir/paket.DAT", "/my.dir/paket.IX", "/my.dir/paket.DIA"},
           Case{"/reg/giro;/ix/giro", "/reg/giro.DAT", "/ix/giro.IX", "/reg/giro.DIA"},
           Case{"/reg/giro;/ix/giro;rest", "/reg/giro.DAT", "/ix/giro.IX", "/reg/giro.DIA"},
           Case{"/reg/giro;", "/reg/giro.DAT", "/reg/giro.IX", "/reg/giro.DIA"},
       }) {
    FileNames n;
    ASSERT_TRUE(BuildFileNames(c.name, &n));
    EXPECT_EQ(n.data, c.data);
    EXPECT_EQ(n.index, c.index);
    EXPECT_EQ(n.journal, c.journal);
  }
  FileNames n;
  // A name 255 characters long is refused.
  EXPECT_FALSE(BuildFileNames("/" + std::string(254, 'a'), &n));
}

TEST(IsamStateTest, OperatingSystemErrorsMapToWindowsCodes) {
  test_support::TempDir tmp("isam-errno");
  const std::string& dir = tmp.path();
  struct Case {
    int err;
    std::string path;
    int win;
  };
  // ENOENT maps to 2 when the directory exists and to 3 when it does not, so the path decides
  // between them.
  for (const Case& c : {Case{ENOENT, dir + "/file", 2}, Case{ENOENT, dir + "/no/file", 3},
                        Case{EMFILE, dir, 4}, Case{ENFILE, dir, 4}, Case{EBADF, dir, 6},
                        Case{EACCES, dir, 5}, Case{EWOULDBLOCK, dir, 32}, Case{EIO, dir, 31}}) {
    EXPECT_EQ(fileio::WinCodeFromErrno(c.err, c.path.c_str()), c.win) << c.err << " " << c.path;
  }
  // The engine numbers of the mapping table, per primitive.
  FileEntry f;
  EXPECT_EQ(fileio::Open(f, dir + "/file", fileio::OpenMode::kOpenExisting, false).error, 9903);
  EXPECT_EQ(fileio::Open(f, dir + "/no/file", fileio::OpenMode::kOpenExisting, false).error, 9900);
  EXPECT_EQ(fileio::Open(f, dir + "/no/file", fileio::OpenMode::kCreateTruncate, false).error,
            9900);
  EXPECT_EQ(fileio::Delete(dir + "/file").error, 9903);
  // The FileEntry was never opened, so the flush fails.
  EXPECT_EQ(fileio::Flush(f).error, 9904) << "a closed handle";
  ASSERT_TRUE(fileio::Open(f, dir + "/file", fileio::OpenMode::kCreateTruncate, false));
  char buf[4];
  // The file was just created empty, so a 4-byte read at offset 0 comes up short.
  EXPECT_EQ(fileio::ReadAt(f, 0, buf, 4).error, 10070) << "short read";
  fileio::Close(f);
}

class IsamEntryTest : public EngineTest {};

TEST_F(IsamEntryTest, NetworkLockServiceRetriesThenGivesUp) {
  std::string path = Path("locked.DAT");
  { std::ofstream(path) << std::string(64, 'x'); }
  // ready tells the parent the child holds its lock; release carries no data, and the child's read
  // ends only at end of file, when the last write end closes.
  int ready[2], release[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(release), 0);
  pid_t child = ::fork();
  if (child == 0) {
    // Another process holds bytes 0..9 until it is told to let go.
    ::close(release[1]);
    int fd = ::open(path.c_str(), O_RDWR);
    struct flock l {};
    l.l_type = F_WRLCK;
    l.l_whence = SEEK_SET;
    l.l_len = 10;
    ::fcntl(fd, F_SETLK, &l);
    char c = 1;
    [[maybe_unused]] auto n = ::write(ready[1], &c, 1);
    n = ::read(release[0], &c, 1);  // returns when the parent closes its end
    ::_exit(0);
  }
  ::close(release[0]);
  char c;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  FileEntry f;
  ASSERT_TRUE(fileio::Open(f, path, fileio::OpenMode::kOpenExisting, false));
  EXPECT_TRUE(detail::LockRange(f, 0, 10)) << "single user locks nothing";
  // Restarting in lock mode 2 makes LockRange place real locks.
  fault::SimulateRestart();
  ASSERT_EQ(InitIsam(2, 200), 200);
  auto t0 = std::chrono::steady_clock::now();
  // The range held by the child is retried for at least 700 ms before failing with 10140 and OS
  // code 32.
  EXPECT_FALSE(detail::LockRange(f, 0, 10));
  auto waited = std::chrono::steady_clock::now() - t0;
  EXPECT_EQ(IsamError, 10140);
  EXPECT_EQ(IsamDosError, 32);
  EXPECT_GE(waited, std::chrono::milliseconds(700));
  // Clears the error left by the failed lock, since the first OS code of an operation is otherwise
  // kept.
  detail::ClearState();
  EXPECT_TRUE(detail::LockRange(f, 10, 10)) << "another range is free";
  ::close(release[1]);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(detail::LockRange(f, 0, 10));
  EXPECT_TRUE(detail::UnlockRange(f, 0, 10));
  fileio::Close(f);
  ::close(ready[0]);
  ::close(ready[1]);
}

TEST_F(IsamEntryTest, HandlesAndIndexNumbersAreChecked) {
  std::string name = Path("x");
  MakeFileBlock(name, 32, 1, Keys({{10, false}}));
  ASSERT_TRUE(IsamSuccess) << IsamError;
  FileBlock* fb = nullptr;
  OpenFileBlock(fb, name, false, false, true, false);
  ASSERT_TRUE(IsamSuccess) << IsamError;
  FileBlock* stale = fb;
  std::int32_t ref = 0;
  // The fileblock has one index, so 0, 2 and -1 are out of range for both adding and finding.
  for (int bad : {0, 2, -1}) {
    AddKey(fb, bad, 1, "a");
    EXPECT_EQ(IsamError, 10164);
    FindKey(fb, bad, ref, "a");
    EXPECT_EQ(IsamError, 10164);
  }
  CloseFileBlock(fb);
  ASSERT_TRUE(IsamSuccess);
  // CloseFileBlock nulls the caller's pointer, but other copies such as stale keep the old
  // address.
  EXPECT_EQ(fb, nullptr);
  // A copy of the closed handle is refused without touching freed memory.
  std::int32_t rec = 0;
  AddRec(stale, rec, std::string(32, '\0').data());
  EXPECT_EQ(IsamError, 10445);
  CloseFileBlock(stale);
  EXPECT_EQ(IsamError, 10080);

  // Read-only fileblocks refuse changes.
  OpenFileBlock(fb, name, true, false, true, false);
  ASSERT_TRUE(IsamSuccess) << IsamError;
  AddRec(fb, rec, std::string(32, '\0').data());
  // 10065 falls in class 2 of the error-class table.
  EXPECT_EQ(IsamError, 10065);
  AddKey(fb, 1, 1, "a");
  EXPECT_EQ(IsamError, 10065);
  CloseFileBlock(fb);
}

TEST_F(IsamEntryTest, FirstOsErrorIsKeptAndSecondOpenIsRefused) {
  std::string name = Path("x");
  MakeFileBlock(name, 32, 0, {});
  FileBlock* a = nullptr;
  FileBlock* b = nullptr;
  OpenFileBlock(a, name, false, false, true, false);
  ASSERT_TRUE(IsamSuccess);
  // Exclusive: a second open of the same fileblock fails, also in this process.
  OpenFileBlock(b, name, false, false, true, false);
  EXPECT_EQ(IsamError, 10140);
  EXPECT_EQ(b, nullptr);

  // A missing file gives 9903 with OS code 2, a missing directory 9900 with 3, the same pairs as
  // the errno mapping above.
  OpenFileBlock(b, Path("missing"), false, false, false, false);
  EXPECT_EQ(IsamError, 9903);
  EXPECT_EQ(IsamDosError, 2);
  OpenFileBlock(b, Path("nodir/x"), false, false, false, false);
  EXPECT_EQ(IsamError, 9900);
  EXPECT_EQ(IsamDosError, 3);

  // Two failures in one operation: the first OS code stays.
  detail::ClearState();
  detail::SetError(9903, 2);
  detail::SetError(9904, 6);
  EXPECT_EQ(IsamDosError, 2);
  EXPECT_EQ(IsamError, 9903);

  // ExitIsam closes every open fileblock.
  FileBlock* c = nullptr;
  MakeFileBlock(Path("y"), 40, 0, {});
  OpenFileBlock(c, Path("y"), false, false, true, false);
  ASSERT_TRUE(IsamSuccess);
  // Only a and c are open; the failed opens left b null and added nothing.
  EXPECT_EQ(detail::OpenList().size(), 2u);
  ExitIsam();
  EXPECT_TRUE(IsamSuccess);
  EXPECT_TRUE(detail::OpenList().empty());
  // The engine must be started again after ExitIsam before the reopen of name can succeed, since
  // a's lock was released on close.
  ASSERT_EQ(InitIsam(0, 200), 200);
  OpenFileBlock(b, name, false, false, true, false);
  EXPECT_TRUE(IsamSuccess) << "the lock is gone after ExitIsam";
}

TEST_F(IsamEntryTest, AccessLayerOpensInSaveModeAndCreatesTheJournal) {
  std::string name = Path("acc");
  CreateFileBlock(name, 30, 1, Keys({{30, false}}));
  ASSERT_TRUE(IsamSuccess);
  EXPECT_FALSE(isam_test::fs::exists(name + ".DIA"));
  FileBlock* fb = nullptr;
  isam::OpenFileBlock(fb, name);
  ASSERT_TRUE(IsamSuccess);
  EXPECT_TRUE(fb->saveMode);
  // CreateFileBlock makes no journal; the access-layer open creates it with a single byte.
  EXPECT_EQ(isam_test::fs::file_size(name + ".DIA"), 1u);
  // Keys are cut to 30 characters: a 40-character key finds its first 30.
  std::string k40(40, 'k');
  AddKey(fb, 1, 7, k40);
  ASSERT_TRUE(IsamSuccess) << IsamError;
  std::int32_t ref = 0;
  // The search key is cut to 30 characters too, so the extra 'z's do not matter.
  FindKey(fb, 1, ref, std::string(30, 'k') + "zzzzzzzzzz");
  EXPECT_TRUE(IsamSuccess);
  EXPECT_EQ(ref, 7);
  CloseFileBlock(fb);
}

TEST_F(IsamEntryTest, InitBtreeReportsAnEngineAlreadyStarted) {
  test_support::RecordingHost host;
  SetCommandLine({"prog", "/network"});
  EXPECT_FALSE(InitBtree());  // the fixture started the engine
  EXPECT_EQ(IsamError, 10450);
  // The full message is longer than 160 bytes; MyMsg and the message box get only its first 160
  // bytes, converted from Windows-1252 to UTF-8 for the box.
  const std::string full =
      "IsamDosError:   0 IsamError: 10450 IsamErrorClass:  4"
      "Ej tillr\xE4"
      "ckligt minne vid initiering av BTREE!eller, Fel n\xE4tverk. Kan endast k\xF6ras lokalt!"
      "eller, Arbetsstationens nummer f\xF6r h\xF6gt >50 eller >r";
  EXPECT_EQ(InitBtreeMessage(), full);
  EXPECT_EQ(shell::MyMsg.str(), full.substr(0, 160));
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].caption, "info");
  EXPECT_EQ(host.boxes[0].text, platform::Win1252ToUtf8(Win1252View(full).substr(0, 160)));
  fault::SimulateRestart();
  // After a restart InitBtree starts the engine; the station count follows the command line, 0
  // without /network.
  EXPECT_TRUE(InitBtree());
  EXPECT_EQ(IsamStations(), 50) << "/network holds /NET";
  fault::SimulateRestart();
  SetCommandLine({"prog"});
  EXPECT_TRUE(InitBtree());
  EXPECT_EQ(IsamStations(), 0);
}

}  // namespace
