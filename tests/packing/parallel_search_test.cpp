// The search with its candidates tried ahead on worker threads against the
// search on one thread: on generated registers and shipments, with and
// without the dense packer, with the window answering refresh questions in
// different ways and cancelled at any poll, both must leave the same
// carton, shipment, grid, placements, account and status, and the window and
// the carton register must see the same calls in the same order. Also the
// worker pool's own promises: it keeps within its reach, stops running work
// at once, and reports work that failed.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "base/messages.h"
#include "packing/lookahead.h"
#include "packing/search.h"
#include "support/recording_host.h"
#include "trial_fixtures.h"

namespace {

using packing::PaketBuf;
using packing::SkickaBuf;

// How the window answers "is a refresh due?".
enum class Due { kNever, kAlways, kSometimes };

// Every call the search makes to the window and to the carton register, in
// order, with the answers given. The window is cancelled from the n-th poll
// on (and stays so, as the counter window does) and answers refresh
// questions by their number, so that two searches making the same calls get
// the same answers.
class CallLog : public packing::SearchUi {
 public:
  CallLog(Due due, int abortAtPoll) : due_(due), abortAt_(abortAtPoll) {}

  void OpenCounter() override { calls.push_back("open"); }
  void CloseCounter() override { calls.push_back("close"); }
  void ShowStatus(std::string_view msg) override { calls.push_back("status " + std::string(msg)); }
  void SetCounterLine(int line, std::string_view text) override {
    calls.push_back("line " + std::to_string(line) + " " + std::string(text));
  }
  bool CounterAborted() override {
    ++polls;
    const bool aborted = abortAt_ > 0 && polls >= abortAt_;
    calls.push_back(aborted ? "poll aborted" : "poll");
    return aborted;
  }
  bool RefreshDue() override {
    ++dueQuestions_;
    bool due = due_ == Due::kAlways;
    // Runs of "due" and "not due" of a few questions each.
    if (due_ == Due::kSometimes) due = (dueQuestions_ * 2654435761u >> 7) % 5 < 2;
    calls.push_back(due ? "due" : "not due");
    return due;
  }

  std::vector<std::string> calls;
  int polls = 0;

 private:
  Due due_;
  int abortAt_;
  unsigned dueQuestions_ = 0;
};

// The carton register in memory, writing its reads into the call log; it
// can change a record's dimensions after its n-th read, as another desk
// saving the carton while the search runs would.
class LoggedCartons : public packing::CartonSelect {
 public:
  LoggedCartons(packing::CartonList list, std::vector<std::string>* calls)
      : list_(std::move(list)), calls_(calls) {}
  packing::FixtAnswer PaketFixt(std::int32_t rec) override {
    ++reads_;
    if (reads_ == change_after + 1 && change_rec > 0) {
      auto& slot = list_.records[static_cast<std::size_t>(change_rec - 1)];
      if (slot) {
        slot->box =
            packing_test::Box(slot->box.len + change_len, slot->box.width, slot->box.height);
        if (remove) slot->DataStatus = -1;
      }
    }
    calls_->push_back("read " + std::to_string(rec));
    return list_.PaketFixt(rec);
  }
  std::int32_t FileLen() override {
    calls_->push_back("length");
    return list_.FileLen();
  }

  int change_after = 0;  // reads before the change
  std::int32_t change_rec = 0;
  int change_len = 0;   // added to its length
  bool remove = false;  // the record is deleted as well

 private:
  packing::CartonList list_;
  std::vector<std::string>* calls_;
  int reads_ = 0;
};

struct Shipment {
  packing::CartonList register_;
  std::vector<std::pair<int, int>> entries;  // record, count
  bool dense = false;
  int change_after = 0;
  std::int32_t change_rec = 0;
  int change_len = 0;
  bool remove = false;
};

// What a search leaves behind.
struct Outcome {
  bool found = false;
  std::vector<unsigned char> shipment, carton;
  std::string status;
  std::vector<std::uint8_t> cells;
  std::array<std::uint64_t, 2 * packing::kGridSide> used_rows{};
  std::vector<packing::PlacedBox> placements;
  std::int16_t unplaced_item = 0;
  packing::SearchLog log;
  std::vector<std::string> calls;
  int polls = 0;
};

class ParallelSearchTest : public ::testing::Test {
 protected:
  void SetUp() override { host_.FixPlentyAndClock(); }

  // One search of `s` on `threads` threads, in a grid that holds what an
  // earlier search left (the same for every run).
  Outcome Run(const Shipment& s, int threads, Due due, int abortAt) {
    std::memset(&SkickaBuf, 0, sizeof SkickaBuf);
    for (std::size_t i = 0; i < s.entries.size(); ++i) {
      SkickaBuf.pakets[i] = {s.entries[i].first, s.entries[i].second};
    }
    packing::SetDensePacking(SkickaBuf, s.dense);
    packing::ClearPaketBuf();
    shell::MyMsg = "";
    auto grid = std::make_unique<packing::PackGrid>();
    grid->cells.fill(9);  // a grid the search must clear
    CallLog ui(due, abortAt);
    LoggedCartons cartons(s.register_, &ui.calls);
    cartons.change_after = s.change_after;
    cartons.change_rec = s.change_rec;
    cartons.change_len = s.change_len;
    cartons.remove = s.remove;
    Outcome o;
    o.log.cartons.resize(2);  // replaced by the search
    o.found = packing::SearchOuterCarton(cartons, ui, *grid, &o.log, threads);
    o.shipment.assign(reinterpret_cast<const unsigned char*>(&SkickaBuf),
                      reinterpret_cast<const unsigned char*>(&SkickaBuf) + sizeof SkickaBuf);
    o.carton.assign(reinterpret_cast<const unsigned char*>(&PaketBuf),
                    reinterpret_cast<const unsigned char*>(&PaketBuf) + sizeof PaketBuf);
    o.status = std::string(shell::MyMsg.view());
    o.cells.assign(grid->cells.begin(), grid->cells.end());
    o.used_rows = grid->used_rows;
    o.placements.assign(grid->placements().begin(), grid->placements().end());
    o.unplaced_item = grid->unplaced_item;
    o.calls = std::move(ui.calls);
    o.polls = ui.polls;
    return o;
  }

  test_support::RecordingHost host_;
};

void ExpectSameLog(const packing::SearchLog& a, const packing::SearchLog& b) {
  ASSERT_EQ(a.items.size(), b.items.size());
  for (std::size_t i = 0; i < a.items.size(); ++i) {
    EXPECT_EQ(a.items[i].namn.view(), b.items[i].namn.view());
    EXPECT_EQ(std::memcmp(&a.items[i].box, &b.items[i].box, sizeof(packing::BoxRec)), 0);
    EXPECT_EQ(a.items[i].antal, b.items[i].antal);
  }
  EXPECT_EQ(a.item_recs, b.item_recs);
  EXPECT_EQ(a.item_entries, b.item_entries);
  EXPECT_EQ(a.dense, b.dense);
  EXPECT_EQ(a.total, b.total);
  ASSERT_EQ(a.cartons.size(), b.cartons.size());
  for (std::size_t i = 0; i < a.cartons.size(); ++i) {
    SCOPED_TRACE("account row " + std::to_string(i));
    const packing::CartonVerdict& x = a.cartons[i];
    const packing::CartonVerdict& y = b.cartons[i];
    EXPECT_EQ(x.rec, y.rec);
    EXPECT_EQ(x.pnamn.view(), y.pnamn.view());
    EXPECT_EQ(std::memcmp(&x.box, &y.box, sizeof(packing::BoxRec)), 0);
    EXPECT_EQ(x.verdict, y.verdict);
    EXPECT_EQ(x.placed, y.placed);
    EXPECT_EQ(x.total, y.total);
    EXPECT_EQ(x.unplaced_item, y.unplaced_item);
    EXPECT_EQ(x.method, y.method);
    EXPECT_EQ(x.refused, y.refused);
  }
}

void ExpectSame(const Outcome& one, const Outcome& many) {
  EXPECT_EQ(one.found, many.found);
  EXPECT_EQ(one.shipment, many.shipment);
  EXPECT_EQ(one.carton, many.carton);
  EXPECT_EQ(one.status, many.status);
  EXPECT_TRUE(one.cells == many.cells) << "grid cells differ";
  EXPECT_EQ(one.used_rows, many.used_rows);
  EXPECT_EQ(one.placements, many.placements);
  EXPECT_EQ(one.unplaced_item, many.unplaced_item);
  ExpectSameLog(one.log, many.log);
  ASSERT_EQ(one.calls.size(), many.calls.size());
  for (std::size_t i = 0; i < one.calls.size(); ++i) {
    ASSERT_EQ(one.calls[i], many.calls[i]) << "call " << i;
  }
}

// A register of `n` cartons of 3..20 cm a side, from the fifth on three
// times as large, and a shipment of one to three of the first four.
Shipment Generate(std::mt19937& rng, int n) {
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  Shipment s;
  for (int r = 1; r <= n; ++r) {
    const int big = r > 4 ? 3 : 1;
    s.register_.Put(r, packing_test::Carton("k" + std::to_string(r), pick(3, 20) * big,
                                            pick(3, 20) * big, pick(3, 20) * big));
  }
  for (int e = pick(1, 3); e > 0; --e) s.entries.push_back({pick(1, 4), pick(1, 6)});
  s.dense = pick(0, 1) == 1;
  return s;
}

TEST_F(ParallelSearchTest, SameAsOneThreadOnGeneratedShipments) {
  std::mt19937 rng(1414);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  int found = 0, cancelled = 0, denseRan = 0, byDense = 0;
  for (int n = 0; n < 300; ++n) {
    const Shipment s = Generate(rng, pick(4, 24));
    const Due due = static_cast<Due>(n % 3);
    SCOPED_TRACE("shipment " + std::to_string(n) + (s.dense ? ", dense" : ", grid only") +
                 ", refresh " + std::to_string(n % 3));
    const Outcome whole = Run(s, 1, due, 0);
    // Every other search is cancelled at a poll of its course.
    int abortAt = 0;
    if (n % 2 == 1 && whole.polls > 0) abortAt = pick(1, whole.polls);
    const Outcome one = abortAt == 0 ? whole : Run(s, 1, due, abortAt);
    const int threads = 2 + n % 3;
    SCOPED_TRACE("cancelled at poll " + std::to_string(abortAt) + ", " + std::to_string(threads) +
                 " threads");
    ExpectSame(one, Run(s, threads, due, abortAt));
    if (HasFatalFailure() || HasFailure()) return;
    found += one.found;
    cancelled += abortAt > 0;
    byDense += one.found && one.log.cartons.back().method == packing::PackMethod::kDense;
    for (const std::string& call : one.calls) {
      if (call.find("T\xE4tPack") != std::string::npos) {
        ++denseRan;
        break;
      }
    }
  }
  // The cases cover what they are meant to.
  EXPECT_GT(found, 60);
  EXPECT_GT(denseRan, 40);
  EXPECT_GT(byDense, 5);
  EXPECT_GT(cancelled, 100);
}

// A record the search reads again before trying it may have changed since
// the candidates were gathered (or gone): the search on several threads
// then tries what the search on one thread tries, the record as it is now.
TEST_F(ParallelSearchTest, RecordsChangedDuringTheSearch) {
  // Cartons 1..12 of (10 + r) x (9 + r) x (8 + r) cm; four 10 cm cubes of
  // record 1. Candidates 7..12 by volume; the cubes first fit in 11, as two
  // by two. Reads: the item, then 1..12 while gathering (reads 2..13), then
  // each candidate as it is tried (read 14 on).
  struct Case {
    const char* what;
    std::int32_t rec;
    int after;  // reads before the change
    int len;    // added to its length
    bool remove;
    std::int32_t chosen;
  };
  const Case cases[] = {
      {"the carton that would be chosen shrinks before its trial", 11, 13, -5, false, 12},
      {"the carton that would be chosen is deleted before its trial", 11, 13, 0, true, 12},
      {"it shrinks while the first candidate is tried", 11, 14, -5, false, 12},
      {"an earlier candidate grows before its trial", 9, 13, 3, false, 11},
      {"the carton chosen changes after the search read it", 11, 18, -5, false, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Shipment s;
    for (int r = 1; r <= 12; ++r) {
      s.register_.Put(r, packing_test::Carton("k" + std::to_string(r), 10 + r, 9 + r, 8 + r));
    }
    s.register_.Put(1, packing_test::Carton("kub", 10, 10, 10));
    s.entries = {{1, 4}};
    s.change_rec = c.rec;
    s.change_after = c.after;
    s.change_len = c.len;
    s.remove = c.remove;
    const Outcome one = Run(s, 1, Due::kAlways, 0);
    EXPECT_EQ(SkickaBuf.prec, c.chosen);
    ExpectSame(one, Run(s, 3, Due::kAlways, 0));
  }
}

// When no carton is chosen the grid holds the last trial's placement; when
// the last candidates are gone by the time they would be tried, that is a
// trial of an earlier one.
TEST_F(ParallelSearchTest, NothingFoundLeavesTheLastTrialInTheGrid) {
  Shipment s;
  for (int r = 1; r <= 10; ++r) {
    s.register_.Put(r, packing_test::Carton("k" + std::to_string(r), 20 + r, 20, 20));
  }
  packing::PaketRec stick = packing_test::Carton("pinne", 99, 2, 2);
  stick.flaggor = packing::kFlagNotOuter;  // so no parcel of a split holds it either
  s.register_.Put(11, stick);
  s.entries = {{1, 1}, {11, 1}};  // the stick fits no carton
  for (const bool dense : {false, true}) {
    SCOPED_TRACE(dense ? "dense" : "grid only");
    s.dense = dense;
    for (const bool lastGone : {false, true}) {
      // The largest, tried last, is deleted once the candidates are
      // gathered (reads: the two items, then 1..11).
      s.change_rec = lastGone ? 10 : 0;
      s.change_after = 12;
      s.remove = true;
      const Outcome one = Run(s, 1, Due::kNever, 0);
      EXPECT_FALSE(one.found);
      EXPECT_FALSE(one.placements.empty());
      ExpectSame(one, Run(s, 2, Due::kNever, 0));
    }
  }
}

TEST(TrialPoolTest, KeepsWithinReachOfTheFirstIndexNotReleased) {
  std::atomic<int> highest{-1};
  packing::TrialPool pool(3, 20, 4, [&](int index, int, packing::Progress& progress) {
    int h = highest.load();
    while (index > h && !highest.compare_exchange_weak(h, index)) {
    }
    progress.SetCounterLine(1, std::to_string(index));
  });
  ASSERT_NE(pool.Wait(3), nullptr);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(highest.load(), 3);  // nothing released: indices 0..3 only
  pool.Release(5);
  ASSERT_NE(pool.Wait(9), nullptr);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(highest.load(), 9);
  const packing::ProgressTrace* trace = pool.Wait(7);
  ASSERT_NE(trace, nullptr);
  ASSERT_EQ(trace->lines.size(), 1u);
  EXPECT_EQ(trace->Text(trace->lines[0]), "7");
}

TEST(TrialPoolTest, StopAbortsTheWorkRunningAndStartsNoMore) {
  std::atomic<int> started{0};
  packing::TrialPool pool(2, 100, 100, [&](int, int, packing::Progress& progress) {
    ++started;
    // Work that would never end unless told to stop.
    while (!progress.CounterAborted()) std::this_thread::yield();
  });
  while (started.load() < 2) std::this_thread::yield();
  pool.Stop();  // returns only once both workers have ended
  EXPECT_EQ(started.load(), 2);
  EXPECT_EQ(pool.Wait(0), nullptr);
  EXPECT_EQ(pool.Wait(50), nullptr);
}

TEST(TrialPoolTest, WorkThatThrowsIsReportedAsFailed) {
  packing::TrialPool pool(2, 4, 4, [&](int index, int, packing::Progress& progress) {
    progress.SetCounterLine(1, "x");
    if (index == 1) throw std::bad_alloc();
  });
  EXPECT_NE(pool.Wait(0), nullptr);
  EXPECT_EQ(pool.Wait(1), nullptr);
  EXPECT_NE(pool.Wait(2), nullptr);
}

// Threads that ever ran work of a pool: each counts itself the first time.
std::atomic<int> threadsSeen{0};
struct SeenThread {
  SeenThread() { ++threadsSeen; }
};
thread_local SeenThread seenHere;

// A pool borrows the process's threads and hands them back: pool after pool
// runs on the same few threads, however many pools there are (a search per
// shipment in `bolviken-pack batch`), and a pool's work is done by the time
// it is gone.
TEST(TrialPoolTest, PoolAfterPoolRunsOnTheSameThreads) {
  const int before = threadsSeen.load();
  for (int n = 0; n < 20; ++n) {
    std::atomic<int> done{0};
    {
      packing::TrialPool pool(2, 6, 6, [&](int, int, packing::Progress&) {
        (void)&seenHere;
        ++done;
      });
      ASSERT_NE(pool.Wait(5), nullptr);
    }
    ASSERT_EQ(done.load(), 6);
  }
  // Threads started anew for each pool would be 40; the threads parked by
  // earlier pools of this process are fewer than 20.
  EXPECT_LT(threadsSeen.load() - before, 20);
}

// The window answers otherwise than a worker did: the replay stops right
// there, and the run again passes on only what the window has not seen.
TEST(TraceReplayTest, PartsAtTheFirstDifferentAnswerAndResumesThere) {
  // The work: line, poll, due, line, poll, line.
  auto work = [](packing::Progress& p) {
    p.SetCounterLine(1, "a");
    const bool aborted = p.CounterAborted();
    const bool due = p.RefreshDue();
    p.SetCounterLine(2, due ? "due" : "not due");
    if (aborted || p.CounterAborted()) return;
    p.SetCounterLine(3, "end");
  };
  struct Window : packing::Progress {
    std::vector<std::string> seen;
    bool due = false;
    int abortAt = 0, polls = 0;
    void SetCounterLine(int line, std::string_view text) override {
      seen.push_back(std::to_string(line) + std::string(text));
    }
    bool CounterAborted() override {
      seen.push_back("poll");
      return abortAt > 0 && ++polls >= abortAt;
    }
    bool RefreshDue() override {
      seen.push_back("due?");
      return due;
    }
  };
  struct Case {
    const char* what;
    bool due;
    int abortAt;
    std::size_t parts;  // the event it parts at, or kNone
    std::vector<std::string> seen;
  };
  const std::size_t kNone = packing::TraceDivergence::kNone;
  const Case cases[] = {
      {"same answers", false, 0, kNone, {"1a", "poll", "due?", "2not due", "poll", "3end"}},
      {"a refresh came due", true, 0, 2, {"1a", "poll", "due?", "2due", "poll", "3end"}},
      {"cancelled at the second poll", false, 2, 4, {"1a", "poll", "due?", "2not due", "poll"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The worker's answers: never aborted, never due.
    packing::ProgressTrace trace;
    {
      packing::TrialPool pool(1, 1, 1, [&](int, int, packing::Progress& p) { work(p); });
      trace = *pool.Wait(0);
    }
    Window window;
    window.due = c.due;
    window.abortAt = c.abortAt;
    bool lastDue = false;
    const packing::TraceDivergence parted = packing::ReplayTrace(trace, window, &lastDue);
    EXPECT_EQ(parted.at, c.parts);
    EXPECT_EQ(lastDue, c.due);
    if (!parted.none()) {
      packing::ResumeProgress resume(trace, parted, window);
      work(resume);
      EXPECT_TRUE(resume.matched());
    }
    EXPECT_EQ(window.seen, c.seen);
  }
}

}  // namespace
