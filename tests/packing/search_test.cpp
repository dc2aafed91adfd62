// The outer-carton search over a carton register held in memory: which
// carton it chooses, what it writes into SkickaBuf and PaketBuf, its progress
// and status texts, cancel, and its failures.
#include "packing/search.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "base/messages.h"
#include "base/text.h"
#include "packing_checker.h"
#include "split_check.h"
#include "support/recording_host.h"
#include "trial_fixtures.h"

namespace {

using packing::PaketBuf;
using packing::SkickaBuf;
using packing_test::Carton;

// The shipment dialog's side: records every line written, the status line,
// and the counter's opening and closing; can be aborted from the n-th poll.
class FakeUi : public packing::SearchUi {
 public:
  void OpenCounter() override {
    ++opened;
    if (on_open) on_open();
  }
  void CloseCounter() override { ++closed; }
  void ShowStatus(std::string_view msg) override { statuses.emplace_back(msg); }
  void SetCounterLine(int line, std::string_view text) override {
    if (aborted_) return;
    lines.emplace_back(line, std::string(text));
  }
  bool CounterAborted() override {
    ++polls;
    if (abort_at_poll > 0 && polls >= abort_at_poll) aborted_ = true;
    return aborted_;
  }

  bool Wrote(int line, const std::string& text) const {
    for (const auto& l : lines)
      if (l.first == line && l.second == text) return true;
    return false;
  }

  int opened = 0, closed = 0, polls = 0, abort_at_poll = 0;
  std::function<void()> on_open;
  std::vector<std::string> statuses;
  std::vector<std::pair<int, std::string>> lines;

 private:
  bool aborted_ = false;
};

struct Entry {
  int prec;
  int antal;
};

class SearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_.FixPlentyAndClock();
    std::memset(&SkickaBuf, 0, sizeof SkickaBuf);
    packing::ClearPaketBuf();
    shell::MyMsg = "";
    ui_ = FakeUi();
  }

  void Add(int rec, const char* name, int l, int w, int h) {
    cartons_.Put(rec, Carton(name, l, w, h));
  }
  void Ship(const std::vector<Entry>& entries) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
      SkickaBuf.pakets[i].prec = entries[i].prec;
      SkickaBuf.pakets[i].antal = entries[i].antal;
    }
  }
  // `max_parcels` 1: one carton or none, as before shipments were split.
  bool Search(int max_parcels = packing::kNoParcelCap) {
    return packing::SearchOuterCarton(cartons_, ui_, *grid_, nullptr, packing::kAllCores,
                                      max_parcels);
  }

  test_support::RecordingHost host_;
  packing::CartonList cartons_;
  FakeUi ui_;
  std::unique_ptr<packing::PackGrid> grid_ = std::make_unique<packing::PackGrid>();
};

const std::string kNotFound = "Kan ej finna n\xE5gon Paketkartong stor nog i registret!";

TEST_F(SearchTest, ChoosesTheSmallestCartonInWhichTheTrialSucceeds) {
  struct Case {
    const char* what;
    std::vector<Entry> entries;
    int chosen;  // record number, 0 = none
    double inner, air;
    int npakets;
  };
  // Register: 1 lang 50 x 10 x 10 (5 L), 2 liten 30 x 20 x 10 (6 L),
  // 3 kub22 (10.648 L), 4 avlang 60 x 20 x 20 (24 L), 5 and 6 kub30 (27 L
  // both), 7 stor 60 x 40 x 20 (48 L), 9 deleted. Every carton is a
  // candidate for itself.
  const std::vector<Case> cases = {
      {"kub22 is large enough by volume, but no 50 cm fits in it", {{1, 2}}, 4, 10.0, 14.0, 2},
      {"equal volumes: the higher record number", {{5, 1}}, 6, 27.0, 0.0, 1},
      {"exact fit: volume equal to the inner volume", {{2, 8}}, 7, 48.0, 0.0, 8},
      {"entry 0 takes part", {{2, 1}, {1, 0}}, 2, 6.0, 0.0, 1},
      {"all antal 0: the smallest carton", {{1, 0}, {2, 0}}, 1, 0.0, 5.0, 0},
      {"too large for every carton", {{2, 9}}, 0, 54.0, 0.0, 9},
      {"deleted carton counts but adds no volume", {{2, 1}, {9, 4}}, 2, 6.0, 0.0, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    cartons_ = {};
    Add(1, "lang", 50, 10, 10);
    Add(2, "liten", 30, 20, 10);
    Add(3, "kub22", 22, 22, 22);
    Add(4, "avlang", 60, 20, 20);
    Add(5, "kub30a", 30, 30, 30);
    Add(6, "kub30b", 30, 30, 30);
    Add(7, "stor", 60, 40, 20);
    Add(9, "borta", 10, 10, 10);
    cartons_.records[8]->DataStatus = -1;  // record 9 deleted
    Ship(c.entries);
    const bool ok = Search(1);
    EXPECT_EQ(ok, c.chosen != 0);
    EXPECT_EQ(SkickaBuf.prec, c.chosen);
    EXPECT_EQ(SkickaBuf.npakets, c.npakets);
    EXPECT_DOUBLE_EQ(SkickaBuf.innervolume, c.inner);
    EXPECT_DOUBLE_EQ(SkickaBuf.airvolume, c.air);
    if (c.chosen != 0) {
      EXPECT_EQ(PaketBuf.Lnr.view(), "000" + std::to_string(c.chosen));  // one digit each
      EXPECT_EQ(shell::MyMsg.view(), "Packtiden= 000");
    } else {
      EXPECT_EQ(PaketBuf.Lnr.view(), "");
      EXPECT_EQ(shell::MyMsg.view(), kNotFound);
    }
    EXPECT_EQ(ui_.statuses.back(), shell::MyMsg.view());
    EXPECT_EQ(ui_.opened, 1);
    EXPECT_EQ(ui_.closed, 1);
  }
}

TEST_F(SearchTest, CandidateOrderWithTies) {
  // Every trial fails at once (the item is longer than any carton) so every
  // candidate is tried; line 3 of each try shows the order.
  const int vols[][3] = {{20, 20, 20}, {30, 30, 30}, {20, 20, 20},
                         {10, 10, 10}, {30, 30, 30}, {20, 20, 20}};
  for (int r = 1; r <= 6; ++r)
    Add(r, ("c" + std::to_string(r)).c_str(), vols[r - 1][0], vols[r - 1][1], vols[r - 1][2]);
  // Two 99 cm sticks: 0.198 L, more than one stick (so the stick's own carton
  // is no candidate), and too long for every carton.
  Add(7, "pinne", 99, 1, 1);
  Ship({{7, 2}});
  EXPECT_FALSE(Search(1));
  std::vector<std::string> order;
  for (const auto& [line, text] : ui_.lines) {
    if (line == 3 && text.rfind("Testar Paket ", 0) == 0 &&
        text.find("PackProv") != std::string::npos) {
      const auto q = text.find('"');
      order.push_back(text.substr(q + 1, text.find('"', q + 1) - q - 1));
    }
  }
  const std::vector<std::string> expected = {"c4", "c6", "c3", "c1", "c5", "c2"};
  EXPECT_EQ(order, expected);
  EXPECT_TRUE(ui_.Wrote(3, "Testar Paket   1 [  6] PackProv \"c4\" luft 0.80"));
}

TEST_F(SearchTest, WholeCubicCentimetresDecideTheCandidates) {
  // 3 x 0.1 L sums to 0.30000000000000004 in doubles; the 0.3 L carton is
  // still a candidate and is chosen, with the air stored as 0.
  Add(1, "tiondel", 10, 10, 1);
  Add(2, "tre", 10, 10, 3);
  Add(3, "stor", 10, 10, 4);
  Ship({{1, 3}});
  ASSERT_TRUE(Search());
  EXPECT_EQ(SkickaBuf.prec, 2);
  EXPECT_EQ(SkickaBuf.innervolume, 0.1 * 3);
  EXPECT_EQ(SkickaBuf.airvolume, 0.0);
  EXPECT_TRUE(ui_.Wrote(3, "Funnen 0002 \"tre\" luft 0.00"));
}

TEST_F(SearchTest, ProgressTexts) {
  for (int r = 1; r <= 24; ++r) Add(r, ("k" + std::to_string(r)).c_str(), r, r, r);
  std::vector<Entry> entries(7, {1, 0});
  entries[6] = {3, 2};
  Ship(entries);
  ASSERT_EQ(cartons_.FileLen(), 25);
  ASSERT_TRUE(Search());
  // Two 3 cm cubes (54 cm3): k4 and k5 are large enough but too short for two.
  EXPECT_EQ(SkickaBuf.prec, 6);
  EXPECT_TRUE(ui_.Wrote(2, "V\xE4nta! Ber\xE4knar innerkartonger.."));
  EXPECT_TRUE(ui_.Wrote(3, "Antal:   7[ 999]"));
  EXPECT_TRUE(ui_.Wrote(2, "V\xE4nta! S\xF6ker Paketkartong.."));
  EXPECT_TRUE(ui_.Wrote(4, "Antal:   3[  24]"));
  EXPECT_TRUE(ui_.Wrote(3, "Funnen 0004 \"k4\" luft 0.01"));
  EXPECT_TRUE(ui_.Wrote(3, "Funnen 0024 \"k24\" luft 13.77"));
  EXPECT_FALSE(ui_.Wrote(3, "Funnen 0003 \"k3\" luft 0.00"));  // 27 cm3: no candidate
  EXPECT_TRUE(ui_.Wrote(3, "Testar Paket   1 [ 21] PackProv \"k4\" luft 0.01"));
  EXPECT_TRUE(ui_.Wrote(3, "Testar Paket   3 [ 21] PackProv \"k6\" luft 0.16"));
}

TEST_F(SearchTest, ElapsedTimeInMinutesAndSeconds) {
  struct Case {
    int start_h, start_m, start_s, end_h, end_m, end_s;
    const char* text;
  };
  const Case cases[] = {
      {10, 0, 0, 10, 1, 15, "Packtiden= 001:15"},
      {10, 0, 0, 10, 2, 0, "Packtiden= 002"},
      {23, 59, 30, 0, 0, 45, "Packtiden= 001:15"},  // over midnight
  };
  for (const auto& c : cases) {
    SetUp();
    cartons_ = {};
    Add(1, "a", 10, 10, 10);
    Ship({{1, 1}});
    host_.now = platform::LocalTime{2026, 6, 1, 1, c.start_h, c.start_m, c.start_s};
    ui_ = FakeUi();
    ui_.on_open = [&] {
      host_.now = platform::LocalTime{2026, 6, 2, 2, c.end_h, c.end_m, c.end_s};
    };
    ASSERT_TRUE(Search());
    EXPECT_EQ(shell::MyMsg.view(), c.text);
  }
}

TEST_F(SearchTest, NothingToPack) {
  Add(1, "a", 10, 10, 10);
  SkickaBuf.npakets = 4;
  SkickaBuf.innervolume = 2.5;
  EXPECT_FALSE(Search());
  EXPECT_EQ(shell::MyMsg.view(), kNotFound);
  EXPECT_EQ(SkickaBuf.npakets, 0);
  EXPECT_EQ(SkickaBuf.innervolume, 0.0);
  EXPECT_EQ(ui_.opened, 1);
  EXPECT_EQ(ui_.closed, 1);
}

TEST_F(SearchTest, CancelEndsWithNothingFound) {
  for (int r = 1; r <= 5; ++r) Add(r, "a", 10 * r, 10 * r, 10 * r);
  Ship({{1, 3}});
  ui_.abort_at_poll = 1;
  EXPECT_FALSE(Search());
  EXPECT_EQ(shell::MyMsg.view(), kNotFound);
  EXPECT_EQ(SkickaBuf.prec, 0);
  EXPECT_EQ(SkickaBuf.airvolume, 0.0);
  EXPECT_EQ(PaketBuf.Lnr.view(), "");
  // Every trial of every remaining candidate stops after its first copy.
  EXPECT_EQ(ui_.polls, 4 * 6);
}

TEST_F(SearchTest, CountsBeyondSixteenBitsFindNothing) {
  Add(1, "a", 1, 1, 1);
  Add(2, "b", 100, 100, 100);
  Ship({{1, 20000}, {1, 20000}});
  SkickaBuf.npakets = 7;
  EXPECT_FALSE(Search());
  EXPECT_EQ(shell::MyMsg.view(), kNotFound);
  EXPECT_EQ(SkickaBuf.npakets, 7);
  EXPECT_EQ(SkickaBuf.prec, 0);
}

TEST_F(SearchTest, StoredNegativeCountsPackNothing) {
  // 6 L inner cartons; a stored -4 of the 1 L carton must neither lower the
  // inner volume (and so raise the air) nor the count.
  Add(1, "sex", 30, 20, 10);
  Add(2, "en", 10, 10, 10);
  Add(3, "ytter", 30, 20, 20);  // 12 L
  Ship({{1, 2}, {2, -4}});
  EXPECT_TRUE(Search());
  EXPECT_EQ(SkickaBuf.prec, 3);
  EXPECT_EQ(SkickaBuf.npakets, 2);
  EXPECT_DOUBLE_EQ(SkickaBuf.innervolume, 12.0);
  EXPECT_DOUBLE_EQ(SkickaBuf.airvolume, 0.0);
}

TEST_F(SearchTest, MemoryShortageLeavesTheShipmentUntouched) {
  Add(1, "a", 10, 10, 10);
  Ship({{1, 1}});
  SkickaBuf.prec = 3;
  SkickaBuf.airvolume = 1.5;
  host_.memory->free_address_space = 1000;
  std::vector<unsigned char> before(sizeof SkickaBuf);
  std::memcpy(before.data(), &SkickaBuf, sizeof SkickaBuf);
  EXPECT_FALSE(Search());
  EXPECT_EQ(shell::MyMsg.view(), "Minnesbrist vid variabeltilldelning!");
  EXPECT_EQ(ui_.statuses, std::vector<std::string>{"Minnesbrist vid variabeltilldelning!"});
  EXPECT_EQ(ui_.opened, 0);
  EXPECT_EQ(std::memcmp(before.data(), &SkickaBuf, sizeof SkickaBuf), 0);
}

TEST_F(SearchTest, LeavesTheFoundCartonAndItsPackingBehind) {
  Add(1, "liten", 30, 20, 10);
  Add(2, "ytter", 60, 40, 20);
  Ship({{1, 8}});
  ASSERT_TRUE(Search());
  EXPECT_EQ(PaketBuf.pnamn.view(), "ytter");
  EXPECT_EQ(grid_->at(41, 41, 41), 12);  // copy 8: (8 + 1) mod 14 + 3
  EXPECT_EQ(grid_->at(1, 1, 1), 5);
}

TEST_F(SearchTest, AccountsForEveryCartonUpToTheChosenOne) {
  using packing::Verdict;
  struct Row {
    int rec;
    Verdict verdict;
    int placed, total, unplaced_item;
  };
  struct Case {
    const char* what;
    std::vector<Entry> entries;
    int abort_at_poll;
    std::vector<Row> rows;
  };
  // Register: 1 lang 50 x 10 x 10 (5 L), 2 liten 30 x 20 x 10 (6 L), 3 kub22
  // (10.648 L), 8 bred 35 x 35 x 10 (12.25 L), 4 avlang 60 x 20 x 20 (24 L),
  // 5 and 6 kub30 (27 L both), 7 stor 60 x 40 x 20 (48 L), 9 deleted.
  const std::vector<Case> cases = {
      {"too small by volume, then a trial that placed 1 of 2, then the chosen one",
       {{2, 1}, {1, 1}},
       0,
       {{1, Verdict::kTooSmall, 0, 0, 0},
        {2, Verdict::kTooSmall, 0, 0, 0},
        {3, Verdict::kTooSmall, 0, 0, 0},
        {8, Verdict::kNoFit, 1, 2, 2},
        {4, Verdict::kChosen, 2, 2, 0}}},
      {"none fits: every live carton, equal volumes the higher number first",
       {{2, 9}},
       0,
       {{1, Verdict::kTooSmall, 0, 0, 0},
        {2, Verdict::kTooSmall, 0, 0, 0},
        {3, Verdict::kTooSmall, 0, 0, 0},
        {8, Verdict::kTooSmall, 0, 0, 0},
        {4, Verdict::kTooSmall, 0, 0, 0},
        {6, Verdict::kTooSmall, 0, 0, 0},
        {5, Verdict::kTooSmall, 0, 0, 0},
        {7, Verdict::kTooSmall, 0, 0, 0}}},
      {"cancelled: a box that found no place still reads as such, the rest as cancelled",
       {{1, 2}},
       1,
       {{1, Verdict::kTooSmall, 0, 0, 0},
        {2, Verdict::kTooSmall, 0, 0, 0},
        {3, Verdict::kNoFit, 0, 2, 1},
        {8, Verdict::kNoFit, 0, 2, 1},
        {4, Verdict::kAborted, 1, 2, 0},
        {6, Verdict::kNoFit, 0, 2, 1},
        {5, Verdict::kNoFit, 0, 2, 1},
        {7, Verdict::kAborted, 1, 2, 0}}},
      {"nothing listed: nothing looked for", {}, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto run = [&](packing::SearchLog* log) {
      SetUp();
      cartons_ = {};
      Add(1, "lang", 50, 10, 10);
      Add(2, "liten", 30, 20, 10);
      Add(3, "kub22", 22, 22, 22);
      Add(4, "avlang", 60, 20, 20);
      Add(5, "kub30a", 30, 30, 30);
      Add(6, "kub30b", 30, 30, 30);
      Add(7, "stor", 60, 40, 20);
      Add(8, "bred", 35, 35, 10);
      Add(9, "borta", 10, 10, 10);
      cartons_.records[8]->DataStatus = -1;
      Ship(c.entries);
      ui_.abort_at_poll = c.abort_at_poll;
      return packing::SearchOuterCarton(cartons_, ui_, *grid_, log);
    };
    // Keeping the account changes nothing the search does.
    const bool plainOk = run(nullptr);
    const packing::SkickaRec plainShipment = SkickaBuf;
    const auto plainLines = ui_.lines;
    packing::SearchLog log;
    log.cartons.resize(3);  // what an earlier search left is replaced
    EXPECT_EQ(run(&log), plainOk);
    EXPECT_EQ(std::memcmp(&plainShipment, &SkickaBuf, sizeof SkickaBuf), 0);
    EXPECT_EQ(ui_.lines, plainLines);

    ASSERT_EQ(log.cartons.size(), c.rows.size());
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      SCOPED_TRACE("row " + std::to_string(i));
      const auto& v = log.cartons[i];
      EXPECT_EQ(v.rec, c.rows[i].rec);
      EXPECT_EQ(v.verdict, c.rows[i].verdict);
      EXPECT_EQ(v.placed, c.rows[i].placed);
      EXPECT_EQ(v.total, c.rows[i].total);
      EXPECT_EQ(v.unplaced_item, c.rows[i].unplaced_item);
      EXPECT_EQ(v.pnamn.view(),
                cartons_.records[static_cast<std::size_t>(v.rec - 1)]->pnamn.view());
    }
    EXPECT_EQ(log.items.size(), log.item_recs.size());
  }
}

TEST_F(SearchTest, VerdictTexts) {
  packing::SearchLog log;
  log.items.push_back(packing_test::Item("liten", 30, 20, 10, 1));
  log.items.push_back(packing_test::Item("lang", 50, 10, 10, 1));
  using packing::Verdict;
  const std::pair<packing::CartonVerdict, std::string> cases[] = {
      {{1, {}, {}, Verdict::kTooSmall}, "f\xF6r liten volym"},
      {{8, {}, {}, Verdict::kNoFit, 1, 2, 2}, "1 av 2 paket fick plats, \"lang\" fick ej plats"},
      {{4, {}, {}, Verdict::kAborted, 1, 2, 0}, "packprovet avbr\xF6ts, 1 av 2 paket fick plats"},
      {{4, {}, {}, Verdict::kChosen, 2, 2, 0}, "vald, alla 2 paket fick plats"},
  };
  for (const auto& [verdict, text] : cases) EXPECT_EQ(packing::VerdictText(log, verdict), text);
}

// The grid rounds every box down to whole cells; a trial that fits only
// because of that is passed over, with the grid trial alone and with the
// dense packer, and the carton chosen holds its boxes at real size.
TEST_F(SearchTest, PassesOverGridPackingsThatDoNotHoldAtRealSize) {
  for (const bool dense : {false, true}) {
    SCOPED_TRACE(dense ? "dense packer on" : "grid trial only");
    SetUp();
    cartons_ = {};
    Add(1, "plat", 59, 6, 54);
    Add(2, "lada", 116, 62, 23);
    Add(3, "storre", 120, 62, 30);
    Ship({{1, 8}});
    packing::SetDensePacking(SkickaBuf, dense);
    packing::SearchLog log;
    ASSERT_TRUE(packing::SearchOuterCarton(cartons_, ui_, *grid_, &log));
    EXPECT_EQ(SkickaBuf.prec, 3);
    EXPECT_EQ(shell::MyMsg.view(), "Packtiden= 000");
    ASSERT_EQ(log.cartons.size(), 3u);
    const packing::CartonVerdict& lada = log.cartons[1];
    EXPECT_EQ(lada.rec, 2);
    EXPECT_EQ(lada.verdict, packing::Verdict::kNoFit);
    EXPECT_GT(lada.refused, 0);
    EXPECT_LT(lada.placed, 8);
    // Two per layer with the 54 cm sides along the length, three layers.
    if (dense) {
      EXPECT_EQ(lada.placed, 6);
    }
    EXPECT_EQ(lada.unplaced_item, 1);
    EXPECT_EQ(log.cartons[2].method, packing::PackMethod::kGrid);
    EXPECT_EQ(packing_test::CheckPacking(PaketBuf.box, log.items, grid_->placements()), "");
  }
}

// A packing the clerk is told to build must stand: in "ytter" the grid puts
// the plate on the cube (35 of 36 cm), resting on 30 x 30 of its 50 x 40 cm.
// The grid trial alone passes over it for "lang", where both stand on the
// floor; the dense packer lays the plate on the floor and the cube on it.
TEST_F(SearchTest, PassesOverGridPackingsWithABoxThatDoesNotStand) {
  struct Run {
    bool dense;
    int chosen;
    packing::PackMethod method;
  };
  for (const Run& run :
       {Run{false, 4, packing::PackMethod::kGrid}, Run{true, 3, packing::PackMethod::kDense}}) {
    SCOPED_TRACE(run.dense ? "dense packer on" : "grid trial only");
    SetUp();
    cartons_ = {};
    Add(1, "kub", 30, 30, 30);
    Add(2, "Platt", 50, 40, 5);
    Add(3, "ytter", 50, 40, 36);
    Add(4, "lang", 80, 40, 31);
    Ship({{1, 1}, {2, 1}});
    packing::SetDensePacking(SkickaBuf, run.dense);
    packing::SearchLog log;
    ASSERT_TRUE(packing::SearchOuterCarton(cartons_, ui_, *grid_, &log));
    EXPECT_EQ(SkickaBuf.prec, run.chosen);
    ASSERT_FALSE(log.cartons.empty());
    EXPECT_EQ(log.cartons.back().method, run.method);
    EXPECT_EQ(packing_test::CheckPacking(PaketBuf.box, log.items, grid_->placements()), "");
    if (!run.dense) {
      ASSERT_EQ(log.cartons.size(), 4u);
      const packing::CartonVerdict& ytter = log.cartons[2];
      EXPECT_EQ(ytter.verdict, packing::Verdict::kNoFit);
      EXPECT_EQ(ytter.refused, 6);
      EXPECT_EQ(packing::VerdictText(log, ytter),
                "1 av 2 paket fick plats, \"Platt\" fick ej plats");
    }
  }
}

TEST_F(SearchTest, TheDensePackerFindsACartonTheGridTrialMisses) {
  struct Run {
    bool dense;
    int chosen;
    packing::PackMethod method;
    std::string status;
  };
  const Run runs[] = {
      {false, 3, packing::PackMethod::kGrid, "Packtiden= 000"},
      {true, 2, packing::PackMethod::kDense, "Packtiden= 000 (t\xE4t packning)"},
  };
  for (const Run& run : runs) {
    SCOPED_TRACE(run.dense ? "dense packer on" : "grid trial only");
    SetUp();
    cartons_ = {};
    // Two slabs: in "lag" only lying flat, one on the other (16 of 18 cm);
    // the grid trial turns the second like the first and finds no room.
    Add(1, "skiva", 8, 11, 24);
    Add(2, "lag", 13, 30, 18);
    Add(3, "kub", 30, 30, 30);
    Ship({{1, 2}});
    packing::SetDensePacking(SkickaBuf, run.dense);
    packing::SearchLog log;
    ASSERT_TRUE(packing::SearchOuterCarton(cartons_, ui_, *grid_, &log));
    EXPECT_EQ(SkickaBuf.prec, run.chosen);
    EXPECT_EQ(shell::MyMsg.view(), run.status);
    EXPECT_EQ(log.dense, run.dense);
    ASSERT_FALSE(log.cartons.empty());
    EXPECT_EQ(log.cartons.back().method, run.method);
    const auto boxes = grid_->placements();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(packing_test::CheckPacking(PaketBuf.box, log.items, boxes), "");
    // The picture's grid holds both boxes in their colours.
    for (const packing::PlacedBox& b : boxes) EXPECT_EQ(grid_->at(b.x, b.y, b.z), b.colour());
    if (run.dense) {
      EXPECT_TRUE(ui_.Wrote(3, "Testar Paket   1 [  2] T\xE4tPack \"lag\" luft 2.80"));
      EXPECT_TRUE(ui_.Wrote(4, "T\xE4t packning fann plats f\xF6r alla 2 kartonger"));
      EXPECT_EQ(packing::VerdictText(log, log.cartons.back()),
                "vald, alla 2 paket fick plats, t\xE4t packning");
    }
  }
}

TEST_F(SearchTest, WhereTheGridPackingHoldsTheDensePackerChangesNothing) {
  struct Outcome {
    bool ok;
    std::int32_t prec;
    std::string status;
    std::vector<std::pair<int, std::string>> lines;
    std::vector<std::uint8_t> cells;
  };
  auto run = [&](bool dense) {
    SetUp();
    cartons_ = {};
    Add(1, "liten", 30, 20, 10);
    Add(2, "mellan", 50, 30, 20);
    Add(3, "ytter", 60, 40, 20);
    Ship({{1, 8}});
    packing::SetDensePacking(SkickaBuf, dense);
    const bool ok = Search();
    const std::vector<packing::PackItem> items = {packing_test::Item("liten", 30, 20, 10, 8)};
    EXPECT_EQ(packing_test::CheckPacking(PaketBuf.box, items, grid_->placements()), "");
    return Outcome{ok, SkickaBuf.prec, std::string(shell::MyMsg.view()), ui_.lines,
                   std::vector<std::uint8_t>(grid_->cells.begin(), grid_->cells.end())};
  };
  const Outcome gridOnly = run(false);
  const Outcome withDense = run(true);
  EXPECT_TRUE(gridOnly.ok);
  EXPECT_EQ(gridOnly.prec, 3);
  EXPECT_EQ(withDense.prec, gridOnly.prec);
  EXPECT_EQ(withDense.status, gridOnly.status);
  EXPECT_EQ(withDense.lines, gridOnly.lines);
  EXPECT_TRUE(withDense.cells == gridOnly.cells);
}

// Generated registers and shipments: whatever carton the search chooses,
// by either method, its packing holds at real size.
TEST_F(SearchTest, EveryChosenPackingHoldsOnGeneratedShipments) {
  std::mt19937 rng(418);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  int byGrid = 0, byDense = 0, split = 0;
  for (int n = 0; n < 150; ++n) {
    SetUp();
    cartons_ = {};
    for (int r = 1; r <= 12; ++r) {
      const int big = r > 4 ? 3 : 1;
      Add(r, ("k" + std::to_string(r)).c_str(), pick(3, 20) * big, pick(3, 20) * big,
          pick(3, 20) * big);
    }
    std::vector<Entry> entries;
    for (int e = pick(1, 3); e > 0; --e) entries.push_back({pick(1, 4), pick(1, 6)});
    Ship(entries);
    packing::SetDensePacking(SkickaBuf, pick(0, 3) != 0);
    packing::SearchLog log;
    SCOPED_TRACE("shipment " + std::to_string(n));
    if (!packing::SearchOuterCarton(cartons_, ui_, *grid_, &log)) continue;
    if (!log.parcels.empty()) {
      // No single carton held it: every parcel of the split holds.
      ASSERT_EQ(packing_test::CheckSplit(log), "");
      ++split;
      continue;
    }
    ASSERT_EQ(packing_test::CheckPacking(PaketBuf.box, log.items, grid_->placements()), "");
    (log.cartons.back().method == packing::PackMethod::kDense ? byDense : byGrid)++;
  }
  EXPECT_GT(byGrid, 20);
  EXPECT_GT(byDense, 5);
  EXPECT_GT(split, 0);
}

}  // namespace

namespace {

// Weights, loads, outer cartons and upright boxes: which carton the search
// chooses, and what its account says of the cartons it passed over.
TEST_F(SearchTest, WeightsLoadsOuterCartonsAndUprightBoxes) {
  struct CartonSpec {
    int rec;
    const char* name;
    int l, w, h;
    int vikt = 0, maxlast = 0;
    int flags = 0;
  };
  struct Case {
    const char* what;
    std::vector<CartonSpec> cartons;
    std::vector<Entry> entries;
    int chosen;                         // 0: none
    std::vector<std::string> verdicts;  // "rec: text", the account in order
  };
  using packing::kFlagNotOuter;
  using packing::kFlagUpright;
  const std::vector<Case> cases = {
      {"a load limit skips the smallest carton",
       {{1, "sko", 30, 20, 10, 11500},
        {2, "liten", 40, 30, 20, 400, 15000},
        {3, "mellan", 60, 40, 20, 700}},
       {{1, 2}},
       3,
       {"1: f\xF6r liten volym", "2: f\xF6r tung: 23,0 kg > 15,0 kg",
        "3: vald, alla 2 paket fick plats"}},
      {"every carton too weak",
       {{1, "sko", 30, 20, 10, 11700},
        {2, "liten", 40, 30, 20, 0, 15000},
        {3, "mellan", 60, 40, 20, 0, 20049}},
       {{1, 2}},
       0,
       {"1: f\xF6r liten volym", "2: f\xF6r tung: 23,4 kg > 15,0 kg",
        "3: f\xF6r tung: 23,4 kg > 20,0 kg"}},
      {"an upright box that fits only lying down",
       {{1, "vas", 10, 10, 30, 0, 0, kFlagUpright | kFlagNotOuter}, {2, "platt", 40, 40, 20}},
       {{1, 1}},
       0,
       {"1: inte ytterkartong", "2: 0 av 1 paket fick plats, \"vas\" fick ej plats"}},
      {"an upright box that fits standing",
       {{1, "vas", 10, 10, 30, 0, 0, kFlagUpright | kFlagNotOuter},
        {2, "platt", 40, 40, 20},
        {3, "hog", 30, 30, 40}},
       {{1, 1}},
       3,
       {"1: inte ytterkartong", "2: 0 av 1 paket fick plats, \"vas\" fick ej plats",
        "3: vald, alla 1 paket fick plats"}},
      {"a product box is never chosen",
       {{1, "sko", 30, 20, 10, 0, 0, kFlagNotOuter}, {2, "liten", 40, 30, 20}},
       {{1, 1}},
       2,
       {"1: inte ytterkartong", "2: vald, alla 1 paket fick plats"}},
      {"no outer carton at all",
       {{1, "sko", 30, 20, 10, 0, 0, kFlagNotOuter}},
       {{1, 1}},
       0,
       {"1: inte ytterkartong"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    cartons_ = {};
    for (const CartonSpec& k : c.cartons) {
      packing::PaketRec p = Carton(k.name, k.l, k.w, k.h);
      p.vikt = k.vikt;
      p.maxlast = k.maxlast;
      p.flaggor = static_cast<std::uint8_t>(k.flags);
      cartons_.Put(k.rec, p);
    }
    Ship(c.entries);
    for (bool dense : {false, true}) {
      packing::SetDensePacking(SkickaBuf, dense);
      packing::SearchLog log;
      const bool ok =
          packing::SearchOuterCarton(cartons_, ui_, *grid_, &log, packing::kAllCores, 1);
      EXPECT_EQ(ok, c.chosen != 0) << "dense " << dense;
      EXPECT_EQ(SkickaBuf.prec, c.chosen);
      std::vector<std::string> verdicts;
      for (const auto& v : log.cartons) {
        std::string text = packing::VerdictText(log, v);
        const auto tight = text.find(", t\xE4t packning");
        if (tight != std::string::npos) text.erase(tight);
        verdicts.push_back(std::to_string(v.rec) + ": " + text);
      }
      EXPECT_EQ(verdicts, c.verdicts) << "dense " << dense;
      if (!ok) {
        EXPECT_EQ(shell::MyMsg.view(), kNotFound);
        continue;
      }
      EXPECT_EQ(packing_test::CheckPacking(PaketBuf.box, log.items, grid_->placements()), "");
    }
  }
}

// The shipment's weights: the contents' known weights, the gross with the
// outer carton, how many cartons have none; all 0 without any weight.
TEST_F(SearchTest, ShipmentWeights) {
  struct Case {
    const char* what;
    int innerG, outerG;                 // the two cartons' weights
    std::optional<std::int32_t> given;  // the list entry's own weight
    int inner, gross, without;
    const char* text;
  };
  const Case cases[] = {
      {"no weights: nothing changes", 0, 0, std::nullopt, 0, 0, 0, ""},
      {"all known", 1250, 400, std::nullopt, 5000, 5400, 0, "5,4 kg"},
      {"the inner cartons without weight", 0, 400, std::nullopt, 0, 400, 4,
       "vikt saknas f\xF6r 4 paket"},
      {"the outer carton without weight", 1250, 0, std::nullopt, 5000, 5000, 1,
       "vikt saknas f\xF6r 1 paket"},
      {"a weight given for the entry", 0, 400, 2000, 8000, 8400, 0, "8,4 kg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    cartons_ = {};
    packing::PaketRec inner = Carton("bok", 20, 20, 5);
    inner.vikt = c.innerG;
    packing::PaketRec outer = Carton("kartong", 20, 20, 20);
    outer.vikt = c.outerG;
    cartons_.Put(1, inner);
    cartons_.Put(2, outer);
    if (c.given) cartons_.entry_weights = {c.given};
    Ship({{1, 4}});
    const packing::SkickaRec before = SkickaBuf;
    ASSERT_TRUE(Search());
    EXPECT_EQ(SkickaBuf.prec, 2);
    EXPECT_EQ(SkickaBuf.innervikt, c.inner);
    EXPECT_EQ(SkickaBuf.bruttovikt, c.gross);
    EXPECT_EQ(SkickaBuf.utanvikt, c.without);
    EXPECT_EQ(packing::GrossWeightText(SkickaBuf), c.text);
    if (c.innerG == 0 && c.outerG == 0) {
      // Without weights the new bytes stay as they were.
      EXPECT_EQ(std::memcmp(&SkickaBuf.packning, &before.packning,
                            sizeof SkickaBuf - offsetof(packing::SkickaRec, packning)),
                0);
    }
  }
}

// Upright boxes among others on generated shipments: every packing chosen
// holds at real size with each upright box standing on its base.
TEST_F(SearchTest, UprightBoxesStandInEveryChosenPacking) {
  std::mt19937 rng(5150);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  int found = 0, upright = 0;
  for (int n = 0; n < 80; ++n) {
    SetUp();
    cartons_ = {};
    for (int r = 1; r <= 10; ++r) {
      const int big = r > 4 ? 3 : 1;
      packing::PaketRec p = Carton(("k" + std::to_string(r)).c_str(), pick(3, 20) * big,
                                   pick(3, 20) * big, pick(3, 20) * big);
      if (r <= 4 && pick(0, 1) == 1) p.flaggor = packing::kFlagUpright;
      cartons_.Put(r, p);
    }
    std::vector<Entry> entries;
    for (int e = pick(1, 3); e > 0; --e) entries.push_back({pick(1, 4), pick(1, 6)});
    Ship(entries);
    packing::SetDensePacking(SkickaBuf, pick(0, 3) != 0);
    packing::SearchLog log;
    SCOPED_TRACE("shipment " + std::to_string(n));
    if (!packing::SearchOuterCarton(cartons_, ui_, *grid_, &log)) continue;
    if (!log.parcels.empty()) {
      ASSERT_EQ(packing_test::CheckSplit(log), "");
      continue;
    }
    ++found;
    ASSERT_EQ(packing_test::CheckPacking(PaketBuf.box, log.items, grid_->placements()), "");
    for (const packing::PlacedBox& b : grid_->placements()) {
      upright += log.items[static_cast<std::size_t>(b.item - 1)].upright;
    }
  }
  EXPECT_GT(found, 30);
  EXPECT_GT(upright, 50);
}

}  // namespace
