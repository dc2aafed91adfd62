// A progress sink for tests: keeps the latest text of every line, a snapshot
// of all lines at every abort poll, and can start answering "aborted" at the
// n-th poll. Once aborted it drops lines, as the counter window does.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "packing/trial.h"

namespace packing_test {

class LineRecorder : public packing::Progress {
 public:
  void SetCounterLine(int line, std::string_view text) override {
    if (aborted_) return;
    ++writes;
    latest[static_cast<std::size_t>(line < 0 || line > 10 ? 0 : line)] = std::string(text);
  }
  bool CounterAborted() override {
    ++polls;
    if (abort_at_poll > 0 && polls >= abort_at_poll) aborted_ = true;
    if (keep_snapshots) {
      // With `due_every` > 0 only the polls right after a "due" answer show
      // what a window would: the others get an empty snapshot.
      std::string s;
      if (due_every == 0 || lastDue_) {
        for (const auto& l : latest) s += l + '\n';
      }
      snapshots.push_back(std::move(s));
    }
    return aborted_;
  }
  bool RefreshDue() override {
    if (due_every > 0) lastDue_ = ++due_checks % due_every == 0;
    return due_every > 0 ? lastDue_ : due;
  }

  std::array<std::string, 11> latest;
  std::vector<std::string> snapshots;
  bool keep_snapshots = true;
  bool due = true;
  int due_every = 0;  // > 0: only every due_every-th RefreshDue answers true
  int due_checks = 0;
  int abort_at_poll = 0;  // 0: never
  int polls = 0;
  int writes = 0;

 private:
  bool aborted_ = false;
  bool lastDue_ = false;
};

}  // namespace packing_test
