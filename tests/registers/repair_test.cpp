// Register repair on real files: the carton and shipment fileblocks made by
// the program's own record operations, then damaged the way disks and hands
// damage them, repaired, and read back through the engine's keys.
#include "registers/repair.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>

#include "base/text.h"
#include "giro/giro_file.h"
#include "isam/access.h"
#include "isam/checker.h"
#include "isam/format.h"
#include "labels/label_file.h"
#include "registers/pack_fixture.h"

namespace registers {
namespace {

namespace fs = std::filesystem;
using packing::PaketRec;
using packing::SkickaRec;

// 2024-04-08 10:00 local time stamps the copies.
std::time_t RepairTime() {
  std::tm tm{};
  tm.tm_year = 124, tm.tm_mon = 3, tm.tm_mday = 8, tm.tm_hour = 10, tm.tm_isdst = -1;
  return std::mktime(&tm);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Every file of a folder with its bytes.
std::map<std::string, std::string> Folder(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(dir)) {
    files[e.path().filename().string()] = ReadFile(e.path().string());
  }
  return files;
}

// Bytes `n` of some length, the same for the same seed.
std::string Garbage(std::size_t n, unsigned seed) {
  std::string s(n, '\0');
  for (char& c : s) {
    seed = seed * 1103515245u + 12345u;
    c = char(seed >> 16);
  }
  return s;
}

class RepairTest : public PackFilesFixture {
 protected:
  RepairTest() : PackFilesFixture(/*open_files=*/false) {}

 public:
  std::string Dir() const { return config::Global.datadir; }
  std::string File(const std::string& name) const { return Dir() + "/" + name; }

 protected:
  // Points the program at a folder of its own under the fixture's folder.
  void UseDir(const std::string& sub) {
    const std::string d = dir.path() + "/" + sub;
    fs::create_directories(d);
    std::memset(config::Global.datadir, 0, sizeof config::Global.datadir);
    std::memcpy(config::Global.datadir, d.data(), d.size());
  }

  // Four cartons with the second deleted, and two shipments that hold
  // cartons 1 and 3; the files closed again.
  void FillRegisters() {
    OpenPackFiles(true);
    ASSERT_TRUE(FilesOpen);
    AddCarton("Liten", 10, 10, 10);
    AddCarton("Mellan", 30, 20, 10);
    AddCarton("Stor", 40, 30, 20);
    AddCarton("J\xE4tte", 80, 60, 40);
    PaketDel(isam::RcRtn, "", 2, true);
    ASSERT_TRUE(isam::IsamSuccess);
    for (int i = 0; i < 2; ++i) {
      ClearSkickaBuf();
      packing::SkickaBuf.adr[0] = i ? "Kund B" : "Kund A";
      packing::SkickaBuf.npakets = 1;
      packing::SkickaBuf.pakets[0] = {i ? 3 : 1, 2};
      std::int32_t rec = 0;
      SkickaAdd(true, rec);
      ASSERT_TRUE(isam::IsamSuccess);
    }
    ClosePackFiles();
  }

  // Record `no` of a register's data file as it stands on disk.
  std::string Slot(const char* base, int recLength, int no) {
    return ReadFile(File(std::string(base) + ".DAT"))
        .substr(std::size_t(no) * recLength, recLength);
  }

  // The register after repair: sound with references, every entry of its
  // index in number order, each found by its key, each record the bytes
  // given. `live` maps record numbers to their expected bytes.
  void ExpectRegister(const char* base, const std::map<std::int32_t, std::string>& live) {
    SCOPED_TRACE(base);
    const isam::CheckReport check = isam::CheckFileBlock(PackFileName(base), true);
    EXPECT_TRUE(check.sound()) << check.Text();
    isam::FileBlock* fb = nullptr;
    isam::OpenFileBlock(fb, PackFileName(base));
    ASSERT_TRUE(isam::IsamSuccess) << isam::IsamError;
    EXPECT_EQ(isam::UsedRecs(fb), std::int32_t(live.size()));
    std::vector<std::pair<std::int32_t, std::string>> walked, expected;
    isam::ClearKey(fb, 1);
    for (;;) {
      std::int32_t ref = 0;
      IsamKeyStr key;
      isam::NextKey(fb, 1, ref, key);
      if (!isam::IsamSuccess) break;
      walked.emplace_back(ref, std::string(key.view()));
    }
    for (const auto& [no, bytes] : live) {
      expected.emplace_back(no, shell::IntZero(no, 4));
      std::int32_t ref = 0;
      isam::FindKey(fb, 1, ref, shell::IntZero(no, 4));
      EXPECT_TRUE(isam::IsamSuccess && ref == no) << no;
      std::string rec(bytes.size(), '\0');
      isam::GetRec(fb, no, rec.data());
      EXPECT_TRUE(rec == bytes) << "record " << no << " differs";
    }
    EXPECT_EQ(walked, expected);
    isam::CloseFileBlock(fb);
  }

  std::map<std::int32_t, std::string> LiveCartons() {
    return {{1, Slot("paket", sizeof(PaketRec), 1)},
            {3, Slot("paket", sizeof(PaketRec), 3)},
            {4, Slot("paket", sizeof(PaketRec), 4)}};
  }
  std::map<std::int32_t, std::string> LiveShipments() {
    return {{1, Slot("skicka", sizeof(SkickaRec), 1)}, {2, Slot("skicka", sizeof(SkickaRec), 2)}};
  }
};

// Whatever happened to the index and the journal, the data file alone gives
// back every live record at its number with its key; the copies hold the
// files as they were.
TEST_F(RepairTest, DamagedIndexOrJournalIsRebuiltFromTheDataFile) {
  const struct Case {
    const char* name;
    std::function<void(const std::string& base)> damage;
    bool journalHeld;
  } cases[] = {
      {"nothing damaged", [](const std::string&) {}, false},
      {"index deleted", [](const std::string& b) { fs::remove(b + ".IX"); }, false},
      {"index emptied", [](const std::string& b) { WriteFile(b + ".IX", ""); }, false},
      {"index garbage",
       [](const std::string& b) { WriteFile(b + ".IX", Garbage(fs::file_size(b + ".IX"), 7)); },
       false},
      {"journal garbage", [](const std::string& b) { WriteFile(b + ".DIA", Garbage(37, 3)); },
       true},
      {"index and journal deleted",
       [](const std::string& b) {
         fs::remove(b + ".IX");
         fs::remove(b + ".DIA");
       },
       false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseDir("case" + std::to_string(n++));
    FillRegisters();
    const auto cartons = LiveCartons();
    const auto shipments = LiveShipments();
    for (const char* base : {"paket", "skicka"}) c.damage(File(base));
    const auto before = Folder(Dir());

    const RepairReport report = RepairRegisters(Dir(), PackRepairTable(), RepairTime());
    ASSERT_TRUE(report.ok()) << report.Text();
    ASSERT_EQ(report.registers.size(), 2u);
    for (const auto& r : report.registers) {
      EXPECT_TRUE(r.setAside.empty()) << r.base;
      EXPECT_EQ(r.aside, "");
      EXPECT_EQ(r.journalHeld, c.journalHeld) << r.base;
      EXPECT_EQ(r.copy, r.base + "-kopia-20240408-100000");
      // Each file that was there is copied byte for byte.
      for (const char* ext : {".DAT", ".IX", ".DIA"}) {
        auto it = before.find(r.base + ext);
        if (it == before.end()) {
          EXPECT_FALSE(fs::exists(File(r.copy + ext))) << ext;
        } else {
          EXPECT_TRUE(ReadFile(File(r.copy + ext)) == it->second) << r.base << ext;
        }
      }
    }
    EXPECT_EQ(report.registers[0].slotsRead, 4);
    EXPECT_EQ(report.registers[0].rebuilt, 3);
    EXPECT_EQ(report.registers[0].deleted, 1);
    EXPECT_EQ(report.registers[1].rebuilt, 2);
    ExpectRegister("paket", cartons);
    ExpectRegister("skicka", shipments);

    // The program opens the repaired files and goes on numbering: the freed
    // number 2 is reused first.
    OpenPackFiles(false);
    ASSERT_TRUE(FilesOpen);
    EXPECT_EQ(AddCarton("Ny"), 2);
    ClosePackFiles();
    EXPECT_TRUE(isam::CheckFileBlock(PackFileName("paket"), true).sound());
  }
}

// What cannot be rebuilt is reported, one line per record, and kept in the
// set-aside fileblock in the order found; the rest is rebuilt around it.
TEST_F(RepairTest, UnsoundCutOffAndStrayRecordsAreSetAsideAndKept) {
  UseDir("d");
  FillRegisters();
  auto cartons = LiveCartons();
  const auto shipments = LiveShipments();
  const std::string dat = File("paket.DAT");
  std::string bytes = ReadFile(dat);
  const std::size_t L = sizeof(PaketRec);
  // Record 3 carries another record's running number.
  bytes[3 * L + offsetof(PaketRec, Lnr) + 4] = '9';
  const std::string unsound = bytes.substr(3 * L, L);
  cartons.erase(3);
  // A live record past the header's count (an AddRec whose header never got
  // written), and half a record behind it.
  std::string stray = cartons[4];
  stray[offsetof(PaketRec, Lnr) + 4] = '5';
  const std::string cut = stray.substr(0, L / 2);
  bytes += stray + cut;
  WriteFile(dat, bytes);
  // A shipment with a count no shipment can have.
  std::string ship = ReadFile(File("skicka.DAT"));
  const std::size_t S = sizeof(SkickaRec);
  ship[2 * S + offsetof(SkickaRec, npakets) + 1] = char(0x80);
  WriteFile(File("skicka.DAT"), ship);

  const RepairReport report = RepairRegisters(Dir(), PackRepairTable(), RepairTime());
  ASSERT_TRUE(report.ok()) << report.Text();
  EXPECT_EQ(report.Text(),
            "paket: 6 platser l\xE4sta, 2 poster byggda, 1 raderade, 3 lagda undan\n"
            "  post 3: l\xF6pnumret st\xE4mmer inte med posten\n"
            "  post 5: ligger efter filhuvudets sista post\n"
            "  post 6: posten \xE4r avklippt\n"
            "  kopia: paket-kopia-20240408-100000\n"
            "  undan: paket-undan-20240408-100000\n"
            "skicka: 2 platser l\xE4sta, 1 poster byggda, 0 raderade, 1 lagda undan\n"
            "  post 2: antalet paket \xE4r orimligt\n"
            "  kopia: skicka-kopia-20240408-100000\n"
            "  undan: skicka-undan-20240408-100000\n");
  ExpectRegister("paket", cartons);
  ExpectRegister("skicka", {{1, shipments.at(1)}});

  // The set-aside records, byte for byte (the cut-off one filled with zeros).
  const struct {
    const char* base;
    std::vector<std::string> records;
  } asides[] = {
      {"paket-undan-20240408-100000", {unsound, stray, cut + std::string(L - cut.size(), '\0')}},
      {"skicka-undan-20240408-100000", {ship.substr(2 * S, S)}},
  };
  for (const auto& a : asides) {
    SCOPED_TRACE(a.base);
    isam::FileBlock* fb = nullptr;
    isam::OpenFileBlock(fb, File(a.base));
    ASSERT_TRUE(isam::IsamSuccess) << isam::IsamError;
    EXPECT_EQ(isam::UsedRecs(fb), std::int32_t(a.records.size()));
    for (std::size_t i = 0; i < a.records.size(); ++i) {
      std::string rec(a.records[i].size(), '\0');
      isam::GetRec(fb, std::int32_t(i + 1), rec.data());
      EXPECT_TRUE(rec == a.records[i]) << "record " << i + 1;
    }
    isam::CloseFileBlock(fb);
  }
}

// Damage in a carton's or a shipment's weights and flags costs only those
// fields: they are cleared to "not known" and the record is rebuilt at its
// number with every other byte; sound weights stay as they were. A record
// unsound for another reason is set aside with its bytes as found.
TEST_F(RepairTest, DamagedWeightsAreClearedNotSetAside) {
  UseDir("d");
  FillRegisters();
  auto cartons = LiveCartons();
  auto shipments = LiveShipments();
  auto carton = [](std::string& bytes, const std::function<void(PaketRec&)>& change) {
    PaketRec r;
    std::memcpy(&r, bytes.data(), sizeof r);
    change(r);
    std::memcpy(bytes.data(), &r, sizeof r);
  };
  auto shipment = [](std::string& bytes, const std::function<void(SkickaRec&)>& change) {
    SkickaRec r;
    std::memcpy(&r, bytes.data(), sizeof r);
    change(r);
    std::memcpy(bytes.data(), &r, sizeof r);
  };
  // Each damaged record as written, and as repair must leave it.
  std::map<std::int32_t, std::string> damagedCartons = cartons, damagedShipments = shipments;
  carton(damagedCartons[1], [](PaketRec& r) {
    r.vikt = 350, r.maxlast = 15000, r.flaggor = packing::kFlagUpright;  // sound
  });
  carton(damagedCartons[3], [](PaketRec& r) {
    r.vikt = -1, r.maxlast = 2000, r.flaggor = packing::kFlagNotOuter | 0x40;
  });
  carton(damagedCartons[4],
         [](PaketRec& r) { r.maxlast = std::numeric_limits<std::int32_t>::min(); });
  shipment(damagedShipments[2],
           [](SkickaRec& r) { r.innervikt = 1000, r.bruttovikt = -5, r.utanvikt = 1; });
  cartons[1] = damagedCartons[1];
  cartons[3] = damagedCartons[3];
  carton(cartons[3], [](PaketRec& r) { r.vikt = 0, r.flaggor = packing::kFlagNotOuter; });
  carton(cartons[4], [](PaketRec& r) { r.maxlast = 0; });
  shipment(shipments[2], [](SkickaRec& r) { r.innervikt = r.bruttovikt = r.utanvikt = 0; });
  // A fifth carton with damaged weights whose running number is wrong too.
  std::string stray = damagedCartons[3];
  stray[offsetof(PaketRec, Lnr) + 4] = '9';

  auto write = [&](const char* base, std::size_t length,
                   const std::map<std::int32_t, std::string>& records) {
    std::string bytes = ReadFile(File(std::string(base) + ".DAT"));
    for (const auto& [no, rec] : records) bytes.replace(no * length, length, rec);
    WriteFile(File(std::string(base) + ".DAT"), bytes);
  };
  write("paket", sizeof(PaketRec), damagedCartons);
  write("skicka", sizeof(SkickaRec), damagedShipments);
  // Record 2 is free; the stray takes its slot as a live record.
  write("paket", sizeof(PaketRec), {{2, stray}});

  const RepairReport report = RepairRegisters(Dir(), PackRepairTable(), RepairTime());
  ASSERT_TRUE(report.ok()) << report.Text();
  EXPECT_EQ(report.Text(),
            "paket: 4 platser l\xE4sta, 3 poster byggda, 0 raderade, 1 lagda undan, 2 lagade\n"
            "  post 2: l\xF6pnumret st\xE4mmer inte med posten\n"
            "  post 3: vikten \xE4r negativ, ok\xE4nda flaggor, rensat till ok\xE4nt\n"
            "  post 4: maxlasten \xE4r negativ, rensat till ok\xE4nt\n"
            "  kopia: paket-kopia-20240408-100000\n"
            "  undan: paket-undan-20240408-100000\n"
            "skicka: 2 platser l\xE4sta, 2 poster byggda, 0 raderade, 0 lagda undan, 1 lagade\n"
            "  post 2: vikten \xE4r negativ, rensat till ok\xE4nt\n"
            "  kopia: skicka-kopia-20240408-100000\n");
  ExpectRegister("paket", cartons);
  ExpectRegister("skicka", shipments);
  isam::FileBlock* fb = nullptr;
  isam::OpenFileBlock(fb, File(report.registers[0].aside));
  ASSERT_TRUE(isam::IsamSuccess);
  std::string rec(sizeof(PaketRec), '\0');
  isam::GetRec(fb, 1, rec.data());
  EXPECT_TRUE(rec == stray) << "set aside as found, not mended";
  isam::CloseFileBlock(fb);

  // Repaired once, nothing is left to mend.
  const RepairReport again = RepairRegisters(Dir(), PackRepairTable(), RepairTime());
  ASSERT_TRUE(again.ok()) << again.Text();
  for (const auto& r : again.registers) EXPECT_TRUE(r.mended.empty()) << r.base;
}

// A register whose key is a name: the second record with a name already
// taken on the index without duplicates is set aside, never dropped; the
// index that allows duplicates would have taken it.
TEST_F(RepairTest, DuplicateKeyIsSetAsideNotDropped) {
  UseDir("d");
  constexpr int kLen = 32;
  auto text = [](const unsigned char* rec) {
    const char* p = reinterpret_cast<const char*>(rec) + 4;
    return std::string(p, strnlen(p, 10));
  };
  isam::KeyDescriptions kd{};
  kd[1].KeyLength = 10;
  kd[2].KeyLength = 3;
  kd[2].AllowDuplicates = 1;
  const std::vector<RepairRegister> table = {
      {"namn", kLen, 2, kd,
       [&](const unsigned char* rec, std::int32_t, std::vector<std::string>* keys) {
         const std::string name = text(rec);
         if (name.empty()) return std::string("namnet saknas");
         *keys = {name, name.substr(0, 1)};
         return std::string();
       }},
  };
  isam::MakeFileBlock(File("namn"), kLen, 2, kd);
  isam::FileBlock* fb = nullptr;
  isam::OpenFileBlock(fb, File("namn"));
  ASSERT_TRUE(isam::IsamSuccess);
  std::vector<std::string> records;
  for (const char* name : {"Anna", "Bo", "Anna", "Axel"}) {
    std::string rec(kLen, '\0');
    std::memcpy(rec.data() + 4, name, std::strlen(name));
    std::int32_t no = 0;
    isam::AddRec(fb, no, rec.data());
    records.push_back(rec);
  }
  isam::CloseFileBlock(fb);  // no keys at all: as if the index were lost

  const RepairReport report = RepairRegisters(Dir(), table, RepairTime());
  ASSERT_TRUE(report.ok()) << report.Text();
  ASSERT_EQ(report.registers[0].setAside,
            (std::vector<std::string>{"post 3: nyckeln \"Anna\" finns redan"}));
  EXPECT_EQ(report.registers[0].rebuilt, 3);
  EXPECT_TRUE(isam::CheckFileBlock(File("namn"), true).sound());

  isam::OpenFileBlock(fb, File("namn"));
  ASSERT_TRUE(isam::IsamSuccess);
  const struct {
    int index;
    std::vector<std::pair<std::int32_t, std::string>> entries;
  } indexes[] = {{1, {{1, "Anna"}, {4, "Axel"}, {2, "Bo"}}}, {2, {{1, "A"}, {4, "A"}, {2, "B"}}}};
  for (const auto& ix : indexes) {
    std::vector<std::pair<std::int32_t, std::string>> walked;
    isam::ClearKey(fb, ix.index);
    for (;;) {
      std::int32_t ref = 0;
      IsamKeyStr key;
      isam::NextKey(fb, ix.index, ref, key);
      if (!isam::IsamSuccess) break;
      walked.emplace_back(ref, std::string(key.view()));
    }
    EXPECT_EQ(walked, ix.entries) << "index " << ix.index;
  }
  EXPECT_EQ(isam::FileLen(fb), 5);  // slot 3 stays free for the next record
  isam::CloseFileBlock(fb);

  isam::OpenFileBlock(fb, File(report.registers[0].aside));
  ASSERT_TRUE(isam::IsamSuccess);
  std::string rec(kLen, '\0');
  isam::GetRec(fb, 1, rec.data());
  EXPECT_TRUE(rec == records[2]);
  isam::CloseFileBlock(fb);
}

// The label and giro registers are rebuilt by the same method, each record
// under the key its own file operations give it: found by that key after
// the repair, at its old number; a record whose text overruns its field is
// set aside. A giro register that was never made is absent, not a failure.
TEST_F(RepairTest, LabelAndGiroRegistersAreRebuiltUnderTheirOwnKeys) {
  UseDir("d");
  FillRegisters();
  labels::OpenEtikettFile(true);
  ASSERT_TRUE(labels::EtikettOpen);
  for (const char* text : {"Kund AB\r\nGatan 1", "", "BITMAP /bilder/logga.png", "Trasig"}) {
    std::memset(&labels::EtikettBuf, 0, sizeof labels::EtikettBuf);
    labels::EtikettBuf.Etk = text;
    std::int32_t rec = 0;
    labels::EtikettAdd(true, rec);
    ASSERT_TRUE(isam::IsamSuccess) << text;
  }
  labels::CloseEtikettFile();
  giro::OpenGiroFile(giro::plusgiro, true);
  ASSERT_TRUE(giro::GiroOpen);
  for (const char* lnr : {"", "2"}) {
    std::memset(&giro::GiroBuf, 0, sizeof giro::GiroBuf);
    giro::GiroBuf.Mottagare = "Elverket";
    giro::GiroBuf.Lnr = lnr;
    giro::SetFieldText(giro::GiroBuf.gtxt, sizeof giro::GiroBuf.gtxt, "Faktura 12");
    std::int32_t rec = 0;
    giro::GiroAdd(true, rec);
    ASSERT_TRUE(isam::IsamSuccess) << lnr;
  }
  giro::CloseGiroFile();
  // Label 4's length byte overruns its field; both indexes are lost.
  {
    std::string dat = ReadFile(File("Etikett.DAT"));
    dat[4 * labels::kEtikettRecLength + 4] = char(250);
    WriteFile(File("Etikett.DAT"), dat);
  }
  fs::remove(File("Etikett.IX"));
  WriteFile(File("giroP.IX"), Garbage(512, 7));

  const RepairReport report = RepairRegisters(Dir(), RegisterRepairTable(), RepairTime());
  ASSERT_TRUE(report.ok()) << report.Text();
  const std::string text = report.Text();
  for (const char* line :
       {"Etikett: 4 platser l\xE4sta, 3 poster byggda, 0 raderade, 1 lagda undan\n",
        "  post 4: texten \xE4r l\xE4ngre \xE4n sitt f\xE4lt\n",
        "  undan: Etikett-undan-20240408-100000\n",
        "giroP: 2 platser l\xE4sta, 2 poster byggda, 0 raderade, 0 lagda undan\n",
        "giroB: finns inte, inget att reparera\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  }
  for (const char* base : {"Etikett", "giroP"}) {
    const isam::CheckReport check = isam::CheckFileBlock(File(base), true);
    EXPECT_TRUE(check.sound()) << base << "\n" << check.Text();
  }
  EXPECT_FALSE(fs::exists(File("giroB.DAT")));

  // Found by the keys the register window looks them up by.
  labels::OpenEtikettFile(false);
  ASSERT_TRUE(labels::EtikettOpen);
  EXPECT_EQ(labels::FindEtikett("Kund AB"), 1);
  EXPECT_EQ(labels::FindEtikett("XXX"), 2);
  EXPECT_EQ(labels::FindEtikett("BITMAP /bilder/logga.png"), 3);
  EXPECT_EQ(labels::FindEtikett("Trasig"), 0);
  EXPECT_EQ(isam::UsedRecs(labels::EtikettFB), 3);
  labels::CloseEtikettFile();
  giro::OpenGiroFile(giro::postgiro, false);
  ASSERT_TRUE(giro::GiroOpen);
  EXPECT_EQ(giro::FindGiro("Elverket"), 1);
  EXPECT_EQ(giro::FindGiro("Elverket_2"), 2);
  giro::CloseGiroFile();
}

// Files that repair must not touch: held by another holder, missing, or
// another register's file under this name. Nothing in the folder changes.
// The parcel register of split shipments is rebuilt under the keys its
// store gives the records ("0007/001"); a parcel whose number does not
// match its key is set aside.
TEST_F(RepairTest, TheParcelRegisterIsRebuiltUnderItsKeys) {
  UseDir("k");
  OpenPackFiles(true);
  std::vector<KolliRec> parcels(3);
  for (KolliRec& p : parcels) {
    std::memset(&p, 0, sizeof p);
    p.prec = 1;
    p.pakets[0] = {2, 1};
    p.antal = 1;
  }
  ASSERT_TRUE(ReplaceParcels("0007", parcels));
  ClosePackFiles();
  // Parcel 3 says it is parcel 5; the index is lost.
  std::string dat = ReadFile(File("kolli.DAT"));
  dat[3 * sizeof(KolliRec) + offsetof(KolliRec, nr)] = 5;
  WriteFile(File("kolli.DAT"), dat);
  fs::remove(File("kolli.IX"));

  const RepairReport report = RepairRegisters(Dir(), RegisterRepairTable(), RepairTime());
  ASSERT_TRUE(report.ok()) << report.Text();
  const std::string text = report.Text();
  for (const char* line :
       {"kolli: 3 platser l\xE4sta, 2 poster byggda, 0 raderade, 1 lagda undan\n",
        "  post 3: kollinumret st\xE4mmer inte med posten\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  }
  const isam::CheckReport check = isam::CheckFileBlock(File("kolli"), true);
  EXPECT_TRUE(check.sound()) << check.Text();
  OpenPackFiles(false);
  std::vector<KolliRec> read;
  ASSERT_TRUE(ReadParcels("0007", read));
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[1].key.str(), "0007/002");
  ClosePackFiles();
}

TEST_F(RepairTest, RefusesFilesItMustNotTouch) {
  const struct Case {
    const char* name;
    std::function<void(RepairTest&)> prepare;
    std::int32_t error;
    const char* says;
  } cases[] = {
      {"held by another holder", [](RepairTest&) { OpenPackFiles(false); }, 10140,
       "filerna anv\xE4nds av ett annat program"},
      {"data file missing",
       [](RepairTest& t) {
         fs::remove(t.File("paket.DAT"));
         fs::remove(t.File("skicka.DAT"));
       },
       10410, "datafilen saknas"},
      {"another register's file",
       [](RepairTest& t) {
         for (const char* base : {"paket", "skicka"}) {
           isam::MakeFileBlock(t.File(base), 100, 1, PackKeys);
           isam::FileBlock* fb = nullptr;
           isam::OpenFileBlock(fb, t.File(base));
           std::string rec(100, '\0');
           std::int32_t no = 0;
           for (int i = 0; i < 7; ++i) isam::AddRec(fb, no, rec.data());
           isam::CloseFileBlock(fb);
         }
       },
       10410, "datafilen har postl\xE4ngden 100, registret "},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseDir("case" + std::to_string(n++));
    FillRegisters();
    c.prepare(*this);
    const auto before = Folder(Dir());

    const RepairReport report = RepairRegisters(Dir(), PackRepairTable(), RepairTime());
    EXPECT_FALSE(report.ok());
    for (const auto& r : report.registers) {
      EXPECT_EQ(r.error, c.error) << r.base;
      EXPECT_NE(r.errorText.find(c.says), std::string::npos) << r.errorText;
      EXPECT_EQ(r.copy, "");
    }
    EXPECT_NE(report.Text().find("paket: ej reparerad, "), std::string::npos) << report.Text();
    EXPECT_TRUE(Folder(Dir()) == before);
    ClosePackFiles();
  }
}

// An empty data file holds no record: it becomes an empty register the
// program can open, and the empty file is kept as the copy.
TEST_F(RepairTest, EmptyDataFileBecomesAnEmptyRegister) {
  UseDir("d");
  FillRegisters();
  WriteFile(File("paket.DAT"), "");
  const RepairReport report = RepairRegisters(Dir(), PackRepairTable(), RepairTime());
  ASSERT_TRUE(report.ok()) << report.Text();
  EXPECT_EQ(report.registers[0].slotsRead, 0);
  EXPECT_EQ(fs::file_size(File("paket-kopia-20240408-100000.DAT")), 0u);
  ExpectRegister("paket", {});
  // A second repair the same second keeps the first copies.
  const RepairReport again = RepairRegisters(Dir(), PackRepairTable(), RepairTime());
  ASSERT_TRUE(again.ok()) << again.Text();
  EXPECT_EQ(again.registers[0].copy, "paket-kopia-20240408-100000-2");
  EXPECT_EQ(fs::file_size(File("paket-kopia-20240408-100000.DAT")), 0u);
}

}  // namespace
}  // namespace registers
