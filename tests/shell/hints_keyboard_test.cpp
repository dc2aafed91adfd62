// The main window as a clerk meets it: hints that never hide a message,
// messages shown whole at every scale, links that say what they could not
// open, and every command within reach of the keyboard. Events go through
// the shown window (real mouse moves, real key presses).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>

#include "base/messages.h"
#include "config/konfig.h"
#include "shell/about.h"
#include "shell/frame.h"
#include "shell/hints.h"
#include "shell/info_bar.h"
#include "shell/keyboard.h"
#include "shell/kvist_main_window.h"
#include "shell/link_label.h"
#include "support/global_state.h"
#include "support/recording_host.h"
#include "support/temp_home.h"

namespace shell {
namespace {

// A main window with menus of its own, as a program of the frame adds them.
class ProgramForm : public TKvistMainForm {
 public:
  ProgramForm() {
    arkiv = menuBar()->addMenu(QStringLiteral("arkiv"));
    for (const char* item : {"skapa nya", "reparera register", "avsluta"})
      arkiv->addAction(QString::fromUtf8(item));
    registerMenu = menuBar()->addMenu(QStringLiteral("register"));
    paketItem = registerMenu->addAction(QStringLiteral("paketregister"));
    registerMenu->addAction(QStringLiteral("skicka paket"));
  }
  void etikettMenuClick() override { ++labelRegisterOpened; }

  QMenu* arkiv;
  QMenu* registerMenu;
  QAction* paketItem;
  int labelRegisterOpened = 0;
};

// A dialog that, like the record dialogs of the registers, puts the hint of
// the control under the mouse into its own status line.
class HintingDialog : public QDialog {
 public:
  explicit HintingDialog(QWidget* owner) : QDialog(owner) {
    button = new QPushButton(QStringLiteral("leta ytterkartong"), this);
    SetHint(button, QStringLiteral("leta efter lämpligt paket"));
    status = new QStatusBar(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(button);
    layout->addWidget(status);
  }
  QPushButton* button;
  QStatusBar* status;

 protected:
  bool event(QEvent* e) override {
    if (e->type() == QEvent::StatusTip) {
      status->showMessage(static_cast<QStatusTipEvent*>(e)->tip());
      return true;
    }
    return QDialog::event(e);
  }
};

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    config::ProgramIdent = "testkvist";
    MyMsg = "";
    LastShownMsg = "";
  }
  void TearDown() override { FormScale = 100; }

  // The window as the program starts it, shown and active.
  void Start(ProgramForm& form, int zoom = 0) {
    form.setScreenSizeForLayout(QSize(1920, 1080));
    form.ProgramInit(config::kPackProgram);
    if (zoom != 0) config::Global.zoom = static_cast<std::int16_t>(zoom);
    form.KvistFormCreate();
    form.xMyMsgUpdate();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  }

  test_support::TempHome home;
  test_support::GlobalState state;
  test_support::RecordingHost host;
};

// The tool tip a control would show at `pos` (in its coordinates).
QString ToolTipAt(QWidget* w, QPoint pos) {
  QHelpEvent help(QEvent::ToolTip, pos, w->mapToGlobal(pos));
  QApplication::sendEvent(w, &help);
  const QString shown = QToolTip::isVisible() ? QToolTip::text() : QString();
  QToolTip::hideText();
  return shown;
}

TEST(HintTextTest, TheShortPartBeforeTheBarTheLongAfterIt) {
  struct Case {
    const char* hint;
    const char* shortHint;
    const char* longHint;
  } cases[] = {
      {"blankett 2021.02|blankett 2021.2", "blankett 2021.02", "blankett 2021.2"},
      {"adress- och bildregister", "adress- och bildregister", "adress- och bildregister"},
      {"kort|", "kort", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShortHint(QString::fromUtf8(c.hint)), QString::fromUtf8(c.shortHint)) << c.hint;
    EXPECT_EQ(LongHint(QString::fromUtf8(c.hint)), QString::fromUtf8(c.longHint)) << c.hint;
  }
}

// A clerk who leaves the mouse on the button sees the outcome all the same;
// the hint is in the hint field and the tool tip.
TEST_F(FrameTest, HintsNeverTakeTheStatusLineFromAMessage) {
  ProgramForm form;
  Start(form);
  form.doStatusBar("Inget passar"_w1252);
  QTest::mouseMove(form.editbutton, form.editbutton->rect().center());
  EXPECT_EQ(form.messageBar->text(0), QStringLiteral("Inget passar"));
  EXPECT_TRUE(form.hintField->isVisible());
  EXPECT_EQ(form.hintField->text(),
            QStringLiteral("starta en enkel texteditor för export och importfiler"));
  EXPECT_FALSE(form.hintField->geometry().intersects(form.messageBar->geometry()));
  QTest::mouseMove(form.centralWidget(), form.FreeArea().center());
  EXPECT_FALSE(form.hintField->isVisible());

  // A dialog of the program that takes hints into its status line itself:
  // while the main window lives, the hint does not reach it.
  HintingDialog dialog(&form);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  // (The hints as the toolkit sends them on entering and leaving the button:
  // a second window gets no enter events from the offscreen platform's mouse.)
  dialog.status->showMessage(QStringLiteral("inget passar, ytterkartongen saknas"));
  QStatusTipEvent enter(dialog.button->statusTip());
  QApplication::sendEvent(dialog.button, &enter);
  EXPECT_EQ(dialog.status->currentMessage(), QStringLiteral("inget passar, ytterkartongen saknas"));
  EXPECT_EQ(ToolTipAt(dialog.button, dialog.button->rect().center()),
            QStringLiteral("leta efter lämpligt paket"));
  QStatusTipEvent leave{QString()};
  QApplication::sendEvent(dialog.button, &leave);
  EXPECT_EQ(dialog.status->currentMessage(), QStringLiteral("inget passar, ytterkartongen saknas"));
}

// "blankett 2021.02|blankett 2021.2": the tool tip is the short part, the
// hint field the long part; neither shows the text whole.
TEST_F(FrameTest, AMenuItemShowsItsShortHintAsToolTipAndItsLongOneInTheField) {
  ProgramForm form;
  Start(form);
  QTest::keyClick(form.windowHandle(), Qt::Key_X, Qt::AltModifier);
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(menu, nullptr);
  QAction* plusgiro = menu->actions().value(0);
  ASSERT_NE(plusgiro, nullptr);
  const QPoint at = menu->actionGeometry(plusgiro).center();
  QTest::mouseMove(menu, at);
  EXPECT_EQ(form.hintField->text(), QStringLiteral("blankett 2021.2"));
  EXPECT_EQ(ToolTipAt(menu, at), QStringLiteral("blankett 2021.02"));
  // An item whose hint has no bar shows it whole in both.
  QAction* labels = menu->actions().value(4);
  ASSERT_NE(labels, nullptr);
  const QPoint labelsAt = menu->actionGeometry(labels).center();
  QTest::mouseMove(menu, labelsAt);
  EXPECT_EQ(form.hintField->text(), QStringLiteral("adress- och bildregister"));
  EXPECT_EQ(ToolTipAt(menu, labelsAt), QStringLiteral("adress- och bildregister"));
  QTest::keyClick(menu, Qt::Key_Escape);
}

// Whether every text field of the bar shows its text whole: wide enough on
// one line, or tall enough for its wrapped lines.
void ExpectWhole(const TInfoBar* bar) {
  for (const QLabel* l : bar->findChildren<QLabel*>()) {
    if (l->text().isEmpty()) continue;
    SCOPED_TRACE(l->text().toStdString());
    EXPECT_TRUE(l->isVisible());
    EXPECT_LE(l->heightForWidth(l->width()), l->height());
    EXPECT_TRUE(bar->rect().contains(l->geometry()));
  }
}

TEST_F(FrameTest, EveryMessageOfTheBarIsReadableWholeAt100And150) {
  const std::string path =
      "sparad som " + home.docs() + "/BolvikenW6/text/bolviken_paketregister_2026-12-14_16-20.pdf";
  for (int zoom : {100, 150}) {
    SCOPED_TRACE(zoom);
    ProgramForm form;
    Start(form, zoom);
    ASSERT_EQ(FormScale, zoom);
    const int designHeight = form.centralWidget()->height();
    for (const char* m : {"a", "b", "klart"}) form.doStatusBar(Win1252View(m));
    ExpectWhole(form.messageBar);
    EXPECT_FALSE(form.messageBar->Stacked()) << "short messages side by side";
    form.doStatusBar(Win1252View(path));
    form.doStatusBar("Kan ej \xF6ppna webbplatsen https://www.example.com/index.html"_w1252);
    QCoreApplication::processEvents();
    EXPECT_TRUE(form.messageBar->Stacked());
    ExpectWhole(form.messageBar);
    EXPECT_EQ(form.messageBar->text(1), QString::fromStdString(path));
    // The bar grew into the free area and the window with it; nothing
    // overlaps and nothing leaves the client area.
    const QWidget* client = form.centralWidget();
    EXPECT_GE(client->height(), designHeight);
    EXPECT_LE(form.messageBar->geometry().bottom(), client->height() - 1);
    EXPECT_LE(form.quitbutton->geometry().bottom(), form.messageBar->geometry().top());
    EXPECT_GT(form.buttonDataLib->geometry().top(), form.datastatusbar->geometry().bottom());
    form.ProgramExit();
  }
}

TEST_F(FrameTest, ALinkNothingOpensBeepsAndSaysWhatCouldNotBeOpened) {
  ProgramForm form;
  Start(form);
  host.open_url_result = false;
  struct Case {
    TLinkLabel* link;
    const char* message;
  };
  const Case cases[] = {
      {form.webLink, "Kan ej öppna webbplatsen https://www.example.com/index.html"},
      {form.manualLink, "Kan ej öppna manualen https://www.example.com/kvist/kvist.pdf"},
      {form.mailLink, "Kan ej öppna e-post till info@example.com"},
  };
  for (const Case& c : cases) {
    host.tones.clear();
    QTest::mouseClick(c.link, Qt::LeftButton);
    EXPECT_EQ(host.tones.size(), 1u) << c.message;
    EXPECT_EQ(form.messageBar->text(0), QString::fromUtf8(c.message));
  }
}

// The about window's links likewise, in its own window, which stays open to
// show it; its hint line shows the address under the mouse.
TEST_F(FrameTest, AnAboutLinkThatOpensNothingSaysWhichInItsWindow) {
  ProgramForm form;
  Start(form);
  host.open_url_result = false;
  TAboutBoxX about(&form, "testkvist"_w1252);
  about.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
  TLinkLabel* web = about.links().value(0);
  ASSERT_NE(web, nullptr);
  // (The hint as the toolkit sends it on entering the link: a second window
  // gets no enter events from the offscreen platform's mouse.)
  QStatusTipEvent enter(web->statusTip());
  QApplication::sendEvent(web, &enter);
  EXPECT_EQ(about.hintLine()->currentMessage(),
            QStringLiteral("https://www.example.com/index.html"));
  host.tones.clear();
  QTest::mouseClick(web, Qt::LeftButton);
  EXPECT_EQ(host.tones.size(), 1u);
  EXPECT_TRUE(about.isVisible());
  EXPECT_EQ(about.StatusMessage(),
            QStringLiteral("Kan ej öppna https://www.example.com/index.html"));
  EXPECT_EQ(about.hintLine()->currentMessage(),
            QStringLiteral("https://www.example.com/index.html"));
}

TEST(MnemonicTest, EachMenuGetsLettersThatDoNotClash) {
  QMenuBar bar;
  QMenu* arkiv = bar.addMenu(QStringLiteral("arkiv"));
  for (const char* item : {"skapa nya", "reparera register", "&Radera", "avsluta", "avbryt"})
    arkiv->addAction(QString::fromUtf8(item));
  arkiv->addSeparator();
  QMenu* giro = arkiv->addMenu(QStringLiteral("xregister"));
  for (const char* item : {"plusgiro", "postgiro", "bankgiro", "pp"})
    giro->addAction(QString::fromUtf8(item));
  bar.addMenu(QStringLiteral("register"));
  bar.addMenu(QStringLiteral("xregister"));
  AssignMnemonics(&bar);
  AssignMnemonics(&bar);  // once is enough: nothing changes the second time
  auto texts = [](const QList<QAction*>& actions) {
    QStringList t;
    for (QAction* a : actions) t << a->text();
    return t;
  };
  EXPECT_EQ(texts(bar.actions()), QStringList({"&arkiv", "&register", "&xregister"}));
  // "&Radera" keeps its R; "reparera register" then takes its next letter.
  EXPECT_EQ(texts(arkiv->actions()), QStringList({"&skapa nya", "r&eparera register", "&Radera",
                                                  "&avsluta", "a&vbryt", "", "&xregister"}));
  EXPECT_EQ(texts(giro->actions()), QStringList({"&plusgiro", "p&ostgiro", "&bankgiro", "pp"}));
}

// Alt and a title's letter, and F10, open the menus of the shown window; a
// letter then runs an item. Tab walks the controls under a clear frame.
TEST_F(FrameTest, EveryCommandIsWithinReachOfTheKeyboard) {
  ProgramForm form;
  Start(form);
  QWindow* window = form.windowHandle();
  struct Title {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* menu;
  };
  for (const Title& t :
       {Title{Qt::Key_A, Qt::AltModifier, "arkiv"}, Title{Qt::Key_R, Qt::AltModifier, "register"},
        Title{Qt::Key_X, Qt::AltModifier, "xregister"},
        Title{Qt::Key_F10, Qt::NoModifier, "arkiv"}}) {
    SCOPED_TRACE(t.menu);
    QTest::keyClick(window, t.key, t.modifiers);
    auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->title().remove(QLatin1Char('&')), QString::fromLatin1(t.menu));
    QTest::keyClick(open, Qt::Key_Escape);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    QTest::keyClick(window, Qt::Key_Escape);  // and out of the menu bar
  }
  // Alt+X, then E: "etikettregister".
  QTest::keyClick(window, Qt::Key_X, Qt::AltModifier);
  QWidget* popup = QApplication::activePopupWidget();
  ASSERT_NE(popup, nullptr);
  QTest::keyClick(popup, Qt::Key_E);
  EXPECT_EQ(form.labelRegisterOpened, 1);

  // Tab reaches the buttons, the scale and the links, each in a frame that
  // surrounds it in a colour of its own.
  form.quitbutton->setFocus();
  QList<QWidget*> reached;
  for (int i = 0; i < 12; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* focus = QApplication::focusWidget();
    if (!reached.contains(focus)) reached << focus;
  }
  for (QWidget* w : std::initializer_list<QWidget*>{
           form.buttonDataLib, form.buttonKonfig, form.editbutton, form.infobutton, form.quitbutton,
           form.EditFormScale, form.webLink, form.mailLink, form.manualLink}) {
    EXPECT_TRUE(reached.contains(w)) << w->objectName().toStdString();
  }
  form.editbutton->setFocus();
  QCoreApplication::processEvents();
  auto* frame = form.findChild<TFocusFrame*>();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->framed(), form.editbutton);
  EXPECT_TRUE(frame->isVisible());
  const QRect around = frame->geometry();
  EXPECT_TRUE(around.contains(form.editbutton->geometry()));
  const QImage shot = form.centralWidget()->grab().toImage();
  const QPoint corner = frame->parentWidget()->mapTo(form.centralWidget(), around.topLeft());
  EXPECT_EQ(shot.pixelColor(corner + QPoint(around.width() / 2, 0)), QColor(0, 0, 128));
  EXPECT_EQ(shot.pixelColor(corner + QPoint(0, around.height() / 2)), QColor(0, 0, 128));

  // Enter on a link opens it; Up and Down in the scale step it.
  form.manualLink->setFocus();
  QTest::keyClick(form.manualLink, Qt::Key_Return);
  ASSERT_FALSE(host.opened_urls.empty());
  EXPECT_EQ(host.opened_urls.back(), "https://www.example.com/kvist/kvist.pdf");
  form.EditFormScale->setFocus();
  const int zoom = form.zoomSpin->position();
  QTest::keyClick(form.EditFormScale, Qt::Key_Up);
  EXPECT_EQ(form.zoomSpin->position(), zoom + 10);
  QTest::keyClick(form.EditFormScale, Qt::Key_Down);
  EXPECT_EQ(form.zoomSpin->position(), zoom);
}

}  // namespace
}  // namespace shell
