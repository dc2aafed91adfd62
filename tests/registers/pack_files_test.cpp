#include "registers/pack_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "base/dates.h"
#include "base/messages.h"
#include "config/konfig.h"
#include "isam/checker.h"
#include "isam/file_io.h"
#include "registers/pack_fixture.h"
#include "support/global_state.h"
#include "support/recording_host.h"

namespace registers {
namespace {

using packing::PaketBuf;
using packing::SkickaBuf;

class PackFilesTest : public PackFilesFixture {
 protected:
  PackFilesTest() : PackFilesFixture(/*open_files=*/false) {}

  // The checker reads the files of an open fileblock as they stand on disk.
  bool Sound(const char* base) { return isam::CheckFileBlock(PackFileName(base), true).sound(); }
};

TEST_F(PackFilesTest, OpeningWithoutCreatingLeavesAnEmptyDirectoryClosed) {
  OpenPackFiles(false);
  EXPECT_FALSE(FilesOpen);
  // The failed opens leave nothing behind, not even a journal.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  ClosePackFiles();  // closing closed files does nothing
  OpenPackFiles(true);
  EXPECT_TRUE(FilesOpen);
  for (const char* f : {"paket.DAT", "paket.IX", "skicka.DAT", "skicka.IX"}) {
    EXPECT_TRUE(std::filesystem::exists(dir.path() + "/" + f)) << f;
  }
  // A newly cleared shipment: empty number, today's date, everything else zero.
  EXPECT_TRUE(SkickaBuf.Lnr.empty());
  EXPECT_EQ(SkickaBuf.Date, "2024-04-08");
  EXPECT_EQ(SkickaBuf.npakets, 0);
  EXPECT_EQ(SkickaBuf.prec, 0);
  EXPECT_EQ(SkickaBuf.pakets[999].prec, 0);
  for (const auto& a : SkickaBuf.adr) EXPECT_TRUE(a.empty());
}

TEST_F(PackFilesTest, NumbersFollowRecordsAndFreedNumbersAreReused) {
  OpenPackFiles(true);
  EXPECT_EQ(AddCarton("Liten"), 1);
  EXPECT_EQ(PaketBuf.Lnr, "0001");
  EXPECT_EQ(AddCarton("Mellan"), 2);
  EXPECT_EQ(AddCarton("Stor"), 3);

  PaketDel(isam::FindRtn, "0002", 0, true);
  EXPECT_TRUE(isam::IsamSuccess);
  EXPECT_EQ(shell::MyMsg, "Kartong \"Mellan\", raderad...");
  EXPECT_EQ(AddCarton("Ny"), 2);
  EXPECT_EQ(PaketBuf.Lnr, "0002");

  std::int32_t rc = 0;
  bool exst = false;
  bool end = false;
  PaketFixt(isam::FindRtn, "0002", rc, exst, end);
  EXPECT_TRUE(exst);
  EXPECT_EQ(rc, 2);
  EXPECT_EQ(PaketBuf.pnamn, "Ny");
  EXPECT_TRUE(Sound("paket"));
}

TEST_F(PackFilesTest, WalkingByRecordNumberPassesDeletedRecords) {
  OpenPackFiles(true);
  for (const char* n : {"a", "b", "c", "d"}) AddCarton(n);
  PaketDel(isam::RcRtn, "", 2, true);
  PaketDel(isam::RcRtn, "", 3, true);
  std::vector<std::string> live;
  std::int32_t r = 1;
  for (;; ++r) {
    std::int32_t rc = r;
    bool exst = false;
    bool end = false;
    PaketFixt(isam::RcRtn, "", rc, exst, end);
    if (end) break;
    if (exst) live.push_back(PaketBuf.pnamn.str());
  }
  EXPECT_EQ(live, (std::vector<std::string>{"a", "d"}));
  EXPECT_EQ(r, isam::FileLen(PaketFB));

  struct Case {
    isam::FixtRtnTypes rtn;
    std::int32_t rc;
    bool exst, end;
  } cases[] = {
      {isam::ClearRtn, 4, false, true},  // always the end
      {isam::RcRtn, 0, false, true},     // record 0 is no record
      {isam::RcRtn, 99, false, true},    // beyond the file
      {isam::RcRtn, 2, false, false},    // deleted: absent, but not the end
      {isam::RcRtn, 4, true, false},
  };
  for (const Case& c : cases) {
    std::int32_t rc = c.rc;
    bool exst = !c.exst;
    bool end = !c.end;
    PaketFixt(c.rtn, "", rc, exst, end);
    EXPECT_EQ(exst, c.exst) << c.rtn << " " << c.rc;
    EXPECT_EQ(end, c.end) << c.rtn << " " << c.rc;
  }
}

TEST_F(PackFilesTest, KeyWalkAndDeletionByNumberOrKey) {
  OpenPackFiles(true);
  for (int i = 0; i < 3; ++i) {
    ClearSkickaBuf();
    SkickaBuf.Date = "2024-04-0" + std::to_string(i + 1);
    std::int32_t rec = 0;
    SkickaAdd(true, rec);
    ASSERT_EQ(rec, i + 1);
  }
  std::int32_t rc = 0;
  bool exst = false;
  bool end = false;
  SkickaFixt(isam::ClearRtn, "", rc, exst, end);
  std::vector<std::int32_t> order;
  for (;;) {
    SkickaFixt(isam::NextRtn, "", rc, exst, end);
    if (end) break;
    order.push_back(rc);
  }
  EXPECT_EQ(order, (std::vector<std::int32_t>{1, 2, 3}));

  SkickaDel(isam::RcRtn, "", 2, true);
  EXPECT_EQ(shell::MyMsg, "S\xE4ndningen \"2024-04-02\", raderad...");
  // Deleting the same number again changes nothing.
  shell::MyMsg = "";
  SkickaDel(isam::RcRtn, "", 2, true);
  EXPECT_FALSE(isam::IsamSuccess);
  EXPECT_TRUE(shell::MyMsg.empty());
  for (std::int32_t bad : {0, -1, 50}) {
    SkickaDel(isam::RcRtn, "", bad, true);
    EXPECT_FALSE(isam::IsamSuccess) << bad;
  }
  SkickaDel(isam::FindRtn, "0009", 0, true);
  EXPECT_FALSE(isam::IsamSuccess);
  EXPECT_TRUE(Sound("skicka"));
}

TEST_F(PackFilesTest, ChangedRecordIsRewrittenUnderItsKey) {
  OpenPackFiles(true);
  std::int32_t rec = AddCarton("Gammal");
  // A change: the key is removed, the record rewritten and the key added again.
  PaketDel(isam::RcRtn, "", rec, false);
  PaketBuf.pnamn = "Ny";
  PaketAdd(false, rec);
  EXPECT_TRUE(isam::IsamSuccess);
  std::int32_t rc = 0;
  bool exst = false;
  bool end = false;
  PaketFixt(isam::FindRtn, "0001", rc, exst, end);
  EXPECT_TRUE(exst);
  EXPECT_EQ(PaketBuf.pnamn, "Ny");
  EXPECT_TRUE(Sound("paket"));
}

// A store and a delete of either register each reach the disk as one journal
// cycle: the journal, the data file and the index flushed once and the
// journal emptied once (4 flushes), never a record without its key. (A
// delete that frees an index page flushes the journal once more before the
// page's free-chain link is written, so the register keeps a second record.)
TEST_F(PackFilesTest, AStoreAndADeleteAreEachOneJournalCycle) {
  OpenPackFiles(true);
  struct Case {
    const char* base;
    void (*add)(bool, std::int32_t&);
    void (*del)(isam::FixtRtnTypes, std::string_view, std::int32_t, bool);
  };
  for (const Case& c : {Case{"paket", PaketAdd, PaketDel}, Case{"skicka", SkickaAdd, SkickaDel}}) {
    SCOPED_TRACE(c.base);
    std::int32_t rec = 0;
    c.add(true, rec);
    std::int64_t flushes = isam::fileio::FlushCount();
    c.add(true, rec);
    EXPECT_TRUE(isam::IsamSuccess);
    EXPECT_EQ(isam::fileio::FlushCount() - flushes, 4);
    EXPECT_TRUE(Sound(c.base));
    flushes = isam::fileio::FlushCount();
    c.del(isam::FindRtn, "0001", 0, true);
    EXPECT_TRUE(isam::IsamSuccess);
    EXPECT_EQ(isam::fileio::FlushCount() - flushes, 4);
    EXPECT_TRUE(Sound(c.base));
  }
}

TEST_F(PackFilesTest, TheLimitOf1999LiveRecords) {
  OpenPackFiles(true);
  for (int i = 0; i < kMaxLiveRecords - 1; ++i) AddCarton("x");
  EXPECT_FALSE(PaketFull());
  EXPECT_EQ(AddCarton("sista"), 1999);
  EXPECT_TRUE(PaketFull());
  packing::ClearPaketBuf();
  std::int32_t rec = 7;
  PaketAdd(true, rec);
  EXPECT_FALSE(isam::IsamSuccess);
  EXPECT_EQ(rec, 0);
  EXPECT_EQ(shell::MyMsg, "Maxantalet [2000] uppn\xE5tt. Kan ej addera!");
  EXPECT_EQ(isam::UsedRecs(PaketFB), 1999);
}

TEST_F(PackFilesTest, CreatingAgainKeepsExistingRecordsAndClosingClosesBoth) {
  OpenPackFiles(true);
  AddCarton("kvar");
  ClosePackFiles();
  OpenPackFiles(true);
  EXPECT_EQ(isam::UsedRecs(PaketFB), 1);
  // With only the shipment file present the carton file stays closed, and
  // the shipment file is still closed cleanly afterwards.
  ClosePackFiles();
  std::filesystem::remove(PackFileName("paket") + ".DAT");
  OpenPackFiles(false);
  EXPECT_FALSE(FilesOpen);
  ClosePackFiles();
  isam::FileBlock* fb = nullptr;
  isam::OpenFileBlock(fb, PackFileName("skicka"));
  EXPECT_TRUE(isam::IsamSuccess) << isam::IsamError;
  isam::CloseFileBlock(fb);
}

// A register file of another record length would fill PaketBuf or SkickaBuf
// past their ends at every read: it is refused like a damaged header, and
// only the confirmed creation replaces it.
TEST_F(PackFilesTest, FileOfAnotherRecordLengthIsRefused) {
  for (const char* base : {"paket", "skicka"}) {
    SCOPED_TRACE(base);
    isam::MakeFileBlock(PackFileName("paket"), sizeof(packing::PaketRec), 1, PackKeys);
    isam::MakeFileBlock(PackFileName("skicka"), sizeof(packing::SkickaRec), 1, PackKeys);
    isam::MakeFileBlock(PackFileName(base), 9000, 1, PackKeys);
    const bool paket = std::string(base) == "paket";
    OpenPackFiles(false);
    EXPECT_EQ(paket ? PaketFB : SkickaFB, nullptr);
    if (paket) {
      EXPECT_FALSE(FilesOpen);
      EXPECT_EQ(isam::IsamError, 10011);
    }
    ClosePackFiles();
    // Nor is it created over: it may be another program's file, and only
    // a register none of whose files is there is made.
    const auto size = std::filesystem::file_size(PackFileName(base) + ".DAT");
    OpenPackFiles(true);
    EXPECT_EQ(paket ? PaketFB : SkickaFB, nullptr);
    EXPECT_EQ(std::filesystem::file_size(PackFileName(base) + ".DAT"), size);
    const PackFileState state = PackFilesState()[paket ? 1 : 0];
    EXPECT_EQ(std::string(state.base), base);
    EXPECT_TRUE(state.existed);
    EXPECT_FALSE(state.created);
    EXPECT_FALSE(state.open);
    EXPECT_EQ(state.error, 10011);
    EXPECT_NE(paket ? SkickaFB : PaketFB, nullptr);  // the other one opens as it is
    ClosePackFiles();
    for (const char* ext : {".DAT", ".IX", ".DIA"})
      std::filesystem::remove(PackFileName(base) + ext);
  }
}

TEST(PackInitTest, ShortMemoryIsReportedAndAnswered) {
  test_support::GlobalState state;
  test_support::RecordingHost host;
  platform::MemoryStatus m;
  m.free_address_space = 1000;
  host.memory = m;
  EXPECT_FALSE(PackInit());
  EXPECT_EQ(shell::MyMsg, "Minnet slut vid allokering av \"SkickaRec\"");
  PackExit();
  EXPECT_FALSE(isam::IsamStarted());
}

}  // namespace
}  // namespace registers
