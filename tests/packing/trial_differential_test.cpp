// The fast trial against the plain cell-by-cell one on generated shipments:
// the same answer, byte-identical grids, and the same progress lines at every
// abort poll. One Packer and one grid serve every case, so that each trial
// also starts from what the previous one left.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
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
  int InnerDim(int outer_side) {
    switch (Uniform(0, 5)) {
      case 0:
        return Uniform(1, 300);
      case 1:
        return Uniform(1, 3);
      default:
        return std::max(1, outer_side * Uniform(5, 70) / 100);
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

TEST(TrialDifferential, FastTrialMatchesThePlainReading) {
  Generator gen(20240611);
  packing::Packer packer;
  auto fast_grid = std::make_unique<PackGrid>();
  auto plain_grid = std::make_unique<PackGrid>();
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
    const int abort_at = gen.Uniform(0, 9) == 0 ? gen.Uniform(1, 20) : 0;
    const auto& order = packing::kOrientOrders[static_cast<std::size_t>(g - 1)];

    LineRecorder fast_lines, plain_lines;
    fast_lines.abort_at_poll = plain_lines.abort_at_poll = abort_at;
    const bool fast_ok = packer.PackTrial(items, g, order, outer, *fast_grid, fast_lines);
    const bool plain_ok = plain::PackTrial(items, g, order, outer, *plain_grid, plain_lines);

    SCOPED_TRACE(::testing::Message() << "case " << n << ": outer " << L << "x" << W << "x" << H
                                      << " order " << g << " abort at " << abort_at);
    ASSERT_EQ(fast_ok, plain_ok);
    ASSERT_TRUE(fast_grid->cells == plain_grid->cells);
    ASSERT_EQ(fast_lines.polls, plain_lines.polls);
    for (std::size_t p = 0; p < plain_lines.snapshots.size(); ++p) {
      ASSERT_EQ(fast_lines.snapshots[p], plain_lines.snapshots[p]) << "at poll " << p + 1;
    }
    ASSERT_EQ(fast_lines.latest, plain_lines.latest);

    // Lines written only now and then (as the counter window asks for them)
    // are, each time, the lines of that moment.
    LineRecorder sparse;
    sparse.abort_at_poll = abort_at;
    sparse.due_every = 3;
    ASSERT_EQ(packer.PackTrial(items, g, order, outer, *fast_grid, sparse), plain_ok);
    ASSERT_TRUE(fast_grid->cells == plain_grid->cells);
    ASSERT_EQ(sparse.polls, plain_lines.polls);
    for (std::size_t p = 0; p < plain_lines.snapshots.size(); ++p) {
      if (!sparse.snapshots[p].empty()) {
        ASSERT_EQ(sparse.snapshots[p], plain_lines.snapshots[p]) << "sparse, at poll " << p + 1;
      }
    }
    if (abort_at > 0 && plain_lines.polls >= abort_at) {
      ++aborts;
    } else {
      (plain_ok ? successes : failures)++;
    }
  }
  // The generator must reach both outcomes and the abort path often.
  EXPECT_GT(successes, kCases / 5);
  EXPECT_GT(failures, kCases / 5);
  EXPECT_GT(aborts, kCases / 50);
}

}  // namespace
