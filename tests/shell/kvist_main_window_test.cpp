/*
 * Exercises the main window against a recording host: the scale and placement arithmetic in
 * ComputeFormScale and FitToArea, start-up and shutdown, the message and status bars, the merged
 * register menu, the data-directory, settings and editor buttons, the link labels and the
 * owner-drawn picture menu. Each fixture test gets a temporary home, a snapshot of program globals
 * that is restored when the test ends, and a host whose modal_script answers dialogs and which
 * records starts, tones, cursor changes and opened addresses. A start runs ProgramInit, then
 * KvistFormCreate, then ProgramExit. ProgramExit stores what the next window in the same home
 * reads, so the restart tests depend on that order.
 */
#include "shell/kvist_main_window.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>

#include "base/messages.h"
#include "config/konfig.h"
#include "config/settings_dialog.h"
#include "shell/data_directory_dialog.h"
#include "shell/frame.h"
#include "shell/info_bar.h"
#include "shell/link_label.h"
#include "shell/picture_menu.h"
#include "shell/scale.h"
#include "support/global_state.h"
#include "support/recording_host.h"
#include "support/temp_home.h"

// Readable rectangles in failure messages.
inline void PrintTo(const QRect& r, std::ostream* os) {
  *os << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
}

namespace shell {
namespace {

// Zoom 0 means there is no saved zoom, so the screen sets the scale: 1920x1080 gives 100 and
// 3840x2160 gives 200. The saved zooms 150 and 300 are used as given. The saved zooms 99 and 310
// are ignored and the screen decides, which is why 3840x2160 with 99 still gives 200. The smaller
// screens 1600x900 and 100x100 stay at 100.
TEST(FormScaleTest, ScreenAndSavedZoom) {
  struct Case {
    int w, h, zoom, scale;
  } cases[] = {
      {1920, 1080, 0, 100},   {3840, 2160, 0, 200},  {1600, 900, 0, 100},
      {1920, 1080, 150, 150}, {3840, 2160, 99, 200}, {1920, 1080, 310, 100},
      {1920, 1080, 300, 300}, {2180, 1248, 0, 133},  {100, 100, 0, 100},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ComputeFormScale(c.w, c.h, c.zoom), c.scale) << c.w << "x" << c.h << " " << c.zoom;
  }
}

// Clearing MyMsg and LastShownMsg keeps text from an earlier test from counting as already shown.
// Members are destroyed in reverse order, so the host goes first, then the globals are restored,
// and only then is the temporary home removed.
class MainFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    config::ProgramIdent = "testkvist";
    MyMsg = "";
    LastShownMsg = "";
  }
  test_support::TempHome home;
  test_support::GlobalState state;
  test_support::RecordingHost host;
};

// On a first start on a 1920x1080 screen, the stored size is the design client area. The chosen
// background index lies in 1..11 and indexes backgroundPictures from 1, so entry 11, the twelfth
// picture, stays hidden.
TEST_F(MainFormTest, FirstStartKeepsPlaceAndStoresDefaultSize) {
  TKvistMainForm form;
  form.setScreenSizeForLayout(QSize(1920, 1080));
  form.ProgramInit(config::kPackProgram);
  EXPECT_EQ(config::Global.width, 545);  // the design client area
  EXPECT_EQ(config::Global.height, 312);
  // The identification text is the first message in the bar.
  EXPECT_TRUE(form.messageBar->text(0).startsWith(QStringLiteral("kvist programvara")));
  // The data-directory bar shows the default data directory.
  EXPECT_TRUE(form.datadirstatusbar->text(1).endsWith(QStringLiteral("testkvist/data")))
      << form.datadirstatusbar->text(1).toStdString();
  form.KvistFormCreate();
  EXPECT_EQ(FormScale, 100);
  EXPECT_GE(form.background(), 1);
  EXPECT_LE(form.background(), 11);
  EXPECT_TRUE(form.backgroundPictures[form.background() - 1]->isVisibleTo(&form));
  EXPECT_FALSE(form.backgroundPictures[11]->isVisibleTo(&form));
  EXPECT_EQ(form.zoomSpin->position(), 100);
  form.ProgramExit();
}

// Two windows share one temporary home. The test sets the zoom to 150 after ProgramInit and before
// KvistFormCreate, which applies it. The edited 200 is stored at ProgramExit, and the second
// window's KvistFormCreate reads it back.
TEST_F(MainFormTest, SavedZoomAppliesAndANewZoomWaitsForTheNextStart) {
  {
    TKvistMainForm form;
    form.setScreenSizeForLayout(QSize(1920, 1080));
    form.ProgramInit(config::kPackProgram);
    config::Global.zoom = 150;
    form.KvistFormCreate();
    EXPECT_EQ(FormScale, 150);
    EXPECT_EQ(form.zoomSpin->position(), 150);
    // Typing a new scale changes nothing now; it is stored at exit.
    form.EditFormScale->setText(QStringLiteral("200"));
    // QLineEdit::setText does not emit textEdited, so the test emits the signal itself to reach
    // the handler that a user's typing would run.
    emit form.EditFormScale->textEdited(QStringLiteral("200"));
    EXPECT_EQ(FormScale, 150);
    form.ProgramExit();
  }
  TKvistMainForm again;
  again.setScreenSizeForLayout(QSize(1920, 1080));
  again.ProgramInit(config::kPackProgram);
  again.KvistFormCreate();
  EXPECT_EQ(FormScale, 200);
  again.ProgramExit();
  FormScale = 100;
}

// The area runs from y 30 down to y 1079. A rectangle off the right edge moves left until it ends
// at the area's right edge: 1920 - 800 = 1120. One hanging below moves up to 30 + 1050 - 600 =
// 480, and one above moves down to the area's top. One larger than the area becomes the area
// itself. One smaller than the minimum grows from its own top-left corner.
TEST(FitToAreaTest, StoredRectangleIsBroughtOntoTheAvailableArea) {
  const QRect area(0, 30, 1920, 1050);  // a panel above
  const QSize minimum(700, 500);
  struct Case {
    const char* what;
    QRect stored, expected;
  } cases[] = {
      {"fits: unchanged", {100, 100, 800, 600}, {100, 100, 800, 600}},
      {"too small: grows to the minimum", {100, 100, 545, 312}, {100, 100, 700, 500}},
      {"right of the screen", {5000, 100, 800, 600}, {1120, 100, 800, 600}},
      {"above the screen", {100, -400, 800, 600}, {100, 30, 800, 600}},
      {"half below", {100, 900, 800, 600}, {100, 480, 800, 600}},
      {"larger than the area", {-50, 0, 3505, 2289}, {0, 30, 1920, 1050}},
  };
  for (const Case& c : cases) EXPECT_EQ(FitToArea(c.stored, minimum, area), c.expected) << c.what;
  // Without a known area only the minimum applies.
  EXPECT_EQ(FitToArea({5000, 0, 10, 10}, minimum, QRect()), QRect(5000, 0, 700, 500));
}

// Starting and quitting without touching the window must leave the stored
// place and size as they were, at any zoom; a size the user chose survives.
TEST_F(MainFormTest, StartAndQuitCyclesKeepTheStoredSizeAtEveryZoom) {
  // The design client area of 545 x 312 scaled by the zoom.
  QSize scaled;
  // Runs one start-to-exit cycle and returns the place and size that ProgramExit stored. A zoom of
  // 0 leaves the stored zoom as it is, and an invalid userSize skips the resize, so an untouched
  // cycle should return what it read.
  auto cycle = [&scaled](int zoom, QSize userSize) {
    TKvistMainForm form;
    form.setScreenSizeForLayout(QSize(1920, 1080));
    form.ProgramInit(config::kPackProgram);
    if (zoom != 0) config::Global.zoom = static_cast<std::int16_t>(zoom);
    form.KvistFormCreate();
    form.show();
    QCoreApplication::processEvents();
    if (userSize.isValid()) {
      form.resize(userSize);
      QCoreApplication::processEvents();
    }
    // The controls keep inside the client area: nothing below the edge.
    const QWidget* client = form.centralWidget();
    EXPECT_LE(form.quitbutton->geometry().bottom(), client->height());
    EXPECT_LE(form.messageBar->geometry().bottom(), client->height() - 1);
    // The client area must be at least the scaled design area, so a zoom never crops the laid-out
    // controls.
    EXPECT_GE(client->height(), scaled.height());
    EXPECT_GE(client->width(), scaled.width());
    form.ProgramExit();
    return QRect(config::Global.left, config::Global.top, config::Global.width,
                 config::Global.height);
  };
  const struct {
    int zoom;
    QSize scaled;
  } zooms[] = {
      {130, {708, 406}},  // 545 x 1.3 = 708.5 to the even 708; 312 x 1.3 = 405.6
      {140, {763, 437}},  // 545 x 1.4 = 763; 312 x 1.4 = 436.8
      {100, {545, 312}},
  };
  // Each zoom gets its own fresh home, so its first cycle is a true first start. Later cycles pass
  // zoom 0 and rely on the value stored at the first exit.
  for (const auto& z : zooms) {
    SCOPED_TRACE(z.zoom);
    test_support::TempHome fresh;
    scaled = z.scaled;
    const QRect first = cycle(z.zoom, QSize());
    // Scaled once: the design client area and the bars above it, not more.
    EXPECT_LT(first.height(), scaled.height() * 3 / 2);
    EXPECT_LT(first.width(), scaled.width() * 3 / 2);
    // Three more untouched cycles must return exactly the first rectangle, so no start-and-exit
    // pair drifts the place or the size.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(cycle(0, QSize()), first) << "cycle " << i;
    // The size the user leaves, width too, is the size of the next start.
    const QSize user(first.width() + 123, first.height() + 45);
    // Adding 123 and 45 makes the user size differ from any scaled default, so a match proves the
    // user's size was stored rather than recomputed.
    EXPECT_EQ(cycle(0, user).size(), user);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(cycle(0, QSize()).size(), user) << "cycle " << i;
  }
  FormScale = 100;
}

// At 900x640 the shown background label must overlap none of the fifteen listed controls and must
// lie inside the client area. Its pixmap matches the label's geometry, so it was rendered for that
// area rather than stretched.
TEST_F(MainFormTest, BackgroundPictureLiesBehindTheFreeAreaOnly) {
  TKvistMainForm form;
  form.setScreenSizeForLayout(QSize(1920, 1080));
  form.ProgramInit(config::kPackProgram);
  form.KvistFormCreate();
  form.show();
  form.resize(900, 640);
  QCoreApplication::processEvents();
  const QLabel* bg = form.backgroundPictures[form.background() - 1];
  const QRect picture = bg->geometry();
  ASSERT_FALSE(picture.isEmpty());
  EXPECT_EQ(bg->pixmap().size(), picture.size()) << "drawn for the area, not stretched";
  const QWidget* controls[] = {
      form.messageBar,    form.datadirstatusbar, form.PrEnvStatusbar, form.etikettenvstatusbar,
      form.datastatusbar, form.buttonDataLib,    form.buttonKonfig,   form.editbutton,
      form.infobutton,    form.quitbutton,       form.EditFormScale,  form.zoomSpin,
      form.webLink,       form.mailLink,         form.manualLink};
  for (const QWidget* w : controls) {
    EXPECT_FALSE(picture.intersects(w->geometry())) << w->objectName().toStdString();
  }
  EXPECT_TRUE(form.centralWidget()->rect().contains(picture));
  form.ProgramExit();
}

// Each message enters field 0 and pushes older ones right, so after a, b, c the fields read c, b,
// a. An empty message changes nothing.
TEST_F(MainFormTest, MessageBarShiftsAndShowsEachMessageOnce) {
  TKvistMainForm form;
  form.resize(545, 312);
  form.doStatusBar("a"_w1252);
  form.doStatusBar("b"_w1252);
  form.doStatusBar("c"_w1252);
  EXPECT_EQ(form.messageBar->text(0), QStringLiteral("c"));
  EXPECT_EQ(form.messageBar->text(1), QStringLiteral("b"));
  EXPECT_EQ(form.messageBar->text(2), QStringLiteral("a"));
  form.doStatusBar(""_w1252);
  EXPECT_EQ(form.messageBar->text(0), QStringLiteral("c"));
  // At a 545-pixel window, field 0 is twice as wide as field 1.
  EXPECT_EQ(form.messageBar->fieldWidth(0), 2 * form.messageBar->fieldWidth(1));

  MyMsg = "nytt";
  form.xMyMsgUpdate();
  form.xMyMsgUpdate();
  // After the second xMyMsgUpdate with the same MyMsg, field 1 still holds c, so an unchanged
  // MyMsg is shown only once and not pushed again.
  EXPECT_EQ(form.messageBar->text(0), QStringLiteral("nytt"));
  EXPECT_EQ(form.messageBar->text(1), QStringLiteral("c"));
}

// Two updates must still leave a single xregisterCopy menu in the menu bar, whose five items carry
// the original names with a Copy suffix.
TEST_F(MainFormTest, RegisterMenuIsMergedOnceAndFollowsTheItems) {
  TKvistMainForm form;
  form.xMyMsgUpdate();
  form.xMyMsgUpdate();
  QList<QMenu*> copies = form.menuBar()->findChildren<QMenu*>(QStringLiteral("xregisterCopy"));
  ASSERT_EQ(copies.size(), 1);
  QStringList names;
  for (QAction* a : copies[0]->actions()) names << a->objectName();
  EXPECT_EQ(names, QStringList({"plusgiroMenuCopy", "postgiroMenuCopy", "bankgiroMenuCopy",
                                "N9mainCopy", "etikettMenuCopy"}));
  // The copies draw as the items they copy: the giro items are owner-drawn.
  ASSERT_NE(qobject_cast<TPictureMenu*>(copies[0]), nullptr);
  const QList<QAction*> items = copies[0]->actions();
  for (int i = 0; i < items.size(); ++i)
    EXPECT_EQ(TPictureMenu::IsOwnerDrawn(items[i]), i < 3) << names[i].toStdString();
  form.xregister->setEnabled(false);
  form.etikettMenu->setEnabled(false);
  // AttachMenu carries disabled states over: the whole copy follows xregister, and its fifth item
  // follows etikettMenu.
  form.AttachMenu();
  EXPECT_FALSE(copies[0]->isEnabled());
  EXPECT_FALSE(copies[0]->actions()[4]->isEnabled());
}

// Each click runs the modal script in place of a user. Confirming a chosen directory stores it
// both in Global.datadir and in field 1 of the data-directory bar. Cancelling leaves the previous
// choice in place.
TEST_F(MainFormTest, DataDirectoryChangeStoresTheChoiceAndCancelKeepsIt) {
  TKvistMainForm form;
  form.ProgramInit(config::kPackProgram);
  test_support::TempDir otherDir;
  const QString other = QString::fromStdString(otherDir.path());
  host.modal_script = [&](QDialog& d) {
    // A reference dynamic_cast throws std::bad_cast if some other dialog comes up, so the test
    // fails instead of acting on the wrong window.
    auto& dlg = dynamic_cast<Tedatadir&>(d);
    dlg.SetListDirectory(other);
    dlg.okClick();
    return dlg.result();
  };
  form.buttonDataLibClick();
  EXPECT_EQ(QString::fromUtf8(config::Global.datadir), other);
  EXPECT_EQ(form.datadirstatusbar->text(1), other);

  host.modal_script = [](QDialog& d) {
    dynamic_cast<Tedatadir&>(d).cancelClick();
    return d.result();
  };
  form.buttonDataLibClick();
  EXPECT_EQ(QString::fromUtf8(config::Global.datadir), other);

  // The file-system root keeps its separator.
  host.modal_script = [](QDialog& d) {
    auto& dlg = dynamic_cast<Tedatadir&>(d);
    dlg.SetListDirectory(QStringLiteral("/"));
    dlg.okClick();
    return dlg.result();
  };
  form.buttonDataLibClick();
  EXPECT_STREQ(config::Global.datadir, "/");
  form.ProgramExit();
}

// Each case scripts the host's answers for the two starts. editkvist is always tried exactly once.
// In these cases the text editor is tried only after editkvist fails with code 2 or 3, and never
// after codes 11, 0 or 7. A failure message lands in field 0 with exactly one tone and ends with
// the quoted name of the program that failed. An unlisted code appears as three digits, so 7
// becomes 007.
TEST_F(MainFormTest, EditorStartsEditkvistOrTheTextEditorAndTellsWhyNot) {
  using platform::StartResult;
  const char* const kInvalid = "The .EXE file is invalid (non-Win32 .EXE or error in .EXE image).";
  struct Case {
    const char* what;
    StartResult editkvist;
    StartResult editor;
    bool editorTried;
    std::string message;  // UTF-8; empty: none
  };
  const Case cases[] = {
      {"editkvist starts", {true, 0, ""}, {}, false, ""},
      {"no editkvist: the text editor starts", {false, 2, ""}, {true, 0, "gedit"}, true, ""},
      {"path not found: the text editor starts", {false, 3, ""}, {true, 0, "gedit"}, true, ""},
      {"neither is there",
       {false, 2, ""},
       {false, 2, "gedit"},
       true,
       "winexecfel: The specified file was not found.\"gedit\""},
      {"no text editor known",
       {false, 2, ""},
       {false, 2, "texteditor"},
       true,
       "winexecfel: The specified file was not found.\"texteditor\""},
      {"the text editor cannot run",
       {false, 2, ""},
       {false, 11, "gedit"},
       true,
       std::string("winexecfel: ") + kInvalid + "\"gedit\""},
      {"the text editor fails otherwise",
       {false, 2, ""},
       {false, 36, "gedit"},
       true,
       "winexecfel: ok\u00e4nt fel nummer 036\"gedit\""},
      {"editkvist cannot run: no other is tried",
       {false, 11, ""},
       {true, 0, "gedit"},
       false,
       std::string("winexecfel: ") + kInvalid + "\"editkvist\""},
      {"out of resources",
       {false, 0, ""},
       {true, 0, "gedit"},
       false,
       "winexecfel: The system is out of memory or resources.\"editkvist\""},
      {"editkvist fails otherwise",
       {false, 7, ""},
       {true, 0, "gedit"},
       false,
       "winexecfel: ok\u00e4nt fel nummer 007\"editkvist\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TKvistMainForm form;
    // The host outlives every case, so its log and tones are cleared before each new window to
    // keep the counts per case.
    host.log.clear();
    host.tones.clear();
    host.program_start = c.editkvist;
    host.editor_start = c.editor;
    QTest::mouseClick(form.editbutton, Qt::LeftButton);
    EXPECT_EQ(host.CountLog("start:editkvist"), 1);
    EXPECT_EQ(host.CountLog("editor"), c.editorTried ? 1 : 0);
    EXPECT_EQ(host.tones.size(), c.message.empty() ? 0u : 1u);
    EXPECT_EQ(form.messageBar->text(0), QString::fromStdString(c.message));
  }
}

// Each link rests in navy and turns maroon with a pointing-hand cursor while the pointer is over
// it. Leaving restores both the colour and whatever cursor the host had before. A left click hands
// the link's address to the host; the mail address carries the program ident in its subject.
TEST_F(MainFormTest, LinksOpenTheMakersAddressesUnderTheHandInMaroon) {
  TKvistMainForm form;
  config::ProgramIdent = "testkvist";  // set after the window, as the program does
  form.show();
  EXPECT_EQ(form.webLink->text(), QStringLiteral("www.example.com"));
  EXPECT_EQ(form.mailLink->text(), QStringLiteral("info@example.com"));
  EXPECT_EQ(form.manualLink->text(), QStringLiteral("manual och info"));
  struct Case {
    TLinkLabel* link;
    const char* url;
  };
  const Case cases[] = {
      {form.webLink, "https://www.example.com/index.html"},
      {form.manualLink, "https://www.example.com/kvist/kvist.pdf"},
      {form.mailLink, "mailto:info@example.com,support@example.com?subject=program: testkvist"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    // Setting the wait cursor first proves that leaving restores the earlier cursor rather than a
    // fixed default.
    host.cursor = platform::kCursorWait;
    const QColor navy = c.link->palette().color(QPalette::WindowText);
    EXPECT_EQ(navy, QColor(0, 0, 128));
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(c.link, &enter);
    EXPECT_EQ(host.cursor, Qt::PointingHandCursor);
    EXPECT_EQ(c.link->palette().color(QPalette::WindowText), QColor(128, 0, 0));
    QTest::mouseClick(c.link, Qt::LeftButton);
    ASSERT_FALSE(host.opened_urls.empty());
    EXPECT_EQ(host.opened_urls.back(), c.url);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(c.link, &leave);
    EXPECT_EQ(host.cursor, platform::kCursorWait);
    EXPECT_EQ(c.link->palette().color(QPalette::WindowText), navy);
  }
  EXPECT_TRUE(host.tones.empty());
  // An address nothing opens beeps.
  host.open_url_result = false;
  QTest::mouseClick(form.manualLink, Qt::LeftButton);
  EXPECT_EQ(host.tones.size(), 1u);
  // A click with the right button opens nothing.
  const std::size_t opened = host.opened_urls.size();
  QTest::mouseClick(form.webLink, Qt::RightButton);
  EXPECT_EQ(host.opened_urls.size(), opened);
}

// The script enters a report name, switches page, picks label tab 3 and sets 4 columns, then
// confirms. Both status bars update at once. After ProgramExit, a fresh window reads the same
// names, the column count and the first-page value back from storage.
TEST_F(MainFormTest, SettingsButtonShowsTheDialogAndItsChangesSurviveARestart) {
  {
    TKvistMainForm form;
    form.ProgramInit(config::kPackProgram);
    host.modal_script = [](QDialog& d) {
      auto& dlg = dynamic_cast<config::TEKonfigDlg&>(d);
      dlg.rapportnamn->setText(QStringLiteral("Lager A4"));
      dlg.pages->setCurrentIndex(1);
      dlg.etikettTabs->Select(3);
      dlg.EtXn->setValue(4);
      dlg.okButtonClick();
      return dlg.result();
    };
    QTest::mouseClick(form.buttonKonfig, Qt::LeftButton);
    // Exactly one modal dialog ran for the single click.
    EXPECT_EQ(host.CountLog("modal"), 1);
    EXPECT_EQ(form.PrEnvStatusbar->text(1), QStringLiteral("Lager A4"));
    EXPECT_EQ(form.etikettenvstatusbar->text(1), QStringLiteral("Laser 2x8"));
    form.ProgramExit();
  }
  TKvistMainForm again;
  again.ProgramInit(config::kPackProgram);
  EXPECT_EQ(again.PrEnvStatusbar->text(1), QStringLiteral("Lager A4"));
  EXPECT_EQ(again.etikettenvstatusbar->text(1), QStringLiteral("Laser 2x8"));
  EXPECT_EQ(config::EtikettInst.antalkolumn, 4);
  EXPECT_EQ(config::Global.forstasida, 2);
  again.ProgramExit();
}

TEST_F(MainFormTest, QuitButtonClosesTheWindow) {
  TKvistMainForm form;
  form.show();
  QTest::mouseClick(form.quitbutton, Qt::LeftButton);
  EXPECT_FALSE(form.isVisible());
}

// A bitmap whose pixel (1, 1) differs from the rest: blue with a red corner.
QPixmap CornerBitmap() {
  QImage image(10, 10, QImage::Format_RGB32);
  image.fill(Qt::blue);
  // The red block covers 4x4 pixels rather than a single one, so pixel (1, 1) still lies in red
  // after the bitmap is scaled up to the item size.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) image.setPixelColor(x, y, Qt::red);
  return QPixmap::fromImage(image);
}

// The colours of the one-pixel border of `r` in `image`.
QSet<QRgb> BorderColours(const QImage& image, const QRect& r) {
  QSet<QRgb> colours;
  // Collects the top and bottom rows, then the left and right columns. Each corner is inserted
  // twice, which the set absorbs.
  for (int x = r.left(); x <= r.right(); ++x) {
    colours.insert(image.pixel(x, r.top()));
    colours.insert(image.pixel(x, r.bottom()));
  }
  for (int y = r.top(); y <= r.bottom(); ++y) {
    colours.insert(image.pixel(r.left(), y));
    colours.insert(image.pixel(r.right(), y));
  }
  return colours;
}

// A selected item gets a one-pixel black frame. An unselected item's border shows only the scaled
// bitmap's corner colour. An empty bitmap leaves the canvas exactly as it was. The centre is blue
// in both drawn cases, and the pixel just left of the item stays white, so nothing is drawn
// outside the item.
TEST(PictureMenuTest, AnItemDrawsItsBitmapFramedOrNothing) {
  const QRect item(5, 5, 40, 20);
  // The expected colour is read from the bitmap after the same smooth scaling rather than assumed,
  // since smoothing may blend colours near the edge.
  const QRgb corner = CornerBitmap()
                          .scaled(item.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                          .toImage()
                          .pixel(1, 1);
  struct Case {
    const char* what;
    QPixmap bitmap;
    bool selected;
    QSet<QRgb> border;  // empty: nothing drawn at all
  };
  const Case cases[] = {
      {"empty bitmap", QPixmap(), true, {}},
      {"selected", CornerBitmap(), true, {QColor(Qt::black).rgb()}},
      {"not selected", CornerBitmap(), false, {corner}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case draws on a fresh white canvas and keeps a copy of it, so the empty case can prove
    // that nothing at all was drawn.
    QImage canvas(60, 40, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QImage before = canvas;
    {
      QPainter p(&canvas);
      DrawPictureItem(p, c.bitmap, item, c.selected);
    }
    if (c.border.isEmpty()) {
      EXPECT_EQ(canvas, before);
      continue;
    }
    EXPECT_EQ(BorderColours(canvas, item), c.border);
    EXPECT_EQ(canvas.pixelColor(item.center()), QColor(Qt::blue));  // stretched inside
    EXPECT_EQ(canvas.pixelColor(item.left() - 1, item.top()), QColor(Qt::white));
  }
}

// The menu holds three items: an owner-drawn item without an icon, an owner-drawn item with the
// corner bitmap, and a plain item. The menu is popped up so that actionGeometry and grab reflect a
// real layout.
TEST(PictureMenuTest, TheMenuDrawsItsOwnerDrawnItems) {
  TPictureMenu menu(QStringLiteral("xregister"), nullptr);
  QAction* empty = menu.addAction(QStringLiteral("plusgiro"));
  QAction* picture = menu.addAction(QIcon(CornerBitmap()), QStringLiteral("postgiro"));
  QAction* plain = menu.addAction(QStringLiteral("etikettregister"));
  TPictureMenu::SetOwnerDrawn(empty);
  TPictureMenu::SetOwnerDrawn(picture);
  menu.popup(QPoint(0, 0));
  ASSERT_TRUE(menu.isVisible());
  const QRect emptyRect = menu.actionGeometry(empty);
  const QRect pictureRect = menu.actionGeometry(picture);
  EXPECT_GE(pictureRect.height(), Scaled(34));  // room for the picture

  menu.setActiveAction(empty);
  QImage shot = menu.grab().toImage();
  // The empty item shows nothing, not even its caption or selection.
  QSet<QRgb> inside;
  // The scan stays one pixel inside vertically and two pixels inside horizontally, so the item's
  // edges are left out. Finding a single colour means no caption or highlight was painted.
  for (int y = emptyRect.top() + 1; y < emptyRect.bottom(); ++y)
    for (int x = emptyRect.left() + 2; x < emptyRect.right() - 1; ++x)
      inside.insert(shot.pixel(x, y));
  EXPECT_EQ(inside.size(), 1);
  // With the empty item active, the picture item is unselected, so it must not carry the black
  // frame.
  EXPECT_NE(BorderColours(shot, pictureRect), QSet<QRgb>{QColor(Qt::black).rgb()});

  menu.setActiveAction(picture);
  shot = menu.grab().toImage();
  EXPECT_EQ(BorderColours(shot, pictureRect), QSet<QRgb>{QColor(Qt::black).rgb()});
  EXPECT_EQ(shot.pixelColor(pictureRect.center()), QColor(Qt::blue));
  // The keyboard moves the selection as over any item.
  QTest::keyClick(&menu, Qt::Key_Down);
  EXPECT_EQ(menu.activeAction(), plain);
  menu.close();
}

}  // namespace
}  // namespace shell
