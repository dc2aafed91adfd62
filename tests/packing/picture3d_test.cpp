// The 3D packing picture on small packings made by real trials: a single box
// filling a cube, two colours side by side, a corner box going round as the
// view turns, and the legend and texts.
#include "packing/picture3d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "trial_fixtures.h"

namespace {

using packing::FaceShade;
using packing::ItemColour;
using packing::PackItem;
using packing::Picture3d;
using packing::Rgb;
using packing_test::Carton;
using packing_test::Item;

// A packing: the outer carton, its items and what a trial placed.
struct Packing {
  packing::PaketRec outer;
  std::vector<PackItem> items;
  std::unique_ptr<packing::PackGrid> grid = std::make_unique<packing::PackGrid>();

  Packing(packing::PaketRec o, std::vector<PackItem> i) : outer(o), items(std::move(i)) {
    packing::Packer packer;
    packing::NullProgress quiet;
    EXPECT_TRUE(packer.PackTrial(items, 1, packing::kOrientOrders[0], outer, *grid, quiet));
  }
  Picture3d Draw(int turn) const {
    return packing::DrawPacking3d(outer, items, grid->placements(), turn);
  }
};

// The colour of the picture at a point of the carton (cm).
Rgb At(const Picture3d& p, double l, double w, double h) {
  double x, y;
  p.view.Project(l, w, h, &x, &y);
  return p.picture.pixel(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)));
}

// The mean position of the pixels in any shade of `colour`.
struct Centroid {
  double x = 0, y = 0;
  int n = 0;
};
Centroid CentroidOf(const Picture3d& p, Rgb colour) {
  Centroid c;
  for (int y = 0; y < p.picture.height(); ++y) {
    for (int x = 0; x < p.picture.width(); ++x) {
      const Rgb v = p.picture.pixel(x, y);
      for (int f = 0; f <= 2; ++f) {
        if (v == FaceShade(colour, f)) {
          c.x += x, c.y += y, ++c.n;
          break;
        }
      }
    }
  }
  if (c.n > 0) c.x /= c.n, c.y /= c.n;
  return c;
}

bool HasText(const Picture3d& p, const std::string& text) {
  for (const auto& t : p.texts)
    if (t.text == text) return true;
  return false;
}

TEST(Picture3d, ASingleBoxFillingACubeShowsThreeShadedFaces) {
  const Packing k(Carton("kub", 10, 10, 10), {Item("block", 10, 10, 10, 1)});
  const Rgb c = ItemColour(1);
  const Picture3d first = k.Draw(0);
  for (int turn = 0; turn < packing::kViews3d; ++turn) {
    SCOPED_TRACE(turn);
    const Picture3d p = k.Draw(turn);
    EXPECT_EQ(At(p, 5, 5, 10), FaceShade(c, 0));  // top
    // The faces on the right and the left: the far ends of the axes that
    // point toward the eye in this view.
    const double right[4][2] = {{10, 5}, {5, 10}, {0, 5}, {5, 0}};
    const double left[4][2] = {{5, 10}, {0, 5}, {5, 0}, {10, 5}};
    EXPECT_EQ(At(p, right[turn][0], right[turn][1], 5), FaceShade(c, 1));
    EXPECT_EQ(At(p, left[turn][0], left[turn][1], 5), FaceShade(c, 2));
    EXPECT_EQ(p.picture.pixel(2, 2), packing::Picture::kBackground);
    // A cube filled by one block looks the same from every side.
    EXPECT_TRUE(p.picture.pixels() == first.picture.pixels());
    EXPECT_TRUE(HasText(p, "vy " + std::to_string(turn + 1) + " av 4"));
  }
  EXPECT_TRUE(HasText(first, "Ytterkartong \"kub\""));
  EXPECT_TRUE(HasText(first, "inre m\xE5tt 10 \xD7 10 \xD7 10 cm"));
  ASSERT_EQ(first.legend.size(), 1u);
  EXPECT_EQ(first.legend[0].name, "block");
  EXPECT_EQ(first.legend[0].count, 1);
  EXPECT_TRUE(HasText(first, "1 st block"));
  // The legend's colour square, left of its text.
  const auto& label = *std::find_if(first.texts.begin(), first.texts.end(),
                                    [](const auto& t) { return t.text == "1 st block"; });
  EXPECT_EQ(first.picture.pixel(label.x - 16, label.y + 8), c);
}

TEST(Picture3d, TwoInnerCartonsSideBySideInTheirOwnColours) {
  // 20 cm long: "a" fills the first half of the length, "b" the second.
  const Packing k(Carton("lang", 20, 10, 10), {Item("a", 10, 10, 10, 1), Item("b", 10, 10, 10, 1)});
  const Rgb a = ItemColour(1), b = ItemColour(2);
  ASSERT_FALSE(a == b);
  const Picture3d p = k.Draw(0);
  EXPECT_EQ(At(p, 5, 5, 10), FaceShade(a, 0));
  EXPECT_EQ(At(p, 15, 5, 10), FaceShade(b, 0));
  EXPECT_EQ(At(p, 20, 5, 5), FaceShade(b, 1));  // the end face shows only "b"
  EXPECT_EQ(At(p, 5, 10, 5), FaceShade(a, 2));  // the long side shows both
  EXPECT_EQ(At(p, 15, 10, 5), FaceShade(b, 2));
  // The length axis runs right and down: "b" lies to the right of "a", and
  // the outline between them is drawn.
  const Centroid ca = CentroidOf(p, a), cb = CentroidOf(p, b);
  EXPECT_LT(ca.x, cb.x);
  const Rgb seam = At(p, 10, 5, 10);
  EXPECT_TRUE(seam == FaceShade(a, 3) || seam == FaceShade(b, 3));
  ASSERT_EQ(p.legend.size(), 2u);
  EXPECT_EQ(p.legend[1].colour, b);
  EXPECT_TRUE(HasText(p, "1 st a"));
  EXPECT_TRUE(HasText(p, "1 st b"));
}

TEST(Picture3d, TurningTheViewCarriesACornerBoxRoundTheCarton) {
  // A 5 cm cube in the corner where all three axes start (placed first).
  const Packing k(Carton("kub", 10, 10, 10), {Item("horn", 5, 5, 5, 1)});
  const Rgb c = ItemColour(1);
  Centroid at[4];
  double cx = 0, cy = 0;
  for (int turn = 0; turn < 4; ++turn) {
    const Picture3d p = k.Draw(turn);
    at[turn] = CentroidOf(p, c);
    ASSERT_GT(at[turn].n, 0) << turn;
    p.view.Project(5, 5, 2.5, &cx, &cy);  // the middle of the carton at the box's height
  }
  // Turn 0: the back corner, behind the middle; each turn by 90 degrees then
  // carries it to the left, to the front and to the right.
  EXPECT_NEAR(at[0].x, cx, 1.0);
  EXPECT_LT(at[0].y, cy - 10);
  EXPECT_LT(at[1].x, cx - 10);
  EXPECT_NEAR(at[2].x, cx, 1.0);
  EXPECT_GT(at[2].y, cy + 10);
  EXPECT_GT(at[3].x, cx + 10);
  // Front and back lie on the middle line; left and right mirror each other
  // (to a pixel or two: outlines and the carton's edges fall on pixels
  // differently on the two sides).
  EXPECT_NEAR(at[1].x - cx, cx - at[3].x, 3.0);
  EXPECT_NEAR(at[1].y, at[3].y, 3.0);
  // At the back the box shows three whole faces; at the front nothing hides it
  // either, and it is the same block: as many pixels.
  EXPECT_NEAR(at[0].n, at[2].n, at[0].n / 50 + 2);
}

TEST(Picture3d, ABoxWithARealPlaceIsDrawnThereAtItsTrueSize) {
  // A long carton: the cells say the first 10 cells (5 cm) of the length,
  // the real place is 30..34 cm.
  const auto outer = Carton("lang", 40, 10, 4);
  const std::vector<PackItem> items = {Item("kloss", 4, 10, 4, 1)};
  packing::PlacedBox b;
  b.item = 1, b.copy = 1, b.orientation = 1;
  b.x = b.y = b.z = 1;
  b.cy = 10;
  b.cx = b.cz = 80;
  b.real = true;
  b.at_len = 30;
  b.size_len = 4, b.size_width = 10, b.size_height = 4;
  const std::vector<packing::PlacedBox> boxes = {b};
  const Picture3d p = packing::DrawPacking3d(outer, items, boxes, 0);
  const Rgb c = ItemColour(1);
  EXPECT_EQ(At(p, 32, 5, 4), FaceShade(c, 0));
  EXPECT_NE(At(p, 2.5, 5, 4), FaceShade(c, 0));  // nothing where the cells are
  EXPECT_NE(At(p, 35, 5, 4), FaceShade(c, 0));   // and it ends at 34 cm
}

}  // namespace
