// The label register window and the label dialog on a real label file:
// entering, changing, deleting and printing labels, the duplicate-key
// refusal, pictures, and the register's opening routine.
#include "labels/label_register.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGroupBox>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "labels/label_dialog.h"
#include "labels/label_sheet.h"
#include "labels_fixture.h"
#include "platform/printing/recording_printer.h"
#include "platform/qt_text.h"
#include "shell/frame.h"

namespace labels {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

class LabelRegisterTest : public LabelsFixture {
 protected:
  void SetUp() override {
    LabelsFixture::SetUp();
    // SetPrinterObject returns the printer that was in place before; it is kept in previous_ so
    // TearDown can put it back after the test.
    previous_ = platform::SetPrinterObject(&printer);
    config::ProgramIdent = "BolvikenW6";
    config::DefaultEtikettInst(1);
    OpenEtikettFile();
    // An assertion in SetUp ends the test before its body runs, so no test body works on a label
    // file that failed to open.
    ASSERT_TRUE(EtikettOpen);
  }
  // Steps run in the reverse order of SetUp, and the base fixture is torn down last.
  void TearDown() override {
    // Tests replace the static chooser with lambdas that capture their own locals by reference.
    // Restoring the saved one keeps a later test from calling into a dead frame.
    TEtikettDlg::pictureChooser = savedChooser_;
    platform::SetPrinterObject(previous_);
    LabelsFixture::TearDown();
  }

  // Plays the label dialog: types `text` and presses OK; when OK is refused
  // the refusal is kept and the dialog is cancelled.
  void TypeAndOk(const std::string& text) {
    // The script runs when the register opens its modal dialog, and its return value is the modal
    // result. The text is captured by value because the lambda outlives this call.
    host.modal_script = [this, text](QDialog& d) {
      auto& dlg = dynamic_cast<TEtikettDlg&>(d);
      dlg.etikettMemo->setPlainText(QString::fromUtf8(text.c_str()));
      // A refused OK leaves the dialog open and not Accepted. The refusal can then be read from
      // the status line.
      dlg.okButtonClick();
      if (dlg.result() == QDialog::Accepted) return 1;
      refusal = dlg.StatusText().toStdString();
      // Cancelling closes the refused dialog, and the returned 0 tells the register that nothing
      // was entered.
      dlg.cancelButtonClick();
      return 0;
    };
  }

  // Gives the text of every list row in the order the list shows them.
  std::vector<std::string> Lines(TEEtikettRegForm& reg) {
    std::vector<std::string> out;
    for (int i = 0; i < reg.LineCount(); ++i) out.push_back(reg.LineText(i));
    return out;
  }

  void SelectAll(TEEtikettRegForm& reg) {
    // Marks every row, so print and erase act on all labels.
    for (int i = 0; i < reg.LineCount(); ++i) reg.ERegListBox->item(i)->setSelected(true);
  }

  std::vector<std::string> PrintedTexts() const {
    std::vector<std::string> out;
    for (const platform::Drawing* d : printer.Texts())
      if (d->text != "  ") out.push_back(d->text);
    return out;
  }

  // Collects every drawing of the print jobs in place of a real printer.
  platform::RecordingPrinter printer;
  // The status text of the last refused OK. Callers clear it before each step.
  std::string refusal;

 private:
  platform::Printer* previous_ = nullptr;
  // Initialised when the fixture is constructed, before SetUp or any test body can replace the
  // chooser.
  std::function<QString(QWidget*, const QString&)> savedChooser_ = TEtikettDlg::pictureChooser;
};

TEST_F(LabelRegisterTest, LabelsEnteredAreListedByTheirFirstLineAndDuplicatesAreRefused) {
  // The register's key is the first line cut to 30 characters. Thirty 'A's is exactly that length,
  // so "-Bolviken" and "-Lysekil" fall past the cut.
  const std::string thirty(30, 'A');
  struct Step {
    const char* what;
    std::string text;
    bool stored;
  };
  // Steps run in order and each builds on the file left by the one before. The second empty label
  // is refused only because the first was stored as XXX.
  const Step steps[] = {
      {"an empty label becomes XXX", "", true},
      {"a second empty label is a duplicate of XXX", "", false},
      {"a label typed as XXX is one too", "XXX\nrad 2", false},
      {"an address label", "Anna Andersson\nStorgatan 1\n123 45 Bolviken", true},
      {"a long first line", thirty + "-Bolviken\nrad", true},
      {"the same first 30 characters", thirty + "-Lysekil", false},
  };
  TEEtikettRegForm reg(nullptr);
  EXPECT_EQ(reg.windowTitle().toStdString(), "etikettegister");
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    // Clearing the refusal and the tones keeps a refusal from an earlier step from passing for
    // this step's.
    refusal.clear();
    host.tones.clear();
    const int before = reg.LineCount();
    TypeAndOk(s.text);
    reg.ERegFrameDlgnewbtnClick();
    // The list grows by one row only when the label was stored.
    EXPECT_EQ(reg.LineCount(), before + (s.stored ? 1 : 0));
    if (!s.stored) {
      EXPECT_THAT(refusal, StartsWith("Etiketten finns redan registrerad. \""));
      EXPECT_THAT(refusal, HasSubstr("\" Måste vara unik."));
      // Each refusal sounds exactly one tone.
      EXPECT_EQ(host.tones.size(), 1u);
    }
  }
  // Rows are in key order. "AAA…" sorts before "Anna" because 'A' (65) is less than 'n' (110), and
  // "XXX" sorts last.
  EXPECT_EQ(Lines(reg), (std::vector<std::string>{thirty, "Anna Andersson", "XXX"}));
  // The file holds exactly one record per listed row, so no refused step left a record behind.
  EXPECT_EQ(isam::UsedRecs(EtikettFB), 3);

  // Opened again, the register lists every stored label: none was stored
  // without its key.
  TEEtikettRegForm again(nullptr);
  EXPECT_EQ(Lines(again), Lines(reg));
}

TEST_F(LabelRegisterTest, ChangingKeepsOrChangesTheKeyAndCancelRestores) {
  TEEtikettRegForm reg(nullptr);
  TypeAndOk("Bo\nrad 1");
  reg.ERegFrameDlgnewbtnClick();
  TypeAndOk("Anna\nrad 1");
  reg.ERegFrameDlgnewbtnClick();
  ASSERT_EQ(Lines(reg), (std::vector<std::string>{"Anna", "Bo"}));

  // The same first line with other lines below: no duplicate of itself.
  reg.ERegListBox->clearSelection();
  reg.ERegListBox->item(0)->setSelected(true);
  TypeAndOk("Anna\nrad 2");
  reg.ERegFrameDlgchangebtnClick();
  // The key "Anna" stays the same, and the check does not count the label's own record as a
  // duplicate.
  EXPECT_TRUE(refusal.empty()) << refusal;
  // Changing it to the other label's name is refused.
  TypeAndOk("Bo");
  reg.ERegFrameDlgchangebtnClick();
  EXPECT_THAT(refusal, StartsWith("Etiketten finns redan registrerad."));
  // After the refused change both keys are unchanged and the order is unchanged.
  EXPECT_EQ(Lines(reg), (std::vector<std::string>{"Anna", "Bo"}));
  // The row keeps the record number that the key lookup gives.
  EXPECT_EQ(FindEtikett("Anna"), reg.LineRec(0).rec);
  std::int32_t rc = reg.LineRec(0).rec;
  bool exst = false, end = false;
  // RcRtn reads record rc into EtikettBuf. The flags are outputs of the call.
  EtikettFixt(isam::RcRtn, "", rc, exst, end);
  // The file keeps the first change, stored with "\r\n" breaks. The refused change to "Bo" is not
  // there.
  EXPECT_EQ(EtikettBuf.Etk.str(), "Anna\r\nrad 2");

  // A picture chosen and then cancelled: the old text stays, in the buffer
  // and in the file.
  test_support::TempDir pics("bolviken-pics");
  const std::string png = pics.Path("logo.png");
  QImage(30, 30, QImage::Format_RGB32).save(QString::fromStdString(png));
  // Returns the test image at once, in place of a file dialog.
  TEtikettDlg::pictureChooser = [&](QWidget*, const QString&) {
    return QString::fromStdString(png);
  };
  std::string shown;
  host.modal_script = [&](QDialog& d) {
    auto& dlg = dynamic_cast<TEtikettDlg&>(d);
    dlg.pictureAreaClick();
    // ToWin converts the memo text to the record's byte form so it can be compared as a string.
    shown = platform::ToWin(dlg.etikettMemo->toPlainText()).bytes();
    EXPECT_FALSE(dlg.pictureArea->pixmap().isNull());
    dlg.cancelButtonClick();
    return dlg.result();
  };
  reg.ERegFrameDlgchangebtnClick();
  // The picture keeps the label's name.
  EXPECT_EQ(shown, "Anna\nBITMAP" + png);
  // The record is read again from the file, so a cancel that had written anything would show here.
  EtikettFixt(isam::RcRtn, "", rc, exst, end);
  EXPECT_EQ(EtikettBuf.Etk.str(), "Anna\r\nrad 2");
  EXPECT_EQ(FindEtikett("Anna"), rc);
}

TEST_F(LabelRegisterTest, APictureThatCannotBeShownIsSaidInTheStatusLine) {
  test_support::TempDir pics("bolviken-pics");
  const std::string bad = pics.Path("trasig.png");
  // A .png that holds text, so the file is there but cannot be loaded.
  std::ofstream(bad) << "ingen bild";
  struct Case {
    std::string etk;
    std::string status;
    std::size_t beeps;
  };
  // A missing file sounds one tone. An existing file that will not load sounds none, though the
  // message reads the same.
  const Case cases[] = {
      {"BITMAP" + pics.Path("saknas.png"), "kan ej ladda filen \"" + pics.Path("saknas.png") + "\"",
       1},
      {"BITMAP" + bad, "kan ej ladda filen \"" + bad + "\"", 0},
  };
  for (const Case& c : cases) {
    host.tones.clear();
    // The dialog takes its text from EtikettBuf when it is constructed, so the buffer is set
    // first.
    EtikettBuf.Etk = c.etk;
    TEtikettDlg dlg(nullptr);
    EXPECT_EQ(dlg.StatusText().toStdString(), c.status);
    EXPECT_EQ(host.tones.size(), c.beeps);
    // The memo keeps the full picture line even when no picture could be shown.
    EXPECT_EQ(platform::ToWin(dlg.etikettMemo->toPlainText()).bytes(), c.etk);
  }
}

TEST_F(LabelRegisterTest, TheMemoTextIsStoredAsAtMost240CharactersALineBreakCountingTwo) {
  // A text longer than the record (only a damaged record could give one) is
  // cut when stored, without half a line break.
  TEtikettDlg dlg(nullptr);
  // Stored as 120 + 2 + 200 = 322 characters, which is over the 240 allowed.
  dlg.etikettMemo->setPlainText(QString(120, QLatin1Char('a')) + QLatin1Char('\n') +
                                QString(200, QLatin1Char('b')));
  // 120 + 2 leaves 118 of the 200 'b's, for exactly 240.
  EXPECT_EQ(dlg.MemoText(), std::string(120, 'a') + "\r\n" + std::string(118, 'b'));
  // 239 + 2 would be 241, so the break does not fit.
  dlg.etikettMemo->setPlainText(QString(239, QLatin1Char('a')) + QLatin1Char('\n') +
                                QLatin1Char('b'));
  // The whole break is dropped rather than keeping its "\r", and the 'b' after it goes with it.
  EXPECT_EQ(dlg.MemoText(), std::string(239, 'a'));
}

// The label dialog shown and active, the memo with the focus: input goes in
// as the window system delivers it, to the dialog's window.
class LabelMemoInputTest : public LabelRegisterTest {
 protected:
  void Show(TEtikettDlg& dlg, const QString& text, int cursorAt) {
    dlg.show();
    dlg.activateWindow();
    // Key events reach only the active window, so the helper waits for activation before typing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    dlg.etikettMemo->setPlainText(text);
    dlg.etikettMemo->setFocus();
    ASSERT_TRUE(dlg.etikettMemo->hasFocus());
    QTextCursor c = dlg.etikettMemo->textCursor();
    // The position counts characters of the plain text, with a line break counting as one.
    c.setPosition(cursorAt);
    dlg.etikettMemo->setTextCursor(c);
  }
  // Types `text` key by key; a line break is the Return key.
  static void Type(QWindow* w, const QString& text) {
    // toUcs4 yields whole code points, so a character outside the 16-bit range is sent as one key.
    for (char32_t c : text.toUcs4()) {
      if (c == U'\n') {
        QTest::keyClick(w, Qt::Key_Return);
        continue;
      }
      const QString one = QString::fromUcs4(&c, 1);
      // The key code comes from the upper-case character. The event text carries the character as
      // typed, which is what the memo inserts.
      QTest::sendKeyEvent(QTest::Press, w, Qt::Key(one.toUpper().at(0).unicode()), one,
                          Qt::NoModifier);
      QTest::sendKeyEvent(QTest::Release, w, Qt::Key(one.toUpper().at(0).unicode()), one,
                          Qt::NoModifier);
    }
  }
  static void Paste(QWindow* w, const QString& text) {
    // The paste goes through the clipboard and Ctrl+V, so it takes the memo's own paste path.
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
  }
};

TEST_F(LabelMemoInputTest, InputThatWouldOverflowTheMemoIsRefusedWholeAndTheTextStays) {
  // 14 + 2 + 11 + 2 + 7 + 204 = 240 characters as stored: the memo is full.
  const QString full =
      QStringLiteral("Anna Andersson\nStorgatan 1\n123 45 ") + QString(204, QLatin1Char('L'));
  // 239 characters as stored, leaving room for one more.
  const QString roomForOne = full.chopped(1);
  const int line2 = 15;  // where "Storgatan" begins
  struct Case {
    const char* what;
    QString text;
    int cursorAt;
    int selected;  // characters selected after the cursor
    QString typed, pasted;
    QString expected;
    bool refused;
  };
  // The line break needs 2 with only 1 free, so it is refused. An 'x' uses the last free place,
  // 239 + 1 = 240. Typing 4 characters over a 4-character selection changes nothing in length. A
  // paste of 4 into 236 reaches exactly 240.
  const Case cases[] = {
      {"c/o at the start of line 2", full, line2, 0, QStringLiteral("c/o "), {}, full, true},
      {"a line break counts two",
       roomForOne,
       static_cast<int>(roomForOne.size()),
       0,
       QStringLiteral("\n"),
       {},
       roomForOne,
       true},
      {"the last character that fits",
       roomForOne,
       0,
       0,
       QStringLiteral("x"),
       {},
       QLatin1Char('x') + roomForOne,
       false},
      {"typing over a selection frees its room",
       full,
       line2,
       4,
       QStringLiteral("c/o "),
       {},
       full.left(line2) + QStringLiteral("c/o ") + full.mid(line2 + 4),
       false},
      {"a paste into the full memo", full, line2, 0, {}, QStringLiteral("c/o "), full, true},
      {"a paste that fits",
       roomForOne.chopped(3),
       0,
       0,
       {},
       QStringLiteral("c/o "),
       QStringLiteral("c/o ") + roomForOne.chopped(3),
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host.tones.clear();
    TEtikettDlg dlg(nullptr);
    Show(dlg, c.text, c.cursorAt);
    if (c.selected > 0) {
      QTextCursor cur = dlg.etikettMemo->textCursor();
      // KeepAnchor leaves the anchor at cursorAt, selecting `selected` characters after it.
      cur.setPosition(c.cursorAt + c.selected, QTextCursor::KeepAnchor);
      dlg.etikettMemo->setTextCursor(cur);
    }
    if (!c.typed.isEmpty()) Type(dlg.windowHandle(), c.typed);
    if (!c.pasted.isEmpty()) Paste(dlg.windowHandle(), c.pasted);
    EXPECT_EQ(dlg.etikettMemo->toPlainText(), c.expected);
    // In every case, refused or not, the memo's stored form stays within the record.
    EXPECT_LE(MemoStored(dlg.etikettMemo->toPlainText()).size(), 240u);
    if (c.refused) {
      EXPECT_EQ(dlg.StatusText().toStdString(),
                "etiketten rymmer högst 240 tecken (en radbrytning räknas som två)");
      EXPECT_FALSE(host.tones.empty());
    } else {
      EXPECT_TRUE(host.tones.empty());
    }
    // Each case closes its shown dialog before the next one is built.
    dlg.cancelButtonClick();
  }
}

TEST_F(LabelMemoInputTest, CharactersTheRecordCannotHoldAreRefusedWithAMessage) {
  EtikettBuf.Etk = "Bo";
  // A byte copy, compared at the end to prove that nothing wrote into the buffer.
  const TEtikettRec before = EtikettBuf;
  TEtikettDlg dlg(nullptr);
  Show(dlg, QString(), 0);
  // Key by key: "ó" is a Windows letter, "Ł" and "ź" are not.
  Type(dlg.windowHandle(), QString::fromUtf8("Łódź"));
  // Typed one key at a time, each unsavable key is dropped on its own and the savable ones stay.
  EXPECT_EQ(dlg.etikettMemo->toPlainText(), QString::fromUtf8("ód"));
  // The status names the last refused character, and each refusal sounds one tone, two in all.
  EXPECT_EQ(dlg.StatusText(), QString::fromUtf8("tecknet \"ź\" kan ej sparas i etiketten"));
  EXPECT_EQ(host.tones.size(), 2u);
  // A paste brings all of it or nothing.
  Paste(dlg.windowHandle(), QString::fromUtf8("Łódź"));
  EXPECT_EQ(dlg.etikettMemo->toPlainText(), QString::fromUtf8("ód"));
  EXPECT_EQ(dlg.StatusText(), QString::fromUtf8("tecknet \"Ł\" kan ej sparas i etiketten"));
  // Every character of this paste can be saved, so it goes in at the cursor after "ód".
  Paste(dlg.windowHandle(), QString::fromUtf8("Göteborg"));
  EXPECT_EQ(dlg.etikettMemo->toPlainText(), QString::fromUtf8("ódGöteborg"));

  // A text put in other than by typing is refused by OK and by the print
  // button: nothing stored as "?", nothing printed.
  dlg.etikettMemo->setPlainText(QString::fromUtf8("Łódź"));
  dlg.okButtonClick();
  EXPECT_NE(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(dlg.StatusText(), QString::fromUtf8("tecknet \"Ł\" kan ej sparas i etiketten"));
  dlg.printbtnClick();
  // No drawings at all means the print job never began.
  EXPECT_TRUE(printer.drawings.empty());
  EXPECT_EQ(std::memcmp(&before, &EtikettBuf, sizeof before), 0);
  dlg.cancelButtonClick();
}

// The dialog writes a name or takes the picture's file name, chooses a
// picture and presses OK; a refusal is kept and the dialog cancelled.
TEST_F(LabelRegisterTest, PicturesOfOneFolderAreLabelsOfTheirOwnNames) {
  test_support::TempDir pics("bolviken-pics");
  const std::string folder = pics.Path("bilder till etiketterna");
  const std::string other = pics.Path("andra bilder");
  std::filesystem::create_directories(folder);
  std::filesystem::create_directories(other);
  const std::string a = folder + "/a.png", b = folder + "/b.png", otherA = other + "/a.png";
  QImage(30, 20, QImage::Format_RGB32).save(QString::fromStdString(a));
  QImage(20, 30, QImage::Format_RGB32).save(QString::fromStdString(b));
  QImage(10, 10, QImage::Format_RGB32).save(QString::fromStdString(otherA));
  // "BITMAP" plus a folder path longer than 30 characters puts the 30-character cut inside the
  // folder. So the keys of a and b in that form would be equal.
  ASSERT_GT(folder.size(), 30u);  // the old form's keys of a and b agree

  std::string chosen;
  // The chooser returns whatever `chosen` holds when the picture area is clicked.
  TEtikettDlg::pictureChooser = [&](QWidget*, const QString&) {
    return QString::fromStdString(chosen);
  };
  struct Step {
    const char* what;
    std::string typed, file;
    bool stored;
  };
  // With no name typed, the key is the picture's file name. The last step's "a.png" from another
  // folder clashes with the first step's.
  const Step steps[] = {
      {"no name: the file's", "", a, true},
      {"the name written first", "Logga\nrad 2", b, true},
      {"the same picture under another name", "", b, true},
      {"a name another label has", "", otherA, false},
  };
  TEEtikettRegForm reg(nullptr);
  for (const Step& st : steps) {
    SCOPED_TRACE(st.what);
    refusal.clear();
    // Captures st by reference. This is sound because the script runs within this iteration's
    // new-button click.
    host.modal_script = [&](QDialog& d) {
      auto& dlg = dynamic_cast<TEtikettDlg&>(d);
      dlg.etikettMemo->setPlainText(QString::fromUtf8(st.typed.c_str()));
      chosen = st.file;
      dlg.pictureAreaClick();
      EXPECT_FALSE(dlg.pictureArea->pixmap().isNull());
      dlg.okButtonClick();
      if (dlg.result() == QDialog::Accepted) return 1;
      refusal = dlg.StatusText().toStdString();
      dlg.cancelButtonClick();
      return 0;
    };
    const int before = reg.LineCount();
    reg.ERegFrameDlgnewbtnClick();
    EXPECT_EQ(reg.LineCount(), before + (st.stored ? 1 : 0));
    if (!st.stored) {
      EXPECT_EQ(refusal, "Etiketten finns redan registrerad. \"a.png\" Måste vara unik.");
    }
  }
  // "Logga" sorts before "a.png" because upper-case letters come before lower-case in byte order.
  EXPECT_EQ(Lines(reg), (std::vector<std::string>{"Logga", "a.png", "b.png"}));
  std::int32_t rc = FindEtikett("Logga");
  bool exst = false, end = false;
  EtikettFixt(isam::RcRtn, "", rc, exst, end);
  // The record holds the name line and then "BITMAP" with the full path.
  EXPECT_EQ(EtikettBuf.Etk.str(), "Logga\r\nBITMAP" + b);

  // A picture label as earlier versions stored it, "BITMAP" and the path.
  std::int32_t old = 0;
  // Written straight to the file in the picture-only form, bypassing the dialog and its checks.
  EtikettBuf.Etk = "BITMAP" + a;
  EtikettAdd(true, old);
  ASSERT_TRUE(isam::IsamSuccess);

  // Opened again: every label listed, each prints its own picture.
  TEEtikettRegForm again(nullptr);
  // A record in that form is listed by the first 30 characters of its text.
  const std::string oldKey = ("BITMAP" + a).substr(0, 30);
  // oldKey begins with 'B', which sorts before 'L'.
  EXPECT_EQ(Lines(again), (std::vector<std::string>{oldKey, "Logga", "a.png", "b.png"}));
  SelectAll(again);
  again.ERegFrameDlgprintbtnClick();
  std::vector<QSize> printed;
  for (const platform::Drawing& d : printer.drawings)
    if (d.kind == platform::Drawing::kPicture) printed.push_back(d.picture_size);
  // In list order: oldKey and a.png print a (30 x 20), and Logga and b.png print b (20 x 30).
  EXPECT_EQ(printed, (std::vector<QSize>{{30, 20}, {20, 30}, {30, 20}, {20, 30}}));

  // The old label deletes as any other.
  again.ERegListBox->clearSelection();
  again.ERegListBox->item(0)->setSelected(true);
  EXPECT_EQ(again.EraseEntry(), 1);
  EXPECT_EQ(again.StatusText().toStdString(), "Etikett \"" + oldKey + "\", raderad...");
  // FindEtikett gives 0 for a key that is no longer there.
  EXPECT_EQ(FindEtikett(oldKey), 0);
  // Four records before the erase, so three remain.
  EXPECT_EQ(isam::UsedRecs(EtikettFB), 3);
}

TEST_F(LabelRegisterTest, APicturePathTheRecordCannotHoldIsRefusedWhenChosen) {
  test_support::TempDir pics("bolviken-pics");
  struct Case {
    const char* what;
    std::string folder;
    bool taken;
  };
  const Case cases[] = {
      {"a folder Windows-1252 lacks letters of", pics.Path("łukasz"), false},
      {"a path that leaves no room for a name", pics.Path(std::string(230, 'p')), false},
      {"Swedish letters are kept", pics.Path("åsa"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::create_directories(c.folder);
    const std::string file = c.folder + "/logo.png";
    // fromUtf8 because the folder names hold non-ASCII letters.
    QImage(30, 20, QImage::Format_RGB32).save(QString::fromUtf8(file.c_str()));
    // Captures this iteration's file by reference. The chooser is replaced in each iteration
    // before it is used.
    TEtikettDlg::pictureChooser = [&](QWidget*, const QString&) {
      return QString::fromUtf8(file.c_str());
    };
    host.tones.clear();
    // The dialog starts from "Bo", which a refused path must leave as it is.
    EtikettBuf.Etk = "Bo";
    TEtikettDlg dlg(nullptr);
    dlg.pictureAreaClick();
    const QString memo = dlg.etikettMemo->toPlainText();
    if (c.taken) {
      EXPECT_EQ(memo, QString::fromUtf8(("Bo\nBITMAP" + file).c_str()));
      EXPECT_FALSE(dlg.pictureArea->pixmap().isNull());
      EXPECT_TRUE(host.tones.empty());
    } else {
      EXPECT_EQ(memo, QStringLiteral("Bo"));
      // A refused choice writes nothing into the buffer either.
      EXPECT_EQ(EtikettBuf.Etk.str(), "Bo");
      EXPECT_EQ(dlg.StatusText(),
                QString::fromUtf8(("kan ej spara sökvägen \"" + file + "\"").c_str()));
      EXPECT_EQ(host.tones.size(), 1u);
    }
  }
}

// The file refuses a key the dialog let through: no line for a label that
// is not there, and the status line says why.
TEST_F(LabelRegisterTest, ALabelTheFileRefusesGetsNoLine) {
  TEEtikettRegForm reg(nullptr);
  TypeAndOk("Anna");
  reg.ERegFrameDlgnewbtnClick();
  // Writes a key that is already stored straight into the buffer and accepts, so the duplicate
  // reaches the file unchecked.
  host.modal_script = [](QDialog& d) {
    EtikettBuf.Etk = "Anna\r\nen annan";
    d.accept();  // past the dialog's own check
    return 1;
  };
  reg.ERegFrameDlgnewbtnClick();
  EXPECT_EQ(Lines(reg), (std::vector<std::string>{"Anna"}));
  // The status line carries the file's error number after a fixed prefix.
  EXPECT_THAT(reg.StatusText().toStdString(), StartsWith("etiketten sparades ej: 10230 "));
  // The refused add left no record behind.
  EXPECT_EQ(isam::UsedRecs(EtikettFB), 1);
}

// Every message of the dialog reads whole on the shown dialog, at 100 and
// 150 %: the status line takes the lines it needs, and the memo and the
// picture above it keep their places.
TEST_F(LabelRegisterTest, EveryMessageOfTheDialogIsShownWhole) {
  const QString path = QStringLiteral("/home/anna/Dokument/BolvikenW6/bilder till etiketterna/") +
                       QString(150, QLatin1Char('p')) + QStringLiteral(".png");
  const QString messages[] = {
      QString::fromUtf8(
          "skriv in text för etiketten här, klicka på bildytan nedan för att ladda bild,"),
      QString::fromUtf8("Etiketten finns redan registrerad. \"") + QString(30, QLatin1Char('W')) +
          QString::fromUtf8("\" Måste vara unik."),
      QString::fromUtf8("etiketten rymmer högst 240 tecken (en radbrytning räknas som två)"),
      QString::fromUtf8("kan ej spara sökvägen \"") + path + QLatin1Char('"'),
  };
  for (const int scale : {100, 150}) {
    // Set before the dialog is constructed, so it is laid out at this scale.
    shell::FormScale = static_cast<std::int16_t>(scale);
    TEtikettDlg dlg(nullptr);
    dlg.show();
    // Geometry is real only once the window is exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    for (const QString& m : messages) {
      SCOPED_TRACE(std::to_string(scale) + " " + m.left(30).toStdString());
      dlg.ShowStatus(m);
      // Lets the layout settle around the new status text before sizes are read.
      QCoreApplication::processEvents();
      const QLabel* line = dlg.statusLine;
      EXPECT_EQ(dlg.StatusText(), m);
      // No ellipsis means the label did not elide the text.
      EXPECT_FALSE(line->text().contains(QStringLiteral("…")));
      // The label is at least as tall as its wrapped text needs at its current width.
      EXPECT_GE(line->height(), line->heightForWidth(line->width()));
      EXPECT_LE(line->geometry().bottom(), dlg.rect().bottom());
      // The memo ends above the picture area, and the group box ends above the status line,
      // however many lines the message takes.
      EXPECT_LT(dlg.etikettMemo->geometry().bottom(), dlg.pictureArea->geometry().top());
      EXPECT_LT(dlg.etikettGroupBox->geometry().bottom(), line->geometry().top());
    }
  }
}

TEST_F(LabelRegisterTest, DeletingThreeLabelsLeavesTheLastOnesMessage) {
  TEEtikettRegForm reg(nullptr);
  // In key order these list as Anna, Bo, Cecilia.
  for (const char* t : {"Cecilia", "Anna\nrad", "Bo"}) {
    TypeAndOk(t);
    reg.ERegFrameDlgnewbtnClick();
  }
  SelectAll(reg);
  // EraseEntry returns 1 for the whole selection, not one per label.
  EXPECT_EQ(reg.EraseEntry(), 1);
  EXPECT_EQ(reg.LineCount(), 0);
  // The status shows the message of the last label erased in list order.
  EXPECT_EQ(reg.StatusText().toStdString(), "Etikett \"Cecilia\", raderad...");
  EXPECT_EQ(isam::UsedRecs(EtikettFB), 0);
}

TEST_F(LabelRegisterTest, PrintingSelectedLabelsAndFromTheDialog) {
  TEEtikettRegForm reg(nullptr);
  for (const char* t : {"Cecilia", "Anna\nStorgatan 1", "Bo"}) {
    TypeAndOk(t);
    reg.ERegFrameDlgnewbtnClick();
  }
  reg.ERegListBox->clearSelection();
  // Rows 0 and 2 are "Anna" and "Cecilia".
  reg.ERegListBox->item(0)->setSelected(true);
  reg.ERegListBox->item(2)->setSelected(true);
  reg.ERegFrameDlgprintbtnClick();
  // One job, in list order, each label in its own cell.
  EXPECT_EQ(PrintedTexts(), (std::vector<std::string>{"Anna", "Storgatan 1", "Cecilia"}));
  EXPECT_EQ(printer.drawings.front().kind, platform::Drawing::kBegin);
  EXPECT_EQ(printer.drawings.back().kind, platform::Drawing::kEnd);
  EXPECT_EQ(printer.Title(), "BolvikenW6:etiketter");

  // The dialog prints its text as typed, the count times; 0 starts no job.
  for (int count : {0, 2}) {
    SCOPED_TRACE(count);
    printer.drawings.clear();
    EtikettBuf.Etk = "Bo";
    TEtikettDlg dlg(nullptr);
    dlg.etikettMemo->setPlainText(QStringLiteral("Dora"));
    // The count field sets how many copies of the memo text are printed.
    dlg.countEdit->setValue(count);
    dlg.printbtnClick();
    EXPECT_EQ(PrintedTexts(), std::vector<std::string>(count, "Dora"));
    if (count == 0) {
      EXPECT_TRUE(printer.drawings.empty());
    }
    // Printing from the dialog puts the memo text into the buffer even though nothing was saved.
    EXPECT_EQ(EtikettBuf.Etk.str(), "Dora");
  }
}

TEST_F(LabelRegisterTest, ADamagedLabelFileOpensNoWindowAndNamesTheEngineError) {
  CloseEtikettFile();
  // Overwrites the index file with text so that the open fails.
  std::ofstream(dir.Path("Etikett.IX"), std::ios::trunc) << "trasig";
  int windows = 0;
  // Counts the windows shown and reports them as accepted.
  host.modal_script = [&](QDialog&) { return ++windows, 1; };
  OpenEtikettReg(nullptr);
  EXPECT_EQ(windows, 0);
  EXPECT_THAT(shell::MyMsg.str(), StartsWith("fel med Etikettfilerna: "));
  // More than 6 characters follow the prefix, so an engine message is there and not just the
  // prefix.
  EXPECT_GT(shell::MyMsg.size(), std::string("fel med Etikettfilerna: ").size() + 6);
  EXPECT_FALSE(EtikettOpen);

  // A sound file: the window, and the file closed after it.
  std::filesystem::remove(dir.Path("Etikett.IX"));
  std::filesystem::remove(dir.Path("Etikett.DAT"));
  std::filesystem::remove(dir.Path("Etikett.DIA"));
  OpenEtikettReg(nullptr);
  EXPECT_EQ(windows, 1);
  // The register closes the file again after its window.
  EXPECT_FALSE(EtikettOpen);
}

}  // namespace
}  // namespace labels
