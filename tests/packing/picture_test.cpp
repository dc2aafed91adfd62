// The packing picture: frame dots of an empty grid, cell dots of a full one,
// drawing over an earlier picture, the colour table and the undrawn edges;
// the boxes of a trial in their inner cartons' colours, as the 3D picture's
// legend shows them.
#include "packing/picture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

#include "packing/picture3d.h"
#include "trial_fixtures.h"

namespace {

using packing::PackGrid;
using packing::Picture;
using packing::Rgb;

constexpr Rgb kTip{255, 255, 225};
constexpr Rgb kWhite{255, 255, 255}, kBlack{0, 0, 0}, kGray{128, 128, 128}, kCream{255, 251, 240},
    kYellow{255, 255, 0}, kBlue{0, 0, 255};

std::unique_ptr<PackGrid> Filled(std::uint8_t v) {
  auto g = std::make_unique<PackGrid>();
  g->cells.fill(v);
  return g;
}

std::map<std::tuple<int, int, int>, int> Histogram(const Picture& p) {
  std::map<std::tuple<int, int, int>, int> h;
  for (const Rgb& c : p.pixels()) ++h[{c.r, c.g, c.b}];
  return h;
}

// Pixels whose one writer is known: a cell (i, j, k) of the oblique view lands
// at px = 3(k + j), py = 500 - 3(i + j); a frame dot at (px + e, py + e).
struct Dot {
  const char* what;
  int x, y;
  Rgb empty_grid, full_grid;
};
const Dot kDots[] = {
    {"corner cell (1,1,1), frame 1", 7, 495, kBlack, kBlack},
    {"cell (1,1,78), frame 1", 238, 495, kBlack, kBlack},
    {"cell (2,2,1), frame 2", 11, 490, kGray, kGray},
    {"cell (1,2,2), frame 3", 15, 494, kCream, kCream},
    {"inner cell (2,2,2)", 12, 488, kWhite, kYellow},
    {"second dot of (2,2,2), covered by the later frame dot of (3,1,3)", 13, 489, kBlack, kBlack},
    {"left of every dot", 2, 250, kWhite, kWhite},
};

TEST(DrawPacking, EmptyAndFullGrid) {
  Picture empty;
  packing::DrawPacking(*Filled(0), empty, kTip);
  Picture full;
  packing::DrawPacking(*Filled(5), full, kTip);
  for (const Dot& d : kDots) {
    SCOPED_TRACE(d.what);
    EXPECT_EQ(empty.pixel(d.x, d.y), d.empty_grid);
    EXPECT_EQ(full.pixel(d.x, d.y), d.full_grid);
  }
  // An empty grid shows frame dots only; a full one adds yellow and nothing else.
  const auto he = Histogram(empty);
  const auto hf = Histogram(full);
  EXPECT_EQ(he.size(), 4u);
  EXPECT_EQ(hf.size(), 5u);
  EXPECT_GT(hf.at({255, 255, 0}), 0);
  for (const auto& key :
       {std::make_tuple(0, 0, 0), std::make_tuple(128, 128, 128), std::make_tuple(255, 251, 240)}) {
    EXPECT_GT(he.at(key), 0);
  }
}

TEST(DrawPacking, DrawsOverTheEarlierPicture) {
  Picture p;
  packing::DrawPacking(*Filled(5), p, kTip);
  packing::DrawPacking(*Filled(0), p, kTip);
  EXPECT_EQ(p.pixel(12, 488), kYellow);  // an empty grid leaves inner dots alone
  auto g = Filled(0);
  g->cells[PackGrid::Index(2, 2, 2)] = 7;
  packing::DrawPacking(*g, p, kTip);
  EXPECT_EQ(p.pixel(12, 488), kBlue);
  EXPECT_EQ(p.pixel(7, 495), kBlack);
}

TEST(DrawPacking, ColourTable) {
  const auto c = packing::PackingColours(kTip);
  const std::pair<int, Rgb> table[] = {
      {1, kBlack},          {2, kGray},          {3, kCream},         {4, {0, 255, 0}},
      {5, kYellow},         {6, {0, 255, 255}},  {7, kBlue},          {8, {255, 0, 0}},
      {9, {255, 0, 255}},   {10, {128, 0, 128}}, {11, kTip},          {12, {143, 188, 143}},
      {13, {173, 255, 47}}, {14, {0, 0, 139}},   {15, {255, 0, 255}}, {16, {72, 61, 139}},
  };
  for (const auto& [index, rgb] : table)
    EXPECT_EQ(c[static_cast<std::size_t>(index)], rgb) << index;
  // Colour 11 is whatever the caller's style says.
  auto g = Filled(0);
  g->cells[PackGrid::Index(2, 2, 2)] = 11;
  Picture p;
  packing::DrawPacking(*g, p, Rgb{1, 2, 3});
  EXPECT_EQ(p.pixel(12, 488), (Rgb{1, 2, 3}));
}

TEST(DrawPacking, EdgesAndBoundaryCellsShowNoContent) {
  auto g = std::make_unique<PackGrid>();
  auto paint = [&](int x, int y, int z) { g->cells[PackGrid::Index(x, y, z)] = 8; };
  for (int a = 1; a <= 80; ++a) {
    for (int b = 1; b <= 80; ++b) {
      paint(80, a, b);  // top layer
      paint(a, 80, b);  // last row
      paint(a, b, 79);  // the two last columns
      paint(a, b, 80);
      paint(1, a, b);  // boundary faces: frame dots only
      paint(a, 1, b);
      paint(a, b, 1);
    }
  }
  Picture p;
  packing::DrawPacking(*g, p, kTip);
  EXPECT_EQ(Histogram(p).count({255, 0, 0}), 0u);
}

TEST(DrawPacking, DamagedCellValuesDrawNothing) {
  // Values outside the colour table at an inner cell that the drawing visits.
  for (int v : {17, 200, 255}) {
    SCOPED_TRACE(v);
    auto g = Filled(0);
    g->cells[PackGrid::Index(2, 2, 2)] = static_cast<std::uint8_t>(v);
    Picture p;
    packing::DrawPacking(*g, p, kTip);
    EXPECT_EQ(p.pixel(12, 488), kWhite);
    EXPECT_EQ(Histogram(p), Histogram([] {
                Picture empty;
                packing::DrawPacking(*Filled(0), empty, kTip);
                return empty;
              }()));
  }
}

TEST(DrawPacking, SmallPictureIsClipped) {
  // Other sizes scale by Trunc(size / 160); dots outside the picture are dropped.
  Picture p(100, 40);
  packing::DrawPacking(*Filled(5), p, kTip);
  EXPECT_EQ(p.pixel(0, 0), kWhite);  // tx = ty = 0: all dots collapse near (0..3, 40..43)
  EXPECT_EQ(p.pixel(1, 39), kWhite);
}

// A trial's boxes are drawn in their inner cartons' colours, the ones the 3D
// picture's legend gives them, whatever colour number their cells hold: 14
// cubes of item 1 hold the numbers 5..16 and 3 (the 13th, almost white), the
// plate of item 2 the number 6.
TEST(DrawPacking, EachBoxInItsInnerCartonsColourAsTheLegendShowsIt) {
  const auto outer = packing_test::Carton("ytter", 40, 40, 40);
  const std::vector<packing::PackItem> items = {packing_test::Item("kub", 10, 10, 10, 14),
                                                packing_test::Item("platta", 40, 40, 5, 1)};
  auto grid = std::make_unique<PackGrid>();
  packing::Packer packer;
  packing::NullProgress quiet;
  ASSERT_TRUE(packer.PackTrial(items, 1, packing::kOrientOrders[0], outer, *grid, quiet));
  std::set<int> numbers;
  for (const packing::PlacedBox& b : grid->placements()) numbers.insert(b.colour());
  ASSERT_TRUE(numbers.count(3) == 1) << "a box whose cells hold the almost white colour 3";

  Picture frame;  // the frame dots alone
  packing::DrawPacking(*Filled(0), frame, kTip);
  Picture p;
  packing::DrawPacking(*grid, p, kTip);
  const auto legend = packing::DrawPacking3d(outer, items, grid->placements(), 0).legend;
  ASSERT_EQ(legend.size(), 2u);
  std::map<std::tuple<int, int, int>, int> seen;
  for (int y = 0; y < p.height(); ++y) {
    for (int x = 0; x < p.width(); ++x) {
      if (!(frame.pixel(x, y) == kWhite)) continue;
      const Rgb c = p.pixel(x, y);
      if (c == kWhite) continue;
      ASSERT_TRUE(c == legend[0].colour || c == legend[1].colour)
          << "pixel (" << x << ", " << y << ") is " << int{c.r} << "," << int{c.g} << ","
          << int{c.b};
      ++seen[{c.r, c.g, c.b}];
    }
  }
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_EQ(legend[0].colour, packing::ItemColour(1));
  EXPECT_EQ(legend[1].colour, packing::ItemColour(2));
}

// Every inner carton of a list of up to 36 has its own colour, each clearly
// apart from the others and from the white the pages draw on.
TEST(DrawPacking, InnerCartonColoursAreDistinctAndNeverNearWhite) {
  auto distance = [](Rgb a, Rgb b) {
    const double dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return std::sqrt(dr * dr + dg * dg + db * db);
  };
  for (int i = 1; i <= 36; ++i) {
    SCOPED_TRACE(i);
    EXPECT_GT(distance(packing::ItemColour(i), kWhite), 120.0);
    for (int j = 1; j < i; ++j) {
      EXPECT_GT(distance(packing::ItemColour(i), packing::ItemColour(j)), 20.0) << "and " << j;
    }
  }
  EXPECT_EQ(packing::ItemColour(37), packing::ItemColour(1));
}

}  // namespace
