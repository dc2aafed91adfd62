// Running the search's candidates ahead of time on worker threads while the
// counter window keeps seeing exactly what a search on one thread shows it.
//
// A candidate's trials talk to the window only through `Progress`: lines
// written, abort polls and "is a refresh due?" questions. A worker cannot
// ask the window (it belongs to the main thread, and its answers depend on
// when they are asked), so it answers itself and writes down every call and
// the answer it gave (`ProgressTrace`). The main thread later plays the
// trace to the window in order (`ReplayTrace`): lines are written, and each
// question is put to the window itself. As long as the window answers as the
// worker did, the trial's course was the one it takes on the main thread,
// because a trial's course depends on nothing but its inputs and those
// answers. At the first answer that differs (the user cancelled, or a
// refresh came due where the worker guessed none) the rest of the trace is
// worthless: the main thread runs the candidate again itself with a
// `ResumeProgress`, which answers the calls already played from the trace
// without passing them on, gives the differing call the window's answer, and
// from there on is the window.
//
// `TrialPool` runs the worker threads: they take candidate indices in
// order, at most `ahead` beyond the first one the main thread has not yet
// released, each recording into its own trace. The threads themselves are
// the process's: a pool borrows them and hands them back when it stops, so
// that a process searching for one shipment after another (`bolviken-pack
// batch`) starts its threads once, not once per search. Workers touch no global
// state; what a task reads was prepared on the main thread before the pool
// started, and what it writes is its own slot.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "packing/trial.h"

namespace packing {

// Every call a task made to its Progress, in order, with the answer it got:
// one byte per call (its kind, and the answer in bit 2), so that a trial's
// poll and refresh question after every box cost a byte each; the lines
// written, in order, in `lines`, each line's text in `texts` at
// [offset, offset + size).
struct ProgressTrace {
  enum class Kind : std::uint8_t { kLine, kPoll, kDue };
  struct Line {
    std::int16_t line = 0;
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
  };
  std::vector<std::uint8_t> calls;
  std::vector<Line> lines;
  std::string texts;

  static std::uint8_t Call(Kind kind, bool answer) {
    return static_cast<std::uint8_t>(static_cast<unsigned>(kind) | (answer ? 4u : 0u));
  }
  static Kind KindOf(std::uint8_t call) { return static_cast<Kind>(call & 3u); }
  // kPoll: aborted; kDue: refresh due.
  static bool AnswerOf(std::uint8_t call) { return (call & 4u) != 0; }
  std::string_view Text(const Line& l) const {
    return std::string_view(texts).substr(l.offset, l.size);
  }
};

// Where a replay parted from its trace: the call's index (kNone: it did
// not) and the window's answer there.
struct TraceDivergence {
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t at = kNone;
  bool answer = false;
  bool none() const { return at == kNone; }
};

// Plays `trace` to `window` up to and including the first question the
// window answers otherwise than the trace; `lastDue` gets the window's last
// answer to a refresh question (unchanged when it was asked none).
TraceDivergence ReplayTrace(const ProgressTrace& trace, Progress& window, bool* lastDue);

// The progress of a candidate run again after its trace parted at
// `divergence`: the calls before it are answered from the trace and not
// passed on (the window has seen them), the one at it gets the window's
// answer already given, and later calls go to `window`. The run again takes
// the same course as the recorded one up to that point; `matched()` says
// whether it did (a run with a different course is a fault of the caller's
// inputs).
class ResumeProgress : public Progress {
 public:
  ResumeProgress(const ProgressTrace& trace, TraceDivergence divergence, Progress& window)
      : trace_(trace), divergence_(divergence), window_(window) {}
  void SetCounterLine(int line, std::string_view text) override;
  bool CounterAborted() override;
  bool RefreshDue() override;
  bool matched() const { return matched_; }

 private:
  // The call numbered next_ is of `kind`: whether it was played already
  // (checking that the trace has the same kind there).
  bool Played(ProgressTrace::Kind kind);
  bool Ask(ProgressTrace::Kind kind);

  const ProgressTrace& trace_;
  TraceDivergence divergence_;
  Progress& window_;
  std::size_t next_ = 0;
  bool matched_ = true;
};

class TrialPool {
 public:
  // task(index, worker, progress): the work of one index, on worker thread
  // `worker` (0..threads-1). It must not throw; one that does counts as
  // failed (Wait answers nullptr) and the caller does that index itself.
  using Task = std::function<void(int index, int worker, Progress& progress)>;

  // Starts `threads` workers over indices 0..count-1, on threads parked from
  // earlier pools where there are any. Throws what starting a thread throws
  // (std::system_error) or std::bad_alloc.
  TrialPool(int threads, int count, int ahead, Task task);
  ~TrialPool();
  TrialPool(const TrialPool&) = delete;
  TrialPool& operator=(const TrialPool&) = delete;

  // Blocks until index `index` has been done; answers its trace, or nullptr
  // when the task failed or the pool was stopped before it ran.
  const ProgressTrace* Wait(int index);
  // Moves the trace of an index done out of the pool.
  ProgressTrace TakeTrace(int index);
  // The caller is done with `index` and every index before it: workers may
  // go on beyond it, and its trace is let go.
  void Release(int index);
  // Stops at once: tasks running are answered "aborted" at their next poll
  // and no task starts; returns once every worker has ended.
  void Stop();
  // What workers answer a refresh question: the window's latest answer.
  void SetDueHint(bool due) {
    if (due_.load(std::memory_order_relaxed) != due) due_.store(due, std::memory_order_relaxed);
  }

 private:
  friend class WorkerCrew;
  struct Slot {
    ProgressTrace trace;
    bool done = false;
    bool failed = false;
  };
  void Work(int worker);

  Task task_;
  const int count_;
  const int ahead_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> due_{false};
  std::mutex mutex_;
  std::condition_variable claimable_;  // workers: an index came into reach, or stop
  std::condition_variable finished_;   // the caller: a slot was done
  std::vector<Slot> slots_;
  int next_ = 0;      // the next index a worker takes
  int released_ = 0;  // indices below this are released
  bool stopped_ = false;
  int working_ = 0;  // threads still in Work for this pool (guarded by the crew's mutex)
};

}  // namespace packing
