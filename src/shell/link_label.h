// TLinkLabel: a link label, navy and underlined; with the mouse over it the hand cursor
// and maroon text, restored when the mouse leaves; a click opens its address
// with the desktop's "open" action and beeps when nothing opens it, or does
// what its owner set in `clicked` instead. It takes the keyboard focus (Tab),
// and Enter or Space then does what a click does.
#pragma once

#include <QColor>
#include <QLabel>
#include <functional>
#include <string>

namespace shell {

class TLinkLabel : public QLabel {
  Q_OBJECT

 public:
  TLinkLabel(const QString& text, std::string url, QWidget* parent);
  const std::string& url() const { return url_; }
  // What a click does; answers whether the address could be opened.
  bool Open();
  // When set, a click calls this instead of opening `url`.
  std::function<void()> clicked;

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  // A press on the link is the link's: it does not reach the window (the
  // about window closes on a click anywhere else, and would take away the
  // message of a link that opened nothing).
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void SetTextColor(const QColor& c);
  void Activate();

  std::string url_;
  int saveCursor_ = 0;
  QColor saveColor_;
};

}  // namespace shell
