/*
 * Gives the link label its look and behaviour. The constructor underlines it and colours it navy.
 * Entering saves the host's cursor and the text colour, then shows the hand and maroon; leaving
 * restores both. A left-button release inside the label, or Enter, Return or Space while it has
 * the focus, goes through Activate. Activate runs the owner's `clicked` when it is set, and
 * otherwise opens the address.
 */
#include "shell/link_label.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>

#include "base/text.h"
#include "platform/host.h"

namespace shell {

TLinkLabel::TLinkLabel(const QString& text, std::string url, QWidget* parent)
    : QLabel(text, parent), url_(std::move(url)) {
  QFont f = font();
  f.setUnderline(true);
  setFont(f);
  SetTextColor(QColor(0, 0, 128));  // navy
  // Reached by Tab; a click opens it without moving the focus.
  setFocusPolicy(Qt::TabFocus);
}

void TLinkLabel::SetTextColor(const QColor& c) {
  QPalette pal = palette();
  pal.setColor(QPalette::WindowText, c);
  setPalette(pal);
}

bool TLinkLabel::Open() {
  bool ok = platform::host().OpenUrl(url_);
  if (!ok) ErrBeep();
  return ok;
}

void TLinkLabel::enterEvent(QEnterEvent*) {
  // Saved on each entry, so leaving restores whatever colour was set before rather than always
  // navy.
  saveCursor_ = platform::host().Cursor();
  saveColor_ = palette().color(QPalette::WindowText);
  platform::host().SetCursor(Qt::PointingHandCursor);
  SetTextColor(QColor(128, 0, 0));  // maroon
}

void TLinkLabel::leaveEvent(QEvent*) {
  platform::host().SetCursor(saveCursor_);
  SetTextColor(saveColor_);
}

void TLinkLabel::mousePressEvent(QMouseEvent* event) {
  event->accept();
}

void TLinkLabel::mouseReleaseEvent(QMouseEvent* event) {
  // A click is a left-button release over the label.
  if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
  Activate();
}

void TLinkLabel::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      Activate();
      break;
    default:
      QLabel::keyPressEvent(event);
  }
}

void TLinkLabel::Activate() {
  // An empty std::function tests false, so Open is the default action.
  if (clicked) {
    clicked();
  } else {
    Open();
  }
}

}  // namespace shell
