#include "packing/lookahead.h"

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
    threads_.reserve(static_cast<std::size_t>(threads));
    for (int w = 0; w < threads; ++w) threads_.emplace_back([this, w] { Work(w); });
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
  for (std::jthread& t : threads_) {
    if (t.joinable()) t.join();
  }
}

}  // namespace packing
