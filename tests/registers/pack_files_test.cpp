#include "registers/pack_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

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

// The parcels of a split shipment, as the shipment dialog leaves them for
// the store: a plan of `counts` per parcel over list entry 0, in carton
// `rec`.
std::vector<KolliRec> Parcels(std::int32_t rec, std::int32_t inner, std::vector<int> counts) {
  std::vector<KolliRec> out(counts.size());
  for (std::size_t k = 0; k < counts.size(); ++k) {
    std::memset(&out[k], 0, sizeof out[k]);
    out[k].prec = rec;
    out[k].pakets[0] = {inner, counts[k]};
    out[k].antal = counts[k];
    out[k].bruttovikt = 1000 * (static_cast<int>(k) + 1);
  }
  return out;
}

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Files written before parcels: they open, read and answer every question
// about parcels without a byte changing and without a parcel file; the
// first split stored makes the parcel file, sound, and leaves the other
// shipments' bytes alone.
TEST_F(PackFilesTest, OldFilesOpenUnchangedAndTheParcelFileComesWithTheFirstSplit) {
  const std::vector<std::string> files = {"paket.DAT", "paket.IX", "skicka.DAT", "skicka.IX"};
  std::vector<std::string> before;
  for (const std::string& f : files) {
    std::filesystem::copy_file(std::string(BOLVIKEN_TEST_DATA) + "/pack_old/" + f,
                               dir.path() + "/" + f);
    before.push_back(FileBytes(dir.path() + "/" + f));
  }
  OpenPackFiles(false);
  ASSERT_TRUE(FilesOpen);
  EXPECT_FALSE(PackFileExists("kolli"));
  for (std::int32_t rec = 1; rec <= 3; ++rec) {
    bool exst = false, end = false;
    std::int32_t rc = rec;
    SkickaFixt(isam::RcRtn, "", rc, exst, end);
    ASSERT_TRUE(exst);
    EXPECT_EQ(SkickaBuf.kolli, 0);
    EXPECT_EQ(packing::ShipmentDamage(SkickaBuf), "");
    EXPECT_TRUE(StoredSplit(SkickaBuf).empty());
    // Stored again as the register stores an unchanged record.
    SkickaPut(rc);
  }
  std::map<std::int32_t, ShipmentRef> inUse;
  EXPECT_TRUE(CartonsInUse(inUse));
  ClosePackFiles();
  for (std::size_t i = 0; i < files.size(); ++i)
    EXPECT_EQ(FileBytes(dir.path() + "/" + files[i]), before[i]) << files[i];
  EXPECT_FALSE(PackFileExists("kolli"));

  // Shipment 3 (8 "Sko" and a "Liten", no carton holds them) split in two
  // "Stor" (carton 3).
  OpenPackFiles(false);
  bool exst = false, end = false;
  std::int32_t rc = 3;
  SkickaFixt(isam::RcRtn, "", rc, exst, end);
  ASSERT_TRUE(exst);
  // The first carton with a count in parcel 1, the rest in parcel 2.
  std::vector<KolliRec> parcels = Parcels(3, 0, {0, 0});
  bool firstDone = false;
  for (int e = 0; e < packing::kInPaketEntries - 1; ++e) {
    const packing::InPaketItem item = SkickaBuf.pakets[e];
    if (item.prec <= 0 || item.antal <= 0) continue;
    parcels[firstDone ? 1 : 0].pakets[e] = item;
    firstDone = true;
  }
  for (KolliRec& k : parcels) k.antal = 1;
  SkickaBuf.prec = 3;
  SkickaParcels = parcels;
  SkickaPut(3);
  EXPECT_TRUE(PackFileExists("kolli"));
  EXPECT_TRUE(Sound("kolli"));
  SkickaFixt(isam::RcRtn, "", rc, exst, end);
  EXPECT_EQ(SkickaBuf.kolli, 2);
  const std::vector<KolliRec> split = StoredSplit(SkickaBuf);
  ASSERT_EQ(split.size(), 2u);
  EXPECT_EQ(split[0].key.str(), "0003/001");
  EXPECT_EQ(split[1].nr, 2);
  EXPECT_EQ(split[1].av, 2);
  ClosePackFiles();
  EXPECT_EQ(FileBytes(dir.path() + "/paket.DAT"), before[0]);
}

// Parcels are used only when they are the whole split of the shipment's
// list: as many as it names, numbered in order, each entry the shipment's
// carton, the counts adding up per entry.
TEST_F(PackFilesTest, StoredParcelsMustAddUpToTheList) {
  packing::SkickaRec s{};
  s.kolli = 2;
  s.pakets[0] = {7, 5};
  s.pakets[1] = {8, 1};
  auto whole = [] {
    std::vector<KolliRec> p = Parcels(3, 7, {3, 2});
    p[1].pakets[1] = {8, 1};
    for (std::size_t k = 0; k < p.size(); ++k) {
      p[k].nr = static_cast<std::int16_t>(k + 1);
      p[k].av = 2;
    }
    return p;
  };
  struct Case {
    const char* what;
    void (*change)(packing::SkickaRec&, std::vector<KolliRec>&);
    bool match;
  } cases[] = {
      {"whole", [](packing::SkickaRec&, std::vector<KolliRec>&) {}, true},
      {"one parcel missing", [](packing::SkickaRec&, std::vector<KolliRec>& p) { p.pop_back(); },
       false},
      {"the shipment names three",
       [](packing::SkickaRec& s, std::vector<KolliRec>&) { s.kolli = 3; }, false},
      {"a count short",
       [](packing::SkickaRec&, std::vector<KolliRec>& p) { p[0].pakets[0].antal = 2; }, false},
      {"the list changed",
       [](packing::SkickaRec& s, std::vector<KolliRec>&) { s.pakets[0].antal = 6; }, false},
      {"another carton in the entry",
       [](packing::SkickaRec& s, std::vector<KolliRec>&) { s.pakets[1].prec = 9; }, false},
      {"numbered out of order",
       [](packing::SkickaRec&, std::vector<KolliRec>& p) { std::swap(p[0].nr, p[1].nr); }, false},
      {"stored for another count",
       [](packing::SkickaRec&, std::vector<KolliRec>& p) { p[1].av = 3; }, false},
      {"no carton", [](packing::SkickaRec&, std::vector<KolliRec>& p) { p[0].prec = 0; }, false},
      {"a damaged count", [](packing::SkickaRec& s, std::vector<KolliRec>&) { s.kolli = -2; },
       false},
  };
  for (const Case& c : cases) {
    packing::SkickaRec shipment = s;
    std::vector<KolliRec> parcels = whole();
    c.change(shipment, parcels);
    EXPECT_EQ(StoredParcelsMatch(shipment, parcels), c.match) << c.what;
  }
}

// Storing replaces a shipment's parcels and leaves the others'; a store
// without a split removes them; a carton a parcel holds is in use; deleting
// the shipment deletes its parcels.
TEST_F(PackFilesTest, ParcelsAreReplacedKeptInUseAndDeletedWithTheirShipment) {
  OpenPackFiles(true);
  EXPECT_FALSE(PackFileExists("kolli"));  // made with the first split
  const std::int32_t inner = AddCarton("inner");
  const std::int32_t first = AddCarton("forsta");
  const std::int32_t second = AddCarton("andra");
  for (int n = 0; n < 2; ++n) {
    ClearSkickaBuf();
    SkickaBuf.pakets[0] = {inner, 5};
    SkickaBuf.prec = first;
    std::vector<KolliRec> parcels = Parcels(first, inner, {3, 2});
    parcels[1].prec = second;
    SkickaParcels = parcels;
    std::int32_t rec = 0;
    SkickaAdd(true, rec);
    ASSERT_TRUE(isam::IsamSuccess);
    EXPECT_EQ(SkickaBuf.kolli, 2);
  }
  EXPECT_TRUE(Sound("kolli"));
  std::map<std::int32_t, ShipmentRef> inUse;
  ASSERT_TRUE(CartonsInUse(inUse));
  EXPECT_EQ(inUse.count(second), 1u);

  // Shipment 1 split in three, then stored as one carton.
  bool exst = false, end = false;
  std::int32_t rc = 1;
  SkickaFixt(isam::RcRtn, "", rc, exst, end);
  SkickaParcels = Parcels(first, inner, {1, 2, 2});
  SkickaPut(1);
  std::vector<KolliRec> read;
  ASSERT_TRUE(ReadParcels("0001", read));
  EXPECT_EQ(read.size(), 3u);
  EXPECT_EQ(StoredSplit(SkickaBuf).size(), 3u);
  SkickaParcels = std::vector<KolliRec>{};
  SkickaPut(1);
  EXPECT_EQ(SkickaBuf.kolli, 0);
  ASSERT_TRUE(ReadParcels("0001", read));
  EXPECT_TRUE(read.empty());
  ASSERT_TRUE(ReadParcels("0002", read));
  EXPECT_EQ(read.size(), 2u);

  SkickaDel(isam::FindRtn, "0002", 0, true);
  ASSERT_TRUE(ReadParcels("0002", read));
  EXPECT_TRUE(read.empty());
  EXPECT_EQ(isam::UsedRecs(KolliFB), 0);
  EXPECT_TRUE(Sound("kolli"));
  ASSERT_TRUE(CartonsInUse(inUse));
  EXPECT_EQ(inUse.count(second), 0u);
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
