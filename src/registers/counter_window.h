// TCountForm: the progress counter, a small always-on-top window with up to
// eight one-line status fields and, when asked for, a cancel button.
// A long computation writes numbered lines into it and polls the global abort
// flag. Counters nest up to four deep; the innermost one receives the lines,
// and the outermost disables its owner while it is open. Each window is a
// child window of its owner, so that it takes input while that owner runs
// modally, and it is centred on the main window (the top of the owner chain).
//
// The window keeps the latest text of every field but repaints, and lets the
// user interface process its pending events, at most once per
// CounterRefreshMs (50 ms), so that a computation writing thousands of lines a
// second is not slowed by painting; a press of "avbryt" or Escape is seen
// within that interval.
//
// Unit state (one of each in the program, owned here): CounterAbort,
// CounterLevel, CounterStack. Everything runs on the user-interface thread.
#pragma once

#include <QDialog>
#include <QPointer>
#include <array>
#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "packing/search.h"

class QLabel;
class QPushButton;

namespace registers {

class TCountForm;

constexpr int kCounterDepth = 4;
constexpr int kCounterFields = 8;
// Least time between two refreshes of the counter, in milliseconds; 0
// refreshes on every line (the unthrottled window, for measurements).
extern int CounterRefreshMs;
// The clock the refresh interval is measured on: the monotonic clock; tests
// put a clock of their own here.
extern std::chrono::steady_clock::time_point (*CounterClock)();

// Set by any counter window's cancel button, cleared whenever a counter
// window is created.
extern bool CounterAbort;
// Nesting depth, 0 when no counter is open.
extern int CounterLevel;
// CounterStack[d - 1]: the window of depth d (1..4), or nullptr.
extern std::array<TCountForm*, kCounterDepth> CounterStack;

void OpenCounter(QWidget* owner, bool cancellable, int lines, std::string_view caption);
void OpenCounterSimple(QWidget* owner, int lines, std::string_view caption);
// Line 2..9 goes to field 1..8, line 10 to field 1 again, line 1 or less to
// field 1. A text holding a DOS-coded Swedish letter is converted first.
// Call only while a counter is open.
void SetCounterLine(int line, std::string_view text);
void CloseCounter();
bool CounterAborted();
// Whether a line written now would be shown (or let the interface process its
// events): a counter is open, not aborted, and its next refresh is due.
bool CounterRefreshDue();

class TCountForm : public QDialog {
  Q_OBJECT

 public:
  // Design geometry: the fields are 497 pixels wide and 32 apart.
  static constexpr int kFieldSpacing = 32;
  static constexpr int kFieldWidth = 497;
  static constexpr int kDesignWidth = 513;
  static constexpr int kDesignHeight = 8 + kCounterFields * kFieldSpacing + 44;

  TCountForm();
  ~TCountForm() override;

  void Init(QWidget* owner, bool cancellable, int lines, int level, std::string_view caption);
  bool AbortedCounter() const;
  void cancelbtnClick();

  // Keeps `text` (Windows-1252) for field f (1..8); shown at the next refresh.
  void SetField(int f, std::string_view text);
  // Puts the kept texts into the fields and repaints at once.
  void Refresh();
  // The text field f (1..8) shows now.
  QString FieldText(int f) const;

  bool canc = false;
  bool abbad = false;
  int hg = 0;
  int count = 0;
  std::string name;
  int tmpcursor = 0;
  QPointer<QWidget> pOwner;  // cleared by Qt if the owner goes first

  QLabel* backgroundImage = nullptr;
  QPushButton* cancelbtn = nullptr;
  std::array<QLabel*, kCounterFields> countW{};

 protected:
  // Escape: the cancel button's shortcut; the window itself never closes by it.
  void reject() override;

 private:
  void FormCreate();
  void FormDestroy();

  std::array<std::string, kCounterFields> texts_;
  std::array<bool, kCounterFields> changed_{};
};

// The shipment dialog's side of the outer-carton search over the counter
// window: a cancellable counter of 10 lines with an empty caption owned by
// `owner`, and the status line through `showStatus`.
class CounterSearchUi : public packing::SearchUi {
 public:
  CounterSearchUi(QWidget* owner, std::function<void(std::string_view)> showStatus)
      : owner_(owner), showStatus_(std::move(showStatus)) {}
  void OpenCounter() override;
  void CloseCounter() override;
  void ShowStatus(std::string_view msg) override;
  void SetCounterLine(int line, std::string_view text) override;
  bool CounterAborted() override;
  bool RefreshDue() override;

 private:
  QWidget* owner_;
  std::function<void(std::string_view)> showStatus_;
};

}  // namespace registers
