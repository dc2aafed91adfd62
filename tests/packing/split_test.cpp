// Shipments that no single carton holds: the split over several parcels, and
// a stored split packed again.
#include "packing/split.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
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
    platform::MemoryStatus plenty;
    plenty.total_physical = plenty.total_address_space = 8ull << 30;
    plenty.free_physical = plenty.free_address_space = 4ull << 30;
    host_.memory = plenty;
    host_.now = platform::LocalTime{2026, 6, 1, 1, 10, 0, 0};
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

}  // namespace
