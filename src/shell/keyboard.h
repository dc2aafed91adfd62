// Reaching every command from the keyboard: mnemonics chosen for menus and
// menu items, and a focus frame that can be seen at a glance.
#pragma once

#include <QPointer>
#include <QWidget>

class QMenu;
class QMenuBar;

namespace shell {

// Gives every menu title of `bar` and every item of its menus (and their
// submenus) a mnemonic, where it has none: among the titles of the bar, and
// among the items of one menu, no two share a letter. A caption keeps its
// letters; only the '&' before the chosen letter is added. The first letter
// of a word is preferred, then any other letter or digit; a caption with no
// free letter keeps none. Mnemonics already set are kept and reserve their
// letters. Doing it again changes nothing.
void AssignMnemonics(QMenuBar* bar);
void AssignMnemonics(QMenu* menu);

// A frame drawn around the control that has the keyboard focus within one
// window: two pixels of dark blue, clear on every background, whatever the
// style draws of its own. It follows the focus, and the control's moves and
// resizes; it takes no mouse clicks.
class TFocusFrame : public QWidget {
  Q_OBJECT

 public:
  // Follows the focus among the children of `window`.
  explicit TFocusFrame(QWidget* window);
  // The control framed now, or nullptr.
  QWidget* framed() const { return target_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Follow(QWidget* now);
  void Place();

  QWidget* window_;
  QPointer<QWidget> target_;
};

}  // namespace shell
