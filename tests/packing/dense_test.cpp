// The dense packer: what it answers at the edges, that every packing it
// returns holds and stands (each box on the floor or on boxes placed before
// it), and how a packing is drawn into the grid.
#include "packing/dense.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "line_recorder.h"
#include "packing_checker.h"
#include "trial_fixtures.h"

namespace {

using packing::DenseResult;
using packing::PackItem;
using packing::PlacedBox;
using packing_test::Box;
using packing_test::CheckPacking;
using packing_test::Item;

// Length shared by the half-open spans [a0,a1) and [b0,b1), never negative: [0,10) and [8,20)
// share 2, while [0,10) and [10,20) only touch and share 0.
std::int64_t Overlap(std::int64_t a0, std::int64_t a1, std::int64_t b0, std::int64_t b1) {
  return std::max<std::int64_t>(0, std::min(a1, b1) - std::max(a0, b0));
}

// "" when every box off the floor rests, over at least the support share of
// its base, on the tops of boxes listed before it.
std::string CheckStanding(const std::vector<PlacedBox>& boxes) {
  // Only boxes listed before a box can hold it up, so this also checks that the packer lists boxes
  // in an order in which each could be set down.
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const PlacedBox& b = boxes[i];
    if (b.at_height == 0) continue;
    std::int64_t resting = 0;
    for (std::size_t j = 0; j < i; ++j) {
      const PlacedBox& o = boxes[j];
      // A box counts as support only when its top is exactly at this box's bottom; a lower box
      // with a gap above it adds nothing.
      if (o.at_height + o.size_height != b.at_height) continue;
      resting +=
          Overlap(b.at_len, b.at_len + b.size_len, o.at_len, o.at_len + o.size_len) *
          Overlap(b.at_width, b.at_width + b.size_width, o.at_width, o.at_width + o.size_width);
    }
    const double base = static_cast<double>(b.size_len) * b.size_width;
    // The share is compared in double because kSupportShare scales the base area; with a 10 by 10
    // base and a share of one half, 40 cm2 beneath fails and 50 passes.
    if (static_cast<double>(resting) < packing::kSupportShare * base) {
      return "box " + std::to_string(i) + " rests on " + std::to_string(resting) + " of " +
             std::to_string(static_cast<std::int64_t>(base)) + " cm2";
    }
  }
  return "";
}

// Each case gives the expected answer, how many boxes were placed, and unplaced_item, the 1-based
// index of the item that did not go in (0 when none is named).
TEST(DensePack, Edges) {
  struct Case {
    const char* what;
    packing::BoxRec outer;
    std::vector<PackItem> items;
    bool fits;
    std::int32_t placed;
    std::int16_t unplaced_item;
  };
  const std::vector<Case> cases = {
      {"nothing to pack", Box(10, 10, 10), {Item("inget", 5, 5, 5, 0)}, true, 0, 0},
      {"eight cubes fill the carton", Box(20, 20, 20), {Item("kub", 10, 10, 10, 8)}, true, 8, 0},
      {"a ninth cube has no room", Box(20, 20, 20), {Item("kub", 10, 10, 10, 9)}, false, 8, 1},
      {"a 30 cm stick fits along no side",
       Box(20, 25, 28),
       {Item("kub", 5, 5, 5, 1), Item("pinne", 30, 2, 2, 1)},
       false,
       0,
       2},
      // The grid cannot: whichever way the first lies, the second finds no
      // room; at real size the two stand 8 cm high each, 16 of 18.
      {"two slabs stacked flat", Box(13, 30, 18), {Item("skiva", 8, 11, 24, 2)}, true, 2, 0},
      {"a negative count packs one copy",
       Box(10, 10, 10),
       {Item("kub", 10, 10, 10, -3)},
       true,
       1,
       0},
      {"a carton without room", Box(0, 10, 10), {Item("kub", 1, 1, 1, 1)}, false, 0, 0},
      {"more boxes than the packer takes on",
       Box(1000, 1000, 1000),
       {Item("kub", 1, 1, 1, packing::kDenseMaxBoxes + 1)},
       false,
       0,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    packing::NullProgress quiet;
    DenseResult r;
    // No work limit is passed, so the packer's default allowance applies.
    ASSERT_EQ(packing::DensePack(c.items, c.outer, quiet, &r), c.fits);
    EXPECT_EQ(r.placed, c.placed);
    EXPECT_EQ(r.unplaced_item, c.unplaced_item);
    EXPECT_FALSE(r.aborted);
    // A failed packing hands back no boxes, even when placed reports that some went in, as with
    // the ninth cube.
    if (c.fits) {
      EXPECT_EQ(CheckPacking(c.outer, c.items, r.boxes), "");
    } else {
      EXPECT_TRUE(r.boxes.empty());
    }
  }
}

TEST(DensePack, CancelStopsAfterTheAttemptUnderWay) {
  // Nine 10 cm cubes never fit in 20 cm: every attempt fails.
  const std::vector<PackItem> items = {Item("kub", 10, 10, 10, 9)};
  packing_test::LineRecorder lines;
  // The recorder answers "aborted" from its first poll onwards.
  lines.abort_at_poll = 1;
  DenseResult r;
  EXPECT_FALSE(packing::DensePack(items, Box(20, 20, 20), lines, &r));
  EXPECT_TRUE(r.aborted);
  EXPECT_EQ(lines.polls, 1);
  EXPECT_EQ(lines.latest[4], "T\xE4t packning: f\xF6rs\xF6k  1 [64],   9 kartonger");
}

TEST(DensePack, EveryPackingOnGeneratedCasesHoldsAndStands) {
  // The fixed seed makes the same 400 cases come up on every run.
  std::mt19937 rng(2026);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  int packed = 0, refused = 0;
  for (int n = 0; n < 400; ++n) {
    const auto outer = Box(pick(5, 80), pick(5, 80), pick(5, 80));
    std::vector<PackItem> items;
    const int kinds = pick(1, 4);
    for (int i = 0; i < kinds; ++i) {
      // Each side is drawn up to two thirds of the carton's side plus one, and each count from 0
      // to 10, so some cases fit and others do not.
      items.push_back(Item("inner" + std::to_string(i), pick(1, outer.len * 2 / 3 + 1),
                           pick(1, outer.width * 2 / 3 + 1), pick(1, outer.height * 2 / 3 + 1),
                           pick(0, 10)));
    }
    SCOPED_TRACE(::testing::Message() << "case " << n << ": outer " << outer.len << "x"
                                      << outer.width << "x" << outer.height);
    packing::NullProgress quiet;
    DenseResult r;
    if (packing::DensePack(items, outer, quiet, &r)) {
      ++packed;
      ASSERT_EQ(CheckPacking(outer, items, r.boxes), "");
      ASSERT_EQ(CheckStanding(r.boxes), "");
      // On success the placed count matches the boxes handed back.
      ASSERT_EQ(r.placed, static_cast<std::int32_t>(r.boxes.size()));
    } else {
      ++refused;
      // On failure the packer names a real item by its 1-based index, and never one with a count
      // of zero.
      ASSERT_GE(r.unplaced_item, 1);
      ASSERT_LE(r.unplaced_item, kinds);
      ASSERT_GT(items[static_cast<std::size_t>(r.unplaced_item - 1)].antal, 0);
    }
  }
  // Both counts must be large, so that the generator reaches both outcomes.
  EXPECT_GT(packed, 50);
  EXPECT_GT(refused, 50);
}

TEST(DensePack, RasterisedIntoTheGridForThePicture) {
  auto grid = std::make_unique<packing::PackGrid>();
  // Filling the grid with 9 first shows that drawing overwrites every cell rather than only the
  // boxes' own cells.
  grid->cells.fill(9);  // what an earlier trial left
  const auto outer = Box(20, 10, 10);
  PlacedBox a;
  a.item = 1, a.copy = 1, a.orientation = 1, a.real = true;
  a.size_len = 13, a.size_width = 10, a.size_height = 10;
  PlacedBox b = a;
  b.item = 2, b.at_len = 13, b.size_len = 7;
  const std::vector<PlacedBox> boxes = {a, b};
  packing::RasteriseInto(outer, boxes, *grid);
  // 13 of 20 cm: 52 of 80 cells; the rest for the second box.
  ASSERT_EQ(grid->placements().size(), 2u);
  const PlacedBox& ra = grid->placements()[0];
  const PlacedBox& rb = grid->placements()[1];
  // The 20 cm length spans 80 cells, 4 per cm, counted from 1: box a covers 13 × 4 = 52 cells, 1
  // to 52, and box b covers 7 × 4 = 28 cells from 53. The 10 cm width and height span 80 cells
  // each.
  EXPECT_EQ(ra.y, 1);
  EXPECT_EQ(ra.cy, 52);
  EXPECT_EQ(rb.y, 53);
  EXPECT_EQ(rb.cy, 28);
  EXPECT_EQ(ra.cx, 80);
  EXPECT_EQ(ra.cz, 80);
  EXPECT_TRUE(ra.real);
  EXPECT_EQ(rb.at_len, 13);
  // x takes only 1 and 80, the two outer cells across the width.
  for (int x = 1; x <= 80; x += 79) {
    EXPECT_EQ(grid->at(x, 52, 40), a.colour());
    EXPECT_EQ(grid->at(x, 53, 40), b.colour());
  }
  std::size_t filled = 0;
  for (std::uint8_t c : grid->cells) filled += c != 0;
  // No cell is left at 0 or still at 9, because the two boxes fill the carton exactly.
  EXPECT_EQ(filled, grid->cells.size());
  EXPECT_EQ(grid->unplaced_item, 0);
}

}  // namespace
