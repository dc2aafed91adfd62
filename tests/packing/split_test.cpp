// Shipments that no single carton holds: the split over several parcels, and
// a stored split packed again.
#include "packing/split.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "base/messages.h"
#include "packing/search.h"
#include "split_check.h"
#include "support/recording_host.h"
#include "trial_fixtures.h"

namespace {

using packing::PaketBuf;
using packing::SkickaBuf;

// The shipment dialog's side: counts the counter's opening and closing and
// the polls, and answers cancel from the n-th poll on.
class CountingUi : public packing::SearchUi {
 public:
  void OpenCounter() override { ++opened; }
  void CloseCounter() override { ++closed; }
  void ShowStatus(std::string_view msg) override { statuses.emplace_back(msg); }
  void SetCounterLine(int line, std::string_view text) override {
    lines.emplace_back(line, std::string(text));
  }
  bool CounterAborted() override {
    ++polls;
    return abort_at_poll > 0 && polls >= abort_at_poll;
  }
  int opened = 0, closed = 0, polls = 0, abort_at_poll = 0;
  std::vector<std::string> statuses;
  std::vector<std::pair<int, std::string>> lines;
};

struct CartonSpec {
  int rec;
  const char* name;
  int l, w, h;
  int vikt = 0, maxlast = 0, flags = 0;
};

struct Entry {
  int pos;  // 1-based place in the shipment's list
  int prec;
  int antal;
};

class SplitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_.FixPlentyAndClock();
    Reset();
  }
  void Reset() {
    std::memset(&SkickaBuf, 0, sizeof SkickaBuf);
    packing::ClearPaketBuf();
    shell::MyMsg = "";
    ui_ = CountingUi();
    cartons_ = {};
  }
  void Register(const std::vector<CartonSpec>& specs) {
    for (const CartonSpec& k : specs) {
      packing::PaketRec p = packing_test::Carton(k.name, k.l, k.w, k.h);
      p.vikt = k.vikt;
      p.maxlast = k.maxlast;
      p.flaggor = static_cast<std::uint8_t>(k.flags);
      cartons_.Put(k.rec, p);
    }
  }
  static void Ship(const std::vector<Entry>& entries) {
    for (const Entry& e : entries) {
      SkickaBuf.pakets[e.pos - 1].prec = e.prec;
      SkickaBuf.pakets[e.pos - 1].antal = e.antal;
    }
  }
  static packing::ParcelPlan Plan(int rec, const std::vector<std::pair<int, int>>& pos_counts) {
    packing::ParcelPlan plan;
    plan.rec = rec;
    plan.entry_counts.assign(packing::kInPaketEntries - 1, 0);
    for (const auto& [pos, n] : pos_counts)
      plan.entry_counts[static_cast<std::size_t>(pos - 1)] = n;
    return plan;
  }

  test_support::RecordingHost host_;
  packing::CartonList cartons_;
  CountingUi ui_;
  std::unique_ptr<packing::PackGrid> grid_ = std::make_unique<packing::PackGrid>();
};

using packing::kFlagNotOuter;
using packing::kFlagUpright;

// Books of 6 L, 1 kg each, and small vases; two outer cartons of 48 L and
// 18 L, and one too small for a book.
const std::vector<CartonSpec> kStoredRegister = {
    {1, "bok", 30, 20, 10, 1000, 0, kFlagNotOuter},
    {2, "liten", 30, 20, 30, 200, 2700},
    {3, "stor", 60, 40, 20, 500},
    {4, "vas", 10, 10, 10, 300, 0, kFlagNotOuter | kFlagUpright},
    {5, "pytte", 20, 20, 20, 100},
};

TEST_F(SplitTest, AStoredSplitPacksAgainAsItWasFound) {
  Register(kStoredRegister);
  Ship({{1, 1, 6}, {3, 4, 2}});
  packing::SetDensePacking(SkickaBuf, true);
  const std::vector<packing::ParcelPlan> plans = {Plan(3, {{1, 4}}), Plan(2, {{1, 2}, {3, 2}})};
  packing::SearchLog log;
  ASSERT_TRUE(packing::PackPlannedSplit(cartons_, ui_, *grid_, plans, &log));

  EXPECT_EQ(packing_test::CheckSplit(log), "");
  ASSERT_EQ(log.parcels.size(), 2u);
  EXPECT_EQ(log.item_entries, (std::vector<std::int16_t>{1, 3}));
  EXPECT_EQ(log.parcels[0].counts, (std::vector<std::int32_t>{4, 0}));
  EXPECT_EQ(log.parcels[1].counts, (std::vector<std::int32_t>{2, 2}));
  // The second parcel's books are copies 5 and 6 of the shipment.
  std::vector<int> secondBooks;
  for (const packing::PlacedBox& b : log.parcels[1].placements) {
    if (b.item == 1) secondBooks.push_back(b.copy);
  }
  std::sort(secondBooks.begin(), secondBooks.end());
  EXPECT_EQ(secondBooks, (std::vector<int>{5, 6}));
  // The plans read back from the log are the plans given.
  const std::vector<packing::ParcelPlan> again = packing::PlansOf(log);
  ASSERT_EQ(again.size(), plans.size());
  for (std::size_t k = 0; k < plans.size(); ++k) {
    EXPECT_EQ(again[k].rec, plans[k].rec);
    EXPECT_EQ(again[k].entry_counts, plans[k].entry_counts);
  }
  // The shipment: the first parcel's carton, the air and weights of all.
  EXPECT_EQ(SkickaBuf.prec, 3);
  EXPECT_EQ(SkickaBuf.npakets, 8);
  EXPECT_DOUBLE_EQ(SkickaBuf.innervolume, 38.0);
  EXPECT_DOUBLE_EQ(SkickaBuf.airvolume, (48.0 - 24.0) + (18.0 - 14.0));
  EXPECT_EQ(SkickaBuf.innervikt, 6600);
  EXPECT_EQ(SkickaBuf.bruttovikt, 6600 + 500 + 200);
  EXPECT_EQ(SkickaBuf.utanvikt, 0);
  EXPECT_EQ(log.parcels[1].gross_g, 2600 + 200);
  // PaketBuf and the grid hold the first parcel.
  EXPECT_EQ(PaketBuf.Lnr.view(), "0003");
  const auto placed = grid_->placements();
  EXPECT_EQ(std::vector<packing::PlacedBox>(placed.begin(), placed.end()),
            log.parcels[0].placements);
  ASSERT_EQ(log.cartons.size(), 2u);
  EXPECT_EQ(packing::VerdictText(log, log.cartons[1]).rfind("vald, alla 4 paket", 0), 0u);
  EXPECT_EQ(ui_.opened, 1);
  EXPECT_EQ(ui_.closed, 1);
}

TEST_F(SplitTest, AStoredSplitThatNoLongerHoldsIsRefused) {
  struct Case {
    const char* what;
    std::vector<packing::ParcelPlan> plans;
    std::function<void(packing::CartonList&)> change;
  };
  const std::vector<Case> cases = {
      {"the counts do not add up to the list",
       {Plan(3, {{1, 4}}), Plan(2, {{1, 1}, {3, 2}})},
       nullptr},
      {"a count for an entry the list does not have",
       {Plan(3, {{1, 4}, {2, 1}}), Plan(2, {{1, 2}, {3, 2}})},
       nullptr},
      {"an empty parcel", {Plan(3, {{1, 4}}), Plan(2, {{1, 2}, {3, 2}}), Plan(5, {})}, nullptr},
      {"no parcels", {}, nullptr},
      {"a carton deleted since",
       {Plan(3, {{1, 4}}), Plan(2, {{1, 2}, {3, 2}})},
       [](packing::CartonList& c) { c.records[1]->DataStatus = -1; }},
      {"a carton no longer an outer carton",
       {Plan(3, {{1, 4}}), Plan(2, {{1, 2}, {3, 2}})},
       [](packing::CartonList& c) { c.records[2]->flaggor = kFlagNotOuter; }},
      {"a carton too small", {Plan(3, {{1, 4}}), Plan(5, {{1, 2}, {3, 2}})}, nullptr},
      {"a carton's load too low since",
       {Plan(3, {{1, 4}}), Plan(2, {{1, 2}, {3, 2}})},
       [](packing::CartonList& c) { c.records[1]->maxlast = 2500; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    Register(kStoredRegister);
    if (c.change) c.change(cartons_);
    Ship({{1, 1, 6}, {3, 4, 2}});
    const packing::SkickaRec before = SkickaBuf;
    packing::SearchLog log;
    log.total = 99;
    EXPECT_FALSE(packing::PackPlannedSplit(cartons_, ui_, *grid_, c.plans, &log));
    EXPECT_EQ(std::memcmp(&SkickaBuf, &before, sizeof before), 0);
    EXPECT_TRUE(log.parcels.empty());
    EXPECT_EQ(log.total, 0);
    EXPECT_EQ(ui_.opened, ui_.closed);
  }
}

const std::string kNotFound = "Kan ej finna n\xE5gon Paketkartong stor nog i registret!";

// The split's choices on small registers: how many parcels, which carton
// each (largest first), and what each holds.
TEST_F(SplitTest, SplitsWhatNoSingleCartonHolds) {
  struct Case {
    const char* what;
    std::vector<CartonSpec> cartons;
    std::vector<Entry> entries;
    int max_parcels;
    std::vector<int> recs;                 // the parcels' cartons; empty: none found
    std::vector<std::vector<int>> counts;  // per parcel, per item; empty: not checked
  };
  const std::vector<Case> cases = {
      {"two boxes that fit no carton together but one each",
       {{1, "tv", 40, 30, 30, 0, 0, kFlagNotOuter}, {2, "mellan", 45, 35, 35}},
       {{1, 1, 2}},
       packing::kNoParcelCap,
       {2, 2},
       {{1}, {1}}},
      {"a box too heavy to share a carton",
       {{1, "tung", 20, 20, 20, 20000, 0, kFlagNotOuter},
        {2, "latt", 10, 10, 10, 1000, 0, kFlagNotOuter},
        {3, "kartong", 40, 40, 40, 0, 20500},
        {4, "liten", 20, 20, 20, 0, 5000}},
       {{1, 1, 1}, {2, 2, 4}},
       packing::kNoParcelCap,
       {3, 4},
       {{1, 0}, {0, 4}}},
      {"upright boxes stand, one to a carton that is tall enough",
       {{1, "vas", 10, 10, 30, 0, 0, kFlagNotOuter | kFlagUpright},
        {2, "lag", 40, 40, 20},
        {3, "hog", 15, 15, 35}},
       {{1, 1, 2}},
       packing::kNoParcelCap,
       {3, 3},
       {{1}, {1}}},
      // In a tube of 40 cm the lengths 20, 15, 15, 10, 10, 10 fill two tubes
      // (20 + 10 + 10 and 15 + 15 + 10); taking the longest first and each
      // into the first tube it fits (20 + 15, 15 + 10 + 10, 10) needs three.
      {"the fewest parcels are not the first-fit answer",
       {{1, "a", 20, 10, 10, 0, 0, kFlagNotOuter},
        {2, "b", 15, 10, 10, 0, 0, kFlagNotOuter},
        {3, "c", 10, 10, 10, 0, 0, kFlagNotOuter},
        {4, "tub", 40, 10, 10}},
       {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}},
       packing::kNoParcelCap,
       {4, 4},
       {}},
      // The carton takes two a's, or four b's, or one a with three b's.
      // Filling it with the largest kind first (a a, a a, b b b b, b b)
      // needs four; parcels that mix the kinds (a b b b, a b b b, a a)
      // need three.
      {"mixed parcels where one kind alone leaves gaps",
       {{1, "a", 14, 29, 16, 0, 0, kFlagNotOuter},
        {2, "b", 22, 12, 17, 0, 0, kFlagNotOuter},
        {3, "kartong", 38, 31, 27}},
       {{1, 1, 4}, {2, 2, 6}},
       packing::kNoParcelCap,
       {3, 3, 3},
       {}},
      {"a cap the split keeps to",
       {{1, "tv", 40, 30, 30, 0, 0, kFlagNotOuter}, {2, "mellan", 45, 35, 35}},
       {{1, 1, 3}},
       3,
       {2, 2, 2},
       {{1}, {1}, {1}}},
      {"a cap below the parcels it takes: nothing found",
       {{1, "tv", 40, 30, 30, 0, 0, kFlagNotOuter}, {2, "mellan", 45, 35, 35}},
       {{1, 1, 3}},
       2,
       {},
       {}},
      {"one carton only: nothing found, as before splits",
       {{1, "tv", 40, 30, 30, 0, 0, kFlagNotOuter}, {2, "mellan", 45, 35, 35}},
       {{1, 1, 2}},
       1,
       {},
       {}},
      {"a box that no carton holds on its own: nothing found",
       {{1, "tv", 40, 30, 30, 0, 0, kFlagNotOuter},
        {2, "mellan", 45, 35, 35},
        {3, "pinne", 99, 2, 2, 0, 0, kFlagNotOuter}},
       {{1, 1, 2}, {2, 3, 1}},
       packing::kNoParcelCap,
       {},
       {}},
      {"a box heavier than every carton's load: nothing found",
       {{1, "tv", 40, 30, 30, 30000, 0, kFlagNotOuter}, {2, "mellan", 45, 35, 35, 0, 25000}},
       {{1, 1, 2}},
       packing::kNoParcelCap,
       {},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const bool dense : {false, true}) {
      SCOPED_TRACE(dense ? "dense" : "grid only");
      Reset();
      Register(c.cartons);
      Ship(c.entries);
      packing::SetDensePacking(SkickaBuf, dense);
      packing::SearchLog log;
      const bool ok = packing::SearchOuterCarton(cartons_, ui_, *grid_, &log, packing::kAllCores,
                                                 c.max_parcels);
      std::vector<int> recs;
      for (const packing::Parcel& p : log.parcels) recs.push_back(p.rec);
      EXPECT_EQ(recs, c.recs);
      EXPECT_EQ(ok, !c.recs.empty());
      EXPECT_EQ(ui_.opened, 1);
      EXPECT_EQ(ui_.closed, 1);
      // The account still says why no single carton would do.
      EXPECT_FALSE(log.cartons.empty());
      for (const packing::CartonVerdict& v : log.cartons) {
        EXPECT_NE(v.verdict, packing::Verdict::kChosen);
      }
      if (!ok) {
        EXPECT_EQ(shell::MyMsg.view(), kNotFound);
        EXPECT_EQ(SkickaBuf.prec, 0);
        continue;
      }
      EXPECT_EQ(packing_test::CheckSplit(log), "");
      for (std::size_t k = 0; k < c.counts.size() && k < log.parcels.size(); ++k) {
        EXPECT_EQ(std::vector<int>(log.parcels[k].counts.begin(), log.parcels[k].counts.end()),
                  c.counts[k])
            << "parcel " << k + 1;
      }
      // The shipment: the first parcel's carton, the air and the weights of
      // all parcels; PaketBuf and the grid hold the first parcel.
      EXPECT_EQ(SkickaBuf.prec, c.recs.front());
      EXPECT_EQ(PaketBuf.Lnr.view(), "000" + std::to_string(c.recs.front()));
      double air = 0.0;
      std::int64_t gross = 0;
      for (const packing::Parcel& p : log.parcels) {
        air += p.airvolume;
        gross += p.gross_g;
      }
      EXPECT_DOUBLE_EQ(SkickaBuf.airvolume, air);
      EXPECT_EQ(SkickaBuf.bruttovikt, log.contents_g > 0 ? gross : 0);
      const auto placed = grid_->placements();
      EXPECT_EQ(std::vector<packing::PlacedBox>(placed.begin(), placed.end()),
                log.parcels.front().placements);
      EXPECT_EQ(shell::MyMsg.view().substr(0, 11), "Packtiden= ");
    }
  }
}

// The account of a split shipment names the carton that would have held it
// all but for the load.
TEST_F(SplitTest, TheAccountSaysWhyNoSingleCartonWould) {
  Register({{1, "tung", 20, 20, 20, 20000, 0, kFlagNotOuter},
            {2, "latt", 10, 10, 10, 1000, 0, kFlagNotOuter},
            {3, "kartong", 40, 40, 40, 0, 20500},
            {4, "liten", 20, 20, 20, 0, 5000}});
  Ship({{1, 1, 1}, {2, 2, 4}});
  packing::SearchLog log;
  ASSERT_TRUE(packing::SearchOuterCarton(cartons_, ui_, *grid_, &log));
  std::vector<std::string> verdicts;
  for (const packing::CartonVerdict& v : log.cartons) {
    verdicts.push_back(std::to_string(v.rec) + ": " + packing::VerdictText(log, v));
  }
  EXPECT_EQ(verdicts, (std::vector<std::string>{"2: inte ytterkartong", "4: f\xF6r liten volym",
                                                "1: inte ytterkartong",
                                                "3: f\xF6r tung: 24,0 kg > 20,5 kg"}));
  EXPECT_EQ(log.parcels.size(), 2u);
}

// A cancel while the split runs leaves nothing of it: no parcels, no
// carton, the not-found text, the counter closed.
TEST_F(SplitTest, ACancelDuringTheSplitLeavesNothingHalfDone) {
  const std::vector<CartonSpec> reg = {{1, "tv", 40, 30, 30, 0, 0, kFlagNotOuter},
                                       {2, "mellan", 45, 35, 35},
                                       {3, "bok", 20, 15, 5, 0, 0, kFlagNotOuter}};
  // The polls the single-carton search makes on its own.
  Register(reg);
  Ship({{1, 1, 3}, {2, 3, 20}});
  ASSERT_FALSE(packing::SearchOuterCarton(cartons_, ui_, *grid_, nullptr, packing::kAllCores, 1));
  const int single = ui_.polls;
  Reset();
  Register(reg);
  Ship({{1, 1, 3}, {2, 3, 20}});
  packing::SearchLog log;
  ASSERT_TRUE(packing::SearchOuterCarton(cartons_, ui_, *grid_, &log));
  ASSERT_GT(ui_.polls, single + 3);
  for (const int at : {single + 1, (single + ui_.polls) / 2, ui_.polls}) {
    SCOPED_TRACE("cancelled at poll " + std::to_string(at));
    Reset();
    Register(reg);
    Ship({{1, 1, 3}, {2, 3, 20}});
    ui_.abort_at_poll = at;
    EXPECT_FALSE(packing::SearchOuterCarton(cartons_, ui_, *grid_, &log));
    EXPECT_TRUE(log.parcels.empty());
    EXPECT_EQ(SkickaBuf.prec, 0);
    EXPECT_EQ(SkickaBuf.airvolume, 0.0);
    EXPECT_EQ(PaketBuf.Lnr.view(), "");
    EXPECT_EQ(shell::MyMsg.view(), kNotFound);
    EXPECT_EQ(ui_.closed, 1);
  }
}

// Generated registers and orders too large for any one carton: every copy
// in exactly one parcel, every parcel a sound packing within its load, no
// fewer parcels than volume and weight allow, and the stored plans pack
// again to the very same parcels.
TEST_F(SplitTest, EverySplitHoldsOnGeneratedOrders) {
  std::mt19937 rng(2611);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  int splits = 0;
  for (int n = 0; n < 30; ++n) {
    SCOPED_TRACE("order " + std::to_string(n));
    Reset();
    std::vector<CartonSpec> reg;
    std::vector<std::string> names;
    for (int r = 1; r <= 12; ++r) names.push_back("k" + std::to_string(r));
    for (int r = 1; r <= 6; ++r) {  // inner cartons
      const int flags = kFlagNotOuter | (pick(0, 4) == 0 ? kFlagUpright : 0);
      reg.push_back({r, names[static_cast<std::size_t>(r - 1)].c_str(), pick(4, 30), pick(4, 30),
                     pick(4, 30), pick(0, 2) == 0 ? 0 : pick(100, 6000), 0, flags});
    }
    for (int r = 7; r <= 12; ++r) {  // outer cartons
      reg.push_back({r, names[static_cast<std::size_t>(r - 1)].c_str(), pick(30, 60), pick(30, 60),
                     pick(30, 60), pick(0, 800), pick(0, 1) == 0 ? 0 : pick(15000, 30000), 0});
    }
    Register(reg);
    std::vector<Entry> entries;
    const int kinds = pick(1, 4);
    for (int e = 1; e <= kinds; ++e) entries.push_back({e, pick(1, 6), pick(1, 15)});
    Ship(entries);
    packing::SetDensePacking(SkickaBuf, pick(0, 2) != 0);
    const packing::SkickaRec shipment = SkickaBuf;
    packing::SearchLog log;
    if (!packing::SearchOuterCarton(cartons_, ui_, *grid_, &log) || log.parcels.empty()) {
      continue;
    }
    ++splits;
    ASSERT_EQ(packing_test::CheckSplit(log), "");
    // No fewer parcels than the largest carton's volume and the highest load allow.
    std::int64_t cc = 0, grams = 0, maxCc = 0, maxLoad = 0;
    bool unlimited = false;
    for (const packing::PackItem& it : log.items) {
      cc += packing::CubicCm(it.box) * it.antal;
      grams += std::int64_t{it.vikt} * it.antal;
    }
    for (int r = 7; r <= 12; ++r) {
      const packing::PaketRec& p = *cartons_.records[static_cast<std::size_t>(r - 1)];
      maxCc = std::max(maxCc, packing::CubicCm(p.box));
      unlimited = unlimited || p.maxlast == 0;
      maxLoad = std::max<std::int64_t>(maxLoad, p.maxlast);
    }
    std::size_t bound = static_cast<std::size_t>((cc + maxCc - 1) / maxCc);
    if (!unlimited)
      bound = std::max(bound, static_cast<std::size_t>((grams + maxLoad - 1) / maxLoad));
    EXPECT_GE(log.parcels.size(), bound);
    // Packed again from its plans, the split is the same.
    const std::vector<packing::Parcel> found = log.parcels;
    const std::vector<packing::ParcelPlan> plans = packing::PlansOf(log);
    SkickaBuf = shipment;
    packing::SearchLog again;
    ASSERT_TRUE(packing::PackPlannedSplit(cartons_, ui_, *grid_, plans, &again));
    ASSERT_EQ(again.parcels.size(), found.size());
    for (std::size_t k = 0; k < found.size(); ++k) {
      EXPECT_EQ(again.parcels[k].rec, found[k].rec);
      EXPECT_EQ(again.parcels[k].placements, found[k].placements) << "parcel " << k + 1;
    }
  }
  EXPECT_GT(splits, 10);
}

}  // namespace
