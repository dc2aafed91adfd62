// Hints: the short text shown beside a control (its tool tip) and the long
// text shown in its window's hint field while the mouse is over it.
//
// A hint is written "short|long"; without a '|' both are the whole text.
// Controls keep the hint whole in their toolTip and statusTip; the parts are
// taken where they are shown.
//
// Hints never take a window's status line: the line belongs to the window's
// messages (a search's outcome, a refusal), which must stay in view whatever
// the mouse is over. While a THintRouter lives it takes every status-tip
// event of the application before any window sees it, shows the long hint in
// the hint field of the window the control belongs to (a QLabel or QStatusBar
// named kHintFieldName; a popup menu's hint goes to the window that opened
// it), and shows the short hint as the tool tip.
#pragma once

#include <QObject>
#include <QString>

class QLabel;
class QWidget;

namespace shell {

inline constexpr char kHintFieldName[] = "HintField";

// The text before the first '|' (the short hint), and the text after it (the
// long hint); the whole text when it holds no '|'.
QString ShortHint(const QString& hint);
QString LongHint(const QString& hint);

// Gives `w` the hint `hint` (tool tip and status tip, kept whole).
void SetHint(QWidget* w, const QString& hint);

// A one-line field for the long hints, to be placed in a window's layout.
QLabel* MakeHintField(QWidget* parent);

// The hint field of `window` (a field whose own window is `window`), or
// nullptr.
QWidget* HintFieldOf(QWidget* window);

// Shows the long part of `tip`, the status tip of `w`, in the hint field of
// the window `w` belongs to; an empty tip clears the field. A window that
// takes status-tip events itself hands them here.
void ShowHintOf(QWidget* w, const QString& tip);

class THintRouter : public QObject {
  Q_OBJECT

 public:
  // Installs itself on the application; it is removed when destroyed.
  explicit THintRouter(QObject* parent);
  ~THintRouter() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace shell
