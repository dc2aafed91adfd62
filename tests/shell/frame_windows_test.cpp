/*
 * Exercises the shell's small windows (the about boxes, link labels, splash screen and folder
 * chooser) through a RecordingHost, which stands in for modal runs, URL opening and beeps and
 * records each of them. Modal dialogs are driven by host.modal_script: the script receives the
 * dialog, acts as the user, and returns the result that the code under test then sees.
 * ChooseDirTest builds a fresh temporary tree for each test. ChooseDirEventsTest adds folders and
 * sends real mouse and key events to the shown tree, waiting between steps while folders are read
 * in the background.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTreeView>

#include "base/messages.h"
#include "base/text.h"
#include "shell/about.h"
#include "shell/data_directory_dialog.h"
#include "shell/link_label.h"
#include "shell/splash.h"
#include "support/recording_host.h"
#include "support/temp_home.h"

namespace shell {
namespace {

TEST(AboutTest, MemoryReportLinesAndLowWaterMarks) {
  // The low-water marks are globals, so they are zeroed first to make the first report
  // predictable.
  MemLowPhysical = 0;
  MemLowAddressSpace = 0;
  platform::MemoryStatus m;
  m.load_percent = 42;
  m.total_physical = 8192ull << 20;
  m.total_page_file = 0;  // no swap: reported as 0 %, not as a division by zero
  m.total_address_space = 1000ull << 20;
  m.free_address_space = 250ull << 20;
  // Virtual use is (1000 - 250) / 1000 = 75 %; with both marks at zero, systemleft and totalleft
  // read 0mb.
  EXPECT_EQ(MemoryReport(m),
            "system 42% av totalt 8192mb\r\npagefile  0% av totalt 0mb\r\nvirtual 75% av totalt "
            "1000mb\r\nsystemleft  0mb\r\ntotalleft  0mb");
  // The marks are kept in bytes and reported in megabytes, so 300 << 20 appears as "300mb" and
  // 2000 << 20 as "2000mb".
  MemLowPhysical = 300ull << 20;
  MemLowAddressSpace = 2000ull << 20;
  m.total_page_file = 100ull << 20;
  // 50 MB free of 100 MB gives 50 %, the same rule the virtual line follows.
  m.free_page_file = 50ull << 20;
  std::string r = MemoryReport(m);
  EXPECT_NE(r.find("pagefile 50% av totalt 100mb"), std::string::npos) << r;
  EXPECT_NE(r.find("systemleft 300mb\r\ntotalleft 2000mb"), std::string::npos) << r;
  // The globals are reset so later tests do not start with these marks.
  MemLowPhysical = 0;
  MemLowAddressSpace = 0;
}

TEST(AboutTest, PlainBoxShowsTheRunningProgramsIdentity) {
  test_support::RecordingHost host;
  // The name is given as Windows-1252 bytes, and the label must show it converted to Unicode.
  TAboutBox box(nullptr, "Bolviken\xE5"_w1252);
  EXPECT_EQ(box.ProductName->text(), QStringLiteral("Bolviken\u00E5"));
  EXPECT_EQ(box.Version->text(), QStringLiteral("ver .2024"));
  EXPECT_TRUE(box.Maker->text().endsWith(QStringLiteral(" 240416")));
  EXPECT_TRUE(box.OKButton->isDefault());
}

TEST(AboutTest, PictureBoxSelectsThisFamilyAndClosesOnAClick) {
  test_support::RecordingHost host;
  TAboutBoxX box(nullptr, "BolvikenW6"_w1252);
  EXPECT_EQ(box.windowTitle(), QStringLiteral("k  v  i  s  t"));
  EXPECT_EQ(box.products()->checkedId(), 5);
  box.show();
  // A click anywhere on the picture box accepts it, like the splash screen.
  QTest::mouseClick(&box, Qt::LeftButton);
  EXPECT_EQ(box.result(), QDialog::Accepted);
  // The mail link names the program in its subject, as the main window's does.
  bool mail = false;
  // Any one of the box's link labels may be the mail link, so each URL is checked for the subject.
  for (TLinkLabel* l : box.links())
    mail = mail || l->url().find("?subject=program: BolvikenW6") != std::string::npos;
  EXPECT_TRUE(mail);
}

TEST(AboutTest, InfoShowsOneOfTheTwoWindowsModally) {
  test_support::RecordingHost host;
  int plain = 0;
  int picture = 0;
  // Each modal run is counted by the dialog's object name; returning 1 ends it at once without a
  // user.
  host.modal_script = [&](QDialog& d) {
    plain += d.objectName() == QStringLiteral("TAboutBox") ? 1 : 0;
    picture += d.objectName() == QStringLiteral("TAboutBoxX") ? 1 : 0;
    return 1;
  };
  for (int i = 0; i < 40; ++i) infoExecute(nullptr, "x"_w1252);
  // Every call shows exactly one window; both counts being above zero over 40 calls shows that the
  // choice varies between calls.
  EXPECT_EQ(plain + picture, 40);
  EXPECT_GT(plain, 0);
  EXPECT_GT(picture, 0);
}

TEST(LinkLabelTest, OpensItsAddressAndBeepsWhenNothingOpensIt) {
  test_support::RecordingHost host;
  TLinkLabel label(QStringLiteral("webb"), "https://www.example.com/kvist", nullptr);
  // The host opens URLs successfully by default, so there is no beep.
  EXPECT_TRUE(label.Open());
  EXPECT_TRUE(host.tones.empty());
  host.open_url_result = false;
  EXPECT_FALSE(label.Open());
  // The host records both attempts, the failed one as well, but beeps only for the failure.
  EXPECT_EQ(host.opened_urls.size(), 2u);
  EXPECT_EQ(host.tones.size(), 1u);
}

TEST(SplashTest, CaptionAndClickCloses) {
  TSplashScreen splash;
  EXPECT_EQ(splash.windowTitle(), QStringLiteral("k  v  i  s  t"));
  splash.show();
  EXPECT_TRUE(splash.isVisible());
  QTest::mouseClick(&splash, Qt::LeftButton);
  EXPECT_FALSE(splash.isVisible());
}

// A temporary folder named as the windows name folders.
struct QtTempDir : test_support::TempDir {
  QString path() const { return QString::fromStdString(TempDir::path()); }
};

class ChooseDirTest : public ::testing::Test {
 protected:
  // The nested a/b gives the chooser a folder two levels below the start; MyMsg is cleared so a
  // test can check that the dialog left no message.
  void SetUp() override {
    QDir(tmp.path()).mkpath(QStringLiteral("a/b"));
    MyMsg = "";
  }
  QtTempDir tmp;
  test_support::RecordingHost host;
};

TEST_F(ChooseDirTest, OkReturnsTheDirectoryChosenInTheList) {
  QString target = tmp.path() + QStringLiteral("/a/b");
  host.modal_script = [&](QDialog& d) {
    auto& dlg = dynamic_cast<Tedatadir&>(d);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("V\u00E4lj bibliotek"));
    EXPECT_EQ(dlg.ListDirectory(), tmp.path());
    EXPECT_TRUE(dlg.SetListDirectory(target));
    // okClick sets the dialog's result, and the script returns it as the modal result ChooseDir
    // acts on.
    dlg.okClick();
    return dlg.result();
  };
  QString dir = tmp.path();
  EXPECT_EQ(ChooseDir(nullptr, QStringLiteral("V\u00E4lj bibliotek"), dir), target);
  // ChooseDir writes the chosen folder back into its in/out argument as well as returning it.
  EXPECT_EQ(dir, target);
}

TEST_F(ChooseDirTest, CancelAfterBrowsingReturnsEmpty) {
  host.modal_script = [&](QDialog& d) {
    auto& dlg = dynamic_cast<Tedatadir&>(d);
    dlg.SetListDirectory(tmp.path() + QStringLiteral("/a"));
    dlg.cancelClick();
    // Cancel restores sdir to the start folder even though the list had moved to /a.
    EXPECT_EQ(dlg.sdir, tmp.path());
    return dlg.result();
  };
  QString dir = tmp.path();
  EXPECT_EQ(ChooseDir(nullptr, QStringLiteral("x"), dir), QString());
  // On cancel both the return value and the in/out argument are empty.
  EXPECT_TRUE(dir.isEmpty());
}

TEST_F(ChooseDirTest, TheTreeOpensAtTheStartDirectory) {
  QString start = tmp.path() + QStringLiteral("/a/b");
  Tedatadir dlg(nullptr, start);
  dlg.show();
  // The tree reads its folders in the background.
  for (int i = 0;
       i < 100 && !dlg.directoryTree->isExpanded(dlg.directoryTree->currentIndex().parent()); ++i) {
    QTest::qWait(20);
  }
  EXPECT_EQ(dlg.ListDirectory(), start);
  EXPECT_TRUE(dlg.directoryTree->isExpanded(dlg.directoryTree->currentIndex().parent()));
  QRect shown = dlg.directoryTree->visualRect(dlg.directoryTree->currentIndex());
  // The start folder must also be scrolled into the visible part of the tree, not just selected.
  EXPECT_TRUE(dlg.directoryTree->viewport()->rect().intersects(shown));
}

// The chooser driven as a user drives it: real clicks, double-clicks and
// keys on the shown tree while its folders are still being read.
class ChooseDirEventsTest : public ChooseDirTest {
 protected:
  void SetUp() override {
    ChooseDirTest::SetUp();
    // c/d/deeper gives c a subfolder that has subfolders of its own, so opening c triggers further
    // reading; e is a plain sibling.
    QDir(tmp.path()).mkpath(QStringLiteral("c/d/deeper"));
    QDir(tmp.path()).mkpath(QStringLiteral("e"));
  }
  QString Path(const char* rel) const { return tmp.path() + QLatin1Char('/') + rel; }
  // Lets the background reading of folders run and deliver.
  static void Settle() { QTest::qWait(400); }
  // What the window system delivers for a double-click: press, release,
  // double-click, release.
  static void DoubleClick(QWidget* w, QPoint at) {
    QTest::mouseClick(w, Qt::LeftButton, {}, at);
    QTest::mouseDClick(w, Qt::LeftButton, {}, at);
    QTest::mouseRelease(w, Qt::LeftButton, {}, at);
  }
  // Where the folder's line is on the tree's viewport, after scrolling it
  // into view as the user would.
  static QPoint Line(Tedatadir& dlg, const QString& path) {
    auto* model = qobject_cast<QFileSystemModel*>(dlg.directoryTree->model());
    // Indexes come from the file-system model by path, so a line can be found before its parent
    // has finished loading.
    QModelIndex i = model->index(path);
    dlg.directoryTree->scrollTo(i);
    return dlg.directoryTree->visualRect(i).center();
  }
};

TEST_F(ChooseDirEventsTest, TheTreeFollowsClicksAndKeysWithoutJumpingBack) {
  Tedatadir dlg(nullptr, Path("a"));
  // At the start directory at once, before any folder has been read.
  EXPECT_EQ(dlg.ListDirectory(), Path("a"));
  EXPECT_TRUE(dlg.directoryTree->isExpanded(dlg.directoryTree->currentIndex().parent()));
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  QWidget* view = dlg.directoryTree;
  QWidget* lines = dlg.directoryTree->viewport();
  view->setFocus();
  QTest::keyClick(view, Qt::Key_Shift);  // the user is here: the tree no longer scrolls itself
  Settle();

  QTest::mouseClick(lines, Qt::LeftButton, {}, Line(dlg, Path("e")));
  Settle();
  // Compared as std::string so a failure prints both paths readably.
  EXPECT_EQ(dlg.ListDirectory().toStdString(), Path("e").toStdString());

  // A double-click opens the folder; reading its subfolders does not move the highlight.
  DoubleClick(lines, Line(dlg, Path("c")));
  Settle();
  EXPECT_EQ(dlg.ListDirectory().toStdString(), Path("c").toStdString());
  // The double-click both selects c and expands it; sdir follows the highlighted folder.
  EXPECT_TRUE(dlg.directoryTree->isExpanded(dlg.directoryTree->currentIndex()));
  EXPECT_EQ(dlg.sdir.toStdString(), Path("c").toStdString());

  // Down moves from the expanded c to its first child, c/d.
  QTest::keyClick(view, Qt::Key_Down);
  Settle();
  EXPECT_EQ(dlg.ListDirectory().toStdString(), Path("c/d").toStdString());

  // Enter is OK on the highlighted folder.
  QTest::keyClick(view, Qt::Key_Return);
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_FALSE(dlg.isVisible());
  // egetdir gives the folder that was accepted with Enter.
  EXPECT_EQ(dlg.egetdir().toStdString(), Path("c/d").toStdString());
}

TEST_F(ChooseDirEventsTest, NewFolderIsMadeInTheHighlightedOne) {
  Tedatadir dlg(nullptr, Path("a"));
  EXPECT_EQ(dlg.NewFolderButton->text(), QStringLiteral("ny mapp"));
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  ASSERT_TRUE(dlg.NewFolderButton->isVisible());
  struct Case {
    const char* name;
    int answer;
    const char* highlighted;  // afterwards
    const char* status;       // afterwards, with a beep when not empty
  };
  // ".." and "x/y" are refused the same way as an existing name, a rejected prompt does nothing,
  // and only the last case creates a folder and moves the highlight into it.
  for (Case c : {Case{"b", QDialog::Accepted, "a", "Kan ej skapa bibliotek: b"},  // there already
                 Case{"..", QDialog::Accepted, "a", "Kan ej skapa bibliotek: .."},
                 Case{"x/y", QDialog::Accepted, "a", "Kan ej skapa bibliotek: x/y"},
                 Case{"avbruten", QDialog::Rejected, "a", ""},
                 Case{"arkiv 2024", QDialog::Accepted, "a/arkiv 2024", ""}}) {
    // The tones and the status are cleared so each case is judged on its own beep and message.
    host.tones.clear();
    dlg.statusBar->clearMessage();
    host.modal_script = [&](QDialog& d) {
      auto& ask = dynamic_cast<QInputDialog&>(d);
      EXPECT_EQ(ask.textValue(), QStringLiteral("ny mapp"));
      ask.setTextValue(QString::fromUtf8(c.name));
      return c.answer;
    };
    QTest::mouseClick(dlg.NewFolderButton, Qt::LeftButton);
    Settle();
    EXPECT_EQ(dlg.ListDirectory().toStdString(), Path(c.highlighted).toStdString()) << c.name;
    EXPECT_EQ(dlg.statusBar->currentMessage().toStdString(), c.status) << c.name;
    // There is exactly one beep when a status message is expected and none otherwise.
    EXPECT_EQ(host.tones.size(), *c.status ? 1u : 0u) << c.name;
  }
  EXPECT_TRUE(QFileInfo(Path("a/arkiv 2024")).isDir());
  EXPECT_FALSE(QFileInfo(Path("a/avbruten")).exists());
  // The refused "x/y" must not have created an "x" folder at the top either.
  EXPECT_FALSE(QFileInfo(Path("x")).exists());
  // The focus is back in the tree, so Enter takes the new folder.
  QTest::keyClick(dlg.directoryTree, Qt::Key_Return);
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(dlg.egetdir().toStdString(), Path("a/arkiv 2024").toStdString());
}

TEST_F(ChooseDirTest, MissingStartDirectoryBecomesEmptyAndListShowsWorkingDirectory) {
  // A start folder that does not exist is not created.
  Tedatadir dlg(nullptr, tmp.path() + QStringLiteral("/gone"));
  EXPECT_TRUE(dlg.sdir.isEmpty());
  EXPECT_EQ(dlg.ListDirectory(), QDir::currentPath());
  // sdir is emptied and the tree falls back to the working directory, but tmpdir keeps the
  // requested path, and no message is raised.
  EXPECT_EQ(dlg.tmpdir, tmp.path() + QStringLiteral("/gone"));
  EXPECT_TRUE(MyMsg.empty());
}

}  // namespace
}  // namespace shell
