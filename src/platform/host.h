// The platform seam: every service of the desktop that the system relies on
// (modal showing, message boxes, the tone, the screen cursor, processing of
// pending events, opening addresses, starting programs, memory status, local
// time) passes through one `Host`.
//
// The program installs the Qt host at start (platform/qt_host.h); tests install
// a recording host that answers from a script; command-line tools keep the
// default console host. This header includes no Qt: the engines and the
// Qt-free utilities see the seam, never the toolkit.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/program_start.h"

class QDialog;

namespace platform {

// Button results of a message box, as the system numbers them.
enum MsgResult : int {
  kResultNone = 0,
  kResultOk = 1,
  kResultCancel = 2,
  kResultAbort = 3,
  kResultRetry = 4,
  kResultIgnore = 5,
  kResultYes = 6,
  kResultNo = 7,
};

// Message-box flags as the system passes them: the low nibble chooses the
// buttons, 0x30 the exclamation icon, 0x100 makes the second button the
// default (Enter presses it; otherwise the first), 0x40000 keeps the box
// above all windows.
enum MsgFlags : unsigned {
  kFlagOk = 0x0,
  kFlagOkCancel = 0x1,
  kFlagAbortRetryIgnore = 0x2,
  kFlagYesNoCancel = 0x3,
  kFlagYesNo = 0x4,
  kFlagRetryCancel = 0x5,
  kFlagButtonMask = 0xF,
  kFlagIconExclamation = 0x30,
  kFlagDefaultButton2 = 0x100,
  kFlagTopMost = 0x40000,
};

// Screen cursors, numbered as Qt numbers its cursor shapes.
enum CursorShape : int { kCursorArrow = 0, kCursorWait = 3 };

struct MemoryStatus {
  std::uint64_t total_physical = 0;
  std::uint64_t free_physical = 0;
  std::uint64_t total_page_file = 0;  // swap
  std::uint64_t free_page_file = 0;
  std::uint64_t total_address_space = 0;
  std::uint64_t free_address_space = 0;
  std::uint32_t load_percent = 0;
};

struct LocalTime {
  int year = 1970;
  int month = 1;    // 1..12
  int day = 1;      // 1..31
  int weekday = 4;  // 1 = Monday .. 7 = Sunday
  int hour = 0;
  int minute = 0;
  int second = 0;
};

class Host {
 public:
  virtual ~Host() = default;

  // Shows `dialog` modally and answers its result code (1 accepted, 0 rejected).
  virtual int ShowModal(QDialog& dialog) = 0;
  // A modal message box; texts are UTF-8. Answers a MsgResult.
  virtual int MessageBox(std::string_view caption, std::string_view text, unsigned flags) = 0;
  // A tone of `hz` for `ms` milliseconds.
  virtual void Tone(int hz, int ms) = 0;
  // The current screen cursor, and setting it (kCursorArrow restores the normal one).
  virtual int Cursor() = 0;
  virtual void SetCursor(int shape) = 0;
  // Lets the user interface process its pending events.
  virtual void ProcessEvents() = 0;
  // The desktop's "open" action on a web or mail address or a document;
  // false when nothing could open it.
  virtual bool OpenUrl(std::string_view url);
  // Starts the program `name`, found in the running program's own folder or
  // on the search path, never in the current folder (platform/program_start.h).
  virtual StartResult StartProgram(std::string_view name);
  // Starts the desktop's default text editor; the result names the editor tried.
  virtual StartResult StartTextEditor();

  // Memory and clock read from the operating system unless a host overrides them.
  virtual MemoryStatus Memory();
  virtual LocalTime Now();
};

// The installed host; the console host until someone installs another.
Host& host();
// Installs `h` (nullptr: the console host again) and answers the previous one.
Host* SetHost(Host* h);

// The console host of command-line tools: no windows; a message box is written
// to standard error and answered with its safest button (OK, Cancel, No or Abort).
class ConsoleHost : public Host {
 public:
  int ShowModal(QDialog& dialog) override;
  int MessageBox(std::string_view caption, std::string_view text, unsigned flags) override;
  void Tone(int, int) override {}
  int Cursor() override { return cursor_; }
  void SetCursor(int shape) override { cursor_ = shape; }
  void ProcessEvents() override {}

 private:
  int cursor_ = kCursorArrow;
};

// Reads the operating system's memory status (sysinfo, /proc/meminfo and the
// process's address-space limit).
MemoryStatus SystemMemoryStatus();
// Reads the local date and time from the system clock.
LocalTime SystemLocalTime();

}  // namespace platform
