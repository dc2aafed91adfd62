// The fast dense packer against the plain one on generated shipments: the
// same answer, the same boxes in the same places, the same best attempt and
// unplaced item, and the same calls to the progress in the same order (every
// line written, every refresh question and abort poll). The work allowed is
// drawn small as often as not, so that attempts end on the work running out
// at every point of an attempt, and the window cancels now and then.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "packing/dense.h"
#include "plain_dense.h"
#include "trial_fixtures.h"

namespace {

using packing::DenseResult;
using packing::PackItem;
using packing::PlacedBox;
using packing_test::Box;
using packing_test::Item;

// Writes down every call in order; a refresh is due at every `due_every`-th
// question (0: never), and the user cancels at poll `abort_at` (0: never).
class CallLog : public packing::Progress {
 public:
  CallLog(int dueEvery, int abortAt) : due_every_(dueEvery), abort_at_(abortAt) {}
  void SetCounterLine(int line, std::string_view text) override {
    calls += "L" + std::to_string(line) + ":" + std::string(text) + "\n";
  }
  bool CounterAborted() override {
    ++polls;
    calls += "P\n";
    return abort_at_ > 0 && polls >= abort_at_;
  }
  bool RefreshDue() override {
    calls += "D\n";
    return due_every_ > 0 && ++asked_ % due_every_ == 0;
  }
  std::string calls;
  int polls = 0;

 private:
  int due_every_;
  int abort_at_;
  int asked_ = 0;
};

std::string Describe(const PlacedBox& b) {
  return std::to_string(b.item) + "." + std::to_string(b.copy) + " v" +
         std::to_string(b.orientation) + " @" + std::to_string(b.at_len) + "," +
         std::to_string(b.at_width) + "," + std::to_string(b.at_height) + " " +
         std::to_string(b.size_len) + "x" + std::to_string(b.size_width) + "x" +
         std::to_string(b.size_height) + (b.real ? "" : " not real");
}

struct Case {
  packing::BoxRec outer{};
  std::vector<PackItem> items;
  std::int64_t budget = packing::kDenseWork;
  int due_every = 0;
  int abort_at = 0;
};

// Shipments of the kinds the search hands the dense packer: a few kinds in a
// carton just large enough by volume; one kind many times over (attempts
// that repeat one another); many small boxes that run the work out; boxes
// that tile the carton exactly, with one more or one less; upright boxes,
// beside boxes of the same sides that may lie any way.
Case Generate(std::mt19937& rng) {
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  Case c;
  const int kind = pick(0, 4);
  c.outer = Box(pick(8, 90), pick(8, 90), pick(8, 90));
  const int L = c.outer.len, W = c.outer.width, H = c.outer.height;
  auto share = [&](int side, int lo, int hi) { return std::max(1, side * pick(lo, hi) / 100); };
  switch (kind) {
    case 0:
      for (int i = 0, n = pick(1, 5); i < n; ++i) {
        c.items.push_back(Item("k" + std::to_string(i), share(L, 10, 70), share(W, 10, 70),
                               share(H, 10, 70), pick(1, 6)));
      }
      break;
    case 1:
      c.items.push_back(
          Item("en", share(L, 15, 55), share(W, 15, 55), share(H, 15, 55), pick(4, 40)));
      if (pick(0, 1) == 1)
        c.items.push_back(
            Item("till", share(L, 5, 40), share(W, 5, 40), share(H, 5, 40), pick(1, 3)));
      break;
    case 2:
      for (int i = 0, n = pick(1, 3); i < n; ++i) {
        c.items.push_back(
            Item("liten" + std::to_string(i), pick(1, 6), pick(1, 6), pick(1, 6), pick(40, 250)));
      }
      break;
    case 3: {
      const int a = pick(1, 4), b = pick(1, 4), d = pick(1, 3);
      const int copies = a * b * d + pick(-1, 1);
      c.items.push_back(Item("ruta", L / a, W / b, H / d, std::max(1, copies)));
      break;
    }
    default:
      for (int i = 0, n = pick(1, 4); i < n; ++i) {
        PackItem it = Item("upp" + std::to_string(i), share(L, 10, 60), share(W, 10, 60),
                           share(H, 10, 60), pick(1, 8));
        it.upright = pick(0, 2) != 0;
        c.items.push_back(it);
      }
      // The same box again, the other way up or not: alike in sides only.
      if (pick(0, 1) == 1) {
        PackItem twin = c.items.front();
        twin.upright = !twin.upright;
        twin.antal = static_cast<std::int16_t>(pick(1, 4));
        c.items.push_back(twin);
      }
      break;
  }
  if (pick(0, 9) == 0) c.items.push_back(Item("tom", 3, 3, 3, 0));
  if (pick(0, 9) == 0) c.items.push_back(Item("negativ", share(L, 10, 40), 2, 2, -2));
  // Many small boxes take the whole work allowed: theirs is always small,
  // so that the plain packer gets through them quickly.
  switch (kind == 2 ? pick(0, 1) : pick(0, 3)) {
    case 0:
      c.budget = pick(0, 400);
      break;
    case 1:
      c.budget = pick(400, 60000);
      break;
    default:
      break;
  }
  c.due_every = pick(0, 3);
  if (pick(0, 4) == 0) c.abort_at = pick(1, 12);
  return c;
}

TEST(DenseDifferential, SameAnswersPlacesAndProgressAsThePlainPacker) {
  std::mt19937 rng(27);
  int packed = 0, ranOut = 0, cancelled = 0;
  for (int n = 0; n < 700; ++n) {
    const Case c = Generate(rng);
    SCOPED_TRACE(::testing::Message()
                 << "case " << n << ": outer " << c.outer.len << "x" << c.outer.width << "x"
                 << c.outer.height << ", " << c.items.size() << " items, budget " << c.budget);
    CallLog fastLog(c.due_every, c.abort_at), plainLog(c.due_every, c.abort_at);
    DenseResult fast, plain;
    const bool fastOk = packing::DensePack(c.items, c.outer, fastLog, &fast, c.budget);
    const bool plainOk = plain::DensePack(c.items, c.outer, plainLog, &plain, c.budget);
    ASSERT_EQ(fastOk, plainOk);
    ASSERT_EQ(fast.placed, plain.placed);
    ASSERT_EQ(fast.unplaced_item, plain.unplaced_item);
    ASSERT_EQ(fast.aborted, plain.aborted);
    ASSERT_EQ(fastLog.calls, plainLog.calls);
    ASSERT_EQ(fast.boxes.size(), plain.boxes.size());
    for (std::size_t i = 0; i < fast.boxes.size(); ++i) {
      ASSERT_EQ(Describe(fast.boxes[i]), Describe(plain.boxes[i])) << "box " << i;
    }
    packed += plainOk;
    cancelled += plain.aborted;
    // Fewer than every attempt, not found and not cancelled: the work ran out.
    ranOut += !plainOk && !plain.aborted && plainLog.polls > 0 && plainLog.polls < 64;
  }
  // The generator reaches every way an attempt ends.
  EXPECT_GT(packed, 100);
  EXPECT_GT(ranOut, 100);
  EXPECT_GT(cancelled, 30);
}

// Attempts that repeat earlier ones are not run again but counted with the
// work they took: at every amount of work allowed, one unit at a time through
// the first attempts and then in strides, the work runs out in the same
// attempt as in the plain packer, and the attempt that placed most is the
// same.
TEST(DenseDifferential, WorkRunsOutInTheSameAttemptAtEveryBudget) {
  struct Shipment {
    const char* what;
    packing::BoxRec outer;
    std::vector<PackItem> items;
  };
  const std::vector<Shipment> shipments = {
      {"nine cubes where eight go", Box(20, 20, 20), {Item("kub", 10, 10, 10, 9)}},
      {"two kinds, one upright",
       Box(26, 22, 15),
       {Item("platta", 14, 11, 5, 6),
        [] {
          PackItem it = Item("stående", 9, 9, 12, 3);
          it.upright = true;
          return it;
        }()}},
  };
  for (const Shipment& s : shipments) {
    SCOPED_TRACE(s.what);
    bool enough = false;  // the plain packer found a packing or made every attempt
    for (std::int64_t budget = 0; !enough; budget += budget < 1200 ? 1 : 97) {
      SCOPED_TRACE(::testing::Message() << "budget " << budget);
      ASSERT_LT(budget, 100000) << "the plain packer never came to an end";
      CallLog fastLog(1, 0), plainLog(1, 0);
      DenseResult fast, plain;
      const bool found = plain::DensePack(s.items, s.outer, plainLog, &plain, budget);
      ASSERT_EQ(packing::DensePack(s.items, s.outer, fastLog, &fast, budget), found);
      ASSERT_EQ(fastLog.calls, plainLog.calls);
      ASSERT_EQ(fast.placed, plain.placed);
      ASSERT_EQ(fast.unplaced_item, plain.unplaced_item);
      ASSERT_EQ(fast.boxes.size(), plain.boxes.size());
      enough = found || plainLog.polls == 64;
    }
  }
}

}  // namespace
