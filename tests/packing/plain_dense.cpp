// The dense packer as first written: a bucketed floor plan searched anew for
// every candidate place, the corners sorted afresh for every box, every
// attempt run to its end. The oracle against which the fast dense packer of
// packing/dense.h is checked: the same answers, the same places, the same
// work counted and the same calls to the progress. It shares no code with the
// fast one beyond the record types and Orient.
#include "plain_dense.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <string>
#include <unordered_set>

#include "base/text.h"

namespace plain {

using packing::BoxRec;
using packing::DenseResult;
using packing::kDenseMaxBoxes;
using packing::kDenseMaxSide;
using packing::KeepsHeightVertical;
using packing::kSupportShare;
using packing::Orient;
using packing::PackItem;
using packing::PlacedBox;
using packing::Placement;
using packing::Progress;

namespace {

struct Piece {
  std::int16_t item = 0;
  std::int16_t copy = 0;
  BoxRec box{};
  std::int64_t volume = 0;
  std::int32_t longest = 0, shortest = 0;
  std::int64_t face = 0;  // the largest face
  bool upright = false;   // only the ways with its height upward
};

// One way a piece can lie: orientation v and its sides along the length,
// width and height of the carton.
struct Lie {
  std::uint8_t v = 1;
  std::int32_t l = 0, w = 0, h = 0;
};

struct Placed {
  std::int32_t x0, x1, y0, y1, z0, z1;
};

// How a candidate place is judged; smaller is better, compared in order.
enum class Rule {
  kLowTop,     // the box's top lowest, then nearest the back wall, then the left
  kLowBase,    // the box's base lowest, then back, then left; flat ways first
  kMostTouch,  // the largest share of its surface touching walls and boxes
};

struct Attempt {
  int order;  // 0..3, see Sorted
  Rule rule;
};

// The attempts in the order tried: each order of the pieces with the rule
// that suits it best first.
constexpr std::array<Attempt, 12> kAttempts = {{
    {0, Rule::kLowTop},
    {0, Rule::kMostTouch},
    {1, Rule::kLowTop},
    {2, Rule::kMostTouch},
    {1, Rule::kMostTouch},
    {2, Rule::kLowTop},
    {0, Rule::kLowBase},
    {3, Rule::kLowTop},
    {3, Rule::kMostTouch},
    {1, Rule::kLowBase},
    {2, Rule::kLowBase},
    {3, Rule::kLowBase},
}};

// Attempts at most per carton, the fixed ones first.
constexpr int kMaxAttempts = 64;

std::array<std::int32_t, 3> SortedSides(std::int32_t a, std::int32_t b, std::int32_t c) {
  std::array<std::int32_t, 3> s = {a, b, c};
  std::sort(s.begin(), s.end());
  return s;
}

// The pieces in one of four orders, largest first; equals keep list order.
//   0 volume, then the longest side
//   1 the longest side, then volume
//   2 the largest face, then volume
//   3 the shortest side, then volume
std::vector<Piece> Sorted(std::vector<Piece> pieces, int order) {
  auto key = [order](const Piece& p) -> std::array<std::int64_t, 2> {
    switch (order) {
      case 1:
        return {p.longest, p.volume};
      case 2:
        return {p.face, p.volume};
      case 3:
        return {p.shortest, p.volume};
      default:
        return {p.volume, p.longest};
    }
  };
  std::stable_sort(pieces.begin(), pieces.end(),
                   [&](const Piece& a, const Piece& b) { return key(a) > key(b); });
  return pieces;
}

std::int64_t Overlap(std::int32_t a0, std::int32_t a1, std::int32_t b0, std::int32_t b1) {
  return std::max<std::int64_t>(0, std::int64_t{std::min(a1, b1)} - std::max(a0, b0));
}

// Places pieces one after another in one carton. The boxes placed are also
// kept in a coarse floor plan of kBuckets x kBuckets buckets, so that finding
// where a box comes to rest looks only at the boxes above its own floor area.
// Every candidate corner keeps its ground: the top of the highest box over
// that corner (0 on the floor); a box set down there rests at least that
// high, which lets the rules that want a low place stop early.
class Attempter {
 public:
  Attempter(const BoxRec& outer, std::int64_t* work)
      : outer_(outer),
        work_(work),
        bl_(std::max<std::int32_t>(1, (outer.len + kBuckets - 1) / kBuckets)),
        bw_(std::max<std::int32_t>(1, (outer.width + kBuckets - 1) / kBuckets)) {}

  // Places `pieces` in order under `rule`; answers how many it placed before
  // the first that found no place (or the work ran out: `out_of_work`).
  std::size_t Run(const std::vector<Piece>& pieces, Rule rule, std::vector<PlacedBox>* boxes) {
    out_of_work = false;
    placed_.clear();
    stamp_.clear();
    for (auto& b : buckets_) b.clear();
    points_.clear();
    seen_.clear();
    boxes->clear();
    AddPoint(0, 0);
    for (std::size_t n = 0; n < pieces.size(); ++n) {
      if (!Place(pieces[n], rule, boxes)) return n;
    }
    return pieces.size();
  }

  bool out_of_work = false;

 private:
  static constexpr int kBuckets = 16;
  // The rule that judges by touch looks at this many of the lowest corners.
  static constexpr std::size_t kTouchCorners = 48;

  struct Corner {
    std::int32_t x = 0, y = 0;
    std::int32_t ground = 0;
  };

  int BucketL(std::int32_t x) const { return std::clamp(x / bl_, 0, kBuckets - 1); }
  int BucketW(std::int32_t y) const { return std::clamp(y / bw_, 0, kBuckets - 1); }

  // Calls f(box) once for every placed box that may reach into the floor
  // area [x0, x1) x [y0, y1) (and the boxes next to it); counts the work.
  template <typename F>
  void ForNear(std::int32_t x0, std::int32_t x1, std::int32_t y0, std::int32_t y1, F f) {
    ++tick_;
    const int l0 = BucketL(x0 - 1), l1 = BucketL(x1), w0 = BucketW(y0 - 1), w1 = BucketW(y1);
    for (int i = l0; i <= l1; ++i) {
      for (int j = w0; j <= w1; ++j) {
        for (const int b : buckets_[static_cast<std::size_t>(i * kBuckets + j)]) {
          if (stamp_[static_cast<std::size_t>(b)] == tick_) continue;
          stamp_[static_cast<std::size_t>(b)] = tick_;
          --*work_;
          f(placed_[static_cast<std::size_t>(b)]);
        }
      }
    }
  }

  std::int32_t GroundAt(std::int32_t x, std::int32_t y) {
    std::int32_t g = 0;
    ForNear(x, x + 1, y, y + 1, [&](const Placed& b) {
      if (b.x0 <= x && x < b.x1 && b.y0 <= y && y < b.y1) g = std::max(g, b.z1);
    });
    return g;
  }

  void AddPoint(std::int32_t x, std::int32_t y) {
    if (x >= outer_.len || y >= outer_.width) return;
    const std::uint64_t key = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) |
                              static_cast<std::uint32_t>(y);
    if (!seen_.insert(key).second) return;
    const std::int32_t g = GroundAt(x, y);
    if (g < outer_.height) points_.push_back({x, y, g});
  }

  struct Choice {
    bool found = false;
    std::int32_t x = 0, y = 0, z = 0;
    Lie lie;
    std::array<double, 4> score{};
  };

  bool Place(const Piece& piece, Rule rule, std::vector<PlacedBox>* boxes) {
    std::array<Lie, 6> lies{};
    int nlies = 0;
    std::int32_t lowest = outer_.height;
    for (int v = 1; v <= 6; ++v) {
      if (piece.upright && !KeepsHeightVertical(v)) continue;
      const Placement d = Orient(piece.box, v);
      const Lie lie{static_cast<std::uint8_t>(v), d.along_len, d.along_width, d.along_height};
      bool twin = false;
      for (int q = 0; q < nlies; ++q) {
        twin = twin || (lies[static_cast<std::size_t>(q)].l == lie.l &&
                        lies[static_cast<std::size_t>(q)].w == lie.w &&
                        lies[static_cast<std::size_t>(q)].h == lie.h);
      }
      if (!twin && lie.l <= outer_.len && lie.w <= outer_.width && lie.h <= outer_.height) {
        lies[static_cast<std::size_t>(nlies++)] = lie;
        lowest = std::min(lowest, lie.h);
      }
    }
    // The corners lowest first.
    order_.resize(points_.size());
    for (std::size_t q = 0; q < points_.size(); ++q) order_[q] = q;
    std::sort(order_.begin(), order_.end(), [&](std::size_t a, std::size_t b) {
      const Corner& p = points_[a];
      const Corner& r = points_[b];
      if (p.ground != r.ground) return p.ground < r.ground;
      if (p.y != r.y) return p.y < r.y;
      return p.x < r.x;
    });
    *work_ -= static_cast<std::int64_t>(points_.size());

    Choice best;
    std::size_t looked = 0;
    for (const std::size_t q : order_) {
      const Corner p = points_[q];
      if (best.found) {
        if (rule == Rule::kLowBase && p.ground > best.z) break;
        if (rule == Rule::kLowTop && p.ground + lowest > best.score[0]) break;
        if (rule == Rule::kMostTouch && looked >= kTouchCorners) break;
      }
      ++looked;
      for (int k = 0; k < nlies; ++k) {
        const Lie& lie = lies[static_cast<std::size_t>(k)];
        if (p.x + lie.l > outer_.len || p.y + lie.w > outer_.width) continue;
        if (p.ground + lie.h > outer_.height) continue;
        if (--*work_ < 0) {
          out_of_work = true;
          return false;
        }
        // Where it comes to rest, and how much of its base rests there.
        std::int32_t z = 0;
        std::int64_t resting = 0;
        const std::int32_t x1 = p.x + lie.l, y1 = p.y + lie.w;
        ForNear(p.x, x1, p.y, y1, [&](const Placed& b) {
          const std::int64_t a = Overlap(p.x, x1, b.x0, b.x1) * Overlap(p.y, y1, b.y0, b.y1);
          if (a == 0) return;
          if (b.z1 > z) {
            z = b.z1;
            resting = a;
          } else if (b.z1 == z) {
            resting += a;
          }
        });
        if (z + lie.h > outer_.height) continue;
        const std::int64_t base = std::int64_t{lie.l} * lie.w;
        if (z > 0 && static_cast<double>(resting) < kSupportShare * static_cast<double>(base)) {
          continue;
        }
        std::array<double, 4> score{};
        switch (rule) {
          case Rule::kLowTop:
            score = {static_cast<double>(z + lie.h), static_cast<double>(p.y),
                     static_cast<double>(p.x), 0};
            break;
          case Rule::kLowBase:
            score = {static_cast<double>(z), static_cast<double>(p.y), static_cast<double>(p.x),
                     static_cast<double>(lie.h)};
            break;
          case Rule::kMostTouch:
            score = {-Touching(p.x, p.y, z, lie, z == 0 ? base : resting), static_cast<double>(z),
                     static_cast<double>(p.y), static_cast<double>(p.x)};
            break;
        }
        if (!best.found || score < best.score) best = {true, p.x, p.y, z, lie, score};
      }
    }
    if (!best.found) return false;
    const Lie& lie = best.lie;
    const Placed box{best.x, best.x + lie.l, best.y, best.y + lie.w, best.z, best.z + lie.h};
    const int index = static_cast<int>(placed_.size());
    placed_.push_back(box);
    stamp_.push_back(0);
    for (int i = BucketL(box.x0); i <= BucketL(box.x1 - 1); ++i) {
      for (int j = BucketW(box.y0); j <= BucketW(box.y1 - 1); ++j) {
        buckets_[static_cast<std::size_t>(i * kBuckets + j)].push_back(index);
      }
    }
    // Corners under the new box stand higher now; full ones go.
    std::size_t kept = 0;
    for (Corner& c : points_) {
      if (box.x0 <= c.x && c.x < box.x1 && box.y0 <= c.y && c.y < box.y1) {
        c.ground = std::max(c.ground, box.z1);
      }
      if (c.ground < outer_.height) points_[kept++] = c;
    }
    points_.resize(kept);
    *work_ -= static_cast<std::int64_t>(points_.size());

    PlacedBox out;
    out.item = piece.item;
    out.copy = piece.copy;
    out.orientation = lie.v;
    out.real = true;
    out.at_len = best.x;
    out.at_width = best.y;
    out.at_height = best.z;
    out.size_len = lie.l;
    out.size_width = lie.w;
    out.size_height = lie.h;
    boxes->push_back(out);
    AddPoint(box.x1, box.y0);
    AddPoint(box.x0, box.y1);
    AddPoint(box.x1, 0);
    AddPoint(0, box.y1);
    return true;
  }

  // The share of the box's surface that touches the carton's walls, floor and
  // lid or another box, its base counting as `below`.
  double Touching(std::int32_t x, std::int32_t y, std::int32_t z, const Lie& lie,
                  std::int64_t below) {
    const std::int64_t l = lie.l, w = lie.w, h = lie.h;
    const std::int32_t x1 = x + lie.l, y1 = y + lie.w, z1 = z + lie.h;
    std::int64_t touch = below;
    if (x == 0) touch += w * h;
    if (x1 == outer_.len) touch += w * h;
    if (y == 0) touch += l * h;
    if (y1 == outer_.width) touch += l * h;
    if (z1 == outer_.height) touch += l * w;
    ForNear(x, x1, y, y1, [&](const Placed& b) {
      if (b.x1 == x || b.x0 == x1) touch += Overlap(y, y1, b.y0, b.y1) * Overlap(z, z1, b.z0, b.z1);
      if (b.y1 == y || b.y0 == y1) touch += Overlap(x, x1, b.x0, b.x1) * Overlap(z, z1, b.z0, b.z1);
    });
    const std::int64_t surface = 2 * (l * w + l * h + w * h);
    return surface > 0 ? static_cast<double>(touch) / static_cast<double>(surface) : 0.0;
  }

  const BoxRec& outer_;
  std::int64_t* work_;
  std::int32_t bl_, bw_;  // a bucket's sides, cm
  std::vector<Placed> placed_;
  std::array<std::vector<int>, kBuckets * kBuckets> buckets_;
  std::vector<std::uint32_t> stamp_;  // per box: the last ForNear that saw it
  std::uint32_t tick_ = 0;
  std::vector<Corner> points_;
  std::vector<std::size_t> order_;
  std::unordered_set<std::uint64_t> seen_;
};

}  // namespace

bool DensePack(std::span<const PackItem> items, const BoxRec& outer, Progress& progress,
               DenseResult* out, std::int64_t budget) {
  *out = DenseResult{};
  const auto room = SortedSides(outer.len, outer.width, outer.height);
  if (room[0] <= 0 || room[2] > kDenseMaxSide) return false;
  // Every copy, each a rotation of its item that fits the carton somehow.
  std::vector<Piece> pieces;
  std::int64_t copies = 0;
  for (const PackItem& item : items) copies += item.antal > 0 ? item.antal : item.antal < 0 ? 1 : 0;
  if (copies > kDenseMaxBoxes) return false;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const PackItem& item = items[i];
    const int n = item.antal > 0 ? item.antal : item.antal < 0 ? 1 : 0;
    if (n == 0) continue;
    const BoxRec& b = item.box;
    const auto sides = SortedSides(b.len, b.width, b.height);
    // An upright box needs its height under the lid and its base on the
    // floor, turned about the upright axis at most.
    const bool baseFits = (b.len <= outer.len && b.width <= outer.width) ||
                          (b.width <= outer.len && b.len <= outer.width);
    if (sides[0] <= 0 || sides[0] > room[0] || sides[1] > room[1] || sides[2] > room[2] ||
        (item.upright && (b.height > outer.height || !baseFits))) {
      out->unplaced_item = static_cast<std::int16_t>(i + 1);
      return false;
    }
    for (int k = 1; k <= n; ++k) {
      Piece p;
      p.item = static_cast<std::int16_t>(i + 1);
      p.copy = static_cast<std::int16_t>(k);
      p.box = b;
      p.volume = std::int64_t{sides[0]} * sides[1] * sides[2];
      p.longest = sides[2];
      p.shortest = sides[0];
      p.face = std::int64_t{sides[1]} * sides[2];
      p.upright = item.upright;
      pieces.push_back(p);
    }
  }
  if (pieces.empty()) return true;

  std::int64_t work = budget;
  Attempter attempter(outer, &work);
  std::vector<PlacedBox> boxes;
  // The fixed attempts, then shuffled ones while the work lasts: each
  // piece's volume counted at 70..130 %, the rules in turn. The shuffles
  // come from a fixed seed, so a carton gets the same answer every time.
  std::minstd_rand shuffle(18);
  for (int a = 0; a < kMaxAttempts; ++a) {
    std::vector<Piece> order;
    Rule rule = Rule::kLowTop;
    if (a < static_cast<int>(kAttempts.size())) {
      const Attempt& at = kAttempts[static_cast<std::size_t>(a)];
      order = Sorted(pieces, at.order);
      rule = at.rule;
    } else {
      std::vector<std::pair<std::int64_t, std::size_t>> keys;
      for (std::size_t q = 0; q < pieces.size(); ++q) {
        keys.push_back({pieces[q].volume * static_cast<std::int64_t>(70 + shuffle() % 61), q});
      }
      std::stable_sort(keys.begin(), keys.end(),
                       [](const auto& x, const auto& y) { return x.first > y.first; });
      for (const auto& kq : keys) order.push_back(pieces[kq.second]);
      rule = static_cast<Rule>(a % 3);
    }
    if (progress.RefreshDue()) {
      progress.SetCounterLine(4, "T\xE4t packning: f\xF6rs\xF6k " + shell::IntRight(a + 1, 2) +
                                     " [" + shell::IntRight(kMaxAttempts, 2) + "], " +
                                     shell::IntRight(static_cast<std::int64_t>(pieces.size()), 3) +
                                     " kartonger");
    }
    const std::size_t n = attempter.Run(order, rule, &boxes);
    if (n == order.size()) {
      out->boxes = boxes;
      out->placed = static_cast<std::int32_t>(n);
      out->unplaced_item = 0;
      return true;
    }
    // The attempt that placed most tells which box would not go in.
    if (!attempter.out_of_work &&
        (static_cast<std::int32_t>(n) > out->placed || out->unplaced_item == 0)) {
      out->placed = static_cast<std::int32_t>(n);
      out->unplaced_item = order[n].item;
    }
    if (progress.CounterAborted()) {
      out->aborted = true;
      return false;
    }
    if (attempter.out_of_work) break;
  }
  return false;
}

}  // namespace plain
