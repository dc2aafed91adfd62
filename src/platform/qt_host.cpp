/*
 * Implements the host seam with Qt widgets. Message boxes turn the flag bits into a fixed set of
 * Swedish-labelled standard buttons and map the pressed button back to a result code. The cursor
 * is kept as at most one application-wide override cursor, so Cursor and SetCursor read and write
 * one shared state. The other calls pass straight to Qt.
 */
#include "platform/qt_host.h"

#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>
#include <QWidget>
#include <vector>

#include "platform/qt_text.h"

namespace platform {

int QtHost::ShowModal(QDialog& dialog) {
  return dialog.exec();
}

// The button-mask bits of the flags choose the set of buttons, kFlagDefaultButton2 chooses the
// second button as default, and kFlagTopMost keeps the box above other windows.
int QtHost::MessageBox(std::string_view caption, std::string_view text, unsigned flags) {
  QMessageBox box;
  box.setWindowTitle(FromUtf8(caption));
  box.setText(FromUtf8(text));
  // Only the exclamation icon is honoured; any other icon bits leave the box without an icon.
  if ((flags & 0xF0) == kFlagIconExclamation) box.setIcon(QMessageBox::Warning);
  struct Button {
    QMessageBox::StandardButton qt;
    int result;
    const char* text;  // UTF-8, as the Swedish desktop labels the button
  };
  std::vector<Button> buttons;
  switch (flags & kFlagButtonMask) {
    case kFlagOkCancel:
      buttons = {{QMessageBox::Ok, kResultOk, "OK"},
                 {QMessageBox::Cancel, kResultCancel, "Avbryt"}};
      break;
    case kFlagAbortRetryIgnore:
      buttons = {{QMessageBox::Abort, kResultAbort, "Avbryt"},
                 {QMessageBox::Retry, kResultRetry, "Försök igen"},
                 {QMessageBox::Ignore, kResultIgnore, "Ignorera"}};
      break;
    case kFlagYesNoCancel:
      buttons = {{QMessageBox::Yes, kResultYes, "Ja"},
                 {QMessageBox::No, kResultNo, "Nej"},
                 {QMessageBox::Cancel, kResultCancel, "Avbryt"}};
      break;
    case kFlagYesNo:
      buttons = {{QMessageBox::Yes, kResultYes, "Ja"}, {QMessageBox::No, kResultNo, "Nej"}};
      break;
    case kFlagRetryCancel:
      buttons = {{QMessageBox::Retry, kResultRetry, "Försök igen"},
                 {QMessageBox::Cancel, kResultCancel, "Avbryt"}};
      break;
    default:
      buttons = {{QMessageBox::Ok, kResultOk, "OK"}};
      break;
  }
  QMessageBox::StandardButtons set;
  for (const Button& b : buttons) set |= b.qt;
  box.setStandardButtons(set);
  // Labels can only be set after setStandardButtons, because box.button() returns a button only
  // for standard buttons already on the box.
  for (const Button& b : buttons) box.button(b.qt)->setText(QString::fromUtf8(b.text));
  // For kFlagYesNo with kFlagDefaultButton2, index 1 makes "Nej" the default; a one-button set
  // keeps index 0 even when that flag is given.
  const std::size_t def = (flags & kFlagDefaultButton2) != 0 && buttons.size() > 1 ? 1 : 0;
  box.setDefaultButton(buttons[def].qt);
  if (flags & kFlagTopMost) box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
  // For standard buttons, exec answers the StandardButton value of the button pressed, which the
  // loop below compares with each entry.
  int pressed = box.exec();
  for (const Button& b : buttons) {
    if (b.qt == pressed) return b.result;
  }
  // Closed without a button: the box's escape answer.
  return (flags & kFlagButtonMask) == kFlagOk ? kResultOk : kResultCancel;
}

void QtHost::Tone(int, int) {
  // Qt offers the desktop's own bell only; frequency and length are the bell's.
  QApplication::beep();
}

int QtHost::Cursor() {
  const QCursor* c = QGuiApplication::overrideCursor();
  return c != nullptr ? static_cast<int>(c->shape()) : kCursorArrow;
}

// Every stacked override cursor is removed first, so at most one is ever set, and the arrow means
// none at all; Cursor then reads back that same shape, so SetCursor(Cursor()) restores it.
void QtHost::SetCursor(int shape) {
  while (QGuiApplication::overrideCursor() != nullptr) QGuiApplication::restoreOverrideCursor();
  if (shape != kCursorArrow) {
    QGuiApplication::setOverrideCursor(QCursor(static_cast<Qt::CursorShape>(shape)));
  }
}

void QtHost::ProcessEvents() {
  QCoreApplication::processEvents();
}

}  // namespace platform

namespace platform {

bool QtHost::OpenUrl(std::string_view url) {
  // Tolerant mode accepts loosely written addresses, such as ones with spaces, instead of
  // rejecting them.
  return QDesktopServices::openUrl(QUrl(FromUtf8(url), QUrl::TolerantMode));
}

}  // namespace platform
