// Laying grid packings out at real size: trials that fit only because the
// grid rounds boxes down are refused, trials whose arrangement still holds
// are accepted with their cells untouched, and every layout accepted on
// generated trials holds when checked independently.
#include "packing/realise.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "packing_checker.h"
#include "trial_fixtures.h"

namespace {

using packing::PackItem;
using packing::PlacedBox;
using packing_test::Carton;
using packing_test::CheckPacking;
using packing_test::Item;

struct Trial {
  std::unique_ptr<packing::PackGrid> grid = std::make_unique<packing::PackGrid>();
  bool fits = false;
  std::vector<PlacedBox> boxes;

  Trial(const packing::PaketRec& outer, const std::vector<PackItem>& items, int g) {
    packing::Packer packer;
    packing::NullProgress quiet;
    fits = packer.PackTrial(items, g, packing::kOrientOrders[static_cast<std::size_t>(g - 1)],
                            outer, *grid, quiet);
    boxes.assign(grid->placements().begin(), grid->placements().end());
  }
};

TEST(Realise, GridTrialsThatDoNotHoldAtRealSizeAreRefused) {
  struct Case {
    const char* what;
    packing::PaketRec outer;
    std::vector<PackItem> items;
    int g;
    bool holds;
    std::size_t prefix;  // refused: boxes that can be laid out, in the order placed
  };
  const std::vector<Case> cases = {
      // Four 6 cm layers count 20 cells of 0.2875 cm each in 23 cm, and two
      // 59 cm sides 40 cells of 1.45 cm each in 116 cm.
      {"eight 59 x 6 x 54 in 116 x 62 x 23",
       Carton("lada", 116, 62, 23),
       {Item("plat", 59, 6, 54, 8)},
       1,
       false,
       1},
      // One axis: four 6 cm sides in a row of 23 cm (20 cells each).
      {"four 6 cm in a row of 23 cm",
       Carton("smal", 23, 6, 6),
       {Item("klots", 6, 5, 5, 4)},
       1,
       false,
       3},
      // The same boxes with their 5 cm side along the row: 17 cells each,
      // 20 cm at real size.
      {"four 5 cm in a row of 23 cm",
       Carton("smal", 23, 6, 6),
       {Item("klots", 6, 5, 5, 4)},
       3,
       true,
       4},
      {"three 7 cm cubes in 23 cm, rounded down to 24 cells each",
       Carton("smal", 23, 7, 7),
       {Item("kub", 7, 7, 7, 3)},
       1,
       true,
       3},
      // Fits only when some pairs stay apart along one axis rather than all
      // the axes the grid keeps them apart along.
      {"two kinds whose cells hold more than the carton along each axis",
       Carton("ytter", 28, 24, 11),
       {Item("a", 4, 2, 1, 5), Item("b", 15, 9, 3, 7)},
       5,
       true,
       12},
      // The plate finds no room on the floor beside the cube and goes on
      // top of it: 35 of 36 cm, but only 30 x 30 of its 50 x 40 cm rest on
      // the cube.
      {"a plate on a cube under less than half of it",
       Carton("ytter", 50, 40, 36),
       {Item("kub", 30, 30, 30, 1), Item("Platt", 50, 40, 5, 1)},
       1,
       false,
       1},
      // Half of the plate on the cube is enough.
      {"a plate on a cube under half of it",
       Carton("ytter", 60, 40, 36),
       {Item("kub", 30, 40, 30, 1), Item("Platt", 60, 40, 5, 1)},
       1,
       true,
       2},
      // The third box goes in above the second, which ends at 24 cm, and
      // over the block, which ends at 23 cm: let down, it rests on the block.
      {"a box let down onto the block beneath it",
       Carton("ytter", 9, 34, 57),
       {Item("block", 8, 23, 19, 1), Item("lada", 9, 12, 10, 3)},
       4,
       true,
       4},
      {"nothing to place", Carton("tom", 10, 10, 10), {Item("inget", 5, 5, 5, 0)}, 1, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Trial t(c.outer, c.items, c.g);
    ASSERT_TRUE(t.fits) << "the grid trial itself must succeed";
    const std::vector<PlacedBox> cells = t.boxes;
    if (!c.holds) {
      EXPECT_EQ(packing::RealisablePrefix(c.outer.box, c.items, t.boxes), c.prefix);
    }
    ASSERT_EQ(packing::RealisePlacements(c.outer.box, c.items, t.boxes), c.holds);
    for (std::size_t i = 0; i < cells.size(); ++i) {
      // The cells stay as the trial placed them; only the real places are added.
      PlacedBox b = t.boxes[i];
      b.real = false;
      b.at_len = b.at_width = b.at_height = b.size_len = b.size_width = b.size_height = 0;
      EXPECT_EQ(b, cells[i]) << "box " << i;
      EXPECT_EQ(t.boxes[i].real, c.holds);
    }
    if (c.holds) {
      EXPECT_EQ(CheckPacking(c.outer.box, c.items, t.boxes), "");
    }
  }
}

TEST(Realise, TheFiftyNineCentimetreExampleFailsInEveryOrderThatFitsTheGrid) {
  const auto outer = Carton("lada", 116, 62, 23);
  const std::vector<PackItem> items = {Item("plat", 59, 6, 54, 8)};
  int fitting = 0;
  for (int g = 1; g <= 6; ++g) {
    Trial t(outer, items, g);
    if (!t.fits) continue;
    ++fitting;
    EXPECT_FALSE(packing::RealisePlacements(outer.box, items, t.boxes)) << "order " << g;
  }
  EXPECT_GT(fitting, 0);
}

// Generated trials: whenever a layout is accepted it holds (every box
// standing), it keeps every pair of boxes in the order the grid has them
// along some axis unless the pair stands side by side in the floor plan (a
// box let down past one beside it), and each box has the sides of its
// orientation; whenever it is refused, its longest sound run of leading
// boxes can be laid out.
TEST(Realise, AcceptedLayoutsHoldOnGeneratedTrials) {
  std::mt19937 rng(1818);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  int accepted = 0, refused = 0;
  for (int n = 0; n < 3000; ++n) {
    const int L = pick(5, 60), W = pick(5, 60), H = pick(5, 60);
    const auto outer = Carton("ytter", L, W, H);
    std::vector<PackItem> items;
    const int kinds = pick(1, 4);
    for (int i = 0; i < kinds; ++i) {
      items.push_back(Item("inner" + std::to_string(i), pick(1, L / 2 + 1), pick(1, W / 2 + 1),
                           pick(1, H / 2 + 1), pick(0, 12)));
    }
    const int g = pick(1, 6);
    Trial t(outer, items, g);
    if (!t.fits) continue;
    SCOPED_TRACE(::testing::Message()
                 << "case " << n << ": outer " << L << "x" << W << "x" << H << " order " << g);
    if (packing::RealisePlacements(outer.box, items, t.boxes)) {
      ++accepted;
      ASSERT_EQ(CheckPacking(outer.box, items, t.boxes), "");
      for (std::size_t i = 0; i < t.boxes.size(); ++i) {
        const PlacedBox& b = t.boxes[i];
        const auto d =
            packing::Orient(items[static_cast<std::size_t>(b.item - 1)].box, b.orientation);
        ASSERT_EQ(b.size_len, d.along_len);
        ASSERT_EQ(b.size_width, d.along_width);
        ASSERT_EQ(b.size_height, d.along_height);
        for (std::size_t j = i + 1; j < t.boxes.size(); ++j) {
          const PlacedBox& o = t.boxes[j];
          auto kept = [](int c0, int n0, int c1, int n1, int r0, int s0, int r1, int s1) {
            return (c0 + n0 <= c1 && r0 + s0 <= r1) || (c1 + n1 <= c0 && r1 + s1 <= r0);
          };
          auto beside = [](int r0, int s0, int r1, int s1) {
            return r0 + s0 <= r1 || r1 + s1 <= r0;
          };
          ASSERT_TRUE(
              beside(b.at_len, b.size_len, o.at_len, o.size_len) ||
              beside(b.at_width, b.size_width, o.at_width, o.size_width) ||
              kept(b.y, b.cy, o.y, o.cy, b.at_len, b.size_len, o.at_len, o.size_len) ||
              kept(b.z, b.cz, o.z, o.cz, b.at_width, b.size_width, o.at_width, o.size_width) ||
              kept(b.x, b.cx, o.x, o.cx, b.at_height, b.size_height, o.at_height, o.size_height))
              << "boxes " << i << " and " << j << " leave the grid's order";
        }
      }
    } else {
      ++refused;
      const std::size_t sound = packing::RealisablePrefix(outer.box, items, t.boxes);
      ASSERT_LT(sound, t.boxes.size());
      std::vector<PlacedBox> run(t.boxes.begin(),
                                 t.boxes.begin() + static_cast<std::ptrdiff_t>(sound));
      ASSERT_TRUE(packing::RealisePlacements(outer.box, items, run));
    }
  }
  // The generator must reach both answers.
  EXPECT_GT(accepted, 100);
  EXPECT_GT(refused, 100);
}

// Rows of two boxes along the length of a 10 cm carton, each row 1 cm wide
// and high, `rows` per layer: rows "a" hold 6 + 4 cm, the grid's cells
// split at 40; rows "b" hold 4 + 6 cm, split at 41. Every row fits in 10 cm.
struct Rows {
  packing::BoxRec outer;
  std::vector<PackItem> items = {Item("sex", 6, 1, 1, 0), Item("fyra", 4, 1, 1, 0)};
  std::vector<PlacedBox> boxes;

  // `pattern` gives the kind of each row in turn ('a' or 'b'), repeated.
  Rows(int count, int perLayer, const std::string& pattern) {
    const int layers = (count + perLayer - 1) / perLayer;
    outer = packing_test::Box(10, perLayer, layers);
    for (int r = 0; r < count; ++r) {
      const bool a = pattern[static_cast<std::size_t>(r) % pattern.size()] == 'a';
      const int split = a ? 40 : 41;
      Add(a ? 1 : 2, 1, split, r, perLayer);
      Add(a ? 2 : 1, split + 1, 80 - split, r, perLayer);
    }
  }
  void Add(int item, int y, int cy, int row, int perLayer) {
    PackItem& it = items[static_cast<std::size_t>(item - 1)];
    ++it.antal;
    PlacedBox b;
    b.item = static_cast<std::int16_t>(item);
    b.copy = it.antal;
    b.orientation = 1;
    b.x = static_cast<std::uint8_t>(row / perLayer + 1);
    b.z = static_cast<std::uint8_t>(row % perLayer + 1);
    b.y = static_cast<std::uint8_t>(y);
    b.cx = b.cz = 1;
    b.cy = static_cast<std::uint8_t>(cy);
    boxes.push_back(b);
  }
};

// Where rows of both kinds lie side by side, the cell boundaries make every
// "b" row's 6 cm box start after some "a" row's 6 cm box (12 cm); only the
// pairwise layout, letting those pairs stay apart along the width alone,
// fits them. That takes work that grows fast with the boxes: a few rows are
// laid out, more run out of the layout's steps, and above a thousand boxes
// it is not tried. Each refusal leaves the boxes as they were, never with
// places that were not checked; the cell boundaries alone still lay out more
// than a thousand boxes where they fit.
TEST(Realise, ThePairwiseLayoutWithinItsStepsAndBoxes) {
  struct Case {
    const char* what;
    int rows, perLayer;
    std::string pattern;
    bool holds;
  };
  const std::vector<Case> cases = {
      {"one row of each kind", 2, 2, "ab", true},
      {"ten rows of each kind", 20, 20, "ab", true},
      {"twenty rows of each kind: more steps than the layout may take", 40, 40, "ab", false},
      {"1004 boxes in rows of both kinds", 502, 64, "ab", false},
      {"1004 boxes in rows of one kind", 502, 64, "a", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rows rows(c.rows, c.perLayer, c.pattern);
    const std::vector<PlacedBox> before = rows.boxes;
    EXPECT_EQ(packing::RealisePlacements(rows.outer, rows.items, rows.boxes), c.holds);
    if (c.holds) {
      EXPECT_EQ(CheckPacking(rows.outer, rows.items, rows.boxes), "");
    } else {
      EXPECT_TRUE(rows.boxes == before);
    }
  }
}

}  // namespace
