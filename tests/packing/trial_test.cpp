// The packing trial on small cases: placement order, the full box,
// counts of 0 and below, orientation fall-back, extents, progress texts and
// abort. Every case runs on the fast trial and on the plain one.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "line_recorder.h"
#include "packing/trial.h"
#include "plain_trial.h"
#include "trial_fixtures.h"

namespace {

using packing::PackGrid;
using packing::PackItem;
using packing::PaketRec;
using packing_test::Carton;
using packing_test::Item;
using packing_test::LineRecorder;

enum class Impl { kFast, kPlain };

struct Run {
  bool ok = false;
  std::unique_ptr<PackGrid> grid = std::make_unique<PackGrid>();
  LineRecorder lines;
};

std::unique_ptr<Run> RunTrial(Impl impl, const PaketRec& outer, const std::vector<PackItem>& items,
                              int g = 1, int abortAtPoll = 0) {
  auto run = std::make_unique<Run>();
  run->lines.abort_at_poll = abortAtPoll;
  const auto& order = packing::kOrientOrders[static_cast<std::size_t>(g - 1)];
  if (impl == Impl::kFast) {
    packing::Packer packer;
    run->ok = packer.PackTrial(items, g, order, outer, *run->grid, run->lines);
  } else {
    run->ok = plain::PackTrial(items, g, order, outer, *run->grid, run->lines);
  }
  return run;
}

int CountCells(const PackGrid& g, int value) {
  return static_cast<int>(std::count(g.cells.begin(), g.cells.end(), value));
}
int CountUsed(const PackGrid& g) {
  return packing::kGridCells - CountCells(g, 0);
}

class TrialTest : public ::testing::TestWithParam<Impl> {};

TEST_P(TrialTest, EightBlocksFillTheGridInLayerRowColumnOrder) {
  // 30 x 20 x 10 in 60 x 40 x 20: cells 0.75 x 0.5 x 0.25 cm, so 40 cells on
  // every axis in orientation 1.
  const auto run =
      RunTrial(GetParam(), Carton("ytter", 60, 40, 20), {Item("inner", 30, 20, 10, 8)});
  EXPECT_TRUE(run->ok);
  const int starts[8][3] = {{1, 1, 1},  {1, 1, 41},  {1, 41, 1},  {1, 41, 41},
                            {41, 1, 1}, {41, 1, 41}, {41, 41, 1}, {41, 41, 41}};
  for (int k = 1; k <= 8; ++k) {
    const auto* s = starts[k - 1];
    const std::uint8_t colour = static_cast<std::uint8_t>((k + 1) % 14 + 3);
    SCOPED_TRACE(k);
    EXPECT_EQ(run->grid->at(s[0], s[1], s[2]), colour);
    EXPECT_EQ(run->grid->at(s[0] + 39, s[1] + 39, s[2] + 39), colour);
  }
  EXPECT_EQ(CountCells(*run->grid, 0), 0);
  EXPECT_EQ(run->lines.latest[8], "upptaget!    80<-41 80<-41 80<-41");

  const auto nine =
      RunTrial(GetParam(), Carton("ytter", 60, 40, 20), {Item("inner", 30, 20, 10, 9)});
  EXPECT_FALSE(nine->ok);
}

TEST_P(TrialTest, CountsAndSizes) {
  struct Case {
    const char* what;
    PaketRec outer;
    std::vector<PackItem> items;
    bool ok;
    int used_cells;
  };
  const PaketRec o = Carton("o", 80, 80, 80);  // one cell per centimetre
  const std::vector<Case> cases = {
      {"antal 0 passed over", o, {Item("a", 10, 10, 10, 0), Item("b", 10, 10, 10, 2)}, true, 2000},
      {"all antal 0: empty grid", o, {Item("a", 90, 90, 90, 0)}, true, 0},
      {"no items", o, {}, true, 0},
      {"negative antal places one copy", o, {Item("a", 10, 10, 10, -5)}, true, 1000},
      {"box equal to the outer fills the grid", o, {Item("a", 80, 80, 80, 1)}, true, 512000},
      {"second full box fails", o, {Item("a", 80, 80, 80, 2)}, false, 512000},
      {"too large in every orientation", o, {Item("a", 81, 10, 10, 1)}, false, 0},
      {"fails at the first copy that finds no place",
       o,
       {Item("a", 80, 80, 60, 1), Item("b", 80, 80, 30, 1), Item("c", 1, 1, 1, 1)},
       false,
       384000},
      // A box smaller than a cell on every axis occupies one cell.
      {"extent 0 occupies its start cell",
       Carton("o", 300, 300, 300),
       {Item("a", 1, 1, 1, 3)},
       true,
       3},
      {"extent 0 boxes fill the grid cell by cell",
       Carton("o", 800, 800, 800),
       {Item("a", 5, 5, 5, 30000)},
       true,
       30000},
      {"zero outer dimension holds nothing",
       Carton("o", 0, 80, 80),
       {Item("a", 1, 1, 1, 1)},
       false,
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto run = RunTrial(GetParam(), c.outer, c.items);
    EXPECT_EQ(run->ok, c.ok);
    EXPECT_EQ(CountUsed(*run->grid), c.used_cells);
  }
}

TEST_P(TrialTest, FullBoxIsColourFive) {
  const auto run = RunTrial(GetParam(), Carton("o", 44, 44, 44), {Item("a", 44, 44, 44, 1)});
  EXPECT_TRUE(run->ok);
  EXPECT_EQ(CountCells(*run->grid, 5), packing::kGridCells);
}

TEST_P(TrialTest, TooTallBoxFallsBackToTheNextOrientationFromLayerOne) {
  // Outer 80 x 80 x 80 (1 cm cells); the floor fills layers 1..50.
  // An 80 x 30 x 10 slab fits upright in orientation 1 from layer 51.
  const auto run = RunTrial(GetParam(), Carton("o", 80, 80, 80),
                            {Item("floor", 80, 80, 50, 1), Item("slab", 80, 30, 10, 1)});
  EXPECT_TRUE(run->ok);
  EXPECT_EQ(run->grid->at(51, 1, 1), 6);  // item 2, copy 1: (1 + 2) mod 14 + 3
  EXPECT_EQ(run->grid->at(60, 80, 30), 6);

  // An 80 x 20 x 80 wall reaches beyond layer 80 standing (orientation 1);
  // orientation 2 lays its width along the height axis, found from layer 1 up.
  const auto lay = RunTrial(GetParam(), Carton("o", 80, 80, 80),
                            {Item("floor", 80, 80, 50, 1), Item("wall", 80, 20, 80, 1)});
  EXPECT_TRUE(lay->ok);
  EXPECT_EQ(lay->grid->at(51, 1, 1), 6);
  EXPECT_EQ(lay->grid->at(70, 80, 80), 6);
  EXPECT_EQ(lay->grid->at(71, 1, 1), 0);
  EXPECT_EQ(lay->lines.latest[4], "GPass 1 [6] LPass 2 [6] Packar kartong   2   1 [  1]");
}

TEST_P(TrialTest, SecondItemStartsFromLayerOne) {
  // Item 1's second copy finds no room beside the first and goes up to layer
  // 41; item 2 then scans from layer 1 again and fills the gap beside copy 1.
  const auto run = RunTrial(GetParam(), Carton("o", 80, 80, 80),
                            {Item("a", 80, 60, 40, 2), Item("b", 80, 20, 40, 1)});
  EXPECT_TRUE(run->ok);
  EXPECT_EQ(run->grid->at(1, 1, 1), 5);
  EXPECT_EQ(run->grid->at(41, 1, 1), 6);
  EXPECT_EQ(run->grid->at(1, 1, 61), 6);  // item 2, copy 1
  EXPECT_EQ(run->grid->at(41, 1, 61), 0);
}

TEST_P(TrialTest, ExtentsAreTruncatedDoubleQuotients) {
  // 33 cm in 44 cm: 33 / 0.55 = 59.99..., 59 cells.
  const auto run = RunTrial(GetParam(), Carton("o", 44, 44, 44), {Item("a", 33, 33, 33, 1)});
  EXPECT_TRUE(run->ok);
  EXPECT_EQ(CountUsed(*run->grid), 59 * 59 * 59);
  EXPECT_EQ(run->lines.latest[5], "\"a\" antal=   1 Skala h\xF6jd=  59 l\xE4ngd=  59 bredd=  59");
}

TEST_P(TrialTest, ProgressTexts) {
  // Order 3 tries orientation 3 first: height along the length axis (13
  // cells), length along the width axis (60), width along the height axis (80).
  const auto run =
      RunTrial(GetParam(), Carton("Stor", 60, 40, 20), {Item("liten", 30, 20, 10, 2)}, 3);
  ASSERT_TRUE(run->ok);
  const auto& l = run->lines.latest;
  EXPECT_EQ(l[3], "Testar Paket \"Stor\" h\xF6jd=0.25 l\xE4ngd=0.75 bredd=0.50");
  EXPECT_EQ(l[4], "GPass 3 [6] LPass 1 [6] Packar kartong   1   2 [  2]");
  EXPECT_EQ(l[5], "\"liten\" antal=   2 Skala h\xF6jd=  80 l\xE4ngd=  13 bredd=  60");
  EXPECT_EQ(l[6], "utg\xE5ngspunkt  1 [80] 14 [80]  1 [80]");
  EXPECT_EQ(l[7], "upptaget?     1->80 14->26  1->60");
  EXPECT_EQ(l[8], "upptaget!    80<- 1 26<-14 60<- 1");
  EXPECT_EQ(l[9], "<esc> avbryt");
}

TEST_P(TrialTest, FailedScanLeavesTheLastFreeCellsItPassed) {
  // A dot at (1,1,1) pushes the 80 x 80 x 79 block up to layers 2..80; a
  // 2 cm cube then has free start cells on layer 1 but no room. The last scan
  // passes (1, 80, 80) last of all free cells and (1, 79, 79) last of the
  // starts whose block stays inside the grid.
  const auto run =
      RunTrial(GetParam(), Carton("o", 80, 80, 80),
               {Item("dot", 1, 1, 1, 1), Item("top", 80, 80, 79, 1), Item("cube", 2, 2, 2, 1)});
  EXPECT_FALSE(run->ok);
  EXPECT_EQ(CountUsed(*run->grid), 1 + 80 * 80 * 79);
  EXPECT_EQ(run->lines.latest[4], "GPass 1 [6] LPass 6 [6] Packar kartong   3   1 [  1]");
  EXPECT_EQ(run->lines.latest[6], "utg\xE5ngspunkt  1 [80] 80 [80] 80 [80]");
  EXPECT_EQ(run->lines.latest[7], "upptaget?     1-> 2 79->80 79->80");
  EXPECT_EQ(run->lines.latest[8], "upptaget!    80<- 2 80<- 1 80<- 1");
}

TEST_P(TrialTest, AbortEndsTheTrialAfterTheCopy) {
  const auto run = RunTrial(GetParam(), Carton("o", 80, 80, 80), {Item("a", 10, 10, 10, 5)}, 1,
                            /*abort_at_poll=*/2);
  EXPECT_FALSE(run->ok);
  EXPECT_EQ(run->lines.polls, 2);
  EXPECT_EQ(CountUsed(*run->grid), 2000);
}

INSTANTIATE_TEST_SUITE_P(Both, TrialTest, ::testing::Values(Impl::kFast, Impl::kPlain),
                         [](const auto& info) {
                           return info.param == Impl::kFast ? "Fast" : "Plain";
                         });

TEST(FastTrial, WritesNoLineWhenNoneWouldBeSeenAndPlacesTheSame) {
  const PaketRec outer = Carton("o", 60, 40, 20);
  const std::vector<PackItem> items = {Item("a", 30, 20, 10, 8), Item("b", 7, 3, 2, 40)};
  packing::Packer packer;
  auto quiet = std::make_unique<PackGrid>();
  LineRecorder silent;
  silent.due = false;
  const bool ok1 = packer.PackTrial(items, 1, packing::kOrientOrders[0], outer, *quiet, silent);
  auto loud = std::make_unique<PackGrid>();
  LineRecorder all;
  const bool ok2 = packer.PackTrial(items, 1, packing::kOrientOrders[0], outer, *loud, all);
  EXPECT_EQ(silent.writes, 0);
  EXPECT_GT(all.writes, 0);
  EXPECT_EQ(ok1, ok2);
  EXPECT_EQ(quiet->cells, loud->cells);
}

TEST(FastTrial, ReusedGridIsClearedWhereTheLastTrialWrote) {
  // A tall trial, then a small one on the same grid: nothing of the first may remain.
  packing::Packer packer;
  auto grid = std::make_unique<PackGrid>();
  LineRecorder lines;
  const PaketRec outer = Carton("o", 80, 80, 80);
  ASSERT_TRUE(packer.PackTrial(std::vector<PackItem>{Item("a", 80, 80, 80, 1)}, 1,
                               packing::kOrientOrders[0], outer, *grid, lines));
  ASSERT_TRUE(packer.PackTrial(std::vector<PackItem>{Item("b", 1, 1, 1, 1)}, 1,
                               packing::kOrientOrders[0], outer, *grid, lines));
  EXPECT_EQ(CountUsed(*grid), 1);
  // A grid written by other code says so.
  grid->cells.fill(9);
  grid->MarkAllUsed();
  ASSERT_TRUE(
      packer.PackTrial(std::vector<PackItem>{}, 1, packing::kOrientOrders[0], outer, *grid, lines));
  EXPECT_EQ(CountUsed(*grid), 0);
}

}  // namespace
