// The three giro form dialogs over a real giro file, opened from the giro
// register: entering and changing forms, the refusals of "ok" (duplicate
// payee and littera, the mod-10 check), the limits, "avbryt" and "utskrift".
#include "giro/giro_form_dialog.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <functional>
#include <memory>
#include <vector>

#include "giro/bankgiro_dialog.h"
#include "giro/giro_register.h"
#include "giro/plusgiro_dialog.h"
#include "giro/postgiro_dialog.h"
#include "giro_fixture.h"
#include "platform/printing/recording_printer.h"
#include "platform/qt_text.h"

namespace giro {
namespace {

struct Input {
  const char* giro = "";
  const char* payee = "";
  const char* littera = "";
  const char* account = "";
  int amount = 0;
};

class GiroDialogTest : public GiroFixture {
 protected:
  void SetUp() override {
    GiroFixture::SetUp();
    previous_ = platform::SetPrinterObject(&printer);
    config::ProgramIdent = "BolvikenW6";
    config::DefaultEtikettInst(10);
  }
  void TearDown() override {
    platform::SetPrinterObject(previous_);
    GiroFixture::TearDown();
  }

  // Plays the form dialog: fills it with `in` and presses "ok"; when "ok"
  // is refused the refusal is kept and the dialog cancelled.
  void FillAndOk(const Input& in) {
    host.modal_script = [this, in](QDialog& d) {
      auto& dlg = dynamic_cast<TGiroFormDlg&>(d);
      dlg.giroEdit->setText(QString::fromUtf8(in.giro));
      dlg.payeeEdit->setText(QString::fromUtf8(in.payee));
      dlg.litteraEdit->setText(QString::fromUtf8(in.littera));
      dlg.accountEdit->setText(QString::fromUtf8(in.account));
      dlg.amountSpin->setValue(in.amount);
      dlg.okButtonClick();
      if (dlg.result() == QDialog::Accepted) return 1;
      refusal = dlg.StatusText().toStdString();
      dlg.cancelButtonClick();
      return 0;
    };
  }

  static void Select(TEGiroRegForm& reg, const std::string& line) {
    reg.ERegListBox->clearSelection();
    for (int i = 0; i < reg.LineCount(); ++i) {
      if (reg.LineText(i) != line) continue;
      reg.ERegListBox->setCurrentRow(i);
      reg.ERegListBox->item(i)->setSelected(true);
    }
  }

  static std::vector<std::string> Lines(TEGiroRegForm& reg) {
    std::vector<std::string> out;
    for (int i = 0; i < reg.LineCount(); ++i) out.push_back(reg.LineText(i));
    return out;
  }

  platform::RecordingPrinter printer;
  std::string refusal;

 private:
  platform::Printer* previous_ = nullptr;
};

TEST_F(GiroDialogTest, EachKindOpensItsOwnDialog) {
  struct Case {
    Tgirotyp kind;
    const char* object_name;
    const char* caption;
    bool reference;
    int amount_max;
    bool giro_big;  // the giro number in the setting's font "stor"
  };
  const Case cases[] = {
      {plusgiro, "TplusgiroDlg", "plusgiroblankett", false, 999999, false},
      {postgiro, "TpostgiroDlg", "postgiroblankett", true, 9999, true},
      {bankgiro, "TbankgiroDlg", "bankgiro", false, 999999, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    OpenGiroFile(c.kind);
    ASSERT_TRUE(GiroOpen);
    TEGiroRegForm reg(nullptr, c.kind);
    bool shown = false;
    host.modal_script = [&](QDialog& d) {
      shown = true;
      auto& dlg = dynamic_cast<TGiroFormDlg&>(d);
      EXPECT_EQ(dlg.objectName().toStdString(), c.object_name);
      EXPECT_EQ(dlg.windowTitle().toStdString(), c.caption);
      EXPECT_EQ(dlg.girokd, c.kind);
      EXPECT_EQ(dlg.referenceEdit != nullptr, c.reference);
      EXPECT_EQ(dlg.amountSpin->maximum(), c.amount_max);
      EXPECT_EQ(dlg.amountSpin->singleStep(), 5);
      EXPECT_EQ(dlg.copiesSpin->minimum(), 1);
      EXPECT_EQ(dlg.copiesSpin->maximum(), 99);
      EXPECT_EQ(dlg.giroEdit->maxLength(), 30);
      EXPECT_EQ(dlg.litteraEdit->maxLength(), 2);
      // The receiver's side in "stor", the payer's in "mellan".
      const QFont big = dlg.payeeEdit->font();
      EXPECT_NE(dlg.accountEdit->font(), big);
      EXPECT_EQ(dlg.litteraEdit->font(), big);
      EXPECT_EQ(dlg.amountSpin->font(), big);
      EXPECT_EQ(dlg.giroEdit->font() == big, c.giro_big);
      EXPECT_EQ(dlg.messageMemo->font(), dlg.accountEdit->font());
      EXPECT_EQ(dlg.addressMemo->font(), dlg.accountEdit->font());
      if (dlg.referenceEdit != nullptr) {
        EXPECT_EQ(dlg.referenceEdit->font(), big);
      }
      EXPECT_NE(dlg.findChild<QGroupBox*>("GroupBox1"), nullptr);
      EXPECT_EQ(dlg.findChild<QGroupBox*>("GroupBox1")->title().toStdString(), "kopior");
      // An amount above the kind's limit stays at the limit.
      dlg.amountSpin->setValue(1000000);
      EXPECT_EQ(dlg.amountSpin->value(), c.amount_max);
      return 0;
    };
    reg.ERegFrameDlgnewbtnClick();
    EXPECT_TRUE(shown);
    CloseGiroFile();
  }
  // postgiro1 and bankgiro1 have no dialog.
  OpenGiroFile(bankgiro1);
  ASSERT_TRUE(GiroOpen);
  TEGiroRegForm reg(nullptr, bankgiro1);
  host.modal_script = [](QDialog&) -> int {
    ADD_FAILURE() << "no dialog expected";
    return 0;
  };
  reg.ERegFrameDlgnewbtnClick();
  EXPECT_EQ(reg.LineCount(), 0);
}

TEST_F(GiroDialogTest, OkRefusesDuplicatesAndBadGiroNumbers) {
  OpenGiroFile(bankgiro);
  ASSERT_TRUE(GiroOpen);
  TEGiroRegForm reg(nullptr, bankgiro);
  struct Step {
    const char* what;
    Input in;
    const char* refusal;  // nullptr: stored
  };
  const Step steps[] = {
      {"empty numbers pass", {"", "Elverket", "A1", ""}, nullptr},
      {"the same payee and littera",
       {"", "Elverket", "A1", ""},
       "Mottagare och littera finns redan registrerad. \"Elverket_A1\" Måste vara unik."},
      {"the same payee without littera", {"123-4566", "Elverket", "", ""}, nullptr},
      {"a giro number failing mod 10", {"123-4567", "Tele", "", ""}, "fel på gironummer"},
      {"an own account failing mod 10", {"", "Tele", "", "5555-5552"}, "fel på gironummer"},
      {"letters and blanks are not digits", {"12 3-45x66", "Tele", "", "5555 5551"}, nullptr},
      {"an empty payee is stored as XXX", {"", "", "", ""}, nullptr},
      {"a second empty payee is a duplicate of XXX",
       {"", "", "", ""},
       "Mottagare och littera finns redan registrerad. \"XXX\" Måste vara unik."},
      {"so is a payee typed as XXX",
       {"", "XXX", "", ""},
       "Mottagare och littera finns redan registrerad. \"XXX\" Måste vara unik."},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    refusal.clear();
    host.tones.clear();
    const int before = reg.LineCount();
    FillAndOk(s.in);
    reg.ERegFrameDlgnewbtnClick();
    if (s.refusal == nullptr) {
      EXPECT_EQ(reg.LineCount(), before + 1);
      EXPECT_TRUE(refusal.empty()) << refusal;
    } else {
      EXPECT_EQ(reg.LineCount(), before);
      EXPECT_EQ(refusal, s.refusal);
      EXPECT_EQ(host.tones, (std::vector<std::pair<int, int>>{{440, 100}}));
    }
  }
  // Every stored form is listed, and nothing else is stored.
  EXPECT_EQ(Lines(reg),
            (std::vector<std::string>{"................ Elverket_A1", "................ XXX",
                                      "12 3-45x66...... Tele", "123-4566........ Elverket"}));
  EXPECT_EQ(isam::UsedRecs(GiroFB), 4);
}

TEST_F(GiroDialogTest, ChangingAFormKeepsItsKeyAndCancelRestoresIt) {
  OpenGiroFile(plusgiro);
  ASSERT_TRUE(GiroOpen);
  TEGiroRegForm reg(nullptr, plusgiro);
  FillAndOk({"123-4566", "Elverket", "A1", "", 150});
  reg.ERegFrameDlgnewbtnClick();
  FillAndOk({"", "Tele", "", "", 0});
  reg.ERegFrameDlgnewbtnClick();
  ASSERT_EQ(reg.LineCount(), 2);

  // Changed without changing payee and littera: no duplicate.
  Select(reg, "123-4566........ Elverket_A1");
  FillAndOk({"5555-5551", "Elverket", "A1", "", 300});
  reg.ERegFrameDlgchangebtnClick();
  EXPECT_TRUE(refusal.empty()) << refusal;
  EXPECT_EQ(Lines(reg),
            (std::vector<std::string>{"................ Tele", "5555-5551....... Elverket_A1"}));
  ASSERT_NE(FindGiro("Elverket_A1"), 0);
  EXPECT_EQ(GiroBuf.AttBetala.str(), "300");

  // Changed to another form's key: refused, and the form stays as it was.
  Select(reg, "5555-5551....... Elverket_A1");
  FillAndOk({"", "Tele", "", "", 0});
  reg.ERegFrameDlgchangebtnClick();
  EXPECT_NE(refusal.find("\"Tele\""), std::string::npos) << refusal;
  EXPECT_EQ(Lines(reg),
            (std::vector<std::string>{"................ Tele", "5555-5551....... Elverket_A1"}));
  std::int32_t rc = FindGiro("Elverket_A1");
  bool exst = false, end = false;
  GiroFixt(isam::RcRtn, "", rc, exst, end);
  ASSERT_TRUE(exst);
  EXPECT_EQ(GiroBuf.TillG.str(), "5555-5551");
  EXPECT_EQ(GiroBuf.AttBetala.str(), "300");
}

TEST_F(GiroDialogTest, FieldsAreLoadedLimitedAndStored) {
  std::memset(&GiroBuf, 0, sizeof GiroBuf);
  SetFieldText(GiroBuf.gtxt, sizeof GiroBuf.gtxt, "Faktura\r\nmars");
  GiroBuf.Mottagare = "Elverket";
  GiroBuf.Referens = "R7";
  GiroBuf.AttBetala = "12x";  // not a whole number: shown as 0
  TpostgiroDlg dlg(nullptr, postgiro);
  EXPECT_EQ(dlg.messageMemo->toPlainText().toStdString(), "Faktura\nmars");
  EXPECT_EQ(dlg.referenceEdit->text().toStdString(), "R7");
  EXPECT_EQ(dlg.amountSpin->value(), 0);

  // Pasted past the limits: 1201 and 321 typed, 1185 and 316 stored.
  dlg.messageMemo->setPlainText(QString(1300, QLatin1Char('m')));
  dlg.addressMemo->setPlainText(QString(100, QLatin1Char('a')) + QLatin1Char('\n') +
                                QString(300, QLatin1Char('b')));
  EXPECT_EQ(dlg.messageMemo->toPlainText().size(), 1201);
  EXPECT_EQ(dlg.addressMemo->toPlainText().size(), 320);  // the line break typed counts two
  dlg.payeeEdit->setText(QString(40, QLatin1Char('p')));
  dlg.litteraEdit->setText(QStringLiteral("ABC"));
  dlg.amountSpin->setValue(9995);
  dlg.StoreFields();
  EXPECT_EQ(FieldText(GiroBuf.gtxt, sizeof GiroBuf.gtxt), std::string(1185, 'm'));
  EXPECT_EQ(FieldText(GiroBuf.gadrtxt, sizeof GiroBuf.gadrtxt),
            std::string(100, 'a') + "\r\n" + std::string(214, 'b'));
  EXPECT_EQ(GiroBuf.Mottagare.str(), std::string(30, 'p'));
  EXPECT_EQ(GiroBuf.Lnr.str(), "AB");
  EXPECT_EQ(GiroBuf.AttBetala.str(), "9995");

  // "avbryt" puts the form back as it was.
  dlg.cancelButtonClick();
  EXPECT_EQ(dlg.result(), QDialog::Rejected);
  EXPECT_EQ(GiroBuf.Mottagare.str(), "Elverket");
  EXPECT_EQ(FieldText(GiroBuf.gtxt, sizeof GiroBuf.gtxt), "Faktura\r\nmars");
  EXPECT_EQ(GiroBuf.AttBetala.str(), "12x");
}

TEST_F(GiroDialogTest, UtskriftPrintsTheCopiesWithoutStoring) {
  OpenGiroFile(bankgiro);
  ASSERT_TRUE(GiroOpen);
  TbankgiroDlg dlg(nullptr, bankgiro);
  dlg.payeeEdit->setText(QStringLiteral("Elverket"));
  dlg.amountSpin->setValue(150);
  dlg.copiesSpin->setValue(2);
  dlg.printButtonClick();
  int payees = 0, amounts = 0;
  for (const platform::Drawing* d : printer.Texts()) {
    payees += d->text == "Elverket";
    amounts += d->text == "150";
  }
  EXPECT_EQ(payees, 2);
  EXPECT_EQ(amounts, 2);
  EXPECT_EQ(isam::UsedRecs(GiroFB), 0);
  dlg.cancelButtonClick();
  EXPECT_TRUE(GiroBuf.Mottagare.empty());
}

TEST_F(GiroDialogTest, KeysOnTheShownDialogStoreOrCancel) {
  OpenGiroFile(plusgiro);
  ASSERT_TRUE(GiroOpen);
  struct Case {
    const char* what;
    Qt::Key key;
    int result;
    const char* payee_after;
  };
  const Case cases[] = {
      {"Enter presses the default button ok", Qt::Key_Return, QDialog::Accepted, "Tele"},
      {"Escape cancels and puts the printed form back", Qt::Key_Escape, QDialog::Rejected,
       "Elverket"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::memset(&GiroBuf, 0, sizeof GiroBuf);
    GiroBuf.Mottagare = "Elverket";
    TplusgiroDlg dlg(nullptr, plusgiro);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    dlg.payeeEdit->setFocus();
    dlg.payeeEdit->selectAll();
    QTest::keyClicks(dlg.payeeEdit, QStringLiteral("Tele"));
    // Printed first: "utskrift" stores the fields, which a cancel undoes.
    dlg.printButtonClick();
    EXPECT_EQ(GiroBuf.Mottagare.str(), "Tele");
    QTest::keyClick(dlg.payeeEdit, c.key);
    EXPECT_EQ(dlg.result(), c.result);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(GiroBuf.Mottagare.str(), c.payee_after);
  }
}

}  // namespace
}  // namespace giro
