#include "regform/register_dialog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <map>

#include "base/codepage.h"
#include "base/messages.h"
#include "config/konfig.h"
#include "isam/engine.h"
#include "platform/printing/printer.h"
#include "platform/printing/recording_printer.h"
#include "registers/tool_tip_colour.h"
#include "shell/frame.h"
#include "support/global_state.h"
#include "support/recording_host.h"

namespace regform {
namespace {

// A register over an in-memory file whose hooks record their calls. Records
// are numbered from 1; key order is record-number order; a record whose text
// is "<deleted>" is a deleted one, which NextRtn passes as not existing.
class TestRegister : public TERegFormDlg {
 public:
  explicit TestRegister(std::map<std::int32_t, std::string> records, bool full = false)
      : TERegFormDlg(nullptr), file(std::move(records)), full_(full) {
    setWindowTitle(QStringLiteral("Testregister"));
    FormCreate();
  }

  allStrng FormRegStr() override { return current; }
  bool CheckBeforeAdding() override {
    calls.push_back("CheckBeforeAdding");
    return full_;
  }
  void DoTheDialog(bool add, int ix, std::int32_t rec) override {
    calls.push_back("DoTheDialog");
    DoTheDialogJob1(add, rec);
    if (dialog_answer == QDialog::Accepted) current = dialog_text;
    DoTheDialogJob2(add, ix, dialog_answer, rec);
  }
  void FixtSelect(isam::FixtRtnTypes rtn, std::string_view, std::int32_t& rc, bool& exst,
                  bool& fileEnd) override {
    calls.push_back("FixtSelect:" + std::to_string(rtn));
    if (rtn == isam::ClearRtn) {
      cursor = file.begin();
      rc = 0;
      exst = false;
      fileEnd = true;
      return;
    }
    if (rtn == isam::NextRtn) {
      fileEnd = cursor == file.end();
      exst = !fileEnd;
      if (exst) {
        rc = cursor->first;
        current = cursor->second;
        exst = current != "<deleted>";
        ++cursor;
      }
      return;
    }
    auto it = file.find(rc);
    exst = it != file.end();
    fileEnd = false;
    if (exst) current = it->second;
  }
  void PutRecSelect(std::int32_t dRec) override {
    calls.push_back("PutRecSelect:" + std::to_string(dRec));
  }
  void AddRecSelect(bool recs, std::int32_t& dRec) override {
    calls.push_back("AddRecSelect:" + std::to_string(recs));
    if (refuse_error >= 0) {
      // The file refuses the new record and gives its number back.
      isam::IsamSuccess = false;
      isam::IsamError = refuse_error;
      dRec = 0;
      if (refuse_error == 0) {
        shell::MyMsg = "Maxantalet [2000] uppn\xE5tt. Kan ej addera!";
        shell::MsgNr(shell::kStatus + shell::kOwnText);
      }
      return;
    }
    if (recs) dRec = file.empty() ? 1 : file.rbegin()->first + 1;
    file[dRec] = current;
    isam::IsamSuccess = true;
  }
  void DelRecSelect(isam::FixtRtnTypes, std::string_view, std::int32_t dRec, bool recs) override {
    calls.push_back("DelRecSelect:" + std::to_string(dRec) + ":" + std::to_string(recs));
    if (recs) file.erase(dRec);
    isam::IsamSuccess = true;
  }

  void Select(std::initializer_list<int> rows) {
    ERegListBox->clearSelection();
    for (int r : rows) ERegListBox->item(r)->setSelected(true);
  }
  std::vector<std::string> Lines() const {
    std::vector<std::string> out;
    for (int i = 0; i < LineCount(); ++i) out.push_back(LineText(i));
    return out;
  }

  std::map<std::int32_t, std::string> file;
  std::map<std::int32_t, std::string>::iterator cursor;
  std::string current;
  std::vector<std::string> calls;
  int dialog_answer = QDialog::Accepted;
  std::string dialog_text;
  // At 0 or above, AddRecSelect fails with that engine error (0: the hook's
  // own refusal, which has shown its message already).
  int refuse_error = -1;

 private:
  bool full_;
};

class RegFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shell::MyMsg = "";
    shell::LastShownMsg = "";
  }
  test_support::GlobalState state;
  test_support::RecordingHost host;
};

TEST_F(RegFormTest, WindowTextsAndEmptyRegister) {
  TestRegister reg({});
  EXPECT_EQ(reg.newbtn->text(), QStringLiteral("&Ny"));
  EXPECT_EQ(reg.changebtn->text(), QString::fromUtf8("&Ändra"));
  EXPECT_EQ(reg.deletebtn->text(), QStringLiteral("&Radera"));
  EXPECT_EQ(reg.printbtn->text(), QStringLiteral("S&kriv"));
  EXPECT_EQ(reg.closebtn->text(), QString::fromUtf8("&Stäng"));
  EXPECT_EQ(reg.changebtn->toolTip(), QString::fromUtf8("ändra den valda  registerposten"));
  EXPECT_TRUE(reg.closebtn->isDefault());
  EXPECT_EQ(reg.ERegListBox->selectionMode(), QAbstractItemView::ExtendedSelection);
  EXPECT_EQ(reg.LineCount(), 0);

  // Change, delete and print do nothing on an empty list.
  reg.calls.clear();
  reg.ERegFrameDlgchangebtnClick();
  EXPECT_EQ(reg.EraseEntry(), 2);
  reg.ERegFrameDlgprintbtnClick();
  EXPECT_TRUE(reg.calls.empty());
  // Escape closes with the OK result.
  reg.reject();
  EXPECT_EQ(reg.result(), QDialog::Accepted);
}

// The list is coloured like tool tips, as the record dialogs' read-only
// fields are: the colour the style gives tool tips, in every state.
TEST_F(RegFormTest, ListHasTheToolTipBackground) {
  const registers::TestToolTipColour tipColour;
  TestRegister reg({});
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    EXPECT_EQ(reg.ERegListBox->palette().color(group, QPalette::Base),
              registers::kTestToolTipColour)
        << group;
}

TEST_F(RegFormTest, LoadsLiveRecordsSortedByText) {
  // Text order differs from record order, and a deleted record stands
  // between live ones.
  TestRegister reg({{1, "c"}, {2, "a"}, {3, "<deleted>"}, {4, "b"}});
  EXPECT_EQ(reg.Lines(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(reg.LineRec(0).rec, 2);
  EXPECT_EQ(reg.LineRec(1).rec, 4);
  EXPECT_EQ(reg.LineRec(2).rec, 1);
  EXPECT_EQ(reg.calls.front(), "FixtSelect:4");  // ClearRtn first
}

TEST_F(RegFormTest, AddSelectsOnlyTheNewLineAndCancelStoresNothing) {
  TestRegister reg({{1, "0001"}, {3, "0003"}});
  reg.Select({0, 1});
  reg.dialog_text = "0002";
  reg.calls.clear();
  reg.ERegFrameDlgnewbtnClick();
  EXPECT_EQ(reg.calls,
            (std::vector<std::string>{"CheckBeforeAdding", "DoTheDialog", "AddRecSelect:1"}));
  EXPECT_EQ(reg.Lines(), (std::vector<std::string>{"0001", "0002", "0003"}));
  EXPECT_EQ(reg.SelectedCount(), 1);
  EXPECT_TRUE(reg.LineSelected(1));
  EXPECT_EQ(reg.LineRec(1).rec, 4);

  reg.dialog_answer = QDialog::Rejected;
  reg.calls.clear();
  reg.ERegFrameDlgnewbtnClick();
  EXPECT_EQ(reg.calls, (std::vector<std::string>{"CheckBeforeAdding", "DoTheDialog"}));
  EXPECT_EQ(reg.LineCount(), 3);
  EXPECT_EQ(reg.file.size(), 3u);
}

// A new record the file does not take gets no line, and the list keeps its
// selection; the status line gives the engine's reason, or keeps the hook's
// own message when the hook refused it itself.
TEST_F(RegFormTest, ARecordTheFileRefusesGetsNoLine) {
  struct Case {
    const char* what;
    int error;
    std::string status;
  };
  const Case cases[] = {
      {"the engine refuses", 10230, "posten sparades ej: 10230 "},
      {"the hook refuses with its own message", 0, "Maxantalet [2000]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestRegister reg({{1, "0001"}, {3, "0003"}});
    reg.Select({1});
    reg.dialog_text = "0002";
    reg.refuse_error = c.error;
    reg.ERegFrameDlgnewbtnClick();
    EXPECT_EQ(reg.Lines(), (std::vector<std::string>{"0001", "0003"}));
    EXPECT_EQ(reg.SelectedCount(), 1);
    EXPECT_TRUE(reg.LineSelected(1));
    EXPECT_EQ(reg.file.size(), 2u);
    EXPECT_THAT(reg.StatusText().toStdString(), ::testing::StartsWith(c.status));
  }
}

TEST_F(RegFormTest, ChangeEditsTheFirstSelectedLineAndCancelStillRewrites) {
  TestRegister reg({{1, "0001 a"}, {2, "0002 b"}, {3, "0003 c"}});
  reg.Select({2, 1});
  reg.dialog_text = "0009 b";  // the changed line sorts last
  reg.calls.clear();
  reg.ERegFrameDlgchangebtnClick();
  EXPECT_EQ(reg.calls, (std::vector<std::string>{"FixtSelect:5", "DoTheDialog", "DelRecSelect:2:0",
                                                 "AddRecSelect:0"}));
  EXPECT_EQ(reg.Lines(), (std::vector<std::string>{"0001 a", "0003 c", "0009 b"}));
  EXPECT_EQ(reg.LineRec(2).rec, 2);
  // The other selected line stays selected.
  EXPECT_TRUE(reg.LineSelected(1));
  EXPECT_TRUE(reg.LineSelected(2));

  reg.dialog_answer = QDialog::Rejected;
  reg.Select({0});
  reg.calls.clear();
  reg.ERegFrameDlgchangebtnClick();
  EXPECT_EQ(reg.calls, (std::vector<std::string>{"FixtSelect:5", "DoTheDialog", "DelRecSelect:1:0",
                                                 "AddRecSelect:0"}));
  EXPECT_EQ(reg.Lines(), (std::vector<std::string>{"0001 a", "0003 c", "0009 b"}));
}

TEST_F(RegFormTest, DeleteRemovesSelectedLinesWhoseRecordsExist) {
  TestRegister reg({{1, "0001"}, {2, "0002"}, {3, "0003"}, {4, "0004"}});
  reg.file.erase(3);  // gone from the file behind the list's back
  reg.Select({0, 2, 3});
  EXPECT_EQ(reg.EraseEntry(), 1);
  EXPECT_EQ(reg.Lines(), (std::vector<std::string>{"0002", "0003"}));
  EXPECT_FALSE(reg.LineSelected(1));  // kept and deselected
  EXPECT_EQ(reg.file.size(), 1u);
}

TEST_F(RegFormTest, FullRegisterRefusesWithABeep) {
  TestRegister reg({{1, "0001"}}, /*full=*/true);
  reg.calls.clear();
  reg.ERegFrameDlgnewbtnClick();
  EXPECT_EQ(reg.calls, (std::vector<std::string>{"CheckBeforeAdding"}));
  EXPECT_EQ(host.tones, (std::vector<std::pair<int, int>>{{440, 100}}));
  EXPECT_EQ(reg.StatusText(), QString::fromUtf8("maxantalet uppnått kan ej addera registerpost!"));
}

TEST_F(RegFormTest, StatusLineCountsLinesAndSelection) {
  TestRegister reg({{1, "1"}, {2, "2"}, {3, "3"}, {4, "4"}, {5, "5"}});
  reg.Select({1, 3});
  reg.ERegListBoxClick();
  EXPECT_EQ(reg.StatusText(), QStringLiteral("   5 [   2]"));
  // A status message left by a hook shows once.
  shell::MyMsg = "Kartong raderad";
  reg.EraseEntry();
  EXPECT_EQ(reg.StatusText(), QStringLiteral("Kartong raderad"));
}

TEST_F(RegFormTest, StatusLineFollowsTheKeyboardSelection) {
  TestRegister reg({{1, "1"}, {2, "2"}, {3, "3"}, {4, "4"}, {5, "5"}});
  reg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&reg));
  reg.ERegListBox->setFocus();
  struct Step {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    const char* status;
  };
  for (Step s : {Step{Qt::Key_Down, Qt::NoModifier, "   5 [   1]"},
                 Step{Qt::Key_Down, Qt::ShiftModifier, "   5 [   2]"},
                 Step{Qt::Key_End, Qt::ShiftModifier, "   5 [   4]"},
                 Step{Qt::Key_Up, Qt::NoModifier, "   5 [   1]"},
                 Step{Qt::Key_Space, Qt::ControlModifier, "   5 [   0]"},
                 Step{Qt::Key_A, Qt::ControlModifier, "   5 [   5]"}}) {
    QTest::keyClick(reg.ERegListBox, s.key, s.mods);
    EXPECT_EQ(reg.StatusText(), QString::fromLatin1(s.status)) << s.key;
  }
}

// Installs a recording printer for one test.
struct UsePrinter {
  explicit UsePrinter(platform::RecordingPrinter* p) : previous(platform::SetPrinterObject(p)) {}
  ~UsePrinter() { platform::SetPrinterObject(previous); }
  platform::Printer* previous;
};

int Count(const platform::RecordingPrinter& p, platform::Drawing::Kind kind) {
  int n = 0;
  for (const platform::Drawing& d : p.drawings) n += d.kind == kind ? 1 : 0;
  return n;
}

TEST_F(RegFormTest, PrintsSelectedLinesInListOrderOnTheReportPrinter) {
  platform::RecordingPrinter printer;
  UsePrinter use(&printer);
  TestRegister reg({{1, "0001 Liten"}, {2, "0002 Mellan"}, {3, "0003 Stor"}});
  reg.Select({2, 0});
  reg.ERegFrameDlgprintbtnClick();
  std::vector<std::string> texts;
  for (const platform::Drawing* d : printer.Texts()) texts.push_back(d->text);
  auto find = [&](const std::string& t) {
    for (std::size_t i = 0; i < texts.size(); ++i) {
      if (texts[i] == t) return static_cast<int>(i);
    }
    return -1;
  };
  ASSERT_GE(find("0001 Liten"), 0);
  EXPECT_GT(find("0003 Stor"), find("0001 Liten"));
  EXPECT_EQ(find("0002 Mellan"), -1);
  EXPECT_GE(find(": Testregister"), 0);  // the heading: main window caption, ": ", caption
  EXPECT_EQ(Count(printer, platform::Drawing::kBegin), 1);
  EXPECT_EQ(Count(printer, platform::Drawing::kEnd), 1);
  // This printer wrote no file: nothing is said about one.
  EXPECT_FALSE(reg.statusBar->currentMessage().contains(QStringLiteral("sparad")));

  // A printer that writes a file: the status line names it under the home folder.
  platform::RecordingPrinter pdf;
  pdf.written_file = (QDir::homePath() + QStringLiteral("/Dokument/lista.pdf")).toStdString();
  UsePrinter usePdf(&pdf);
  reg.ERegFrameDlgprintbtnClick();
  EXPECT_EQ(reg.statusBar->currentMessage(), QStringLiteral("sparad som ~/Dokument/lista.pdf"));

  // Nothing selected: no report is begun or ended.
  platform::RecordingPrinter idle;
  UsePrinter useIdle(&idle);
  reg.ERegListBox->clearSelection();
  reg.ERegFrameDlgprintbtnClick();
  EXPECT_TRUE(idle.drawings.empty());
}

// The mouse resting on a button leaves the message in view: the button's
// hint goes to the hint line above the status line.
TEST_F(RegFormTest, AHintNeverHidesTheMessage) {
  TestRegister reg({{1, "0001"}}, /*full=*/true);
  reg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&reg));
  reg.ERegFrameDlgnewbtnClick();  // refused: the register is full
  const QString refusal = QString::fromUtf8("maxantalet uppnått kan ej addera registerpost!");
  ASSERT_EQ(reg.StatusText(), refusal);
  QTest::mouseMove(reg.newbtn, reg.newbtn->rect().center());
  EXPECT_EQ(reg.StatusText(), refusal);
  EXPECT_EQ(reg.statusLine->text(), refusal);
  EXPECT_EQ(reg.hintField->text(), QString::fromUtf8("lägg in en ny registerpost"));
  QTest::mouseMove(reg.changebtn, reg.changebtn->rect().center());
  EXPECT_EQ(reg.hintField->text(), QString::fromUtf8("ändra den valda  registerposten"));
  EXPECT_EQ(reg.statusLine->text(), refusal);
}

// A long message, such as the file a list was printed to, is shown whole at
// every scale: the status line takes as many lines as it needs.
TEST_F(RegFormTest, ALongMessageIsShownWhole) {
  const std::string message =
      "sparad som ~/Dokument/BolvikenW6/text/bolviken_paketregister_2026-12-14_16-20-31.pdf "
      "i mappen f\xF6r utskrifter";
  for (int zoom : {100, 150}) {
    SCOPED_TRACE(zoom);
    shell::FormScale = static_cast<std::int16_t>(zoom);
    {
      TestRegister reg({{1, "0001"}});
      reg.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&reg));
      shell::MyMsg = message;
      shell::LastShownMsg = "";
      reg.EraseEntry();  // shows the message left by a hook
      QCoreApplication::processEvents();
      const QLabel* line = reg.statusLine;
      ASSERT_EQ(reg.StatusText().toStdString(), platform::Win1252ToUtf8(Win1252View(message)));
      EXPECT_EQ(line->text(), reg.StatusText());
      EXPECT_TRUE(line->isVisible());
      EXPECT_LE(line->heightForWidth(line->width()), line->height());
      EXPECT_TRUE(reg.rect().contains(line->geometry()));
    }
  }
  shell::FormScale = 100;
}

}  // namespace
}  // namespace regform
