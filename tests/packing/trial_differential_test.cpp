// The fast trial against the plain cell-by-cell one on generated shipments:
// the same answer, byte-identical grids, and the same progress lines at every
// abort poll. One Packer and one grid serve every case, so that each trial
// also starts from what the previous one left.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <span>
#include <vector>

#include "line_recorder.h"
#include "packing/trial.h"
#include "plain_trial.h"
#include "trial_fixtures.h"

namespace {

using packing::PackGrid;
using packing::PackItem;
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
void ExpectPlacementsMatchGrid(std::span<const PackItem> items, const packing::PaketRec& outer,
                               bool ok, const PackGrid& grid) {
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

TEST(TrialDifferential, FastTrialMatchesThePlainReading) {
  Generator gen(20240611);
  packing::Packer packer;
  auto fastGrid = std::make_unique<PackGrid>();
  auto plainGrid = std::make_unique<PackGrid>();
  int successes = 0, failures = 0, aborts = 0;
  constexpr int kCases = 2500;
  for (int n = 0; n < kCases; ++n) {
    const int L = gen.Uniform(1, 300), W = gen.Uniform(1, 300), H = gen.Uniform(1, 300);
    const auto outer = Carton("ytter", L, W, H);
    std::vector<PackItem> items;
    const int nitems = gen.Uniform(0, 4);
    for (int i = 0; i < nitems; ++i) {
      items.push_back(Item("inner" + std::to_string(i), gen.InnerDim(L), gen.InnerDim(W),
                           gen.InnerDim(H), gen.Count()));
    }
    const int g = gen.Uniform(1, 6);
    const int abortAt = gen.Uniform(0, 9) == 0 ? gen.Uniform(1, 20) : 0;
    const auto& order = packing::kOrientOrders[static_cast<std::size_t>(g - 1)];

    LineRecorder fastLines, plainLines;
    fastLines.abort_at_poll = plainLines.abort_at_poll = abortAt;
    const bool fastOk = packer.PackTrial(items, g, order, outer, *fastGrid, fastLines);
    const bool plainOk = plain::PackTrial(items, g, order, outer, *plainGrid, plainLines);

    SCOPED_TRACE(::testing::Message() << "case " << n << ": outer " << L << "x" << W << "x" << H
                                      << " order " << g << " abort at " << abortAt);
    ASSERT_EQ(fastOk, plainOk);
    ASSERT_TRUE(fastGrid->cells == plainGrid->cells);
    ExpectPlacementsMatchGrid(items, outer, fastOk, *fastGrid);
    if (HasFatalFailure()) return;
    ASSERT_EQ(fastLines.polls, plainLines.polls);
    for (std::size_t p = 0; p < plainLines.snapshots.size(); ++p) {
      ASSERT_EQ(fastLines.snapshots[p], plainLines.snapshots[p]) << "at poll " << p + 1;
    }
    ASSERT_EQ(fastLines.latest, plainLines.latest);

    // Lines written only now and then (as the counter window asks for them)
    // are, each time, the lines of that moment.
    LineRecorder sparse;
    sparse.abort_at_poll = abortAt;
    sparse.due_every = 3;
    ASSERT_EQ(packer.PackTrial(items, g, order, outer, *fastGrid, sparse), plainOk);
    ASSERT_TRUE(fastGrid->cells == plainGrid->cells);
    ASSERT_EQ(sparse.polls, plainLines.polls);
    for (std::size_t p = 0; p < plainLines.snapshots.size(); ++p) {
      if (!sparse.snapshots[p].empty()) {
        ASSERT_EQ(sparse.snapshots[p], plainLines.snapshots[p]) << "sparse, at poll " << p + 1;
      }
    }
    if (abortAt > 0 && plainLines.polls >= abortAt) {
      ++aborts;
    } else {
      (plainOk ? successes : failures)++;
    }
  }
  // The generator must reach both outcomes and the abort path often.
  EXPECT_GT(successes, kCases / 5);
  EXPECT_GT(failures, kCases / 5);
  EXPECT_GT(aborts, kCases / 50);
}

}  // namespace
