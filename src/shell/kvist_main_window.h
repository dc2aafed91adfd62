// TKvistMainForm: the base of the main window of every program of the frame.
// It owns start-up and exit with the configuration, the window's place and
// scale, the four information bars, the three-field message bar fed by MyMsg,
// the shared register menu (giro forms and labels), the row of buttons, the
// link labels and a background picture. A program's own main window derives
// from it and calls ProgramInit, then its own file set-up, then
// KvistFormCreate; and ProgramExit when it is destroyed.
#pragma once

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/win1252.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace shell {

class TFocusFrame;
class THintRouter;
class TInfoBar;
class TLinkLabel;
class TUpDown;

// The design client size of the main window.
constexpr int kDesignWidth = 545;
constexpr int kDesignHeight = 312;
constexpr int kZoomMax = 300;

// The window scale from the screen size and the saved zoom: the screen gives
// max(r / 3, 1) × 100 with r the smaller of the two whole ratios of screen to
// design size; a saved zoom of 100..300 takes precedence.
int ComputeFormScale(int screenWidth, int screenHeight, int savedZoom);

// The main window's rectangle at start: the stored rectangle with its size
// at least `minimum`, brought onto `available`: a size larger than the area
// shrinks to it, and a place partly or wholly outside moves onto it.
QRect FitToArea(QRect stored, QSize minimum, QRect available);

class TKvistMainForm : public QMainWindow {
  Q_OBJECT

 public:
  explicit TKvistMainForm(QWidget* parent = nullptr);
  ~TKvistMainForm() override;

  // Start and exit with the configuration. ProgramInit answers false when
  // KonfigInit found memory short; the program then ends with exit code 8.
  bool ProgramInit(std::uint8_t program);
  void KvistFormCreate();
  void ProgramExit();
  void KvistFormDestroy();

  // Pushes a message into the message bar: the newest in field 0 (double
  // width), the ones before it in fields 1 and 2. An empty text does nothing.
  void doStatusBar(Win1252View txt);
  // Shows MyMsg when it is new, and merges the register menu into the window's menu.
  void xMyMsgUpdate();
  void AttachMenu();
  // Field 1 of the data-directory, report-setting and label-setting bars.
  void ShowSettings();

  // Commands; the derived window overrides the last two. The register items
  // do nothing here: a program opens its registers in its own window.
  virtual void postgiroMenuClick() {}
  virtual void bankgiroMenuClick() {}
  virtual void etikettMenuClick() {}
  virtual void infobuttonClick();
  virtual void buttonDataLibClick();
  void plusgiroMenuClick() {}
  // "konfig": the settings dialog, then the information bars refreshed.
  void buttonKonfigClick();
  // "editor": starts "editkvist", or the desktop's text editor when there is
  // no "editkvist"; a failure beeps and is told in the message bar.
  void editbuttonClick();
  void avslutaClick() { closeExecute(); }
  void quitbuttonClick() { closeExecute(); }
  void closeExecute() { close(); }
  void infoExecute();
  // Opens a document, web address or mail address (UTF-8) with the
  // desktop's "open" action. When nothing opens it: a beep, and the message
  // bar says what could not be opened (`what`, Windows-1252, e.g.
  // "webbplatsen https://..."; the address itself when empty).
  void doTheClick(std::string_view ss, Win1252View what = Win1252View());
  // The three links: the web site, the manual, a new mail to the maker.
  void webLinkClick();
  void manualLinkClick();
  void mailLinkClick();

  // Controls.
  QLabel* backgroundPictures[12];
  TInfoBar* messageBar;
  TInfoBar* datadirstatusbar;
  TInfoBar* PrEnvStatusbar;
  TInfoBar* etikettenvstatusbar;
  TInfoBar* datastatusbar;
  QPushButton* buttonDataLib;
  QPushButton* buttonKonfig;
  QPushButton* editbutton;
  QPushButton* infobutton;
  QPushButton* quitbutton;
  QLineEdit* EditFormScale;
  // The long hint of what the mouse is over (hints.h), shown just above the
  // row of buttons while there is one: the message bar keeps the messages.
  QLabel* hintField;
  TUpDown* zoomSpin;
  TLinkLabel* webLink;
  TLinkLabel* mailLink;
  TLinkLabel* manualLink;
  QMenu* emainformmenu;
  QMenu* xregister;
  QAction* plusgiroMenu;
  QAction* postgiroMenu;
  QAction* bankgiroMenu;
  QAction* registerSeparator;
  QAction* etikettMenu;

  // The background picture shown (1..11), 0 before KvistFormCreate.
  int background() const { return background_; }
  // The screen size used by the scale rule, and the available area the
  // window is brought onto (here the whole screen); tests set them.
  void setScreenSizeForLayout(QSize s) {
    screen_ = s;
    available_ = QRect(QPoint(0, 0), s);
  }
  // The part of the client area that no control covers, where the
  // background picture lies: between the information bars and the buttons.
  QRect FreeArea() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  // The menus are complete when the window is first shown: their mnemonics
  // are chosen then (a derived window adds its menus after the base's
  // constructor).
  void showEvent(QShowEvent* event) override;

 private:
  void LayoutAndScale();
  void PlaceControls();

  QWidget* client_;
  THintRouter* hints_;
  TFocusFrame* focusFrame_;
  QSize screen_;
  QRect available_;
  // Whether the configuration held a place for the window at start; without
  // one the window manager places the window.
  bool hasPlace_ = false;
  int background_ = 0;
};

}  // namespace shell
