// TAboutBox and TAboutBoxX: the two about windows, and the info command that
// shows one of them.
#pragma once

#include <QDialog>
#include <string>

#include "base/win1252.h"
#include "platform/host.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QButtonGroup;
class QStatusBar;

namespace shell {

class TLinkLabel;

// The five-line memory report of the plain about window (lines end in CR LF).
std::string MemoryReport(const platform::MemoryStatus& m);

class TAboutBox : public QDialog {
  Q_OBJECT

 public:
  // `product` is the running program's identification (ProgramIdent, Windows-1252).
  TAboutBox(QWidget* owner, Win1252View product);

  QLabel* ProductName;
  QLabel* Version;
  QLabel* Maker;
  QPlainTextEdit* Comments;
  QLabel* ProgramIcon;
  QLabel* LogoIcon;
  QPushButton* OKButton;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Fill();
  Win1252String product_;
};

class TAboutBoxX : public QDialog {
  Q_OBJECT

 public:
  TAboutBoxX(QWidget* owner, Win1252View product);

  QButtonGroup* products() const { return products_; }
  QList<TLinkLabel*> links() const { return links_; }
  // The window's message (a link that could not be opened), and the hint
  // line (the address of the link under the mouse).
  QString StatusMessage() const;
  QStatusBar* hintLine() const { return status_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;  // a click anywhere closes it
  bool event(QEvent* e) override;

 private:
  QButtonGroup* products_;
  QStatusBar* status_ = nullptr;
  QLabel* message_ = nullptr;
  QList<TLinkLabel*> links_;
};

// Shows one of the two about windows, chosen at random, modally.
void infoExecute(QWidget* owner, Win1252View product);

}  // namespace shell
