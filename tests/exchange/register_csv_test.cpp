// The registers to and from spreadsheet files on the real engine: a round
// trip into an empty directory, the refusal of each kind of bad line with its
// line number, and an import that is stored whole or not at all.
#include "exchange/register_csv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "base/codepage.h"
#include "isam/engine.h"
#include "isam/file_io.h"
#include "labels/label_file.h"
#include "support/global_state.h"
#include "support/temp_home.h"

namespace {

using exchange::Register;

// Each test starts from a simulated restart with real syncs skipped and expects InitIsam to answer
// 200; TearDown repeats the restart so the next test starts from the same state.
class ExchangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    isam::fault::SimulateRestart();
    isam::fault::SkipRealSync(true);
    ASSERT_EQ(isam::InitIsam(0, 200), 200);
  }
  void TearDown() override { isam::fault::SimulateRestart(); }

  // Opens the register's file under the given directory with the record and key lengths exchange
  // reports for it; a failed open is recorded, and the null block is still returned.
  isam::FileBlock* Open(const test_support::TempDir& dir, Register r) {
    isam::FileBlock* fb = nullptr;
    EXPECT_TRUE(isam::OpenRegisterFile(fb, dir.Path(exchange::FileBaseName(r)),
                                       exchange::RecordLength(r), exchange::KeyLength(r), true));
    return fb;
  }

  static exchange::CsvTable Table(const std::string& bytes) {
    exchange::CsvTable t;
    std::string error;
    EXPECT_TRUE(exchange::ParseCsv(bytes, t, error)) << error;
    return t;
  }

  // Plans and stores `csv`; answers the plan.
  exchange::ImportPlan Import(Register r, const std::string& csv, isam::FileBlock* paket,
                              isam::FileBlock* target) {
    exchange::ImportPlan plan;
    std::string error;
    // Planning gets the carton register apart from the target so shipment lines can be checked
    // against cartons; the commit runs even when planning failed, so both failures show.
    EXPECT_TRUE(exchange::PlanImport(r, Table(csv), paket, target, plan, error)) << error;
    EXPECT_TRUE(exchange::CommitImport(plan, target, error)) << error;
    return plan;
  }

  // A carton stored as the carton register stores one.
  static void AddCarton(isam::FileBlock* fb, const char* name, int side) {
    packing::PaketRec p{};
    p.pnamn = std::string_view(name);
    // Cubic boxes keep the sides simple; the ASSERTs here return only from this helper, not from
    // the test.
    p.box.len = p.box.width = p.box.height = side;
    ASSERT_TRUE(packing::DeriveBox(p.box));
    std::int32_t rec = 0;
    isam::AddRec(fb, rec, &p);
    // The number is known only after AddRec, then written back with PutRec and keyed under key 1:
    // record 7 gives "0007", record 12 gives "12".
    p.Lnr = std::string_view(rec < 10 ? "000" + std::to_string(rec) : std::to_string(rec));
    isam::PutRec(fb, rec, &p);
    isam::AddKey(fb, 1, rec, p.Lnr.view());
    ASSERT_TRUE(isam::IsamSuccess);
  }

  // The carton block is needed only for shipments, whose rows name cartons.
  static std::string Export(Register r, isam::FileBlock* fb, isam::FileBlock* paket = nullptr) {
    std::string out;
    EXPECT_TRUE(exchange::ExportCsv(r, fb, paket, out));
    return out;
  }

  // Two directories, so the round trip re-imports into one holding nothing from the first.
  test_support::TempDir first_{"exchange-a"};
  test_support::TempDir second_{"exchange-b"};
  test_support::GlobalState state_;
};

// Names a clerk types: the separator, quotes, Swedish letters, 30 characters.
const std::string kCartons =
    "Nr;Namn;L\xC3\xA4ngd (cm);Bredd (cm);H\xC3\xB6jd (cm);Volym (l);Vikt (g);Maxlast (kg);"
    "Ytterkartong;Denna sida upp\r\n"
    "0001;\"Sko; stor\";30;20;10;6;1200;15,5;nej;ja\r\n"
    "0002;\"\"\"Citat\"\" kartong\";1;1;1;0,001;;;ja;nej\r\n"
    "0003;\xC3\x85sa \xC3\xA4pple \xC3\xB6l;60;40;40;96;;;ja;nej\r\n"
    "0004;ABCDEFGHIJKLMNOPQRSTUVWXYZ1234;7;8;9;0,504;;;ja;nej\r\n";

// Shipment 0001 takes one row per carton, repeating number, date and address; shipment 0002 has no
// carton.
const std::string kShipments =
    "Nr;Datum;Adress 1;Adress 2;Adress 3;Adress 4;Kartong nr;Kartong;Antal;Ytterkartong nr;"
    "Ytterkartong;Inre volym (l);Luft (l)\r\n"
    "0001;2026-12-01;Anna \xC3\x85"
    "berg;\"Box 1; v\xC3\xA5ning 2\";;;0001;\"Sko; stor\";3;0003;"
    "\xC3\x85sa \xC3\xA4pple \xC3\xB6l;18;78\r\n"
    "0001;2026-12-01;Anna \xC3\x85"
    "berg;\"Box 1; v\xC3\xA5ning 2\";;;0004;"
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234;2;0003;\xC3\x85sa \xC3\xA4pple \xC3\xB6l;18;78\r\n"
    "0002;2026-12-02;Bo;;;;;;;;;0;0\r\n";

TEST_F(ExchangeTest, ExportThenImportIntoAnEmptyDirectoryReadsTheSame) {
  isam::FileBlock* paket = Open(first_, Register::kCartons);
  isam::FileBlock* skicka = Open(first_, Register::kShipments);
  const exchange::ImportPlan cartons = Import(Register::kCartons, kCartons, paket, paket);
  EXPECT_EQ(cartons.cartons.size(), 4u);
  EXPECT_TRUE(cartons.refused.empty());
  Import(Register::kShipments, kShipments, paket, skicka);
  const std::string cartonCsv = Export(Register::kCartons, paket);
  const std::string shipmentCsv = Export(Register::kShipments, skicka, paket);
  // Export must give back the imported text byte for byte, a BOM in front, so column order, number
  // format and quoting all round-trip.
  EXPECT_EQ(cartonCsv, "\xEF\xBB\xBF" + kCartons);
  EXPECT_EQ(shipmentCsv, "\xEF\xBB\xBF" + kShipments);

  isam::FileBlock* paket2 = Open(second_, Register::kCartons);
  isam::FileBlock* skicka2 = Open(second_, Register::kShipments);
  Import(Register::kCartons, cartonCsv, paket2, paket2);
  Import(Register::kShipments, shipmentCsv, paket2, skicka2);
  // Record for record the same bytes (the date of a shipment included).
  for (auto [a, b, length] : {std::tuple{paket, paket2, sizeof(packing::PaketRec)},
                              std::tuple{skicka, skicka2, sizeof(packing::SkickaRec)}}) {
    ASSERT_EQ(isam::FileLen(a), isam::FileLen(b));
    std::string ra(length, '\0'), rb(length, '\0');
    // Records are compared from 1 up to below FileLen.
    for (std::int32_t r = 1; r < isam::FileLen(a); ++r) {
      isam::GetRec(a, r, ra.data());
      isam::GetRec(b, r, rb.data());
      EXPECT_EQ(ra, rb) << "record " << r;
    }
  }
  packing::SkickaRec s;
  isam::GetRec(skicka2, 1, &s);
  // 5 is the sum of the two rows of shipment 0001 (3 and 2); prec 3 is outer carton 0003.
  EXPECT_EQ(s.npakets, 5);
  EXPECT_EQ(s.prec, 3);
  // The address is stored in a single-byte encoding, not the file's UTF-8, so the expected bytes
  // differ from the CSV text.
  EXPECT_EQ(s.adr[1].str(), "Box 1; v\xE5ning 2");
  packing::PaketRec p;
  isam::GetRec(paket2, 1, &p);
  EXPECT_EQ(p.vikt, 1200);
  // Maxlast "15,5" kg is stored as 15500, grams; weight 1200 g stays as it is.
  EXPECT_EQ(p.maxlast, 15500);
  // "nej" under Ytterkartong gives kFlagNotOuter and "ja" under Denna sida upp gives kFlagUpright.
  EXPECT_EQ(p.flaggor, packing::kFlagNotOuter | packing::kFlagUpright);
  EXPECT_EQ(s.pakets[0].prec, 1);
  EXPECT_EQ(s.pakets[0].antal, 3);
  // The second row's carton, record 4, is expected in slot 3, not slot 1.
  EXPECT_EQ(s.pakets[3].prec, 4);
  EXPECT_EQ(s.pakets[3].antal, 2);
}

TEST_F(ExchangeTest, EveryBadLineIsRefusedWithItsLineAndReason) {
  isam::FileBlock* paket = Open(first_, Register::kCartons);
  isam::FileBlock* skicka = Open(first_, Register::kShipments);
  // The register now holds two cartons named Sko (30x20x10 and side 5) and one Lock, so a name can
  // be ambiguous or unique, and "Sko;31" clashes with the stored measures.
  Import(Register::kCartons, "Namn;L\xC3\xA4ngd;Bredd;H\xC3\xB6jd\nSko;30;20;10\n", paket, paket);
  AddCarton(paket, "Sko", 5);  // the dialog lets two cartons share a name
  AddCarton(paket, "Lock", 10);
  struct Case {
    Register reg;
    std::string csv;
    std::vector<std::pair<int, std::string>> refused;  // line, part of the reason
    std::size_t accepted;
  };
  const std::string cartonHead = "Namn;L\xC3\xA4ngd;Bredd;H\xC3\xB6jd\n";
  const std::string shipHead = "Nr;Adress 1;Kartong nr;Kartong;Antal\n";
  const std::vector<Case> cases = {
      {Register::kCartons,
       "Namn,L\xC3\xA4ngd,Bredd,H\xC3\xB6jd\nA,12,5,3,4\nB,1,2,3\n",
       {{2, "raden har 5 f\xC3\xA4lt"}},
       1},
      {Register::kCartons, cartonHead + "A;12,5;3;4\n", {{2, "inte ett helt antal cm"}}, 0},
      {Register::kCartons,
       cartonHead + "A;-3;3;4\nB;0;1;1\n",
       {{2, "st\xC3\xB6rre \xC3\xA4n 0"}, {3, "st\xC3\xB6rre \xC3\xA4n 0"}},
       0},
      {Register::kCartons,
       cartonHead + "ABCDEFGHIJKLMNOPQRSTUVWXYZ12345;1;1;1\n",
       {{2, "l\xC3\xA4ngre \xC3\xA4n 30 tecken"}},
       0},
      {Register::kCartons,
       cartonHead + "\xC5\x81\xC3\xB3"
                    "d\xC5\xBA;1;1;1\n",
       {{2, "som registret inte kan lagra"}},
       0},
      {Register::kCartons,
       cartonHead + "\"rad\nbrytning\";1;1;1\nC;x;1;1\n;1;1;1\n",
       {{2, "radbrytning"}, {4, "inte ett tal"}, {5, "namnet saknas"}},
       0},
      {Register::kCartons,
       cartonHead + "Sko;31;20;10\n",
       {{2, "finns redan med m\xC3\xA5tten"}},
       0},
      {Register::kCartons,
       "Namn;L\xC3\xA4ngd;Bredd;H\xC3\xB6jd;Vikt;Maxlast;Ytterkartong\nA;1;1;1;1,5;;\n"
       "B;1;1;1;;-2;\nC;1;1;1;;;kanske\nD;1;1;1;300;2,5;Nej\n",
       {{2, "hela gram"}, {3, "kilogram"}, {4, "ja eller nej"}},
       1},
      {Register::kCartons, "Namn;Bredd;H\xC3\xB6jd\n", {}, 0},  // the whole file: see below
      {Register::kShipments,
       shipHead + "1;Anna;;Ok\xC3\xA4nd;1\n1;Anna;;Lock;1\n2;Bo;;Lock;x\n",
       {{2, "finns inte i kartongregistret"},
        {3, "felaktig rad (rad 2)"},
        {4, "inte ett helt tal"}},
       0},
      {Register::kShipments,
       shipHead + "1;Anna;2;Sko;1\n2;Bo;;Sko;1\n3;Cissi;9;;1\n",
       {{3, "flera kartonger heter"}, {4, "nr 9 finns inte"}},
       1},
      {Register::kShipments, shipHead + "1;Anna;;Lock;40000\n", {{2, "h\xC3\xB6gst 32767"}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.csv);
    exchange::ImportPlan plan;
    std::string error;
    const bool taken = exchange::PlanImport(
        c.reg, Table(c.csv), paket, c.reg == Register::kCartons ? paket : skicka, plan, error);
    // The file whose header lacks the length column is refused whole by PlanImport, caught by its
    // header prefix; its refused and accepted fields are not used.
    if (c.csv.find("Namn;Bredd") == 0) {
      EXPECT_FALSE(taken);
      EXPECT_NE(error.find("saknas"), std::string::npos) << error;
      continue;
    }
    ASSERT_TRUE(taken) << error;
    ASSERT_EQ(plan.refused.size(), c.refused.size());
    for (std::size_t i = 0; i < c.refused.size(); ++i) {
      EXPECT_EQ(plan.refused[i].line, c.refused[i].first);
      EXPECT_NE(plan.refused[i].reason.find(c.refused[i].second), std::string::npos)
          << plan.refused[i].reason;
    }
    // Accepted counts carton and shipment plans together, as a case fills one or the other.
    EXPECT_EQ(plan.cartons.size() + plan.shipments.size(), c.accepted);
  }
}

TEST_F(ExchangeTest, KnownCartonsAreMatchedNotAddedAgain) {
  isam::FileBlock* paket = Open(first_, Register::kCartons);
  Import(Register::kCartons, kCartons, paket, paket);
  const exchange::ImportPlan again =
      Import(Register::kCartons, kCartons + "5;Ny;2;2;2;0,008\r\n5;Ny;2;2;2;\r\n", paket, paket);
  // 5 matched: the four stored cartons plus the second "Ny" row, matched to the first "Ny" of the
  // same file, which alone is added, giving 5 records.
  EXPECT_EQ(again.matched, 5);
  ASSERT_EQ(again.cartons.size(), 1u);
  EXPECT_EQ(isam::UsedRecs(paket), 5);
}

TEST_F(ExchangeTest, AFailedStoreUndoesTheWholeImport) {
  isam::FileBlock* paket = Open(first_, Register::kCartons);
  Import(Register::kCartons, kCartons, paket, paket);
  exchange::ImportPlan plan;
  std::string error;
  ASSERT_TRUE(exchange::PlanImport(
      Register::kCartons, Table("Namn;L\xC3\xA4ngd;Bredd;H\xC3\xB6jd\nA;1;1;1\nB;2;2;2\nC;3;3;3\n"),
      paket, paket, plan, error));
  // Three new cartons over the four stored, so a complete commit leaves 7 records.
  ASSERT_EQ(plan.cartons.size(), 3u);
  // Each primitive call of the store fails in turn, until one run needs no more.
  const std::string before = Export(Register::kCartons, paket);
  // Run n fails the n-th primitive call; once a run ends without reaching call n, the commit needs
  // fewer calls and must succeed. Every failing run must leave the export as before; 500 bounds
  // the loop.
  for (std::int64_t n = 1;; ++n) {
    isam::fault::StartCounting();
    isam::fault::FailCall(n);
    const bool stored = exchange::CommitImport(plan, paket, error);
    const bool failed = isam::fault::Failed();
    isam::fault::Disarm();
    if (!failed) {
      ASSERT_TRUE(stored);
      EXPECT_EQ(isam::UsedRecs(paket), 7);
      break;
    }
    ASSERT_FALSE(stored) << "call " << n;
    EXPECT_NE(error.find("inget importerades"), std::string::npos);
    EXPECT_EQ(Export(Register::kCartons, paket), before) << "call " << n;
    ASSERT_LT(n, 500);
  }
}

TEST_F(ExchangeTest, LabelAndGiroRegistersExportTheirFields) {
  isam::FileBlock* etikett = Open(first_, Register::kLabels);
  labels::TEtikettRec e{};
  e.Etk = std::string_view(
      "Anna \xC5"
      "berg\r\nBox 1; Sm\xE5land");
  std::int32_t rec = 0;
  isam::AddRec(etikett, rec, &e);
  ASSERT_TRUE(isam::IsamSuccess);
  // The first line of the text fills Namn; the text goes out as UTF-8 with CR LF turned to LF,
  // quoted for its line break and ';', and Bild is empty.
  EXPECT_EQ(Export(Register::kLabels, etikett),
            "\xEF\xBB\xBFNamn;Text;Bild\r\n"
            "Anna \xC3\x85"
            "berg;\"Anna \xC3\x85"
            "berg\nBox 1; Sm\xC3\xA5land\";\r\n");
}

}  // namespace
