#include "shell/hints.h"

#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolTip>
#include <QWidget>
#include <algorithm>

namespace shell {

QString ShortHint(const QString& hint) {
  const qsizetype bar = hint.indexOf(QLatin1Char('|'));
  return bar < 0 ? hint : hint.left(bar);
}

QString LongHint(const QString& hint) {
  const qsizetype bar = hint.indexOf(QLatin1Char('|'));
  return bar < 0 ? hint : hint.mid(bar + 1);
}

void SetHint(QWidget* w, const QString& hint) {
  w->setToolTip(hint);
  w->setStatusTip(hint);
}

QLabel* MakeHintField(QWidget* parent) {
  auto* field = new QLabel(parent);
  field->setObjectName(QString::fromLatin1(kHintFieldName));
  field->setTextFormat(Qt::PlainText);
  field->setWordWrap(true);
  // One line is kept for it even while empty, so the window does not jump.
  field->setMinimumHeight(field->fontMetrics().height());
  QFont f = field->font();
  f.setItalic(true);
  field->setFont(f);
  return field;
}

QWidget* HintFieldOf(QWidget* window) {
  if (window == nullptr) return nullptr;
  const QString name = QString::fromLatin1(kHintFieldName);
  for (QWidget* w : window->findChildren<QWidget*>(name)) {
    if (w->window() == window) return w;
  }
  return nullptr;
}

namespace {

// The window whose hint field shows the hint of `w`: its own window, or for a
// popup (a menu) the window of whatever opened it.
QWidget* HintWindow(QWidget* w) {
  QWidget* window = w->window();
  while (window != nullptr && HintFieldOf(window) == nullptr && window->windowType() == Qt::Popup &&
         window->parentWidget() != nullptr)
    window = window->parentWidget()->window();
  return window;
}

}  // namespace

void ShowHintOf(QWidget* w, const QString& tip) {
  QWidget* field = HintFieldOf(HintWindow(w));
  if (field == nullptr) return;
  const QString text = LongHint(tip);
  if (auto* label = qobject_cast<QLabel*>(field)) {
    label->setText(text);
    // A field laid over other controls is shown only while it has a hint;
    // it keeps its bottom edge and takes the lines the hint needs above it.
    if (label->property("shownWithHint").toBool()) {
      const int bottom = label->geometry().bottom();
      const int h = std::max(label->minimumHeight(), label->heightForWidth(label->width()));
      label->setGeometry(label->x(), bottom + 1 - h, label->width(), h);
      label->setVisible(!text.isEmpty());
    }
  } else if (auto* bar = qobject_cast<QStatusBar*>(field)) {
    if (text.isEmpty()) {
      bar->clearMessage();
    } else {
      bar->showMessage(text);
    }
  }
}

THintRouter::THintRouter(QObject* parent) : QObject(parent) {
  qApp->installEventFilter(this);
}

THintRouter::~THintRouter() {
  if (qApp != nullptr) qApp->removeEventFilter(this);
}

bool THintRouter::eventFilter(QObject* watched, QEvent* event) {
  auto* w = qobject_cast<QWidget*>(watched);
  if (w == nullptr) return false;
  if (event->type() == QEvent::StatusTip) {
    ShowHintOf(w, static_cast<QStatusTipEvent*>(event)->tip());
    return true;  // no window puts a hint into its status line
  }
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    QString tip = w->toolTip();
    if (auto* menu = qobject_cast<QMenu*>(w)) {
      QAction* a = menu->actionAt(help->pos());
      if (a == nullptr || !menu->toolTipsVisible()) return false;
      tip = a->toolTip();
    }
    if (!tip.contains(QLatin1Char('|'))) return false;
    QToolTip::showText(help->globalPos(), ShortHint(tip), w);
    return true;
  }
  return false;
}

}  // namespace shell
