// The three giro form dialogs over a real giro file, opened from the giro
// register: entering and changing forms, the refusals of "ok" (duplicate
// payee and littera, the mod-10 check), the limits, "avbryt" and "utskrift".
#include "giro/giro_form_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTextCursor>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "giro/bankgiro_dialog.h"
#include "giro/giro_print.h"
#include "giro/giro_register.h"
#include "giro/plusgiro_dialog.h"
#include "giro/postgiro_dialog.h"
#include "giro_fixture.h"
#include "platform/printing/recording_printer.h"
#include "platform/qt_text.h"
#include "shell/frame.h"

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
      refused_field =
          dlg.focusWidget() == nullptr ? "" : dlg.focusWidget()->objectName().toStdString();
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
  std::string refused_field;  // where the focus went on a refusal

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
      // The amount steps by 5 and stops at the kind's limit.
      dlg.amountSpin->stepUp();
      EXPECT_EQ(dlg.amountSpin->value(), 5);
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
    const char* field;    // the field to mend, which gets the focus
  };
  const Step steps[] = {
      {"empty numbers pass", {"", "Elverket", "A1", ""}, nullptr, nullptr},
      {"the same payee and littera",
       {"", "Elverket", "A1", ""},
       "Mottagare och littera finns redan registrerad. \"Elverket_A1\" Måste vara unik.",
       "tillnamn1"},
      {"the same payee without littera", {"123-4566", "Elverket", "", ""}, nullptr, nullptr},
      {"a giro number failing mod 10",
       {"123-4567", "Tele", "", "5555-5552"},
       "fel på gironummer",
       "tillgiro"},
      {"an own account failing mod 10",
       {"", "Tele", "", "5555-5552"},
       "fel på gironummer",
       "frombankgiro"},
      {"letters and blanks are not digits",
       {"12 3-45x66", "Tele", "", "5555 5551"},
       nullptr,
       nullptr},
      {"an empty payee is stored as XXX", {"", "", "", ""}, nullptr, nullptr},
      {"a second empty payee is a duplicate of XXX",
       {"", "", "", ""},
       "Mottagare och littera finns redan registrerad. \"XXX\" Måste vara unik.",
       "tillnamn1"},
      {"so is a payee typed as XXX",
       {"", "XXX", "", ""},
       "Mottagare och littera finns redan registrerad. \"XXX\" Måste vara unik.",
       "tillnamn1"},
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
      EXPECT_EQ(refused_field, s.field);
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

// A plus giro form of 25000 kr in the shared plus and post giro file opens
// in the post giro dialog as stored, not at the post giro form's 9999: "ok"
// and "utskrift" refuse it, and the file keeps it, until the clerk brings it
// within the limit.
TEST_F(GiroDialogTest, AnAmountAboveTheFormsLimitIsShownAndRefused) {
  OpenGiroFile(plusgiro);
  {
    TEGiroRegForm plus(nullptr, plusgiro);
    FillAndOk({"", "Elverket", "", "", 25000});
    plus.ERegFrameDlgnewbtnClick();
    ASSERT_EQ(plus.LineCount(), 1);
  }
  CloseGiroFile();
  OpenGiroFile(postgiro);
  ASSERT_TRUE(GiroOpen);
  TEGiroRegForm reg(nullptr, postgiro);
  auto storedAmount = [] {
    std::int32_t rc = FindGiro("Elverket");
    bool exst = false, end = false;
    GiroFixt(isam::RcRtn, "", rc, exst, end);
    return exst ? GiroBuf.AttBetala.str() : std::string("-");
  };
  const std::string refused = "för stort belopp, högst 9999 kr på blanketten";
  for (const int mended : {0, 9995}) {
    SCOPED_TRACE(mended);
    host.tones.clear();
    printer.drawings.clear();
    Select(reg, "................ Elverket");
    host.modal_script = [&](QDialog& d) {
      auto& dlg = dynamic_cast<TGiroFormDlg&>(d);
      EXPECT_EQ(dlg.amountSpin->text().toStdString(), "25000");
      dlg.okButtonClick();
      EXPECT_NE(dlg.result(), QDialog::Accepted);
      EXPECT_EQ(dlg.StatusText().toStdString(), refused);
      EXPECT_EQ(dlg.focusWidget(), dlg.amountSpin);
      dlg.printButtonClick();
      EXPECT_EQ(dlg.StatusText().toStdString(), refused);
      EXPECT_TRUE(printer.Texts().empty());
      EXPECT_EQ(host.tones, (std::vector<std::pair<int, int>>{{440, 100}, {440, 100}}));
      if (mended == 0) {
        dlg.cancelButtonClick();
        return 0;
      }
      dlg.amountSpin->setValue(mended);
      dlg.okButtonClick();
      EXPECT_EQ(dlg.result(), QDialog::Accepted);
      return 1;
    };
    reg.ERegFrameDlgchangebtnClick();
    EXPECT_EQ(storedAmount(), mended == 0 ? "25000" : std::to_string(mended));
  }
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

  // Pasted past the limits: the memos keep 1185 and 316 characters as
  // stored (a line break counts two), so what they show is what is stored.
  dlg.messageMemo->setPlainText(QString(1300, QLatin1Char('m')));
  dlg.addressMemo->setPlainText(QString(100, QLatin1Char('a')) + QLatin1Char('\n') +
                                QString(300, QLatin1Char('b')));
  EXPECT_EQ(dlg.messageMemo->toPlainText().size(), 1185);
  EXPECT_EQ(dlg.addressMemo->toPlainText().size(), 315);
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

// The control of a field of the form.
QWidget* ControlOf(TGiroFormDlg& d, GiroFieldValue v) {
  switch (v) {
    case GiroFieldValue::kGtxt:
      return d.messageMemo;
    case GiroFieldValue::kGadrtxt:
      return d.addressMemo;
    case GiroFieldValue::kTillG:
      return d.giroEdit;
    case GiroFieldValue::kMottagare:
      return d.payeeEdit;
    case GiroFieldValue::kEgetKonto:
      return d.accountEdit;
    case GiroFieldValue::kReferens:
      return d.referenceEdit;
    case GiroFieldValue::kAmount:
      return d.amountSpin;
  }
  return nullptr;
}

// A control's centre in its window.
QPoint At(const QWidget* control) {
  return control->mapTo(control->window(), control->rect().center());
}

std::unique_ptr<TGiroFormDlg> MakeDialog(Tgirotyp kind) {
  switch (kind) {
    case plusgiro:
      return std::make_unique<TplusgiroDlg>(nullptr, kind);
    case postgiro:
      return std::make_unique<TpostgiroDlg>(nullptr, kind);
    default:
      return std::make_unique<TbankgiroDlg>(nullptr, kind);
  }
}

// A field's box on the printed form (dx, dy, w, h from the form's top left,
// tenths of a millimetre). A comb's `one` is the middle of the box where the
// character "5" of a one-character text prints (the amount "5" prints as
// "5.00"), worked out from the right edge of the field box by the pitch,
// each edge rounded, a half to the even neighbour:
//   plus giro amount  1135..1190 -> 1099..1154 -> 1063..1118 (".") -> 1027..1082: 1054.5
//   post giro amount  1855..1910 -> 1792..1846 -> 1728..1782, "." moves 34 -> 1694..1748: 1721
//   post giro number and reference: the field box itself, 1785..1835 and 1040..1090.
struct PrintedBox {
  GiroFieldValue value;
  int dx, dy, w, h;
  double pitch = 0;  // 0: a text box
  double one = 0;
};

std::vector<PrintedBox> PrintedBoxes(Tgirotyp kind) {
  using V = GiroFieldValue;
  switch (kind) {
    case plusgiro:
      return {{V::kGtxt, 150, 140, 900, 470},      {V::kGadrtxt, 1100, 360, 700, 220},
              {V::kTillG, 1100, 100, 370, 50},     {V::kMottagare, 1100, 185, 550, 140},
              {V::kEgetKonto, 1100, 625, 820, 55}, {V::kAmount, 1135, 780, 55, 50, 36.3, 1054.5}};
    case postgiro:
      return {{V::kReferens, 1040, 140, 50, 80, 63.5, 1065},
              {V::kGtxt, 190, 260, 900, 320},
              {V::kGadrtxt, 1170, 360, 880, 220},
              {V::kTillG, 1785, 140, 50, 80, 63.5, 1810},
              {V::kMottagare, 1170, 255, 880, 80},
              {V::kEgetKonto, 150, 700, 650, 55},
              {V::kAmount, 1855, 670, 55, 80, 63.5, 1721}};
    default:
      return {{V::kGtxt, 110, 90, 1930, 280},     {V::kGadrtxt, 110, 420, 1000, 180},
              {V::kTillG, 1180, 670, 440, 55},    {V::kMottagare, 1150, 420, 850, 180},
              {V::kEgetKonto, 110, 670, 440, 55}, {V::kAmount, 620, 670, 480, 55}};
  }
}

// What the clerk sees is where it prints: each control lies on its field's
// box at the picture's scale (a text box's control over the box, a comb's
// control ending at the cell of the last character), each box has its
// caption next to its control, texts are not cut by their controls, and
// nothing on the picture covers anything else, at the zooms the dialog is
// shown at, with the label setting's fonts and with larger ones.
TEST_F(GiroDialogTest, EveryControlLiesOnItsPrintingBoxAndNothingOverlaps) {
  struct Setting {
    int zoom;
    int big, middle;  // the fonts' heights, 0: the setting's own
  };
  const config::TEtikettInstRec own = config::EtikettInst;
  double unzoomed = 0;  // the picture's scale at zoom 100
  for (const Setting& setting : {Setting{100, 0, 0}, Setting{150, 0, 0}, Setting{100, -21, -16}}) {
    const int zoom = setting.zoom;
    shell::FormScale = static_cast<std::int16_t>(zoom);
    config::EtikettInst = own;
    if (setting.big != 0) config::EtikettInst.skrivare.stor.height = setting.big;
    if (setting.middle != 0) config::EtikettInst.skrivare.mellan.height = setting.middle;
    for (Tgirotyp kind : {plusgiro, postgiro, bankgiro}) {
      SCOPED_TRACE(testing::Message() << "kind " << int(kind) << " zoom " << zoom << " fonts "
                                      << setting.big << "/" << setting.middle);
      std::unique_ptr<TGiroFormDlg> dlg = MakeDialog(kind);
      const double s = dlg->PictureScale();
      // The picture grows with the zoom.
      if (zoom == 100) unzoomed = s;
      EXPECT_NEAR(s, unzoomed * zoom / 100, 1e-9);
      const QRectF picture(QPointF(0, 0), QSizeF(dlg->formPicture->size()));
      std::vector<QRectF> controls;
      for (const PrintedBox& f : PrintedBoxes(kind)) {
        QWidget* w = ControlOf(*dlg, f.value);
        ASSERT_NE(w, nullptr);
        SCOPED_TRACE(w->objectName().toStdString());
        ASSERT_EQ(w->parentWidget(), dlg->formPicture);
        const QRectF c(w->geometry());
        const QRectF box(f.dx * s, f.dy * s, f.w * s, f.h * s);
        EXPECT_TRUE(picture.contains(c));
        EXPECT_NEAR(c.center().y(), box.center().y(), 1.0);
        EXPECT_GE(c.height(), box.height() - 1);
        if (f.pitch == 0) {
          EXPECT_NEAR(c.left(), box.left(), 1.0);
          EXPECT_NEAR(c.right(), box.right(), 1.0);
        } else {
          // The control ends at the cell where a one-character text prints.
          EXPECT_LE(f.one * s, c.right());
          EXPECT_GE(f.one * s, c.right() - f.pitch * s);
        }
        // A line of its text fits its height.
        EXPECT_GE(c.height(), QFontMetricsF(w->font()).height()) << "text cut";
        for (const QRectF& other : controls) EXPECT_FALSE(c.intersects(other)) << "overlap";
        controls.push_back(c);
      }
      const std::vector<FormCaption>& captions = dlg->Captions();
      for (std::size_t i = 0; i < captions.size(); ++i) {
        const FormCaption& cap = captions[i];
        SCOPED_TRACE(cap.text.toStdString());
        EXPECT_TRUE(picture.contains(cap.rect));
        EXPECT_GE(cap.rect.height(), 11.0 * zoom / 100) << "too small to read";
        for (const QRectF& c : controls) EXPECT_FALSE(cap.rect.intersects(c)) << "on a control";
        for (std::size_t j = 0; j < i; ++j)
          EXPECT_FALSE(cap.rect.intersects(captions[j].rect)) << captions[j].text.toStdString();
      }
      // Each control has a caption right above or below it.
      for (const QRectF& c : controls) {
        bool captioned = false;
        for (const FormCaption& cap : captions) {
          const bool across = cap.rect.left() < c.right() && cap.rect.right() > c.left();
          const bool next = std::abs(cap.rect.bottom() - c.top()) <= 2 ||
                            std::abs(cap.rect.top() - c.bottom()) <= 2;
          captioned = captioned || (across && next);
        }
        EXPECT_TRUE(captioned) << "no caption at " << c.x() << "," << c.y();
      }
      if (zoom == 100) {
        // The dialog fits a 1280 × 1024 screen.
        EXPECT_LE(dlg->sizeHint().width(), 1280);
        EXPECT_LE(dlg->sizeHint().height(), 1000);
      }
    }
  }
}

// The hints are shown by the mouse really moving over the shown dialog: a
// control's own hint, the dialog's hint (or none) over the other fields, and
// a refusal that stays until a hint replaces it.
TEST_F(GiroDialogTest, HoveringAControlShowsItsHint) {
  const std::string amount = "ange eventuell summa att betala i hela kronor";
  const std::string littera =
      "ange ev. littera för att skilja på flera blanketter med samma betalningsmottagare";
  const std::string ok = "spara aktuell blankett i  registret och återvänd";
  const std::string print =
      "utskrift av akutell postgiroblankett till vald skrivare enligt antal kopior";
  for (Tgirotyp kind : {plusgiro, postgiro, bankgiro}) {
    SCOPED_TRACE(int(kind));
    const std::string own =
        kind == bankgiro ? "fyll i en bankgirotalong och skriv ut enligt etikettinställningarna"
                         : "";
    std::unique_ptr<TGiroFormDlg> dlg = MakeDialog(kind);
    dlg->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
    struct Step {
      QWidget* over;
      std::string shown;
    };
    const Step steps[] = {
        {dlg->amountSpin, amount}, {dlg->payeeEdit, own},   {dlg->litteraEdit, littera},
        {dlg->messageMemo, own},   {dlg->okButton, ok},     {dlg->giroEdit, own},
        {dlg->printButton, print}, {dlg->addressMemo, own}, {dlg->amountSpin, amount},
    };
    for (const Step& step : steps) {
      SCOPED_TRACE(step.over->objectName().toStdString());
      QTest::mouseMove(step.over, step.over->rect().center());
      EXPECT_EQ(dlg->StatusText().toStdString(), step.shown);
    }
    // A refusal stays while the mouse moves over fields without a hint.
    dlg->giroEdit->setText(QStringLiteral("123-4567"));
    dlg->okButtonClick();
    ASSERT_EQ(dlg->StatusText().toStdString(), "fel på gironummer");
    QTest::mouseMove(dlg->accountEdit, dlg->accountEdit->rect().center());
    QTest::mouseMove(dlg->payeeEdit, dlg->payeeEdit->rect().center());
    EXPECT_EQ(dlg->StatusText().toStdString(), "fel på gironummer");
    QTest::mouseMove(dlg->litteraEdit, dlg->litteraEdit->rect().center());
    EXPECT_EQ(dlg->StatusText().toStdString(), littera);
    dlg->cancelButtonClick();
  }
}

// Tab walks the form as it is filled in (a memo passes Tab on rather than
// taking it as text), starting at the payee; then the copies and buttons.
TEST_F(GiroDialogTest, TabWalksTheFormAsItIsFilledIn) {
  for (Tgirotyp kind : {plusgiro, postgiro, bankgiro}) {
    SCOPED_TRACE(int(kind));
    std::unique_ptr<TGiroFormDlg> dlg = MakeDialog(kind);
    dlg->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
    QApplication::setActiveWindow(dlg.get());
    std::vector<QWidget*> expected = {dlg->payeeEdit, dlg->litteraEdit, dlg->giroEdit};
    if (dlg->referenceEdit != nullptr) expected.push_back(dlg->referenceEdit);
    for (QWidget* w : std::initializer_list<QWidget*>{
             dlg->amountSpin, dlg->messageMemo, dlg->addressMemo, dlg->accountEdit, dlg->copiesSpin,
             dlg->printButton, dlg->okButton, dlg->cancelButton, dlg->payeeEdit})
      expected.push_back(w);
    std::vector<std::string> visited;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      QWidget* f = QApplication::focusWidget();
      // A spin box's focus is on its edit.
      while (f != nullptr && std::find(expected.begin(), expected.end(), f) == expected.end())
        f = f->parentWidget();
      visited.push_back(f == nullptr ? "-" : f->objectName().toStdString());
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    std::vector<std::string> names;
    for (QWidget* w : expected) names.push_back(w->objectName().toStdString());
    EXPECT_EQ(visited, names);
    EXPECT_FALSE(dlg->messageMemo->toPlainText().contains(QLatin1Char('\t')));
    dlg->cancelButtonClick();
  }
}

// Entering the amount field selects what it shows, so that an amount typed
// replaces the "0" of a new form; the clicks and keys go through the shown
// dialog's window as the window system delivers them. The click lands left
// of the "0" (in a comb, a cell left of the "0"'s cell), where a cursor
// placed by the click made 125 typed into 1250 (and 1250 into 12500, which
// the post giro form's limit would hide).
TEST_F(GiroDialogTest, TypingIntoTheAmountReplacesTheZero) {
  for (Tgirotyp kind : {plusgiro, postgiro, bankgiro}) {
    for (const bool byTab : {false, true}) {
      SCOPED_TRACE(testing::Message() << "kind " << int(kind) << (byTab ? " Tab" : " click"));
      std::unique_ptr<TGiroFormDlg> dlg = MakeDialog(kind);
      dlg->show();
      dlg->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
      QWindow* window = dlg->windowHandle();
      ASSERT_EQ(dlg->amountSpin->text().toStdString(), "0");
      auto* edit = dlg->amountSpin->findChild<QLineEdit*>();
      if (byTab) {
        // The field before the amount in the Tab order.
        QWidget* before = dlg->referenceEdit != nullptr ? dlg->referenceEdit : dlg->giroEdit;
        QTest::mouseClick(window, Qt::LeftButton, {}, At(before));
        ASSERT_TRUE(before->hasFocus());
        QTest::keyClick(window, Qt::Key_Tab);
      } else {
        const QPoint left(3, edit->height() / 2);
        QTest::mouseClick(window, Qt::LeftButton, {}, edit->mapTo(dlg.get(), left));
      }
      ASSERT_TRUE(edit->hasFocus());
      for (char c : std::string("125")) QTest::keyClick(window, c);
      EXPECT_EQ(dlg->amountSpin->value(), 125);
      dlg->StoreFields();
      EXPECT_EQ(GiroBuf.AttBetala.str(), "125");
      // A click into the field that has the focus places the cursor.
      QTest::mouseClick(window, Qt::LeftButton, {}, At(edit));
      EXPECT_FALSE(edit->hasSelectedText());
      dlg->cancelButtonClick();
    }
  }
}

// Types `text` into `w` key by key, letters without a key of their own too.
void Type(QWidget* w, const QString& text) {
  for (QChar c : text) {
    if (c == QLatin1Char('\n'))
      QTest::keyClick(w, Qt::Key_Return);
    else if (c.unicode() < 0x80)
      QTest::keyClick(w, c.toLatin1());
    else
      QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
  }
}

// What is typed into the fields is what is stored: letters in the amount,
// an amount past the kind's limit, characters the record cannot hold (the
// records are Windows-1252) and typing into a full message are refused.
TEST_F(GiroDialogTest, TypedInputIsStoredAsShown) {
  TpostgiroDlg dlg(nullptr, postgiro);
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  struct Case {
    QWidget* into;
    QString typed;
  };
  const Case cases[] = {
      {dlg.amountSpin, QStringLiteral("12a3")},
      {dlg.payeeEdit, QString::fromUtf8("Łódź Energi AB")},
      {dlg.accountEdit, QString::fromUtf8("5555 → 5551")},
      {dlg.addressMemo, QString::fromUtf8("Jürgen Ωmega\nStorgatan 1")},
  };
  for (const Case& c : cases) {
    c.into->setFocus();
    if (auto* edit = c.into->findChild<QLineEdit*>(); edit != nullptr) edit->selectAll();
    Type(c.into, c.typed);
  }
  dlg.StoreFields();
  EXPECT_EQ(GiroBuf.AttBetala.str(), "123");
  EXPECT_EQ(GiroBuf.Mottagare.str(), platform::ToWin(QString::fromUtf8("ód Energi AB")).bytes());
  EXPECT_EQ(GiroBuf.EgetKonto.str(), "5555  5551");
  EXPECT_EQ(FieldText(GiroBuf.gadrtxt, sizeof GiroBuf.gadrtxt),
            platform::ToWin(QString::fromUtf8("Jürgen mega\r\nStorgatan 1")).bytes());
  // The post giro amount stops at 9999.
  dlg.amountSpin->setFocus();
  dlg.amountSpin->findChild<QLineEdit*>()->selectAll();
  QTest::keyClicks(dlg.amountSpin, QStringLiteral("99999"));
  dlg.StoreFields();
  EXPECT_EQ(GiroBuf.AttBetala.str(), "9999");
  // A full message takes nothing more, wherever the cursor is; a paste
  // keeps what fits.
  dlg.messageMemo->setPlainText(QString(1182, QLatin1Char('m')) + QStringLiteral("\nx"));
  dlg.messageMemo->setFocus();
  dlg.messageMemo->moveCursor(QTextCursor::Start);
  QTest::keyClicks(dlg.messageMemo, QStringLiteral("ab"));
  QTest::keyClick(dlg.messageMemo, Qt::Key_Return);
  EXPECT_EQ(dlg.messageMemo->toPlainText().toStdString(), std::string(1182, 'm') + "\nx");
  dlg.messageMemo->moveCursor(QTextCursor::End);
  QTest::keyClick(dlg.messageMemo, Qt::Key_Backspace);
  QTest::keyClick(dlg.messageMemo, Qt::Key_Backspace);
  QTest::keyClicks(dlg.messageMemo, QStringLiteral("yz"));
  dlg.StoreFields();
  EXPECT_EQ(FieldText(GiroBuf.gtxt, sizeof GiroBuf.gtxt), std::string(1182, 'm') + "yz");
  dlg.cancelButtonClick();
}

// A damaged record (no zero ends its texts, length bytes past their
// fields, no number in the amount) opens within the fields' limits, is
// stored as the dialog shows it and prints without reading past a field.
TEST_F(GiroDialogTest, ADamagedRecordOpensAndStoresAsShown) {
  for (Tgirotyp kind : {plusgiro, postgiro, bankgiro}) {
    SCOPED_TRACE(int(kind));
    std::memset(&GiroBuf, 0xE9, sizeof GiroBuf);  // "é" everywhere
    GiroBuf.DataStatus = 0;
    std::unique_ptr<TGiroFormDlg> dlg = MakeDialog(kind);
    const QString e = QString::fromUtf8("é");
    EXPECT_EQ(dlg->messageMemo->toPlainText(), e.repeated(1185));
    EXPECT_EQ(dlg->addressMemo->toPlainText(), e.repeated(316));
    EXPECT_EQ(dlg->payeeEdit->text(), e.repeated(30));
    EXPECT_EQ(dlg->litteraEdit->text(), e.repeated(2));
    EXPECT_EQ(dlg->amountSpin->value(), 0);
    dlg->StoreFields();
    EXPECT_EQ(FieldText(GiroBuf.gtxt, sizeof GiroBuf.gtxt), std::string(1185, '\xE9'));
    EXPECT_EQ(FieldText(GiroBuf.gadrtxt, sizeof GiroBuf.gadrtxt), std::string(316, '\xE9'));
    EXPECT_EQ(GiroBuf.Mottagare.str(), std::string(30, '\xE9'));
    EXPECT_EQ(GiroBuf.AttBetala.str(), "0");
    // Printed as it was read, before the dialog stored anything.
    GiroBuf = dlg->tmpGiro;
    printer.drawings.clear();
    ASSERT_TRUE(PrintGiroCopies(kind, 1, nullptr));
    std::size_t longest = 0;
    for (const platform::Drawing* d : printer.Texts()) longest = std::max(longest, d->text.size());
    EXPECT_EQ(longest, std::size_t{1186});  // the whole message field, and no further
    dlg->cancelButtonClick();
  }
}

}  // namespace
}  // namespace giro
