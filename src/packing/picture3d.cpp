/*
 * Draws the 3D packing picture. The turned outer carton is first fitted into the area left of the
 * legend. Then the floor and back walls are painted, then each box's three visible faces, then the
 * carton's front edges. Box faces go through a Canvas that keeps one depth per pixel, so nearer
 * faces cover farther ones whatever their order. Texts are not rasterised but collected with their
 * places in Picture3d::texts. Project uses the same mapping as the local `at` lambda, so a caller
 * can map centimetres to pixels exactly as the drawing did.
 */
#include "packing/picture3d.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace packing {

namespace {

constexpr double kCos30 = 0.86602540378443865;
constexpr double kSin30 = 0.5;

// Layout of the picture, in pixels.
constexpr int kMargin = 12;
constexpr int kTitleSize = 16;
constexpr int kTextSize = 13;
constexpr int kSmallSize = 11;
constexpr int kHeader = 58;      // title and size above the drawing
constexpr int kFooter = 28;      // the view's name below it
constexpr int kSwatch = 16;      // legend colour square
constexpr int kLegendLine = 38;  // one legend entry: name line and size line
constexpr int kLegendWidth = 230;

constexpr Rgb kFloor{228, 228, 228};
constexpr Rgb kWallRight{238, 238, 238};
constexpr Rgb kWallLeft{244, 244, 244};
constexpr Rgb kBackEdge{170, 170, 170};
constexpr Rgb kFrontEdge{80, 80, 80};

// Each channel is multiplied by f, rounded and clamped to 0..255; for example 200 * 0.62 gives
// 124.
Rgb Scaled(Rgb c, double f) {
  auto s = [f](std::uint8_t v) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(v * f), 0L, 255L));
  };
  return {s(c.r), s(c.g), s(c.b)};
}

struct Vec {
  double x = 0, y = 0;
};

// The picture with a depth per pixel: larger is nearer the eye.
class Canvas {
 public:
  // Depths start at minus infinity, so the first tested face at any pixel always wins.
  explicit Canvas(Picture& p)
      : p_(p),
        depth_(static_cast<std::size_t>(p.width()) * static_cast<std::size_t>(p.height()),
               -std::numeric_limits<double>::infinity()) {}

  // The parallelogram o + s*u + t*v (s, t in 0..1) in `fill` with a one-pixel
  // outline; its depth is d0 + s*du + t*dv. With `test` false it is painted
  // regardless of depth and leaves the depths as they are.
  void Face(Vec o, Vec u, Vec v, double d0, double du, double dv, Rgb fill, Rgb outline,
            bool test) {
    // det is the cross product of u and v; near zero the parallelogram is flat (a face seen
    // edge-on) and nothing is drawn.
    const double det = u.x * v.y - u.y * v.x;
    if (std::abs(det) < 1e-9) return;
    const double lu = std::hypot(u.x, u.y), lv = std::hypot(v.x, v.y);
    const double xs[] = {o.x, o.x + u.x, o.x + v.x, o.x + u.x + v.x};
    const double ys[] = {o.y, o.y + u.y, o.y + v.y, o.y + u.y + v.y};
    // The scan covers the bounding box of the four corners, clipped to the picture.
    const int x0 = std::max(0, static_cast<int>(std::floor(*std::min_element(xs, xs + 4))));
    const int x1 =
        std::min(p_.width() - 1, static_cast<int>(std::ceil(*std::max_element(xs, xs + 4))));
    const int y0 = std::max(0, static_cast<int>(std::floor(*std::min_element(ys, ys + 4))));
    const int y1 =
        std::min(p_.height() - 1, static_cast<int>(std::ceil(*std::max_element(ys, ys + 4))));
    constexpr double kEps = 1e-9;
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) {
        // The pixel centre, relative to o, is solved as s*u + t*v by Cramer's rule; pixels whose
        // centre falls outside 0..1 (with a small tolerance) are skipped.
        const double qx = x + 0.5 - o.x, qy = y + 0.5 - o.y;
        const double s = (qx * v.y - qy * v.x) / det;
        const double t = (u.x * qy - u.y * qx) / det;
        if (s < -kEps || s > 1 + kEps || t < -kEps || t > 1 + kEps) continue;
        const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(p_.width()) +
                               static_cast<std::size_t>(x);
        const double d = d0 + s * du + t * dv;
        if (test) {
          // Equal depths pass, so a later face at the same depth paints over an earlier one.
          if (d < depth_[at] - 1e-9) continue;
          depth_[at] = d;
        }
        // Distances in pixels to the edges s = 0, s = 1, t = 0, t = 1.
        const double ds = std::min(s, 1 - s) * std::abs(det) / lv;
        const double dt = std::min(t, 1 - t) * std::abs(det) / lu;
        p_.SetPixel(x, y, ds < 1.0 || dt < 1.0 ? outline : fill);
      }
    }
  }

  void Line(Vec a, Vec b, Rgb colour) {
    // n is the longer of the x and y spans rounded up, so each step moves at most one pixel; a
    // zero-length line sets one pixel.
    const int n = static_cast<int>(std::ceil(std::max(std::abs(b.x - a.x), std::abs(b.y - a.y))));
    for (int i = 0; i <= n; ++i) {
      const double f = n == 0 ? 0 : static_cast<double>(i) / n;
      p_.SetPixel(static_cast<int>(std::floor(a.x + f * (b.x - a.x))),
                  static_cast<int>(std::floor(a.y + f * (b.y - a.y))), colour);
    }
  }

 private:
  Picture& p_;
  std::vector<double> depth_;
};

std::string Cm(std::int32_t len, std::int32_t width, std::int32_t height) {
  // "60 × 40 × 20 cm", × as Windows-1252 0xD7.
  return std::to_string(len) + " \xD7 " + std::to_string(width) + " \xD7 " +
         std::to_string(height) + " cm";
}

}  // namespace

// The carton point is turned into floor coordinates of the view (turn 1: x = w, y = len - l) and
// projected like the `at` lambda in DrawPacking3d.
void View3d::Project(double l, double w, double h, double* sx, double* sy) const {
  double x = l, y = w;
  switch (turn) {
    case 1:
      x = w, y = len - l;
      break;
    case 2:
      x = len - l, y = width - w;
      break;
    case 3:
      x = width - w, y = l;
      break;
    default:
      break;
  }
  *sx = ox + scale * (x - y) * kCos30;
  *sy = oy + scale * ((x + y) * kSin30 - h);
}

// The top keeps the colour, the right face is 0.80, the left 0.62, and any other face number (the
// outlines) 0.38.
Rgb FaceShade(Rgb colour, int face) {
  switch (face) {
    case 0:
      return colour;
    case 1:
      return Scaled(colour, 0.80);
    case 2:
      return Scaled(colour, 0.62);
    default:
      return Scaled(colour, 0.38);
  }
}

Picture3d DrawPacking3d(const PaketRec& outer, std::span<const PackItem> items,
                        std::span<const PlacedBox> placements, int turn, int width, int height) {
  Picture3d out{Picture(width, height), {}, {}, {}};
  Picture& pic = out.picture;
  // Negative turns wrap too: -1 gives ((-1 % 4) + 4) % 4 = 3.
  turn = ((turn % kViews3d) + kViews3d) % kViews3d;

  // Texts: the carton above, the view below.
  out.texts.push_back(
      {kMargin, 10, kTitleSize, true, "Ytterkartong \"" + outer.pnamn.str() + "\""});
  // The size line sits below the title: 10 + 16 + 8 = 34.
  out.texts.push_back({kMargin, 10 + kTitleSize + 8, kTextSize, false,
                       "inre m\xE5tt " + Cm(outer.box.len, outer.box.width, outer.box.height)});
  out.texts.push_back({kMargin, pic.height() - kFooter + 6, kTextSize, false,
                       "vy " + std::to_string(turn + 1) + " av " + std::to_string(kViews3d)});

  // The legend: every inner carton with a box in the picture, in list order.
  std::vector<int> counts(items.size() + 1, 0);
  // counts is indexed by item number, with slot 0 unused; placements naming no item are skipped
  // here and in the drawing.
  for (const PlacedBox& b : placements) {
    if (b.item >= 1 && static_cast<std::size_t>(b.item) <= items.size()) ++counts[b.item];
  }
  for (std::size_t i = 1; i <= items.size(); ++i) {
    if (counts[i] > 0) {
      out.legend.push_back({static_cast<int>(i), ItemColour(static_cast<int>(i)),
                            items[i - 1].namn.str(), counts[i]});
    }
  }
  // The legend takes at most a third of the width: at 800 pixels, min(230, 266) = 230, so lx =
  // 570.
  const int legendW = std::min(kLegendWidth, pic.width() / 3);
  const int lx = pic.width() - legendW;
  // For 600 pixels high, (600 - 58 - 28) / 38 = 13 rows fit.
  const int rows = std::max(0, (pic.height() - kHeader - kFooter) / kLegendLine);
  for (std::size_t e = 0; e < out.legend.size(); ++e) {
    const int ly = kHeader + static_cast<int>(e) * kLegendLine;
    // On the last row, if more entries remain, a summary line takes its place. With 13 rows and 20
    // entries, entries 0..11 are drawn and row 12 reads "... och 8 till". With exactly 13 entries,
    // all 13 are drawn.
    if (static_cast<int>(e) + 1 >= rows && e + 1 < out.legend.size()) {
      out.texts.push_back(
          {lx, ly, kTextSize, false, "... och " + std::to_string(out.legend.size() - e) + " till"});
      break;
    }
    const LegendEntry& le = out.legend[e];
    // Each swatch is 16 x 16 with a one-pixel border in the outline shade.
    for (int y = 0; y < kSwatch; ++y) {
      for (int x = 0; x < kSwatch; ++x) {
        const bool edge = x == 0 || y == 0 || x == kSwatch - 1 || y == kSwatch - 1;
        pic.SetPixel(lx + x, ly + y, edge ? FaceShade(le.colour, 3) : le.colour);
      }
    }
    const BoxRec& box = items[static_cast<std::size_t>(le.item - 1)].box;
    out.texts.push_back(
        {lx + kSwatch + 8, ly, kTextSize, false, std::to_string(le.count) + " st " + le.name});
    out.texts.push_back({lx + kSwatch + 8, ly + kTextSize + 5, kSmallSize, false,
                         Cm(box.len, box.width, box.height)});
  }

  // The view: the turned carton fitted into the drawing area.
  View3d& view = out.view;
  view.turn = turn;
  view.len = outer.box.len;
  view.width = outer.box.width;
  view.height = outer.box.height;
  // A carton with a side that is not positive leaves scale at 0; only the texts and legend are
  // drawn.
  if (!(view.len > 0 && view.width > 0 && view.height > 0)) return out;
  // Odd turns put the width along x (see Project), so dx and dy are the extents along the view's x
  // and y.
  const bool across = turn % 2 == 1;  // the length axis runs across the picture
  const double dx = across ? view.width : view.len;
  const double dy = across ? view.len : view.width;
  // The projected carton spans (dx + dy) * cos30 across, and height + (dx + dy) * sin30 up and
  // down.
  const double bw = (dx + dy) * kCos30, bh = view.height + (dx + dy) * kSin30;
  const double areaW = lx - 2 * kMargin, areaH = pic.height() - kHeader - kFooter;
  if (areaW <= 0 || areaH <= 0) return out;
  // One scale for both directions keeps the real proportions. A 60 x 40 x 20 carton in 546 x 514
  // gives bw 86.6, bh 70 and scale min(6.30, 7.34) = 6.30.
  view.scale = std::min(areaW / bw, areaH / bh);
  // The point (0, dy) projects leftmost, at -dy * cos30, and (0, 0, H) topmost, at -H; ox and oy
  // shift by these to centre the drawing in the area.
  view.ox = kMargin + (areaW - view.scale * bw) / 2 + view.scale * dy * kCos30;
  view.oy = kHeader + (areaH - view.scale * bh) / 2 + view.scale * view.height;

  // In turned coordinates (x, y on the floor, h up) a point projects as
  // below, and its depth toward the eye is x + y + h.
  auto at = [&](double x, double y, double h) {
    return Vec{view.ox + view.scale * (x - y) * kCos30,
               view.oy + view.scale * ((x + y) * kSin30 - h)};
  };
  auto diff = [](Vec a, Vec b) { return Vec{a.x - b.x, a.y - b.y}; };
  Canvas canvas(pic);
  const double H = view.height;
  // Floor and back walls, behind everything.
  canvas.Face(at(0, 0, 0), diff(at(dx, 0, 0), at(0, 0, 0)), diff(at(0, dy, 0), at(0, 0, 0)), 0, 0,
              0, kFloor, kBackEdge, false);
  canvas.Face(at(0, 0, 0), diff(at(0, dy, 0), at(0, 0, 0)), diff(at(0, 0, H), at(0, 0, 0)), 0, 0, 0,
              kWallLeft, kBackEdge, false);
  canvas.Face(at(0, 0, 0), diff(at(dx, 0, 0), at(0, 0, 0)), diff(at(0, 0, H), at(0, 0, 0)), 0, 0, 0,
              kWallRight, kBackEdge, false);

  // The boxes.
  const double cl = view.len / kGridSide, cw = view.width / kGridSide, ch = H / kGridSide;
  for (const PlacedBox& b : placements) {
    if (b.item < 1 || static_cast<std::size_t>(b.item) > items.size()) continue;
    // Grid y is the length, z the width and x the height, with cells counted from 1. With len 160,
    // cl is 2, and b.y = 3 with cy = 2 gives l0 = 4, l1 = 8.
    double l0 = (b.y - 1) * cl, l1 = l0 + b.cy * cl;
    double w0 = (b.z - 1) * cw, w1 = w0 + b.cz * cw;
    double h0 = (b.x - 1) * ch, h1 = h0 + b.cx * ch;
    if (b.real) {
      l0 = b.at_len, l1 = l0 + b.size_len;
      w0 = b.at_width, w1 = w0 + b.size_width;
      h0 = b.at_height, h1 = h0 + b.size_height;
    }
    double x0 = l0, x1 = l1, y0 = w0, y1 = w1;
    // This is the same turn as Project, applied to both ends. A reversed axis swaps the ends so
    // that x0 <= x1: in turn 2 with len 60, l 10..20 becomes x 40..50.
    switch (turn) {
      case 1:
        x0 = w0, x1 = w1, y0 = view.len - l1, y1 = view.len - l0;
        break;
      case 2:
        x0 = view.len - l1, x1 = view.len - l0, y0 = view.width - w1, y1 = view.width - w0;
        break;
      case 3:
        x0 = view.width - w1, x1 = view.width - w0, y0 = l0, y1 = l1;
        break;
      default:
        break;
    }
    const Rgb c = ItemColour(b.item);
    const Rgb edge = FaceShade(c, 3);
    // A face's depth is x + y + h at its origin; du and dv are the edge extents, so depth grows
    // across the face the same way.
    const double ex = x1 - x0, ey = y1 - y0, eh = h1 - h0;
    // Top, the face toward +x (right) and the face toward +y (left).
    canvas.Face(at(x0, y0, h1), diff(at(x1, y0, h1), at(x0, y0, h1)),
                diff(at(x0, y1, h1), at(x0, y0, h1)), x0 + y0 + h1, ex, ey, FaceShade(c, 0), edge,
                true);
    // The right face lies at x = x1, spanning y and h.
    canvas.Face(at(x1, y0, h0), diff(at(x1, y1, h0), at(x1, y0, h0)),
                diff(at(x1, y0, h1), at(x1, y0, h0)), x1 + y0 + h0, ey, eh, FaceShade(c, 1), edge,
                true);
    // The left face lies at y = y1, spanning x and h.
    canvas.Face(at(x0, y1, h0), diff(at(x1, y1, h0), at(x0, y1, h0)),
                diff(at(x0, y1, h1), at(x0, y1, h0)), x0 + y1 + h0, ex, eh, FaceShade(c, 2), edge,
                true);
  }

  // The carton's front edges over the boxes.
  const Vec top[] = {at(0, 0, H), at(dx, 0, H), at(dx, dy, H), at(0, dy, H)};
  // The top rim is drawn, then the three uprights and two floor edges nearest the eye; the back
  // edges already show as wall outlines.
  for (int i = 0; i < 4; ++i) canvas.Line(top[i], top[(i + 1) % 4], kFrontEdge);
  canvas.Line(at(dx, 0, 0), at(dx, 0, H), kFrontEdge);
  canvas.Line(at(dx, dy, 0), at(dx, dy, H), kFrontEdge);
  canvas.Line(at(0, dy, 0), at(0, dy, H), kFrontEdge);
  canvas.Line(at(dx, 0, 0), at(dx, dy, 0), kFrontEdge);
  canvas.Line(at(dx, dy, 0), at(0, dy, 0), kFrontEdge);
  return out;
}

}  // namespace packing
