/*
 * Implements the recording test host. Each override appends a tagged entry to log and, where it
 * has one, to a list of its own kind, then answers from a field the test set beforehand. Message
 * boxes take queued answers before falling back to a default for their button set. Memory and
 * clock fall back to the base host when they are not fixed. CountLog counts entries by prefix
 * afterwards.
 */
#include "support/recording_host.h"

namespace test_support {

// SetHost returns the host it replaced, and the destructor reinstalls it, so nested hosts unwind
// correctly only when they are destroyed in reverse order of construction.
RecordingHost::RecordingHost() : previous_(platform::SetHost(this)) {}

void RecordingHost::FixPlentyAndClock() {
  platform::MemoryStatus plenty;
  // 8ull << 30 is 8 GiB (8 × 1073741824 bytes); the free amounts are 4 GiB.
  plenty.total_physical = plenty.total_address_space = 8ull << 30;
  plenty.free_physical = plenty.free_address_space = 4ull << 30;
  memory = plenty;
  now = platform::LocalTime{2026, 6, 1, 1, 10, 0, 0};
}

RecordingHost::~RecordingHost() {
  platform::SetHost(previous_);
}

int RecordingHost::ShowModal(QDialog& dialog) {
  log.emplace_back("modal");
  return modal_script ? modal_script(dialog) : 0;
}

int RecordingHost::MessageBox(std::string_view caption, std::string_view text, unsigned flags) {
  log.push_back("box:" + std::string(caption) + ":" + std::string(text));
  boxes.push_back({std::string(caption), std::string(text), flags});
  if (!box_answers.empty()) {
    int a = box_answers.front();
    box_answers.pop_front();
    return a;
  }
  // Only the button bits of flags choose the default, so a Yes/No/Cancel box that carries other
  // flag bits still answers Yes.
  switch (flags & platform::kFlagButtonMask) {
    case platform::kFlagAbortRetryIgnore:
      return platform::kResultAbort;
    case platform::kFlagYesNo:
    case platform::kFlagYesNoCancel:
      return platform::kResultYes;
    case platform::kFlagRetryCancel:
      return platform::kResultRetry;
    default:
      return platform::kResultOk;
  }
}

void RecordingHost::Tone(int hz, int ms) {
  log.push_back("tone:" + std::to_string(hz) + ":" + std::to_string(ms));
  tones.emplace_back(hz, ms);
}

void RecordingHost::SetCursor(int shape) {
  log.push_back("cursor:" + std::to_string(shape));
  cursor = shape;
}

void RecordingHost::ProcessEvents() {
  log.emplace_back("events");
  ++process_events_calls;
  if (on_events) on_events();
}

bool RecordingHost::OpenUrl(std::string_view url) {
  log.push_back("open:" + std::string(url));
  opened_urls.emplace_back(url);
  return open_url_result;
}

platform::StartResult RecordingHost::StartProgram(std::string_view name) {
  log.push_back("start:" + std::string(name));
  platform::StartResult r = program_start;
  r.program = std::string(name);
  return r;
}

platform::StartResult RecordingHost::StartTextEditor() {
  log.emplace_back("editor");
  return editor_start;
}

platform::MemoryStatus RecordingHost::Memory() {
  // Calls the base class's implementation explicitly, bypassing this override, so an unset memory
  // reads the real system.
  return memory ? *memory : platform::Host::Memory();
}

platform::LocalTime RecordingHost::Now() {
  return now ? *now : platform::Host::Now();
}

int RecordingHost::CountLog(std::string_view prefix) const {
  int n = 0;
  // rfind from position 0 can match only at the start, which makes this a prefix test; "box:"
  // counts every message box.
  for (const std::string& e : log) n += e.rfind(prefix, 0) == 0 ? 1 : 0;
  return n;
}

}  // namespace test_support
