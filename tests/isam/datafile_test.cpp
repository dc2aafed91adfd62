// The data file: creation, the header bytes, record numbering and the free
// chain, the range checks, and the update mark outside save mode.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include "isam/internal.h"
#include "isam_test_util.h"

namespace {

using namespace isam;
using isam_test::EngineTest;
using isam_test::Keys;
using isam_test::ReadBytes;
using isam_test::WriteBytes;

class DataFileTest : public EngineTest {
 protected:
  FileBlock* Open(const std::string& name, bool save = true) {
    FileBlock* fb = nullptr;
    OpenFileBlock(fb, name, false, false, save, false);
    EXPECT_TRUE(IsamSuccess) << IsamError;
    return fb;
  }
  std::int32_t Add(FileBlock* fb, int tag) {
    std::string rec(fb->desc[0].Length, '\0');
    rec[4] = char(tag);
    std::int32_t no = 0;
    AddRec(fb, no, rec.data());
    EXPECT_TRUE(IsamSuccess) << IsamError;
    return no;
  }
};

TEST_F(DataFileTest, CreateRefusesBadArgumentsAndLaysOutSlotZero) {
  struct Case {
    int recLength, nrOfKeys, keyLength, error;
  };
  for (Case c : {Case{20, 0, 10, 10020}, Case{21, 101, 10, 10050}, Case{20, 101, 10, 10050},
                 Case{40, 1, 0, 10055}, Case{40, 1, 31, 10055}}) {
    std::string name = Path("bad");
    KeyDescriptions kd = Keys({{c.keyLength, false}});
    MakeFileBlock(name, c.recLength, c.nrOfKeys, kd);
    EXPECT_EQ(IsamError, c.error) << c.recLength << "/" << c.nrOfKeys << "/" << c.keyLength;
    EXPECT_FALSE(isam_test::fs::exists(name + ".DAT"));
    EXPECT_FALSE(isam_test::fs::exists(name + ".IX"));
  }

  std::string name = Path("new");
  MakeFileBlock(name, 24, 0, {});
  ASSERT_TRUE(IsamSuccess);
  std::string dat = ReadBytes(name + ".DAT");
  ASSERT_EQ(dat.size(), 24u);
  const std::string header("\xFF\xFF\xFF\xFF\0\0\0\0\0\0\0\0\x18\0\0\0\0\0\0\0\0\0\0\0", 24);
  EXPECT_EQ(dat, header);
  EXPECT_FALSE(isam_test::fs::exists(name + ".IX")) << "no index file without indexes";
  EXPECT_FALSE(isam_test::fs::exists(name + ".DIA"));

  FileBlock* fb = Open(name, false);  // no index file and no journal needed
  EXPECT_EQ(UsedRecs(fb), 0);
  EXPECT_EQ(FileLen(fb), 1);
  CloseFileBlock(fb);
}

TEST_F(DataFileTest, NumbersComeFromTheFreeChainAsAStack) {
  std::string name = Path("recs");
  MakeFileBlock(name, 32, 0, {});
  FileBlock* fb = Open(name);
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(Add(fb, i), i);
  DeleteRec(fb, 3);
  DeleteRec(fb, 5);
  ASSERT_TRUE(IsamSuccess);
  EXPECT_EQ(UsedRecs(fb), 4);
  EXPECT_EQ(FileLen(fb), 7);
  // A deleted record starts with the chain's head at its deletion.
  std::string rec(32, '\0');
  GetRec(fb, 3, rec.data());
  EXPECT_EQ(GetDword(reinterpret_cast<unsigned char*>(rec.data())), -1);
  GetRec(fb, 5, rec.data());
  EXPECT_EQ(GetDword(reinterpret_cast<unsigned char*>(rec.data())), 3);
  EXPECT_EQ(rec[4], 5) << "the rest of a deleted record keeps its bytes";
  EXPECT_EQ(Add(fb, 50), 5);
  EXPECT_EQ(Add(fb, 30), 3);
  EXPECT_EQ(Add(fb, 70), 7);
  EXPECT_EQ(isam_test::fs::file_size(name + ".DAT"), 8u * 32);
  EXPECT_EQ(isam_test::fs::file_size(name + ".DIA"), 1u) << "journal empty after each operation";

  struct Case {
    std::int32_t rec;
    int error;
  };
  for (Case c : {Case{0, 10135}, Case{8, 10135}, Case{-1, 10135}}) {
    DeleteRec(fb, c.rec);
    EXPECT_EQ(IsamError, c.error);
  }
  PutRec(fb, 0, rec.data());
  EXPECT_EQ(IsamError, 10130);
  PutRec(fb, 9, rec.data());
  EXPECT_EQ(IsamError, 10135) << "slots never handed out are refused";
  EXPECT_EQ(UsedRecs(fb), 7);
  GetRec(fb, 99, rec.data());
  EXPECT_EQ(IsamError, 10070);

  rec.assign(32, 'r');
  PutRec(fb, 2, rec.data());
  EXPECT_TRUE(IsamSuccess);
  CloseFileBlock(fb);
  fb = Open(name);
  std::string back(32, '\0');
  GetRec(fb, 2, back.data());
  EXPECT_EQ(back, rec);
  EXPECT_EQ(UsedRecs(fb), 7);
  CloseFileBlock(fb);
  EXPECT_TRUE(isam_test::Sound(name));
}

TEST_F(DataFileTest, UpdateMarkOutsideSaveModeAndItsRefusal) {
  std::string name = Path("mark");
  MakeFileBlock(name, 32, 1, Keys({{8, false}}));
  FileBlock* fb = Open(name, false);
  EXPECT_FALSE(isam_test::fs::exists(name + ".DIA"));
  std::int32_t no = Add(fb, 1);
  AddKey(fb, 1, no, "abc");
  ASSERT_TRUE(IsamSuccess);
  EXPECT_EQ(ReadBytes(name + ".DAT")[20], 1) << "changes not yet written back";
  // A run that stops here leaves the mark: the next open refuses the fileblock.
  std::string snapshot = ReadBytes(name + ".DAT");
  CloseFileBlock(fb);
  EXPECT_EQ(ReadBytes(name + ".DAT")[20], 0);
  EXPECT_TRUE(isam_test::Sound(name));
  fb = Open(name);
  std::int32_t ref = 0;
  FindKey(fb, 1, ref, "abc");
  EXPECT_EQ(ref, no);
  CloseFileBlock(fb);

  WriteBytes(name + ".DAT", snapshot);
  OpenFileBlock(fb, name, false, false, true, false);
  EXPECT_EQ(IsamError, 10010);
  EXPECT_EQ(fb, nullptr);
}

TEST_F(DataFileTest, IndexFileInAnotherFolder) {
  isam_test::fs::create_directories(Path("reg"));
  isam_test::fs::create_directories(Path("ix"));
  std::string name = Path("reg/giro") + ";" + Path("ix/giro");
  MakeFileBlock(name, 32, 1, Keys({{5, false}}));
  ASSERT_TRUE(IsamSuccess);
  FileBlock* fb = Open(name);
  AddKey(fb, 1, 1, "x");
  CloseFileBlock(fb);
  EXPECT_TRUE(isam_test::fs::exists(Path("reg/giro.DAT")));
  EXPECT_TRUE(isam_test::fs::exists(Path("reg/giro.DIA")));
  EXPECT_TRUE(isam_test::fs::exists(Path("ix/giro.IX")));
  EXPECT_FALSE(isam_test::fs::exists(Path("reg/giro.IX")));
  EXPECT_TRUE(isam_test::Sound(name));
}

TEST_F(DataFileTest, ExitIsamStaysStartedWhenACloseFails) {
  std::string name = Path("exit");
  MakeFileBlock(name, 32, 0, {});
  Open(name);
  fault::FailCall(1);  // the first close
  ExitIsam();
  fault::Disarm();
  EXPECT_EQ(IsamError, 10160);
  EXPECT_EQ(IsamDosError, fileio::kWinGeneralFailure) << "the failed close's own code";
  EXPECT_TRUE(IsamStarted());
  EXPECT_TRUE(detail::OpenList().empty()) << "the handle is freed all the same";
  ExitIsam();
  EXPECT_TRUE(IsamSuccess);
  EXPECT_FALSE(IsamStarted());
}

TEST_F(DataFileTest, WithoutSaveModeAFoundJournalIsCheckedAndDeleted) {
  std::string name = Path("nj");
  MakeFileBlock(name, 32, 0, {});
  FileBlock* fb = Open(name);
  CloseFileBlock(fb);
  ASSERT_TRUE(isam_test::fs::exists(name + ".DIA"));
  // Read-only keeps it; a writable open without save mode deletes it.
  OpenFileBlock(fb, name, false, true, true, false);
  ASSERT_TRUE(IsamSuccess);
  EXPECT_TRUE(fb->readOnly);
  EXPECT_FALSE(fb->saveMode);
  CloseFileBlock(fb);
  EXPECT_TRUE(isam_test::fs::exists(name + ".DIA"));
  fb = Open(name, false);
  CloseFileBlock(fb);
  EXPECT_FALSE(isam_test::fs::exists(name + ".DIA"));
}

TEST_F(DataFileTest, AFailedOpenLeavesNoJournalItMade) {
  // Which files exist before a save-mode open that must fail: the open leaves
  // exactly those behind (a journal it made for nothing is removed again; one
  // that was there stays).
  struct Case {
    const char* what;
    bool dat, ix, dia;
    std::int32_t error;
  };
  for (Case c : {Case{"no files at all", false, false, false, 9903},
                 Case{"no index file", true, false, false, 10010},
                 Case{"only an old journal", false, false, true, 9903}}) {
    std::string name = Path("gone");
    MakeFileBlock(name, 32, 1, Keys({{4, false}}));
    ASSERT_TRUE(IsamSuccess);
    if (!c.dat) isam_test::fs::remove(name + ".DAT");
    if (!c.ix) isam_test::fs::remove(name + ".IX");
    if (c.dia) WriteBytes(name + ".DIA", std::string(1, '\0'));
    FileBlock* fb = nullptr;
    OpenFileBlock(fb, name, false, false, true, false);
    EXPECT_FALSE(IsamSuccess) << c.what;
    EXPECT_EQ(IsamError, c.error) << c.what;
    EXPECT_EQ(fb, nullptr) << c.what;
    EXPECT_EQ(isam_test::fs::exists(name + ".DAT"), c.dat) << c.what;
    EXPECT_EQ(isam_test::fs::exists(name + ".IX"), c.ix) << c.what;
    EXPECT_EQ(isam_test::fs::exists(name + ".DIA"), c.dia) << c.what;
    isam_test::fs::remove(name + ".DAT");
    isam_test::fs::remove(name + ".DIA");
  }
}

// A fileblock held open, by this process or by another station (an exclusive
// lock on any one of its files), is not replaced: creating fails with 10140,
// the files keep their bytes and names, and the holder goes on working.
TEST_F(DataFileTest, CreatingOverAHeldFileblockDestroysNothing) {
  std::string name = Path("held");
  MakeFileBlock(name, 32, 1, Keys({{10, false}}));
  ASSERT_TRUE(IsamSuccess);
  FileBlock* fb = Open(name);
  Add(fb, 1);
  AddKey(fb, 1, 1, "a");
  ASSERT_TRUE(IsamSuccess);
  auto inode = [](const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
  };
  const std::string exts[] = {".DAT", ".IX", ".DIA"};
  auto files = [&] {
    // Inode and a digest of the bytes: the same files with the same contents.
    std::vector<std::pair<ino_t, std::size_t>> v;
    for (const auto& e : exts) {
      v.emplace_back(inode(name + e), std::hash<std::string>{}(ReadBytes(name + e)));
    }
    return v;
  };
  auto before = files();
  MakeFileBlock(name, 32, 1, Keys({{10, false}}));
  EXPECT_EQ(IsamError, 10140);
  EXPECT_EQ(IsamDosError, fileio::kWinSharingViolation);
  EXPECT_EQ(files(), before);
  Add(fb, 2);
  CloseFileBlock(fb);
  ASSERT_TRUE(IsamSuccess);
  EXPECT_TRUE(isam_test::Sound(name, false));

  for (const auto& held : exts) {
    SCOPED_TRACE(held);
    int fd = ::open((name + held).c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    before = files();
    MakeFileBlock(name, 32, 1, Keys({{10, false}}));
    EXPECT_EQ(IsamError, 10140);
    EXPECT_EQ(files(), before);
    ::close(fd);
  }
  fb = Open(name);
  EXPECT_EQ(UsedRecs(fb), 2);
  CloseFileBlock(fb);

  // Once nobody holds it, the fileblock is replaced as before.
  MakeFileBlock(name, 32, 1, Keys({{10, false}}));
  ASSERT_TRUE(IsamSuccess) << IsamError;
  fb = Open(name);
  EXPECT_EQ(UsedRecs(fb), 0);
  CloseFileBlock(fb);
}

// Creating a file takes its lock before it empties it: a file that another
// holder has open keeps its bytes.
TEST_F(DataFileTest, CreateTruncateOfALockedFileLeavesItsBytes) {
  std::string path = Path("locked.DAT");
  WriteBytes(path, "contents");
  int fd = ::open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  FileEntry f;
  fileio::Status s = fileio::Open(f, path, fileio::OpenMode::kCreateTruncate, false);
  EXPECT_EQ(s.error, 10140);
  EXPECT_FALSE(f.open());
  EXPECT_EQ(ReadBytes(path), "contents");
  ::close(fd);
  s = fileio::Open(f, path, fileio::OpenMode::kCreateTruncate, false);
  ASSERT_TRUE(s);
  EXPECT_EQ(ReadBytes(path), "");
  fileio::Close(f);
}

// A failed open closes what it had opened; a failing close there is ignored
// and adds no operating-system code to the open's own failure.
TEST_F(DataFileTest, FailedOpenReportsOnlyItsOwnFailure) {
  std::string name = Path("marked");
  MakeFileBlock(name, 32, 1, Keys({{10, false}}));
  ASSERT_TRUE(IsamSuccess);
  std::string dat = ReadBytes(name + ".DAT");
  dat[20] = 1;  // left with unsaved changes
  WriteBytes(name + ".DAT", dat);
  // A journal of its own: one that the open made would be removed again by
  // the failed open, and every open would then differ in its calls.
  WriteBytes(name + ".DIA", std::string(1, '\0'));
  FileBlock* fb = nullptr;
  fault::StartCounting();
  OpenFileBlock(fb, name, false, false, true, false);
  std::int64_t calls = fault::Calls();
  ASSERT_EQ(IsamError, 10010);
  ASSERT_EQ(IsamDosError, 0);
  for (std::int64_t n = calls; n > calls - 3; --n) {  // the closes come last
    SCOPED_TRACE(n);
    fault::FailCall(n);
    OpenFileBlock(fb, name, false, false, true, false);
    EXPECT_TRUE(fault::Failed());
    fault::Disarm();
    EXPECT_EQ(fb, nullptr);
    EXPECT_EQ(IsamError, 10010);
    EXPECT_EQ(IsamDosError, 0);
  }
}

}  // namespace
