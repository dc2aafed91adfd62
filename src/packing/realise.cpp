#include "packing/realise.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <numeric>
#include <vector>

namespace packing {

namespace {

// Axes: 0 the length (grid y), 1 the width (grid z), 2 the height (grid x).
constexpr int kAxes = 3;

// Pairwise layouts above this many boxes are not tried (an n x n table and
// n^2 steps per axis); the cell-boundary check alone decides.
constexpr std::size_t kPairLimit = 1000;
// Steps (pair visits) the pairwise layout may take in all: a few milliseconds,
// so that refused trials cost the search little beside the trials.
constexpr std::int64_t kPairSteps = 300'000;

struct Box {
  std::array<int, kAxes> start{};  // first cell boundary, 0..79
  std::array<int, kAxes> end{};    // last cell boundary, start + cells, 1..80
  std::array<std::int64_t, kAxes> size{};
};

bool Collect(const BoxRec& outer, std::span<const PackItem> items, std::span<const PlacedBox> boxes,
             std::vector<Box>* out, std::array<std::int64_t, kAxes>* limit) {
  *limit = {outer.len, outer.width, outer.height};
  out->clear();
  out->reserve(boxes.size());
  for (const PlacedBox& p : boxes) {
    if (p.item < 1 || static_cast<std::size_t>(p.item) > items.size()) return false;
    const Placement d = Orient(items[static_cast<std::size_t>(p.item - 1)].box, p.orientation);
    Box b;
    b.start = {p.y - 1, p.z - 1, p.x - 1};
    b.end = {p.y - 1 + p.cy, p.z - 1 + p.cz, p.x - 1 + p.cx};
    // A damaged record's negative side takes no room.
    b.size = {std::max(0, d.along_len), std::max(0, d.along_width), std::max(0, d.along_height)};
    for (int a = 0; a < kAxes; ++a) {
      if (b.start[a] < 0 || b.end[a] > kGridSide || b.end[a] <= b.start[a]) return false;
    }
    out->push_back(b);
  }
  return true;
}

// Every cell boundary c of an axis gets one place R[c] at real size, the least
// that leaves room for every box between its boundaries: R[0] = 0, R[c] the
// larger of R[c - 1] and R[start] + size of every box ending at c.
bool ByCellBoundaries(const std::vector<Box>& boxes, const std::array<std::int64_t, kAxes>& limit,
                      std::vector<std::array<std::int64_t, kAxes>>* at) {
  std::array<std::vector<int>, kGridSide + 1> ending;
  at->assign(boxes.size(), {});
  for (int a = 0; a < kAxes; ++a) {
    for (auto& e : ending) e.clear();
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      ending[static_cast<std::size_t>(boxes[i].end[a])].push_back(static_cast<int>(i));
    }
    std::array<std::int64_t, kGridSide + 1> r{};
    for (int c = 1; c <= kGridSide; ++c) {
      std::int64_t v = r[static_cast<std::size_t>(c - 1)];
      for (int i : ending[static_cast<std::size_t>(c)]) {
        const Box& b = boxes[static_cast<std::size_t>(i)];
        v = std::max(v, r[static_cast<std::size_t>(b.start[a])] + b.size[a]);
      }
      r[static_cast<std::size_t>(c)] = v;
    }
    if (r[kGridSide] > limit[a]) return false;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      (*at)[i][a] = r[static_cast<std::size_t>(boxes[i].start[a])];
    }
  }
  return true;
}

// The pairwise layout: apart[i * n + j] holds bit a when boxes i and j are
// to stay apart along axis a (only axes along which they are apart in the
// grid; at least one).
class PairLayout {
 public:
  PairLayout(const std::vector<Box>& boxes, const std::array<std::int64_t, kAxes>& limit)
      : boxes_(boxes), limit_(limit), n_(boxes.size()), apart_(n_ * n_, 0) {
    for (std::size_t i = 0; i < n_; ++i) {
      for (std::size_t j = i + 1; j < n_; ++j) {
        std::uint8_t m = 0;
        for (int a = 0; a < kAxes; ++a) {
          if (Before(i, j, a) || Before(j, i, a)) m |= static_cast<std::uint8_t>(1u << a);
        }
        apart_[i * n_ + j] = apart_[j * n_ + i] = m;
      }
    }
    for (int a = 0; a < kAxes; ++a) {
      auto& o = order_[static_cast<std::size_t>(a)];
      o.resize(n_);
      std::iota(o.begin(), o.end(), 0);
      std::stable_sort(o.begin(), o.end(), [&](std::size_t x, std::size_t y) {
        return boxes_[x].start[a] < boxes_[y].start[a];
      });
      at_[static_cast<std::size_t>(a)].assign(n_, 0);
      from_[static_cast<std::size_t>(a)].assign(n_, kNone);
    }
  }

  // Lays the boxes out; answers whether they fit, their places in `at`.
  bool Run(std::vector<std::array<std::int64_t, kAxes>>* at) {
    for (int a = 0; a < kAxes; ++a) Place(a);
    for (;;) {
      bool fits = true;
      for (int a = 0; a < kAxes; ++a)
        fits = fits && extent_[static_cast<std::size_t>(a)] <= limit_[a];
      if (fits) break;
      if (steps_ > kPairSteps || !Loosen()) return false;
    }
    at->assign(n_, {});
    for (std::size_t i = 0; i < n_; ++i) {
      for (int a = 0; a < kAxes; ++a) (*at)[i][a] = at_[static_cast<std::size_t>(a)][i];
    }
    return true;
  }

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  bool Before(std::size_t i, std::size_t j, int a) const {
    return boxes_[i].end[a] <= boxes_[j].start[a];
  }

  // Longest path along axis a over the pairs kept apart along it.
  void Place(int a) {
    const auto& o = order_[static_cast<std::size_t>(a)];
    auto& at = at_[static_cast<std::size_t>(a)];
    auto& from = from_[static_cast<std::size_t>(a)];
    std::int64_t extent = 0;
    const auto bit = static_cast<std::uint8_t>(1u << a);
    for (std::size_t q = 0; q < n_; ++q) {
      const std::size_t j = o[q];
      std::int64_t best = 0;
      std::size_t pred = kNone;
      for (std::size_t p = 0; p < q; ++p) {
        const std::size_t i = o[p];
        if ((apart_[i * n_ + j] & bit) != 0 && Before(i, j, a) &&
            at[i] + boxes_[i].size[a] > best) {
          best = at[i] + boxes_[i].size[a];
          pred = i;
        }
      }
      steps_ += static_cast<std::int64_t>(q);
      at[j] = best;
      from[j] = pred;
      extent = std::max(extent, best + boxes_[j].size[a]);
    }
    extent_[static_cast<std::size_t>(a)] = extent;
  }

  // Along the axis that is too long by the largest share, the pairs on its
  // longest chain stop being kept apart along it, where they stay apart along
  // an axis that fits (or, failing any such, along any other axis). Answers
  // false when no pair could be let go.
  bool Loosen() {
    std::array<int, kAxes> axes = {0, 1, 2};
    auto over = [&](int a) {
      return static_cast<double>(extent_[static_cast<std::size_t>(a)] - limit_[a]) /
             static_cast<double>(std::max<std::int64_t>(1, limit_[a]));
    };
    std::sort(axes.begin(), axes.end(), [&](int x, int y) { return over(x) > over(y); });
    for (int strict = 1; strict >= 0; --strict) {
      for (int a : axes) {
        if (extent_[static_cast<std::size_t>(a)] <= limit_[a]) continue;
        if (LoosenChain(a, strict == 1)) {
          Place(a);
          return true;
        }
      }
    }
    return false;
  }

  bool LoosenChain(int a, bool strict) {
    const auto& at = at_[static_cast<std::size_t>(a)];
    const auto& from = from_[static_cast<std::size_t>(a)];
    std::size_t last = kNone;
    for (std::size_t i = 0; i < n_; ++i) {
      if (at[i] + boxes_[i].size[a] == extent_[static_cast<std::size_t>(a)]) {
        last = i;
        break;
      }
    }
    const auto bit = static_cast<std::uint8_t>(1u << a);
    bool loosened = false;
    for (std::size_t j = last; j != kNone && from[j] != kNone; j = from[j]) {
      const std::size_t i = from[j];
      std::uint8_t& m = apart_[i * n_ + j];
      const std::uint8_t others = m & static_cast<std::uint8_t>(~bit);
      if (others == 0) continue;
      bool ok = !strict;
      for (int b = 0; b < kAxes && !ok; ++b) {
        ok = (others & (1u << b)) != 0 && extent_[static_cast<std::size_t>(b)] <= limit_[b];
      }
      if (!ok) continue;
      m = apart_[j * n_ + i] = others;
      loosened = true;
    }
    return loosened;
  }

  const std::vector<Box>& boxes_;
  std::array<std::int64_t, kAxes> limit_;
  std::size_t n_;
  std::vector<std::uint8_t> apart_;
  std::array<std::vector<std::size_t>, kAxes> order_;
  std::array<std::vector<std::int64_t>, kAxes> at_;
  std::array<std::vector<std::size_t>, kAxes> from_;
  std::array<std::int64_t, kAxes> extent_{};
  std::int64_t steps_ = 0;
};

// Whether [p, p + s) and [q, q + t) meet (a side of 0 is a point, which
// meets the span it lies inside), and how long they share.
bool Meets(std::int64_t p, std::int64_t s, std::int64_t q, std::int64_t t) {
  return !(p + s <= q || q + t <= p);
}
std::int64_t Overlap(std::int64_t p, std::int64_t s, std::int64_t q, std::int64_t t) {
  return std::max<std::int64_t>(0, std::min(p + s, q + t) - std::max(p, q));
}

constexpr std::size_t kNoBox = static_cast<std::size_t>(-1);

// A layout may leave a box in the air: upward it goes as low as the boxes
// kept beneath it allow, wherever in the floor plan those are (the cell
// boundaries hold every box ending at one boundary). Settling lets every box
// down, lowest first, until it rests on the floor or on the top of a box
// beneath it in the floor plan. No box rises, so the layout still fits, and
// two boxes that meet in the floor plan keep their order upward (the one that
// was beneath was let down first). A box stands when it rests on the floor,
// or when the tops it rests on cover at least half of its base.
//
// Answers the first box, in the order placed, that does not stand (the count
// of boxes when all do). The plan is cut into buckets so that a box is
// compared only with the boxes beneath it that may meet it.
std::size_t Settle(const std::vector<Box>& boxes, const std::array<std::int64_t, kAxes>& limit,
                   std::vector<std::array<std::int64_t, kAxes>>* at) {
  const std::size_t n = boxes.size();
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), 0);
  auto bottom = [&](std::size_t i) { return (*at)[i][2]; };
  auto top = [&](std::size_t i) { return (*at)[i][2] + boxes[i].size[2]; };
  std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
    return bottom(x) != bottom(y) ? bottom(x) < bottom(y) : top(x) < top(y);
  });
  // Buckets along the length and the width of the carton.
  constexpr std::int64_t kBuckets = 16;
  auto bucket = [&](int a, std::int64_t v) {
    const std::int64_t side = std::max<std::int64_t>(1, limit[a]);
    return static_cast<std::size_t>(
        std::clamp<std::int64_t>(v / ((side + kBuckets - 1) / kBuckets), 0, kBuckets - 1));
  };
  std::vector<std::vector<std::size_t>> plan(static_cast<std::size_t>(kBuckets * kBuckets));
  std::vector<std::size_t> seen(n, kNoBox);
  std::size_t first = n;
  for (const std::size_t j : order) {
    const auto& p = (*at)[j];
    const Box& b = boxes[j];
    const std::size_t l0 = bucket(0, p[0]),
                      l1 = bucket(0, p[0] + std::max<std::int64_t>(0, b.size[0] - 1));
    const std::size_t w0 = bucket(1, p[1]),
                      w1 = bucket(1, p[1] + std::max<std::int64_t>(0, b.size[1] - 1));
    std::int64_t rest = 0;     // the height it comes to rest at
    std::int64_t resting = 0;  // the area of its base resting there
    for (std::size_t l = l0; l <= l1; ++l) {
      for (std::size_t w = w0; w <= w1; ++w) {
        for (const std::size_t i : plan[l * kBuckets + w]) {
          if (seen[i] == j) continue;
          seen[i] = j;
          const auto& q = (*at)[i];
          if (!Meets(p[0], b.size[0], q[0], boxes[i].size[0]) ||
              !Meets(p[1], b.size[1], q[1], boxes[i].size[1])) {
            continue;
          }
          const std::int64_t area = Overlap(p[0], b.size[0], q[0], boxes[i].size[0]) *
                                    Overlap(p[1], b.size[1], q[1], boxes[i].size[1]);
          const std::int64_t t = q[2] + boxes[i].size[2];
          if (t > rest) {
            rest = t;
            resting = area;
          } else if (t == rest) {
            resting += area;
          }
        }
      }
    }
    (*at)[j][2] = rest;
    const std::int64_t base = b.size[0] * b.size[1];
    if (rest > 0 && resting < base - resting) first = std::min(first, j);
    for (std::size_t l = l0; l <= l1; ++l) {
      for (std::size_t w = w0; w <= w1; ++w) plan[l * kBuckets + w].push_back(j);
    }
  }
  return first;
}

// Lays the boxes out and settles them; answers whether they fit and every
// box stands. The cell-boundary layout is tried first; where it does not fit,
// or a box of it does not stand, the pairwise layout (unless there are too
// many boxes for it).
bool Layout(const BoxRec& outer, std::span<const PackItem> items, std::span<const PlacedBox> boxes,
            std::vector<std::array<std::int64_t, kAxes>>* at) {
  std::vector<Box> work;
  std::array<std::int64_t, kAxes> limit{};
  if (!Collect(outer, items, boxes, &work, &limit)) return false;
  if (ByCellBoundaries(work, limit, at) && Settle(work, limit, at) == work.size()) return true;
  if (work.size() > kPairLimit) return false;
  PairLayout layout(work, limit);
  return layout.Run(at) && Settle(work, limit, at) == work.size();
}

}  // namespace

bool RealisePlacements(const BoxRec& outer, std::span<const PackItem> items,
                       std::span<PlacedBox> boxes) {
  std::vector<std::array<std::int64_t, kAxes>> at;
  if (!Layout(outer, items, boxes, &at)) return false;
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    PlacedBox& p = boxes[i];
    const Placement d = Orient(items[static_cast<std::size_t>(p.item - 1)].box, p.orientation);
    p.real = true;
    p.at_len = static_cast<std::int32_t>(at[i][0]);
    p.at_width = static_cast<std::int32_t>(at[i][1]);
    p.at_height = static_cast<std::int32_t>(at[i][2]);
    p.size_len = std::max(0, d.along_len);
    p.size_width = std::max(0, d.along_width);
    p.size_height = std::max(0, d.along_height);
  }
  return true;
}

std::size_t RealisablePrefix(const BoxRec& outer, std::span<const PackItem> items,
                             std::span<const PlacedBox> boxes) {
  std::vector<std::array<std::int64_t, kAxes>> at;
  std::vector<Box> work;
  std::array<std::int64_t, kAxes> limit{};
  // Binary search for the last length that the cell boundaries can lay out
  // (the empty run always can; a shorter run never needs more room).
  std::size_t lo = 0, hi = boxes.size() + 1;
  while (hi - lo > 1) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (Collect(outer, items, boxes.first(mid), &work, &limit) &&
        ByCellBoundaries(work, limit, &at)) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  // Then cut the run before its first box that does not stand, until every
  // box of it stands (a box may have stood on one placed after the cut).
  for (;;) {
    if (!Collect(outer, items, boxes.first(lo), &work, &limit) ||
        !ByCellBoundaries(work, limit, &at)) {
      return 0;  // cannot happen: a shorter run than one laid out above
    }
    const std::size_t first = Settle(work, limit, &at);
    if (first >= lo) return lo;
    lo = first;
  }
}

}  // namespace packing
