/*
 * Tests the main form's scale rule, first start, saved zoom, message bar, merged register menu and
 * data-directory choice. Each fixture test has a temporary home, a snapshot of program globals
 * restored when the test ends, and a recording host whose modal_script answers dialogs. A start
 * runs ProgramInit, then KvistFormCreate, then ProgramExit, and the second window in the zoom test
 * reads what the first stored at exit.
 */
#include "shell/main_form.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMenuBar>
#include <cstring>

#include "config/konfig.h"
#include "shell/datadir_dialog.h"
#include "shell/frame.h"
#include "shell/info_bar.h"
#include "shell/messages.h"
#include "support/global_state.h"
#include "support/recording_host.h"
#include "support/temp_home.h"

namespace shell {
namespace {

// Zoom 0 leaves the scale to the screen: 1920x1080 gives 100 and 3840x2160 gives 200. Saved zooms
// of 150 and 300 apply as given. Saved zooms of 99 and 310 are ignored in favour of the screen's
// value, as with 3840x2160 and 99 giving 200.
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

// Clearing both message globals keeps a message from an earlier test from counting as already
// shown.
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

TEST_F(MainFormTest, FirstStartKeepsPlaceAndStoresDefaultSize) {
  TKvistMainForm form;
  form.setScreenSizeForLayout(QSize(1920, 1080));
  form.ProgramInit(config::kPackProgram);
  EXPECT_EQ(config::Global.width, kDesignWidth);
  EXPECT_EQ(config::Global.height, kDesignHeight);
  // The identification text is the first message in the bar.
  EXPECT_TRUE(form.emainstatusbar1->text(0).startsWith(QStringLiteral("kvist programvara")));
  // The data-directory bar shows the default data directory.
  EXPECT_TRUE(form.datadirstatusbar->text(1).endsWith(QStringLiteral("testkvist/data")))
      << form.datadirstatusbar->text(1).toStdString();
  form.KvistFormCreate();
  EXPECT_EQ(FormScale, 100);
  EXPECT_GE(form.background(), 1);
  EXPECT_LE(form.background(), 11);
  // background() counts from 1 into bg_mainframe, so entry 11 is the twelfth picture, which stays
  // hidden here.
  EXPECT_TRUE(form.bg_mainframe[form.background() - 1]->isVisibleTo(&form));
  EXPECT_FALSE(form.bg_mainframe[11]->isVisibleTo(&form));
  EXPECT_EQ(form.UpDown1->position(), 100);
  form.ProgramExit();
}

TEST_F(MainFormTest, SavedZoomAppliesAndANewZoomWaitsForTheNextStart) {
  {
    TKvistMainForm form;
    form.setScreenSizeForLayout(QSize(1920, 1080));
    form.ProgramInit(config::kPackProgram);
    // The zoom is set after ProgramInit and before KvistFormCreate, which applies it to FormScale.
    config::Global.zoom = 150;
    form.KvistFormCreate();
    EXPECT_EQ(FormScale, 150);
    EXPECT_EQ(form.UpDown1->position(), 150);
    // Typing a new scale changes nothing now; it is stored at exit.
    form.EditFormScale->setText(QStringLiteral("200"));
    // setText does not emit textEdited, so the signal is sent by hand to reach the handler.
    // FormScale stays at 150 until the next start reads the stored 200.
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

// New messages enter field 0 and push older ones right. An empty message is dropped. A second
// update with the same MyMsg adds nothing, so field 1 still holds c.
TEST_F(MainFormTest, MessageBarShiftsAndShowsEachMessageOnce) {
  TKvistMainForm form;
  form.resize(545, 312);
  form.doStatusBar("a");
  form.doStatusBar("b");
  form.doStatusBar("c");
  EXPECT_EQ(form.emainstatusbar1->text(0), QStringLiteral("c"));
  EXPECT_EQ(form.emainstatusbar1->text(1), QStringLiteral("b"));
  EXPECT_EQ(form.emainstatusbar1->text(2), QStringLiteral("a"));
  form.doStatusBar("");
  EXPECT_EQ(form.emainstatusbar1->text(0), QStringLiteral("c"));
  EXPECT_EQ(form.emainstatusbar1->fieldWidth(0), 2 * form.emainstatusbar1->fieldWidth(1));

  MyMsg = "nytt";
  form.xMyMsgUpdate();
  form.xMyMsgUpdate();
  EXPECT_EQ(form.emainstatusbar1->text(0), QStringLiteral("nytt"));
  EXPECT_EQ(form.emainstatusbar1->text(1), QStringLiteral("c"));
}

// Two updates still yield one xregisterCopy menu. AttachMenu passes the disabled state of
// xregister to the copy and that of etikettMenu to the copy's fifth item.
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
  form.xregister->setEnabled(false);
  form.etikettMenu->setEnabled(false);
  form.AttachMenu();
  EXPECT_FALSE(copies[0]->isEnabled());
  EXPECT_FALSE(copies[0]->actions()[4]->isEnabled());
}

TEST_F(MainFormTest, DataDirectoryChangeStoresTheChoiceAndCancelKeepsIt) {
  TKvistMainForm form;
  form.ProgramInit(config::kPackProgram);
  test_support::TempDir other_dir;
  const QString other = QString::fromStdString(other_dir.path());
  host.modal_script = [&](QDialog& d) {
    // A wrong dialog type makes the reference cast throw std::bad_cast, which fails the test.
    auto& dlg = dynamic_cast<Tedatadir&>(d);
    dlg.SetListDirectory(other);
    dlg.BitBtn1Click();
    return dlg.result();
  };
  form.buttonDataLibClick();
  EXPECT_EQ(QString::fromUtf8(config::Global.datadir), other);
  EXPECT_EQ(form.datadirstatusbar->text(1), other);

  host.modal_script = [](QDialog& d) {
    dynamic_cast<Tedatadir&>(d).BitBtn2Click();
    return d.result();
  };
  form.buttonDataLibClick();
  EXPECT_EQ(QString::fromUtf8(config::Global.datadir), other);

  // The file-system root keeps its separator.
  host.modal_script = [](QDialog& d) {
    auto& dlg = dynamic_cast<Tedatadir&>(d);
    dlg.SetListDirectory(QStringLiteral("/"));
    dlg.BitBtn1Click();
    return dlg.result();
  };
  form.buttonDataLibClick();
  EXPECT_STREQ(config::Global.datadir, "/");
  form.ProgramExit();
}

}  // namespace
}  // namespace shell
