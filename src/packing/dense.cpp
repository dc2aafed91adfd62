#include "packing/dense.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <unordered_map>

#include "base/text.h"

namespace packing {

namespace {

struct Piece {
  std::int16_t item = 0;
  std::int16_t copy = 0;
  std::int32_t index = 0;  // its place in the list of every copy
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

// Places pieces one after another in one carton. Every box placed keeps the
// rectangle of a coarse kBuckets x kBuckets floor plan its floor area covers;
// finding where a box comes to rest, or what it touches, looks only at the
// boxes whose rectangles meet the place's own (and the buckets next to it),
// and each such box counts one unit of work. With few boxes they are simply
// run through; with many, each bucket lists the boxes over it. Either way the
// same boxes are looked at and the same work is counted, and what is made of
// them (the highest top, the support, the surface touching) does not depend
// on the order they are looked at in.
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

  // An attempt's state after its first pieces (see below).
  struct Saved;

  // Places `pieces` in order under `rule`; answers how many it placed before
  // the first that found no place (or the work ran out: `out_of_work`).
  // Before piece n for each n in `save_at` (ascending, below kListedFrom)
  // that it reaches, its state goes to `saves`. With `from` it goes on from
  // that state, kept by an attempt under the same rule whose first
  // from->pieces pieces were alike in sides and "upright": it placed them
  // as this one would, and the work they took is counted as if this one had
  // (the caller sees that the work left reaches past their last check).
  std::size_t Run(const std::vector<Piece>& pieces, Rule rule, std::vector<PlacedBox>* boxes,
                  std::span<const std::size_t> save_at = {}, std::vector<Saved>* saves = nullptr,
                  const Saved* from = nullptr) {
    out_of_work = false;
    const std::int64_t start = *work_;
    last_check = start;
    if (bucketed_) {
      for (auto& b : buckets_) b.clear();
      stamp_.clear();
      bucketed_ = false;
    }
    std::size_t n = 0;
    if (from != nullptr) {
      placed_ = from->placed;
      rects_ = from->rects;
      points_ = from->points;
      seen_ = from->seen;
      // The same places, each for this attempt's own piece there (alike,
      // but maybe another copy or item).
      *boxes = from->boxes;
      for (std::size_t q = 0; q < boxes->size(); ++q) {
        (*boxes)[q].item = pieces[q].item;
        (*boxes)[q].copy = pieces[q].copy;
      }
      *work_ = start - from->work;
      last_check = start - from->checked;
      n = from->pieces;
    } else {
      placed_.clear();
      rects_.clear();
      points_.clear();
      seen_.Clear();
      boxes->clear();
      AddPoint(0, 0);
    }
    std::size_t next = 0;
    while (next < save_at.size() && save_at[next] < n) ++next;
    for (; n < pieces.size(); ++n) {
      if (next < save_at.size() && save_at[next] == n && !bucketed_) {
        saves->push_back(
            {n, placed_, rects_, points_, seen_, *boxes, start - *work_, start - last_check});
        ++next;
      }
      if (!Place(pieces[n], rule, boxes)) return n;
    }
    return pieces.size();
  }

  // Up to this many boxes placed, ForNear runs through all of them.
  static constexpr std::size_t kListedFrom = 48;

  bool out_of_work = false;
  // The work left right after the last candidate place was counted (the
  // work at the start when none was): an attempt run again with at least as
  // much work as it took to that point runs as it did.
  std::int64_t last_check = 0;

 private:
  static constexpr int kBuckets = 16;
  // The rule that judges by touch looks at this many of the lowest corners.
  static constexpr std::size_t kTouchCorners = 48;

  struct Corner {
    std::int32_t x = 0, y = 0;
    std::int32_t ground = 0;
  };
  // The corners lowest first: by ground, then y, then x. No two corners share
  // x and y, so the order is total.
  static bool Before(const Corner& p, const Corner& r) {
    if (p.ground != r.ground) return p.ground < r.ground;
    if (p.y != r.y) return p.y < r.y;
    return p.x < r.x;
  }

  // The buckets a box's floor area covers, or a place looks into.
  struct Span {
    std::int32_t l0, l1, w0, w1;
  };

  int BucketL(std::int32_t x) const { return std::clamp(x / bl_, 0, kBuckets - 1); }
  int BucketW(std::int32_t y) const { return std::clamp(y / bw_, 0, kBuckets - 1); }

  // Calls f(box) once for every placed box that may reach into the floor
  // area [x0, x1) x [y0, y1) (and the boxes next to it); counts the work.
  template <typename F>
  void ForNear(std::int32_t x0, std::int32_t x1, std::int32_t y0, std::int32_t y1, F f) {
    const Span q{BucketL(x0 - 1), BucketL(x1), BucketW(y0 - 1), BucketW(y1)};
    if (!bucketed_) {
      const std::size_t n = placed_.size();
      for (std::size_t b = 0; b < n; ++b) {
        const Span& r = rects_[b];
        if (r.l0 > q.l1 || r.l1 < q.l0 || r.w0 > q.w1 || r.w1 < q.w0) continue;
        --*work_;
        f(placed_[b]);
      }
      return;
    }
    ++tick_;
    for (int i = q.l0; i <= q.l1; ++i) {
      for (int j = q.w0; j <= q.w1; ++j) {
        for (const int b : buckets_[static_cast<std::size_t>(i * kBuckets + j)]) {
          if (stamp_[static_cast<std::size_t>(b)] == tick_) continue;
          stamp_[static_cast<std::size_t>(b)] = tick_;
          --*work_;
          f(placed_[static_cast<std::size_t>(b)]);
        }
      }
    }
  }

  void Bucket(int index) {
    const Span& r = rects_[static_cast<std::size_t>(index)];
    for (int i = r.l0; i <= r.l1; ++i) {
      for (int j = r.w0; j <= r.w1; ++j) {
        buckets_[static_cast<std::size_t>(i * kBuckets + j)].push_back(index);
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
    if (!seen_.Insert(key)) return;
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
    // The corners lowest first. They were in order after the last box but
    // for the few it raised and the few it added: an insertion sort.
    for (std::size_t i = 1; i < points_.size(); ++i) {
      if (!Before(points_[i], points_[i - 1])) continue;
      const Corner c = points_[i];
      std::size_t j = i;
      for (; j > 0 && Before(c, points_[j - 1]); --j) points_[j] = points_[j - 1];
      points_[j] = c;
    }
    *work_ -= static_cast<std::int64_t>(points_.size());

    Choice best;
    std::size_t looked = 0;
    for (const Corner& p : points_) {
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
        last_check = *work_;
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
    rects_.push_back({BucketL(box.x0), BucketL(box.x1 - 1), BucketW(box.y0), BucketW(box.y1 - 1)});
    if (bucketed_) {
      stamp_.push_back(0);
      Bucket(index);
    } else if (placed_.size() >= kListedFrom) {
      bucketed_ = true;
      stamp_.assign(placed_.size(), 0);
      for (int b = 0; b <= index; ++b) Bucket(b);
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

  // The corners ever added in this attempt, by (x, y): open addressing, all
  // emptied at once by moving on to a new generation.
  class PointSet {
   public:
    void Clear() {
      size_ = 0;
      if (++now_ == 0) {
        std::fill(gen_.begin(), gen_.end(), 0u);
        now_ = 1;
      }
    }
    // Answers whether `key` was new.
    bool Insert(std::uint64_t key) {
      if (2 * (size_ + 1) > keys_.size()) Grow();
      std::size_t i = Home(key);
      while (gen_[i] == now_) {
        if (keys_[i] == key) return false;
        i = (i + 1) & (keys_.size() - 1);
      }
      gen_[i] = now_;
      keys_[i] = key;
      ++size_;
      return true;
    }

   private:
    std::size_t Home(std::uint64_t key) const {
      return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 20) & (keys_.size() - 1);
    }
    void Grow() {
      std::vector<std::uint64_t> keys;
      for (std::size_t i = 0; i < keys_.size(); ++i) {
        if (gen_[i] == now_) keys.push_back(keys_[i]);
      }
      const std::size_t cap = std::max<std::size_t>(64, keys_.size() * 2);
      keys_.assign(cap, 0);
      gen_.assign(cap, 0);
      now_ = 1;
      size_ = 0;
      for (const std::uint64_t k : keys) Insert(k);
    }
    std::vector<std::uint64_t> keys_;
    std::vector<std::uint32_t> gen_;
    std::uint32_t now_ = 1;
    std::size_t size_ = 0;
  };

 public:
  // An attempt's state after its first `pieces` pieces: what it placed, its
  // corners, and the work that took (`work`) and had taken at its last
  // check (`checked`; 0 when none came yet). Kept only before the boxes are
  // listed in buckets (kListedFrom).
  struct Saved {
    std::size_t pieces = 0;
    std::vector<Placed> placed;
    std::vector<Span> rects;
    std::vector<Corner> points;
    PointSet seen;
    std::vector<PlacedBox> boxes;
    std::int64_t work = 0, checked = 0;
  };

 private:
  const BoxRec& outer_;
  std::int64_t* work_;
  std::int32_t bl_, bw_;  // a bucket's sides, cm
  std::vector<Placed> placed_;
  std::vector<Span> rects_;  // per box: the buckets its floor area covers
  bool bucketed_ = false;    // the buckets list the boxes (kListedFrom or more)
  std::array<std::vector<int>, kBuckets * kBuckets> buckets_;
  std::vector<std::uint32_t> stamp_;  // per box: the last ForNear that saw it
  std::uint32_t tick_ = 0;
  std::vector<Corner> points_;  // kept lowest first (Before) from box to box
  PointSet seen_;
};

// The attempts already made in one carton that failed, by rule and by the
// boxes they placed and the one they could not: an attempt depends on nothing
// but its rule and the sides (and "upright") of its pieces in order, up to and
// including the first that finds no place, so a later attempt whose pieces
// begin alike fails at the same piece after the same work. A tree per rule,
// one level per piece, each edge the kind of the piece (pieces alike in
// sides and "upright" are of one kind).
class AttemptMemo {
 public:
  struct Failed {
    std::size_t placed = 0;    // the pieces placed before the one that found no place
    std::int64_t work = 0;     // the work the attempt took
    std::int64_t checked = 0;  // the work it had taken at its last check
  };

  explicit AttemptMemo(std::span<const Piece> pieces) {
    kind_.reserve(pieces.size());
    for (const Piece& p : pieces) {
      std::size_t k = 0;
      while (k < kind_.size() && !Alike(pieces[k], p)) ++k;
      kind_.push_back(k < kind_.size() ? kind_[k] : static_cast<std::uint32_t>(kind_.size()));
    }
    for (int r = 0; r < 3; ++r) nodes_.push_back({});
  }

  // The kind of the piece at place `index` of the list.
  std::uint32_t KindOf(std::uint32_t index) const { return kind_[index]; }

  // The failed attempt under `rule` whose pieces begin as `order`'s do.
  const Failed* Find(Rule rule, const std::vector<Piece>& order) const {
    std::uint32_t node = static_cast<std::uint32_t>(rule);
    for (const Piece& p : order) {
      const auto e = edges_.find(Edge(node, Kind(p)));
      if (e == edges_.end()) return nullptr;
      node = e->second;
      if (nodes_[node].failed) return &*nodes_[node].failed;
    }
    return nullptr;
  }

  // Keeps the attempt under `rule` with `order` that placed `f.placed`
  // pieces and could not place the next.
  void Add(Rule rule, const std::vector<Piece>& order, const Failed& f) {
    std::uint32_t node = static_cast<std::uint32_t>(rule);
    for (std::size_t q = 0; q <= f.placed && q < order.size(); ++q) {
      const auto [e, added] =
          edges_.try_emplace(Edge(node, Kind(order[q])), static_cast<std::uint32_t>(nodes_.size()));
      if (added) nodes_.push_back({});
      node = e->second;
    }
    nodes_[node].failed = f;
  }

 private:
  struct Node {
    std::optional<Failed> failed;
  };
  static bool Alike(const Piece& a, const Piece& b) {
    return a.box.len == b.box.len && a.box.width == b.box.width && a.box.height == b.box.height &&
           a.upright == b.upright;
  }
  // A piece's kind: pieces are numbered in list order, item by item and copy
  // by copy; the kinds were worked out once for the list.
  std::uint32_t Kind(const Piece& p) const { return kind_[static_cast<std::size_t>(p.index)]; }
  static std::uint64_t Edge(std::uint32_t node, std::uint32_t kind) {
    return (static_cast<std::uint64_t>(node) << 32) | kind;
  }

  std::vector<std::uint32_t> kind_;  // by the piece's place in the list
  std::vector<Node> nodes_;          // 0..2: the roots, one per rule
  std::unordered_map<std::uint64_t, std::uint32_t> edges_;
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
      p.index = static_cast<std::int32_t>(pieces.size());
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
  AttemptMemo memo(pieces);
  std::vector<PlacedBox> boxes;
  // The fixed attempts, then shuffled ones while the work lasts: each
  // piece's volume counted at 70..130 %, the rules in turn. The shuffles
  // come from a fixed seed, so a carton gets the same answer every time.
  // Every attempt's order is worked out first (the pieces by their place in
  // the list), so that an attempt can keep its state where a later one under
  // the same rule begins alike, and that one go on from there (Plan).
  std::minstd_rand shuffle(18);
  std::vector<std::vector<std::uint32_t>> orders(kMaxAttempts);
  std::vector<Rule> rules(kMaxAttempts, Rule::kLowTop);
  std::vector<std::pair<std::int64_t, std::size_t>> keys;
  for (int a = 0; a < kMaxAttempts; ++a) {
    std::vector<std::uint32_t>& idx = orders[static_cast<std::size_t>(a)];
    if (a < static_cast<int>(kAttempts.size())) {
      const Attempt& at = kAttempts[static_cast<std::size_t>(a)];
      for (const Piece& p : Sorted(pieces, at.order))
        idx.push_back(static_cast<std::uint32_t>(p.index));
      rules[static_cast<std::size_t>(a)] = at.rule;
    } else {
      keys.clear();
      for (std::size_t q = 0; q < pieces.size(); ++q) {
        keys.push_back({pieces[q].volume * static_cast<std::int64_t>(70 + shuffle() % 61), q});
      }
      std::stable_sort(keys.begin(), keys.end(),
                       [](const auto& x, const auto& y) { return x.first > y.first; });
      for (const auto& kq : keys) idx.push_back(static_cast<std::uint32_t>(kq.second));
      rules[static_cast<std::size_t>(a)] = static_cast<Rule>(a % 3);
    }
  }
  // For each attempt, the earlier one under its rule that begins alike for
  // the most pieces (at least kSharedFrom, and fewer than kListedFrom and
  // than all): the earlier one keeps its state before that piece.
  constexpr std::size_t kSharedFrom = 2;
  struct Share {
    int from = -1;           // the attempt whose state it goes on from
    std::size_t pieces = 0;  // after this many pieces
  };
  std::vector<Share> shares(kMaxAttempts);
  std::vector<std::vector<std::size_t>> saveAt(kMaxAttempts);
  const std::size_t shareable = std::min(pieces.size() - 1, Attempter::kListedFrom - 1);
  for (std::size_t b = 1; b < orders.size(); ++b) {
    Share& best = shares[b];
    for (std::size_t a = 0; a < b; ++a) {
      if (rules[a] != rules[b]) continue;
      std::size_t m = 0;
      while (m < shareable && memo.KindOf(orders[a][m]) == memo.KindOf(orders[b][m])) ++m;
      if (m >= kSharedFrom && m > best.pieces) best = {static_cast<int>(a), m};
    }
    if (best.from >= 0) saveAt[static_cast<std::size_t>(best.from)].push_back(best.pieces);
  }
  for (auto& at : saveAt) {
    std::sort(at.begin(), at.end());
    at.erase(std::unique(at.begin(), at.end()), at.end());
  }
  std::vector<std::vector<Attempter::Saved>> saved(kMaxAttempts);

  std::vector<Piece> order;
  for (int a = 0; a < kMaxAttempts; ++a) {
    const Rule rule = rules[static_cast<std::size_t>(a)];
    order.clear();
    for (const std::uint32_t q : orders[static_cast<std::size_t>(a)]) order.push_back(pieces[q]);
    if (progress.RefreshDue()) {
      progress.SetCounterLine(4, "T\xE4t packning: f\xF6rs\xF6k " + shell::IntRight(a + 1, 2) +
                                     " [" + shell::IntRight(kMaxAttempts, 2) + "], " +
                                     shell::IntRight(static_cast<std::int64_t>(pieces.size()), 3) +
                                     " kartonger");
    }
    // An attempt that begins as one that failed fails alike, unless the work
    // would now run out before its last check: that one is run to see where.
    std::size_t n = 0;
    bool outOfWork = false;
    const AttemptMemo::Failed* seen = memo.Find(rule, order);
    if (seen != nullptr && work - seen->checked >= 0) {
      n = seen->placed;
      work -= seen->work;
    } else {
      const std::int64_t before = work;
      // Going on from an earlier attempt's state, when it reached it and the
      // work left reaches past the last check before it.
      const Share& share = shares[static_cast<std::size_t>(a)];
      const Attempter::Saved* from = nullptr;
      if (share.from >= 0) {
        for (const Attempter::Saved& k : saved[static_cast<std::size_t>(share.from)]) {
          if (k.pieces == share.pieces && work - k.checked >= 0) from = &k;
        }
      }
      n = attempter.Run(order, rule, &boxes, saveAt[static_cast<std::size_t>(a)],
                        &saved[static_cast<std::size_t>(a)], from);
      outOfWork = attempter.out_of_work;
      if (n == order.size()) {
        out->boxes = boxes;
        out->placed = static_cast<std::int32_t>(n);
        out->unplaced_item = 0;
        return true;
      }
      if (!outOfWork) memo.Add(rule, order, {n, before - work, before - attempter.last_check});
    }
    // The attempt that placed most tells which box would not go in.
    if (!outOfWork && (static_cast<std::int32_t>(n) > out->placed || out->unplaced_item == 0)) {
      out->placed = static_cast<std::int32_t>(n);
      out->unplaced_item = order[n].item;
    }
    if (progress.CounterAborted()) {
      out->aborted = true;
      return false;
    }
    if (outOfWork) break;
  }
  return false;
}

void RasteriseInto(const BoxRec& outer, std::span<const PlacedBox> boxes, PackGrid& grid) {
  grid.cells.fill(0);
  grid.MarkAllUsed();
  if (grid.placement_slots.size() < boxes.size()) grid.placement_slots.resize(boxes.size());
  grid.placed = boxes.size();
  grid.unplaced_item = 0;
  // The cell boundary nearest a place along a side of `side` cm.
  auto boundary = [](std::int64_t at, std::int64_t side) {
    if (side <= 0) return std::int64_t{0};
    return std::clamp<std::int64_t>((at * 2 * kGridSide + side) / (2 * side), 0, kGridSide);
  };
  auto cells = [&](std::int32_t at, std::int32_t size, std::int32_t side, int* first, int* count) {
    std::int64_t b0 = boundary(at, side), b1 = boundary(std::int64_t{at} + size, side);
    if (b1 <= b0) b1 = b0 + 1;
    if (b1 > kGridSide) b0 = kGridSide - 1, b1 = kGridSide;
    *first = static_cast<int>(b0) + 1;
    *count = static_cast<int>(b1 - b0);
  };
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    PlacedBox p = boxes[i];
    int y = 0, cy = 0, z = 0, cz = 0, x = 0, cx = 0;
    cells(p.at_len, p.size_len, outer.len, &y, &cy);
    cells(p.at_width, p.size_width, outer.width, &z, &cz);
    cells(p.at_height, p.size_height, outer.height, &x, &cx);
    p.x = static_cast<std::uint8_t>(x), p.cx = static_cast<std::uint8_t>(cx);
    p.y = static_cast<std::uint8_t>(y), p.cy = static_cast<std::uint8_t>(cy);
    p.z = static_cast<std::uint8_t>(z), p.cz = static_cast<std::uint8_t>(cz);
    grid.placement_slots[i] = p;
    const std::uint8_t colour = p.colour();
    for (int xx = x; xx < x + cx; ++xx) {
      for (int yy = y; yy < y + cy; ++yy) {
        std::memset(&grid.cells[static_cast<std::size_t>(PackGrid::Index(xx, yy, z))], colour,
                    static_cast<std::size_t>(cz));
      }
    }
  }
}

}  // namespace packing
