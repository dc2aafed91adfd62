// The fast trial against the plain cell-by-cell one on generated shipments:
// the same answer, byte-identical grids, and the same progress lines at every
// abort poll. One Packer and one grid serve every case of a generator, so
// that each trial also starts from what the previous one left.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <span>
#include <string>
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

struct Generator {
  std::mt19937 rng;
  explicit Generator(unsigned seed) : rng(seed) {}

  int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

  // An inner dimension: anything up to 300 cm, a share of the outer side, or
  // a few centimetres (less than one cell in a large carton).
  int InnerDim(int outerSide) {
    switch (Uniform(0, 5)) {
      case 0:
        return Uniform(1, 300);
      case 1:
        return Uniform(1, 3);
      default:
        return std::max(1, outerSide * Uniform(5, 70) / 100);
    }
  }
  int Count() {
    const int r = Uniform(0, 19);
    if (r == 0) return 0;
    if (r == 1) return -Uniform(1, 5);
    if (r < 8) return Uniform(1, 50);
    return Uniform(1, 8);
  }
};

// The trial's record of what it placed against the grid it filled: every
// nonzero cell lies in exactly one recorded block, of the box's colour; each
// block has the cells of its orientation; the copies of each item are counted
// up in order, every copy of the items before the one that found no place
// was placed, and none after it.
void ExpectPlacementsMatchGrid(std::span<const PackItem> items, const PaketRec& outer, bool ok,
                               const PackGrid& grid) {
  std::vector<std::uint8_t> owners(packing::kGridCells, 0);
  std::vector<int> placed(items.size() + 1, 0);
  const double cl = outer.box.len / 80.0, cw = outer.box.width / 80.0, ch = outer.box.height / 80.0;
  for (const packing::PlacedBox& p : grid.placements()) {
    ASSERT_GE(p.item, 1);
    ASSERT_LE(p.item, static_cast<int>(items.size()));
    ASSERT_EQ(p.copy, ++placed[static_cast<std::size_t>(p.item)]);
    const auto d = packing::Orient(items[static_cast<std::size_t>(p.item - 1)].box, p.orientation);
    ASSERT_EQ(p.cy, packing::BlockCells(packing::CellExtent(d.along_len, cl)));
    ASSERT_EQ(p.cz, packing::BlockCells(packing::CellExtent(d.along_width, cw)));
    ASSERT_EQ(p.cx, packing::BlockCells(packing::CellExtent(d.along_height, ch)));
    ASSERT_LE(p.x + p.cx - 1, 80);
    ASSERT_LE(p.y + p.cy - 1, 80);
    ASSERT_LE(p.z + p.cz - 1, 80);
    for (int x = p.x; x < p.x + p.cx; ++x) {
      for (int y = p.y; y < p.y + p.cy; ++y) {
        for (int z = p.z; z < p.z + p.cz; ++z) {
          ASSERT_EQ(grid.at(x, y, z), p.colour()) << "cell " << x << "," << y << "," << z;
          ++owners[static_cast<std::size_t>(PackGrid::Index(x, y, z))];
        }
      }
    }
  }
  for (int c = 0; c < packing::kGridCells; ++c) {
    ASSERT_EQ(owners[static_cast<std::size_t>(c)], grid.cells[static_cast<std::size_t>(c)] != 0)
        << "cell index " << c;
  }
  // Items are placed in order: whole ones, then at most one cut short (the
  // one whose copy found no place, or where the trial was aborted), then none.
  const int unplaced = grid.unplaced_item;
  if (ok) {
    ASSERT_EQ(unplaced, 0);
  }
  bool stopped = false;
  for (std::size_t i = 1; i <= items.size(); ++i) {
    const int cnt = items[i - 1].antal;
    const int want = cnt > 0 ? cnt : cnt < 0 ? 1 : 0;
    const int got = placed[i];
    if (stopped) {
      ASSERT_EQ(got, 0) << "item " << i << ", after the trial stopped";
    } else if (got < want) {
      stopped = true;
      ASSERT_FALSE(ok);
      if (unplaced != 0) {
        ASSERT_EQ(static_cast<int>(i), unplaced);
      }
    } else {
      ASSERT_EQ(got, want) << "item " << i;
    }
  }
  if (unplaced != 0) {
    ASSERT_TRUE(stopped);
  }
}

struct Case {
  PaketRec outer;
  std::vector<PackItem> items;
  int g = 1;
  int abort_at = 0;  // the poll that answers "aborted", 0 never
};

// What the plain trial answered, for the generators' reach.
struct Outcome {
  bool ok = false;
  bool aborted = false;
};

// Runs one case on both trials, every line written and then only now and
// then (as the counter window asks for them), and compares.
Outcome ExpectSameTrial(const Case& c, packing::Packer& packer, PackGrid& fastGrid,
                        PackGrid& plainGrid) {
  const auto& order = packing::kOrientOrders[static_cast<std::size_t>(c.g - 1)];
  LineRecorder fastLines, plainLines;
  fastLines.abort_at_poll = plainLines.abort_at_poll = c.abort_at;
  const bool fastOk = packer.PackTrial(c.items, c.g, order, c.outer, fastGrid, fastLines);
  const bool plainOk = plain::PackTrial(c.items, c.g, order, c.outer, plainGrid, plainLines);
  const Outcome outcome{plainOk, c.abort_at > 0 && plainLines.polls >= c.abort_at};

  EXPECT_EQ(fastOk, plainOk);
  EXPECT_TRUE(fastGrid.cells == plainGrid.cells);
  ExpectPlacementsMatchGrid(c.items, c.outer, fastOk, fastGrid);
  for (const packing::PlacedBox& b : fastGrid.placements()) {
    if (c.items[static_cast<std::size_t>(b.item - 1)].upright) {
      EXPECT_TRUE(packing::KeepsHeightVertical(b.orientation)) << "item " << b.item;
    }
  }
  EXPECT_EQ(fastLines.polls, plainLines.polls);
  if (::testing::Test::HasFailure()) return outcome;
  for (std::size_t p = 0; p < plainLines.snapshots.size(); ++p) {
    EXPECT_EQ(fastLines.snapshots[p], plainLines.snapshots[p]) << "at poll " << p + 1;
    if (::testing::Test::HasFailure()) return outcome;
  }
  EXPECT_EQ(fastLines.latest, plainLines.latest);

  // Lines written only now and then are, each time, the lines of that moment.
  LineRecorder sparse;
  sparse.abort_at_poll = c.abort_at;
  sparse.due_every = 3;
  EXPECT_EQ(packer.PackTrial(c.items, c.g, order, c.outer, fastGrid, sparse), plainOk);
  EXPECT_TRUE(fastGrid.cells == plainGrid.cells);
  EXPECT_EQ(sparse.polls, plainLines.polls);
  for (std::size_t p = 0; p < plainLines.snapshots.size() && !::testing::Test::HasFailure(); ++p) {
    if (!sparse.snapshots[p].empty()) {
      EXPECT_EQ(sparse.snapshots[p], plainLines.snapshots[p]) << "sparse, at poll " << p + 1;
    }
  }
  return outcome;
}

TEST(TrialDifferential, FastTrialMatchesThePlainReading) {
  Generator gen(20240611);
  std::minstd_rand upright(611);
  packing::Packer packer;
  auto fastGrid = std::make_unique<PackGrid>();
  auto plainGrid = std::make_unique<PackGrid>();
  int successes = 0, failures = 0, aborts = 0;
  constexpr int kCases = 2500;
  for (int n = 0; n < kCases; ++n) {
    Case c;
    const int L = gen.Uniform(1, 300), W = gen.Uniform(1, 300), H = gen.Uniform(1, 300);
    c.outer = Carton("ytter", L, W, H);
    const int nitems = gen.Uniform(0, 4);
    for (int i = 0; i < nitems; ++i) {
      c.items.push_back(Item("inner" + std::to_string(i), gen.InnerDim(L), gen.InnerDim(W),
                             gen.InnerDim(H), gen.Count()));
      // "denna sida upp" now and then, drawn apart from the cases' own stream.
      c.items.back().upright = upright() % 4 == 0;
    }
    c.g = gen.Uniform(1, 6);
    c.abort_at = gen.Uniform(0, 9) == 0 ? gen.Uniform(1, 20) : 0;

    SCOPED_TRACE(::testing::Message() << "case " << n << ": outer " << L << "x" << W << "x" << H
                                      << " order " << c.g << " abort at " << c.abort_at);
    const Outcome o = ExpectSameTrial(c, packer, *fastGrid, *plainGrid);
    if (HasFailure()) return;
    (o.aborted ? aborts : o.ok ? successes : failures)++;
  }
  // The generator must reach both outcomes and the abort path often.
  EXPECT_GT(successes, kCases / 5);
  EXPECT_GT(failures, kCases / 5);
  EXPECT_GT(aborts, kCases / 50);
}

// Cartons whose sides are whole numbers of cells in 80, so that copies fill
// rows, layers and the grid to the last cell: copies placed one after another
// along a row up to the grid's edge or to a box already there, start rows
// and layers passed over because they are full, boxes against the far faces.
// An abort may come at any copy, inside a row of copies too.
TEST(TrialDifferential, RowsAndLayersFilledToTheGridEdge) {
  Generator gen(77031);
  std::minstd_rand upright(77);
  packing::Packer packer;
  auto fastGrid = std::make_unique<PackGrid>();
  auto plainGrid = std::make_unique<PackGrid>();
  const int kSides[] = {80, 40, 160};  // cells of 1, 0.5 and 2 cm
  const int kExtents[] = {1, 2, 4, 5, 8, 10, 16, 20, 40, 80};
  int fullLayers = 0, runsToEdge = 0, abortsInRuns = 0, successes = 0, failures = 0;
  constexpr int kCases = 600;
  for (int n = 0; n < kCases; ++n) {
    Case c;
    int side[3];  // len, width, height
    for (int& s : side) s = kSides[gen.Uniform(0, 2)];
    c.outer = Carton("ytter", side[0], side[1], side[2]);
    const int nitems = gen.Uniform(1, 3);
    int copies = 0;
    for (int i = 0; i < nitems; ++i) {
      // Extents that divide 80, now and then one cell more or less.
      int cells[3], dim[3];
      for (int d = 0; d < 3; ++d) {
        cells[d] = kExtents[gen.Uniform(0, 9)] + (gen.Uniform(0, 7) == 0 ? gen.Uniform(-1, 1) : 0);
        cells[d] = std::clamp(cells[d], 1, 80);
        dim[d] = std::max(1, cells[d] * side[d] / 80);
      }
      const int row = 80 / cells[1], layer = row * (80 / cells[0]), grid = layer * (80 / cells[2]);
      int count = 0;
      switch (gen.Uniform(0, 4)) {
        case 0:
          count = row + gen.Uniform(-1, 1);
          break;
        case 1:
          count = layer;
          break;
        case 2:
          count = grid + gen.Uniform(0, 1);
          break;
        default:
          count = gen.Uniform(1, 120);
      }
      count = std::clamp(count, 1, 700 - copies);
      copies += count;
      c.items.push_back(Item("inner" + std::to_string(i), dim[0], dim[1], dim[2], count));
      c.items.back().upright = upright() % 4 == 0;
      if (copies >= 700) break;
    }
    c.g = gen.Uniform(1, 6);
    c.abort_at = gen.Uniform(0, 4) == 0 ? gen.Uniform(1, copies + 2) : 0;

    SCOPED_TRACE(::testing::Message()
                 << "case " << n << ": outer " << side[0] << "x" << side[1] << "x" << side[2]
                 << " order " << c.g << " abort at " << c.abort_at);
    const Outcome o = ExpectSameTrial(c, packer, *fastGrid, *plainGrid);
    if (HasFailure()) return;
    (o.ok ? successes : failures)++;

    // What the case reached: a full layer, a copy placed right after the one
    // before it in a row and against the far face, an abort just after such
    // a copy.
    for (int x = 1; x <= 80; ++x) {
      const auto* layer = &plainGrid->cells[static_cast<std::size_t>(PackGrid::Index(x, 1, 1))];
      if (std::find(layer, layer + 80 * 80, 0) == layer + 80 * 80) {
        ++fullLayers;
        break;
      }
    }
    const auto boxes = fastGrid->placements();
    auto follows = [&](std::size_t b) {
      const auto &p = boxes[b - 1], &q = boxes[b];
      return q.item == p.item && q.x == p.x && q.y == p.y && q.z == p.z + p.cz;
    };
    for (std::size_t b = 1; b < boxes.size(); ++b) {
      if (follows(b) && boxes[b].z + boxes[b].cz - 1 == 80) {
        ++runsToEdge;
        break;
      }
    }
    if (o.aborted && boxes.size() >= 2 && follows(boxes.size() - 1)) ++abortsInRuns;
  }
  EXPECT_GT(fullLayers, kCases / 10);
  EXPECT_GT(runsToEdge, kCases / 4);
  EXPECT_GT(abortsInRuns, kCases / 50);
  EXPECT_GT(successes, kCases / 10);
  EXPECT_GT(failures, kCases / 10);
}

}  // namespace

// The search's way of running a candidate's six orders: no cells written,
// the orders that try the same orientation first sharing their course up to
// where they part (1 and 5, 2 and 6, 3 and 4), the cells drawn afterwards
// from the placements. Each order must answer and place exactly as the
// whole trial with cells does, the drawn cells must be its cells, and a
// progress that is not quiet must get every call the whole trial makes.
TEST(TrialDifferential, SharedOrdersAndDrawnCellsMatchTheWholeTrial) {
  Generator gen(5150);
  std::minstd_rand upright(5150);
  packing::Packer whole, shared;
  shared.set_cells(false);
  auto wholeGrid = std::make_unique<PackGrid>();
  auto sharedGrid = std::make_unique<PackGrid>();
  packing::NullProgress quiet;
  int parted = 0, failedAll = 0;
  constexpr int kCases = 600;
  for (int n = 0; n < kCases; ++n) {
    const int L = gen.Uniform(1, 200), W = gen.Uniform(1, 200), H = gen.Uniform(1, 200);
    const PaketRec outer = Carton("ytter", L, W, H);
    std::vector<PackItem> items;
    const int nitems = gen.Uniform(1, 4);
    for (int i = 0; i < nitems; ++i) {
      items.push_back(Item("inner" + std::to_string(i), gen.InnerDim(L), gen.InnerDim(W),
                           gen.InnerDim(H), gen.Count()));
      items.back().upright = upright() % 4 == 0;
    }
    SCOPED_TRACE(::testing::Message() << "case " << n << ": outer " << L << "x" << W << "x" << H);
    shared.ForgetShared();
    bool anyOk = false;
    std::vector<packing::PlacedBox> first;
    for (int g = 1; g <= 6; ++g) {
      SCOPED_TRACE(::testing::Message() << "order " << g);
      const auto& order = packing::kOrientOrders[static_cast<std::size_t>(g - 1)];
      LineRecorder lines;
      const bool want = whole.PackTrial(items, g, order, outer, *wholeGrid, lines);
      // A recorder is not quiet: the shared trial then runs whole, calls and all.
      LineRecorder sharedLines;
      if (g == 1) {
        packing::Packer loud;
        loud.set_cells(false);
        EXPECT_EQ(loud.PackTrialShared(items, g, outer, *sharedGrid, sharedLines), want);
        EXPECT_EQ(sharedLines.polls, lines.polls);
        EXPECT_EQ(sharedLines.latest, lines.latest);
      }
      const bool got = shared.PackTrialShared(items, g, outer, *sharedGrid, quiet);
      ASSERT_EQ(got, want);
      ASSERT_EQ(sharedGrid->unplaced_item, wholeGrid->unplaced_item);
      ASSERT_TRUE(std::ranges::equal(sharedGrid->placements(), wholeGrid->placements()));
      if (g == 1) first.assign(wholeGrid->placements().begin(), wholeGrid->placements().end());
      // Order 5 parting from order 1 after a common course of some boxes.
      const auto p5 = wholeGrid->placements();
      if (g == 5 && !first.empty() && !p5.empty() && first.front() == p5.front() &&
          !std::ranges::equal(first, p5)) {
        ++parted;
      }
      packing::DrawPlacements(*sharedGrid);
      ASSERT_TRUE(sharedGrid->cells == wholeGrid->cells);
      anyOk = anyOk || want;
    }
    if (!anyOk) ++failedAll;
  }
  // The cases must reach orders that part and candidates that fail in all six.
  EXPECT_GT(parted, kCases / 50) << parted;
  EXPECT_GT(failedAll, kCases / 10) << failedAll;
}
