// The label register window and the label dialog on a real label file:
// entering, changing, deleting and printing labels, the duplicate-key
// refusal, pictures, and the register's opening routine.
#include "labels/label_register.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QStatusBar>
#include <filesystem>
#include <fstream>

#include "labels/label_dialog.h"
#include "labels/label_sheet.h"
#include "labels_fixture.h"
#include "platform/printing/recording_printer.h"
#include "platform/qt_text.h"

namespace labels {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

class LabelRegisterTest : public LabelsFixture {
 protected:
  void SetUp() override {
    LabelsFixture::SetUp();
    previous_ = platform::SetPrinterObject(&printer);
    config::ProgramIdent = "BolvikenW6";
    config::DefaultEtikettInst(1);
    OpenEtikettFile();
    ASSERT_TRUE(EtikettOpen);
  }
  void TearDown() override {
    TEtikettDlg::pictureChooser = savedChooser_;
    platform::SetPrinterObject(previous_);
    LabelsFixture::TearDown();
  }

  // Plays the label dialog: types `text` and presses OK; when OK is refused
  // the refusal is kept and the dialog is cancelled.
  void TypeAndOk(const std::string& text) {
    host.modal_script = [this, text](QDialog& d) {
      auto& dlg = dynamic_cast<TEtikettDlg&>(d);
      dlg.etikettMemo->setPlainText(QString::fromUtf8(text.c_str()));
      dlg.okButtonClick();
      if (dlg.result() == QDialog::Accepted) return 1;
      refusal = dlg.StatusText().toStdString();
      dlg.cancelButtonClick();
      return 0;
    };
  }

  std::vector<std::string> Lines(TEEtikettRegForm& reg) {
    std::vector<std::string> out;
    for (int i = 0; i < reg.LineCount(); ++i) out.push_back(reg.LineText(i));
    return out;
  }

  void SelectAll(TEEtikettRegForm& reg) {
    for (int i = 0; i < reg.LineCount(); ++i) reg.ERegListBox->item(i)->setSelected(true);
  }

  std::vector<std::string> PrintedTexts() const {
    std::vector<std::string> out;
    for (const platform::Drawing* d : printer.Texts())
      if (d->text != "  ") out.push_back(d->text);
    return out;
  }

  platform::RecordingPrinter printer;
  std::string refusal;

 private:
  platform::Printer* previous_ = nullptr;
  std::function<QString(QWidget*, const QString&)> savedChooser_ = TEtikettDlg::pictureChooser;
};

TEST_F(LabelRegisterTest, LabelsEnteredAreListedByTheirFirstLineAndDuplicatesAreRefused) {
  const std::string thirty(30, 'A');
  struct Step {
    const char* what;
    std::string text;
    bool stored;
  };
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
    refusal.clear();
    host.tones.clear();
    const int before = reg.LineCount();
    TypeAndOk(s.text);
    reg.ERegFrameDlgnewbtnClick();
    EXPECT_EQ(reg.LineCount(), before + (s.stored ? 1 : 0));
    if (!s.stored) {
      EXPECT_THAT(refusal, StartsWith("Etiketten finns redan registrerad. \""));
      EXPECT_THAT(refusal, HasSubstr("\" Måste vara unik."));
      EXPECT_EQ(host.tones.size(), 1u);
    }
  }
  EXPECT_EQ(Lines(reg), (std::vector<std::string>{thirty, "Anna Andersson", "XXX"}));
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
  EXPECT_TRUE(refusal.empty()) << refusal;
  // Changing it to the other label's name is refused.
  TypeAndOk("Bo");
  reg.ERegFrameDlgchangebtnClick();
  EXPECT_THAT(refusal, StartsWith("Etiketten finns redan registrerad."));
  EXPECT_EQ(Lines(reg), (std::vector<std::string>{"Anna", "Bo"}));
  EXPECT_EQ(FindEtikett("Anna"), reg.LineRec(0).rec);
  std::int32_t rc = reg.LineRec(0).rec;
  bool exst = false, end = false;
  EtikettFixt(isam::RcRtn, "", rc, exst, end);
  EXPECT_EQ(EtikettBuf.Etk.str(), "Anna\r\nrad 2");

  // A picture chosen and then cancelled: the old text stays, in the buffer
  // and in the file.
  test_support::TempDir pics("bolviken-pics");
  const std::string png = pics.Path("logo.png");
  QImage(30, 30, QImage::Format_RGB32).save(QString::fromStdString(png));
  TEtikettDlg::pictureChooser = [&](QWidget*, const QString&) {
    return QString::fromStdString(png);
  };
  std::string shown;
  host.modal_script = [&](QDialog& d) {
    auto& dlg = dynamic_cast<TEtikettDlg&>(d);
    dlg.pictureAreaClick();
    shown = platform::ToWin(dlg.etikettMemo->toPlainText()).bytes();
    EXPECT_FALSE(dlg.pictureArea->pixmap().isNull());
    dlg.cancelButtonClick();
    return dlg.result();
  };
  reg.ERegFrameDlgchangebtnClick();
  EXPECT_EQ(shown, "BITMAP" + png);
  EtikettFixt(isam::RcRtn, "", rc, exst, end);
  EXPECT_EQ(EtikettBuf.Etk.str(), "Anna\r\nrad 2");
  EXPECT_EQ(FindEtikett("Anna"), rc);
}

TEST_F(LabelRegisterTest, APictureThatCannotBeShownIsSaidInTheStatusLine) {
  test_support::TempDir pics("bolviken-pics");
  const std::string bad = pics.Path("trasig.png");
  std::ofstream(bad) << "ingen bild";
  struct Case {
    std::string etk;
    std::string status;
    std::size_t beeps;
  };
  const Case cases[] = {
      {"BITMAP" + pics.Path("saknas.png"), "kan ej ladda filen \"" + pics.Path("saknas.png") + "\"",
       1},
      {"BITMAP" + bad, "kan ej ladda filen \"" + bad + "\"", 0},
  };
  for (const Case& c : cases) {
    host.tones.clear();
    EtikettBuf.Etk = c.etk;
    TEtikettDlg dlg(nullptr);
    EXPECT_EQ(dlg.StatusText().toStdString(), c.status);
    EXPECT_EQ(host.tones.size(), c.beeps);
    EXPECT_EQ(platform::ToWin(dlg.etikettMemo->toPlainText()).bytes(), c.etk);
  }
}

TEST_F(LabelRegisterTest, TheMemoKeeps240CharactersALineBreakCountingTwo) {
  TEtikettDlg dlg(nullptr);
  dlg.etikettMemo->setPlainText(QString(120, QLatin1Char('a')) + QLatin1Char('\n') +
                                QString(200, QLatin1Char('b')));
  EXPECT_EQ(dlg.MemoText(), std::string(120, 'a') + "\r\n" + std::string(118, 'b'));
  EXPECT_EQ(dlg.etikettMemo->toPlainText().size(), 239);
}

TEST_F(LabelRegisterTest, DeletingThreeLabelsLeavesTheLastOnesMessage) {
  TEEtikettRegForm reg(nullptr);
  for (const char* t : {"Cecilia", "Anna\nrad", "Bo"}) {
    TypeAndOk(t);
    reg.ERegFrameDlgnewbtnClick();
  }
  SelectAll(reg);
  EXPECT_EQ(reg.EraseEntry(), 1);
  EXPECT_EQ(reg.LineCount(), 0);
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
    dlg.countEdit->setValue(count);
    dlg.printbtnClick();
    EXPECT_EQ(PrintedTexts(), std::vector<std::string>(count, "Dora"));
    if (count == 0) {
      EXPECT_TRUE(printer.drawings.empty());
    }
    EXPECT_EQ(EtikettBuf.Etk.str(), "Dora");
  }
}

TEST_F(LabelRegisterTest, ADamagedLabelFileOpensNoWindowAndNamesTheEngineError) {
  CloseEtikettFile();
  std::ofstream(dir.Path("Etikett.IX"), std::ios::trunc) << "trasig";
  int windows = 0;
  host.modal_script = [&](QDialog&) { return ++windows, 1; };
  OpenEtikettReg(nullptr);
  EXPECT_EQ(windows, 0);
  EXPECT_THAT(shell::MyMsg.str(), StartsWith("fel med Etikettfilerna: "));
  EXPECT_GT(shell::MyMsg.size(), std::string("fel med Etikettfilerna: ").size() + 6);
  EXPECT_FALSE(EtikettOpen);

  // A sound file: the window, and the file closed after it.
  std::filesystem::remove(dir.Path("Etikett.IX"));
  std::filesystem::remove(dir.Path("Etikett.DAT"));
  std::filesystem::remove(dir.Path("Etikett.DIA"));
  OpenEtikettReg(nullptr);
  EXPECT_EQ(windows, 1);
  EXPECT_FALSE(EtikettOpen);
}

}  // namespace
}  // namespace labels
