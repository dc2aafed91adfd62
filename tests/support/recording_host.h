// The test double of the platform seam: it records every call in order and
// answers message boxes and modal dialogs from a script. Constructing one
// installs it; destroying it puts the previous host back.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/host.h"

namespace test_support {

struct BoxCall {
  std::string caption;  // UTF-8
  std::string text;     // UTF-8
  unsigned flags = 0;
};

class RecordingHost : public platform::Host {
 public:
  RecordingHost();
  ~RecordingHost() override;
  RecordingHost(const RecordingHost&) = delete;
  RecordingHost& operator=(const RecordingHost&) = delete;

  int ShowModal(QDialog& dialog) override;
  int MessageBox(std::string_view caption, std::string_view text, unsigned flags) override;
  void Tone(int hz, int ms) override;
  int Cursor() override { return cursor; }
  void SetCursor(int shape) override;
  void ProcessEvents() override;
  bool OpenUrl(std::string_view url) override;
  platform::StartResult StartProgram(std::string_view name) override;
  platform::StartResult StartTextEditor() override;
  platform::MemoryStatus Memory() override;
  platform::LocalTime Now() override;

  // Every call in order: "modal", "box:<caption>:<text>", "tone:<hz>:<ms>",
  // "cursor:<shape>", "events", "open:<url>", "start:<name>", "editor".
  std::vector<std::string> log;
  std::vector<BoxCall> boxes;
  std::vector<std::pair<int, int>> tones;
  int process_events_calls = 0;
  int cursor = platform::kCursorArrow;
  std::vector<std::string> opened_urls;
  bool open_url_result = true;
  // What starting a program by name and starting the text editor answer.
  // Nothing is really started; by default neither program is found.
  platform::StartResult program_start{false, platform::kStartNotFound, ""};
  platform::StartResult editor_start{false, platform::kStartNotFound, "texteditor"};

  // Answers for message boxes, taken in order; when none is left a box is
  // answered with its first button (OK, Abort or Yes).
  std::deque<int> box_answers;
  // Plays a modal dialog: fill its fields, call its handlers, answer its
  // result. Without a script a modal dialog is rejected (0).
  std::function<int(QDialog&)> modal_script;
  // Called by ProcessEvents after it is recorded: a test whose modal windows
  // really run lets it process the toolkit's events here.
  std::function<void()> on_events;
  // Fixed memory status and clock; the system's when unset.
  std::optional<platform::MemoryStatus> memory;
  std::optional<platform::LocalTime> now;
  // Plenty of memory (8 GB, 4 GB free, so that every memory check passes) and
  // the clock at 2026-06-01 01:10:00.
  void FixPlentyAndClock();

  int CountLog(std::string_view prefix) const;

 private:
  platform::Host* previous_;
};

}  // namespace test_support
