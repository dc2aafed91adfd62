/*
 * Gives menus keyboard mnemonics and draws a focus frame inside one window. Assign handles one
 * list of actions in three passes: it reserves letters already marked with '&', gives each
 * unmarked caption the first free letter Candidates offers, then recurses into each submenu with a
 * fresh set of used letters. TFocusFrame hears every focus change; Follow moves its event filter
 * onto the newly focused control, and Place reparents and sizes the frame around it whenever it
 * moves, resizes, shows or hides.
 */
#include "shell/keyboard.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QSet>
#include <vector>

namespace shell {

namespace {

constexpr int kFrameWidth = 2;

// The mnemonic letter of a caption ("" when it has none), upper case.
QString MnemonicOf(const QString& caption) {
  // "&&" stands for a literal ampersand and is skipped, and a trailing '&' marks nothing: "Fish &&
  // &Chips" gives "C".
  for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != QLatin1Char('&')) continue;
    if (caption[i + 1] == QLatin1Char('&')) {
      ++i;
      continue;
    }
    return caption[i + 1].toUpper();
  }
  return QString();
}

// The positions of a caption's letters in the order they are tried: the
// first letter of each word, then the others.
std::vector<qsizetype> Candidates(const QString& caption) {
  // For "Open file" the order is O and f first, then p, e, n, i, l, e; only letters and digits are
  // tried.
  std::vector<qsizetype> first;
  std::vector<qsizetype> rest;
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (!caption[i].isLetterOrNumber()) continue;
    const bool wordStart = i == 0 || !caption[i - 1].isLetterOrNumber();
    (wordStart ? first : rest).push_back(i);
  }
  first.insert(first.end(), rest.begin(), rest.end());
  return first;
}

void Assign(const QList<QAction*>& actions) {
  QSet<QString> used;
  for (QAction* a : actions) {
    if (a->isSeparator() || a->text().isEmpty()) continue;
    const QString m = MnemonicOf(a->text());
    if (!m.isEmpty()) used.insert(m);
  }
  for (QAction* a : actions) {
    if (a->isSeparator() || a->text().isEmpty() || !MnemonicOf(a->text()).isEmpty()) continue;
    const QString text = a->text();
    for (qsizetype i : Candidates(text)) {
      const QString letter = text[i].toUpper();
      if (used.contains(letter)) continue;
      used.insert(letter);
      // The '&' goes before the chosen letter: "Open file" with O already taken becomes "Open
      // &file".
      a->setText(text.left(i) + QLatin1Char('&') + text.mid(i));
      break;
    }
  }
  // Each submenu is a separate scope, so its items may reuse this list's letters.
  for (QAction* a : actions) {
    if (a->menu() != nullptr) AssignMnemonics(a->menu());
  }
}

}  // namespace

void AssignMnemonics(QMenuBar* bar) {
  Assign(bar->actions());
}

void AssignMnemonics(QMenu* menu) {
  Assign(menu->actions());
}

TFocusFrame::TFocusFrame(QWidget* window) : QWidget(window), window_(window) {
  setObjectName(QStringLiteral("focusFrame"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  hide();
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { Follow(now); });
}

void TFocusFrame::Follow(QWidget* now) {
  // target_ is a QPointer, so a control that has been destroyed leaves it null and is not touched
  // here.
  if (target_ != nullptr) target_->removeEventFilter(this);
  target_ = nullptr;
  // Only controls of this window; a menu bar shows its own highlight.
  if (now == nullptr || now->window() != window_ || qobject_cast<QMenuBar*>(now) != nullptr ||
      now == window_) {
    hide();
    return;
  }
  target_ = now;
  target_->installEventFilter(this);
  Place();
}

void TFocusFrame::Place() {
  if (target_ == nullptr || !target_->isVisible() || target_->parentWidget() == nullptr) {
    hide();
    return;
  }
  // The frame lies just outside the control, in the control's parent, above
  // its siblings.
  QWidget* parent = target_->parentWidget();
  // The target's geometry is in its parent's coordinates, so the frame must live there; setParent
  // hides a widget, which the show() below undoes.
  if (parentWidget() != parent) setParent(parent);
  // Three pixels out on each side: a control at (10, 10) sized 80 × 20 gets a frame at (7, 7)
  // sized 86 × 26.
  const int m = kFrameWidth + 1;
  setGeometry(target_->geometry().adjusted(-m, -m, m, m));
  raise();
  show();
  update();
}

bool TFocusFrame::eventFilter(QObject* watched, QEvent* event) {
  if (watched == target_) {
    switch (event->type()) {
      case QEvent::Move:
      case QEvent::Resize:
      case QEvent::Show:
      case QEvent::Hide:
        Place();
        break;
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TFocusFrame::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QPen pen(QColor(0, 0, 128), kFrameWidth);
  pen.setJoinStyle(Qt::MiterJoin);
  p.setPen(pen);
  // The 2-pixel pen is centred on a line inset by 1, so the stroke fills the frame's outer two
  // pixels and leaves one clear pixel round the control.
  p.drawRect(QRectF(rect()).adjusted(kFrameWidth / 2.0, kFrameWidth / 2.0, -kFrameWidth / 2.0,
                                     -kFrameWidth / 2.0));
}

}  // namespace shell
