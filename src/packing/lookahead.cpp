#include "packing/lookahead.h"

#include <deque>
#include <thread>
#include <utility>

namespace packing {

namespace {

// A worker's side of the window: answers "not aborted" until the pool is
// stopped, a refresh question with the window's latest answer, and writes
// every call down.
class RecordingProgress : public Progress {
 public:
  RecordingProgress(ProgressTrace& trace, const std::atomic<bool>& stop,
                    const std::atomic<bool>& due)
      : trace_(trace), stop_(stop), due_(due) {}

  void SetCounterLine(int line, std::string_view text) override {
    ProgressTrace::Line l;
    l.line = static_cast<std::int16_t>(line);
    l.offset = static_cast<std::uint32_t>(trace_.texts.size());
    l.size = static_cast<std::uint32_t>(text.size());
    trace_.texts.append(text);
    trace_.lines.push_back(l);
    trace_.calls.push_back(ProgressTrace::Call(ProgressTrace::Kind::kLine, false));
  }
  bool CounterAborted() override {
    return Record(ProgressTrace::Kind::kPoll, stop_.load(std::memory_order_relaxed));
  }
  bool RefreshDue() override {
    return Record(ProgressTrace::Kind::kDue, due_.load(std::memory_order_relaxed));
  }

 private:
  bool Record(ProgressTrace::Kind kind, bool answer) {
    trace_.calls.push_back(ProgressTrace::Call(kind, answer));
    return answer;
  }

  ProgressTrace& trace_;
  const std::atomic<bool>& stop_;
  const std::atomic<bool>& due_;
};

}  // namespace

// The process's worker threads. A thread started for a pool stays once its
// work is done, parked until the next pool needs one; so many threads are
// kept as pools ever used at once. The crew is never destroyed: a parked
// thread waits on it until the process ends.
class WorkerCrew {
 public:
  static WorkerCrew& Get() {
    static WorkerCrew* const crew = new WorkerCrew;
    return *crew;
  }

  // Runs pool->Work(w) for w = 0..threads-1, on parked threads first.
  void Start(TrialPool* pool, int threads) {
    std::unique_lock lock(mutex_);
    for (int w = 0; w < threads; ++w) jobs_.push_back({pool, w});
    pool->working_ += threads;
    try {
      while (static_cast<int>(jobs_.size()) > idle_) {
        std::thread(&WorkerCrew::Park, this).detach();
        ++idle_;  // counted at once: it takes a job as soon as it runs
      }
    } catch (...) {
      // The jobs no thread takes are not run.
      const auto before = jobs_.size();
      std::erase_if(jobs_, [&](const Job& j) { return j.pool == pool; });
      pool->working_ -= static_cast<int>(before - jobs_.size());
      work_.notify_all();
      throw;
    }
    work_.notify_all();
  }

  // Returns once no thread works for `pool` any more.
  void WaitDone(TrialPool* pool) {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return pool->working_ == 0; });
  }

 private:
  struct Job {
    TrialPool* pool;
    int worker;
  };

  void Park() {
    std::unique_lock lock(mutex_);
    for (;;) {
      work_.wait(lock, [&] { return !jobs_.empty(); });
      const Job job = jobs_.front();
      jobs_.pop_front();
      --idle_;
      lock.unlock();
      job.pool->Work(job.worker);
      lock.lock();
      ++idle_;
      // The pool may go as soon as this is seen: nothing of it is touched
      // after.
      --job.pool->working_;
      done_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable work_;  // parked threads: a job came
  std::condition_variable done_;  // pools: a thread finished its work
  std::deque<Job> jobs_;
  int idle_ = 0;  // threads parked or starting, less the jobs they took
};

TraceDivergence ReplayTrace(const ProgressTrace& trace, Progress& window, bool* lastDue) {
  std::size_t line = 0;
  for (std::size_t i = 0; i < trace.calls.size(); ++i) {
    const std::uint8_t call = trace.calls[i];
    switch (ProgressTrace::KindOf(call)) {
      case ProgressTrace::Kind::kLine: {
        const ProgressTrace::Line& l = trace.lines[line++];
        window.SetCounterLine(l.line, trace.Text(l));
        break;
      }
      case ProgressTrace::Kind::kPoll: {
        const bool aborted = window.CounterAborted();
        if (aborted != ProgressTrace::AnswerOf(call)) return {i, aborted};
        break;
      }
      case ProgressTrace::Kind::kDue: {
        const bool due = window.RefreshDue();
        *lastDue = due;
        if (due != ProgressTrace::AnswerOf(call)) return {i, due};
        break;
      }
    }
  }
  return {};
}

bool ResumeProgress::Played(ProgressTrace::Kind kind) {
  const std::size_t n = next_;
  if (divergence_.none() || n >= divergence_.at) return false;
  if (n >= trace_.calls.size() || ProgressTrace::KindOf(trace_.calls[n]) != kind) matched_ = false;
  return true;
}

bool ResumeProgress::Ask(ProgressTrace::Kind kind) {
  const std::size_t n = next_;
  bool answer;
  if (Played(kind)) {
    answer = n < trace_.calls.size() && ProgressTrace::AnswerOf(trace_.calls[n]);
  } else if (n == divergence_.at) {
    if (n >= trace_.calls.size() || ProgressTrace::KindOf(trace_.calls[n]) != kind) {
      matched_ = false;
    }
    answer = divergence_.answer;
  } else {
    answer = kind == ProgressTrace::Kind::kPoll ? window_.CounterAborted() : window_.RefreshDue();
  }
  ++next_;
  return answer;
}

void ResumeProgress::SetCounterLine(int line, std::string_view text) {
  const bool played = Played(ProgressTrace::Kind::kLine);
  ++next_;
  if (!played) window_.SetCounterLine(line, text);
}

bool ResumeProgress::CounterAborted() {
  return Ask(ProgressTrace::Kind::kPoll);
}

bool ResumeProgress::RefreshDue() {
  return Ask(ProgressTrace::Kind::kDue);
}

TrialPool::TrialPool(int threads, int count, int ahead, Task task)
    : task_(std::move(task)),
      count_(count),
      ahead_(ahead < 1 ? 1 : ahead),
      slots_(static_cast<std::size_t>(count < 0 ? 0 : count)) {
  try {
    WorkerCrew::Get().Start(this, threads);
  } catch (...) {
    Stop();  // the workers already started must end before the pool goes
    throw;
  }
}

TrialPool::~TrialPool() {
  Stop();
}

void TrialPool::Work(int worker) {
  for (;;) {
    int index;
    {
      std::unique_lock lock(mutex_);
      claimable_.wait(lock,
                      [&] { return stopped_ || next_ >= count_ || next_ < released_ + ahead_; });
      if (stopped_ || next_ >= count_) return;
      index = next_++;
    }
    // Until `done` is set under the lock only this worker touches the slot.
    Slot& slot = slots_[static_cast<std::size_t>(index)];
    bool failed = false;
    try {
      RecordingProgress progress(slot.trace, stop_, due_);
      task_(index, worker, progress);
    } catch (...) {
      failed = true;
    }
    {
      const std::lock_guard lock(mutex_);
      slot.done = true;
      slot.failed = failed;
    }
    finished_.notify_all();
  }
}

const ProgressTrace* TrialPool::Wait(int index) {
  if (index < 0 || index >= count_) return nullptr;
  Slot& slot = slots_[static_cast<std::size_t>(index)];
  std::unique_lock lock(mutex_);
  finished_.wait(lock, [&] { return slot.done || stopped_; });
  if (stopped_ || slot.failed) return nullptr;
  return &slot.trace;
}

void TrialPool::Release(int index) {
  {
    const std::lock_guard lock(mutex_);
    if (index + 1 > released_) released_ = index + 1;
    if (index >= 0 && index < count_) {
      Slot& slot = slots_[static_cast<std::size_t>(index)];
      if (slot.done) slot.trace = {};
    }
  }
  claimable_.notify_all();
}

ProgressTrace TrialPool::TakeTrace(int index) {
  const std::lock_guard lock(mutex_);
  if (index < 0 || index >= count_) return {};
  Slot& slot = slots_[static_cast<std::size_t>(index)];
  if (!slot.done || slot.failed) return {};
  return std::move(slot.trace);
}

void TrialPool::Stop() {
  stop_.store(true, std::memory_order_relaxed);
  {
    const std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  claimable_.notify_all();
  finished_.notify_all();
  WorkerCrew::Get().WaitDone(this);
}

}  // namespace packing
