// The carton dialog on real carton files: its controls, the dimension rules
// (zero, unparsable, beyond 32 bits), the derived areas and volume in their
// two number forms, the buffer following the fields on exit, and cancel.
#include "registers/carton_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QValidator>
#include <QWindow>
#include <cstring>

#include "base/dates.h"
#include "config/konfig.h"
#include "isam/access.h"
#include "registers/pack_files.h"
#include "registers/pack_fixture.h"
#include "registers/tool_tip_colour.h"
#include "shell/frame.h"
#include "support/recording_host.h"

namespace registers {
namespace {

using packing::PaketBuf;

class PaketDialogTest : public PackFilesFixture {
 protected:
  // Stores PaketBuf as a new carton, as the carton register does after OK.
  std::int32_t StoreNew() {
    std::int32_t rec = 0;
    PaketAdd(true, rec);
    EXPECT_TRUE(isam::IsamSuccess);
    return rec;
  }

  static void SetDims(TPaketDlgForm& d, const char* l, const char* w, const char* h) {
    d.edLength->setText(QString::fromUtf8(l));
    d.edwidth->setText(QString::fromUtf8(w));
    d.edheight->setText(QString::fromUtf8(h));
  }
};

TEST_F(PaketDialogTest, ControlsCarryTheirLabelsHintsAndRules) {
  packing::ClearPaketBuf();
  const TestToolTipColour tipColour;
  TPaketDlgForm d(nullptr, true);
  EXPECT_EQ(d.windowTitle(), "kartong");
  EXPECT_FALSE(d.windowFlags() & Qt::WindowCloseButtonHint);
  struct Case {
    QLineEdit* edit;
    const char* label;
    const char* hint;
    bool read_only;
    int max_length;  // 0: not limited
    bool digits;
    const char* initial;
  };
  const Case cases[] = {
      {d.edlnr, "löpnummer", "löpnummer", true, 4, true, ""},
      {d.edName, "paketnamn", "paketnamn", false, 30, false, ""},
      {d.edLength, "längd cm", "paketets längd i cm", false, 0, true, "1"},
      {d.edwidth, "bredd cm", "paketets bredd i cm", false, 0, true, "1"},
      {d.edheight, "höjd cm", "paketets höjd i cm", false, 0, true, "1"},
      {d.edArea1, "area1 cm²", "l x b", true, 0, false, ""},
      {d.edArea2, "area2 cm²", "l x h", true, 0, false, ""},
      {d.edArea3, "area3 cm²", "b x h", true, 0, true, ""},
      {d.edVol, "volym L", "volym", true, 0, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_NE(EditLabel(c.edit), nullptr);
    EXPECT_EQ(EditLabel(c.edit)->text(), QString::fromUtf8(c.label));
    EXPECT_EQ(c.edit->statusTip(), QString::fromUtf8(c.hint));
    EXPECT_EQ(c.edit->isReadOnly(), c.read_only);
    // Read-only fields are not tab stops and sit on the tool-tip colour.
    EXPECT_EQ(c.edit->focusPolicy() & Qt::TabFocus, c.read_only ? 0 : Qt::TabFocus);
    if (c.read_only) {
      EXPECT_EQ(c.edit->palette().color(QPalette::Base), kTestToolTipColour);
    }
    if (c.max_length > 0) {
      EXPECT_EQ(c.edit->maxLength(), c.max_length);
    }
    if (c.digits) {
      QString letters = QStringLiteral("4a");
      int at = 0;
      ASSERT_NE(c.edit->validator(), nullptr);
      EXPECT_EQ(c.edit->validator()->validate(letters, at), QValidator::Invalid);
    }
    EXPECT_EQ(c.edit->text(), QString::fromUtf8(c.initial));
  }
  // Digits only: a typed letter or sign is refused.
  QString typed = QStringLiteral("-4a");
  int pos = 0;
  EXPECT_EQ(d.edLength->validator()->validate(typed, pos), QValidator::Invalid);
  EXPECT_EQ(d.gbAnmavg->title(), "paketuppgifter");
  EXPECT_EQ(d.okButton->text(), "OK");
  EXPECT_TRUE(d.okButton->isDefault());
  EXPECT_FALSE(d.cancelButton->isDefault());

  // Hints go to the status line.
  QStatusTipEvent hint(d.edLength->statusTip());
  QApplication::sendEvent(&d, &hint);
  EXPECT_EQ(d.StatusText(), QString::fromUtf8("paketets längd i cm"));

  // Tab walks the editable fields and the buttons, never the read-only ones.
  d.show();
  d.edName->setFocus();
  QList<QWidget*> order;
  for (QWidget* w = d.edName; order.size() < 10; w = w->nextInFocusChain()) {
    if (w->focusPolicy() & Qt::TabFocus && w->isVisibleTo(&d)) order.push_back(w);
  }
  EXPECT_EQ(order, (QList<QWidget*>{d.edName, d.edLength, d.edwidth, d.edheight, d.edVikt,
                                    d.edMaxlast, static_cast<QWidget*>(d.cbYtter),
                                    static_cast<QWidget*>(d.cbUpp), d.okButton, d.cancelButton}));
}

TEST_F(PaketDialogTest, NewCartonGetsItsAreasVolumeAndNumber) {
  packing::ClearPaketBuf();
  TPaketDlgForm d(nullptr, true);
  d.edName->setText(QString::fromUtf8("Låda stor"));
  SetDims(d, "30", "20", "10");
  d.okButtonClick();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_TRUE(host.tones.empty());
  // After an edit the third area and the volume show two decimals.
  EXPECT_EQ(d.edArea1->text(), "600");
  EXPECT_EQ(d.edArea2->text(), "300");
  EXPECT_EQ(d.edArea3->text(), "200.00");
  EXPECT_EQ(d.edVol->text(), "6.00");
  EXPECT_EQ(PaketBuf.pnamn,
            "L\xE5"
            "da stor");
  EXPECT_EQ(PaketBuf.box.len, 30);
  EXPECT_EQ(PaketBuf.box.width, 20);
  EXPECT_EQ(PaketBuf.box.height, 10);
  EXPECT_DOUBLE_EQ(PaketBuf.box.area[0], 600);
  EXPECT_DOUBLE_EQ(PaketBuf.box.area[1], 300);
  EXPECT_DOUBLE_EQ(PaketBuf.box.area[2], 200);
  EXPECT_DOUBLE_EQ(PaketBuf.box.volume, 6.0);
  EXPECT_TRUE(PaketBuf.Lnr.empty());
  ASSERT_EQ(StoreNew(), 1);
  EXPECT_EQ(PaketBuf.Lnr, "0001");

  // Opened again for a change: whole numbers for every area, two decimals
  // for the volume, and the number shown.
  TPaketDlgForm again(nullptr, false);
  EXPECT_EQ(again.edlnr->text(), "0001");
  EXPECT_EQ(again.edName->text(), QString::fromUtf8("Låda stor"));
  EXPECT_EQ(again.edLength->text(), "30");
  EXPECT_EQ(again.edwidth->text(), "20");
  EXPECT_EQ(again.edheight->text(), "10");
  EXPECT_EQ(again.edArea1->text(), "600");
  EXPECT_EQ(again.edArea2->text(), "300");
  EXPECT_EQ(again.edArea3->text(), "200");
  EXPECT_EQ(again.edVol->text(), "6.00");
  // Unchanged dimensions stay as they were.
  const packing::PaketRec before = PaketBuf;
  again.okButtonClick();
  EXPECT_EQ(again.result(), QDialog::Accepted);
  EXPECT_EQ(std::memcmp(&before.box, &PaketBuf.box, sizeof before.box), 0);
  EXPECT_EQ(PaketBuf.Lnr, "0001");
}

TEST_F(PaketDialogTest, DimensionTexts) {
  struct Case {
    const char* l;
    const char* w;
    const char* h;
    bool accepted;
    std::int32_t len, width, height;
    double volume;       // litres: cm³ / 1000
    const char* status;  // the refusal, UTF-8
  };
  const char* zero = TPaketDlgForm::kZeroText;
  const char* large = TPaketDlgForm::kTooLargeText;
  const Case cases[] = {
      {"30", "20", "10", true, 30, 20, 10, 6.0, ""},  // 6000 cm³
      // An empty or unparsable text counts as 1.
      {"", "5", "7", true, 1, 5, 7, 0.035, ""},
      {"abc", "", " 8 ", true, 1, 1, 8, 0.008, ""},
      {"007", "1", "1", true, 7, 1, 1, 0.007, ""},
      // The largest square face that a 32-bit area holds: 2 147 395 600 cm³.
      {"46340", "46340", "1", true, 46340, 46340, 1, 2147395.6, ""},
      {"0", "5", "5", false, 0, 0, 0, 0.0, zero},
      {"5", "5", "0", false, 0, 0, 0, 0.0, zero},
      {"5", "0", "", false, 0, 0, 0, 0.0, zero},
      // Products beyond 32 bits: an area, the volume, and one that a 32-bit
      // product would have wrapped to exactly 0.
      {"46341", "46341", "1", false, 0, 0, 0, 0.0, large},
      {"2000", "2000", "1000", false, 0, 0, 0, 0.0, large},
      {"65536", "1", "65536", false, 0, 0, 0, 0.0, large},
      // A dimension text beyond 32 bits is too large, not 1.
      {"99999999999", "1", "1", false, 0, 0, 0, 0.0, large},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.l) + " x " + c.w + " x " + c.h);
    packing::ClearPaketBuf();
    PaketBuf.box.len = 3;
    PaketBuf.box.width = 4;
    PaketBuf.box.height = 5;
    packing::DeriveBox(PaketBuf.box);
    const packing::BoxRec before = PaketBuf.box;
    host.tones.clear();
    TPaketDlgForm d(nullptr, false);
    d.edName->setText(QStringLiteral("kartong X"));
    SetDims(d, c.l, c.w, c.h);
    d.okButtonClick();
    // Name and number are written whatever the dimensions.
    EXPECT_EQ(PaketBuf.pnamn, "kartong X");
    if (c.accepted) {
      EXPECT_EQ(d.result(), QDialog::Accepted);
      EXPECT_TRUE(host.tones.empty());
      EXPECT_EQ(PaketBuf.box.len, c.len);
      EXPECT_EQ(PaketBuf.box.width, c.width);
      EXPECT_EQ(PaketBuf.box.height, c.height);
      EXPECT_DOUBLE_EQ(PaketBuf.box.volume, c.volume);
    } else {
      // The dialog stays open, beeps and names the cause; nothing derived is kept.
      EXPECT_NE(d.result(), QDialog::Accepted);
      EXPECT_EQ(d.StatusText(), QString::fromUtf8(c.status));
      EXPECT_EQ(host.tones, (std::vector<std::pair<int, int>>{{440, 100}}));
      EXPECT_EQ(std::memcmp(&before, &PaketBuf.box, sizeof before), 0);
      EXPECT_EQ(d.edVol->text(), "0.06");  // still what ShowCarton showed
    }
  }
}

TEST_F(PaketDialogTest, LeavingAFieldWritesTheBufferAndCancelPutsItBack) {
  packing::ClearPaketBuf();
  PaketBuf.pnamn = "gammal";
  PaketBuf.box.len = 30;
  PaketBuf.box.width = 20;
  PaketBuf.box.height = 10;
  packing::DeriveBox(PaketBuf.box);
  StoreNew();
  const packing::PaketRec stored = PaketBuf;

  TPaketDlgForm d(nullptr, false);
  d.edName->setText(QStringLiteral("ny"));
  d.edLength->setText(QStringLiteral("40"));
  // The focus moving on to the next field is the field's exit.
  QFocusEvent tab(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(d.edLength, &tab);
  EXPECT_EQ(PaketBuf.pnamn, "ny");
  EXPECT_EQ(PaketBuf.box.len, 40);
  EXPECT_EQ(d.edVol->text(), "8.00");
  // The window losing the focus is not an exit.
  d.edLength->setText(QStringLiteral("50"));
  QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
  QApplication::sendEvent(d.edLength, &away);
  EXPECT_EQ(PaketBuf.box.len, 40);

  // A zero, then Escape: the carton exactly as it was read.
  d.edwidth->setText(QStringLiteral("0"));
  d.okButtonClick();
  EXPECT_EQ(d.StatusText(), QString::fromUtf8(TPaketDlgForm::kZeroText));
  d.reject();
  EXPECT_EQ(d.result(), QDialog::Rejected);
  EXPECT_EQ(std::memcmp(&stored, &PaketBuf, sizeof stored), 0);
  // A focus change arriving after the dialog closed writes nothing.
  QApplication::sendEvent(d.edwidth, &tab);
  EXPECT_EQ(std::memcmp(&stored, &PaketBuf, sizeof stored), 0);
}

TEST_F(PaketDialogTest, EnterIsOkAndEscapeRestoresOnTheShownWindow) {
  packing::ClearPaketBuf();
  PaketBuf.pnamn = "lagrad";
  PaketBuf.box.len = PaketBuf.box.width = PaketBuf.box.height = 10;
  packing::DeriveBox(PaketBuf.box);
  const packing::PaketRec stored = PaketBuf;
  {
    TPaketDlgForm d(nullptr, false);
    d.show();
    d.edLength->setFocus();
    QTest::keyClicks(d.edLength, "0");  // "100"
    QTest::keyClick(d.edLength, Qt::Key_Return);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(PaketBuf.box.len, 100);
  }
  PaketBuf = stored;
  {
    TPaketDlgForm d(nullptr, false);
    d.show();
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    d.edName->setFocus();
    ASSERT_TRUE(d.edName->hasFocus());
    QTest::keyClicks(d.edName, "x");
    // Tab leaves the name: the buffer follows the field.
    QTest::keyClick(d.edName, Qt::Key_Tab);
    EXPECT_EQ(PaketBuf.pnamn, "lagradx");
    d.edLength->selectAll();
    QTest::keyClicks(d.edLength, "0");
    // Escape with the focus still in a field: the window closes, and the
    // field losing the focus with it must not write over the restored record.
    QTest::keyClick(d.edLength, Qt::Key_Escape);
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(std::memcmp(&stored, &PaketBuf, sizeof stored), 0);
  }
}

TEST_F(PaketDialogTest, WindowIsScaledByFormScale) {
  packing::ClearPaketBuf();
  const QSize normal = TPaketDlgForm(nullptr, true).size();
  shell::FormScale = 200;
  const QSize doubled = TPaketDlgForm(nullptr, true).size();
  shell::FormScale = 100;
  EXPECT_GT(doubled.width(), normal.width() * 3 / 2);
  EXPECT_GT(doubled.height(), normal.height() * 3 / 2);
}

TEST_F(PaketDialogTest, NamesAreCutToTheirFieldAndKeptInWindowsLetters) {
  packing::ClearPaketBuf();
  TPaketDlgForm d(nullptr, true);
  d.edName->setText(QString::fromUtf8("åäöÅÄÖ€ abcdefghijklmnopqrstuvwxyz"));
  d.edlnr->setText(QStringLiteral("123456"));
  d.okButtonClick();
  EXPECT_EQ(PaketBuf.pnamn.size(), 30u);
  EXPECT_EQ(PaketBuf.pnamn.view().substr(0, 8), "\xE5\xE4\xF6\xC5\xC4\xD6\x80 ");
  EXPECT_EQ(PaketBuf.Lnr, "1234");
}

// Enter on the focused "Avbryt" cancels; once the focus is back in a field,
// Enter is OK again. Window-system key and mouse events on the shown dialog.
TEST_F(PaketDialogTest, EnterPressesTheFocusedButton) {
  packing::ClearPaketBuf();
  PaketBuf.pnamn = "lagrad";
  PaketBuf.box.len = PaketBuf.box.width = PaketBuf.box.height = 10;
  packing::DeriveBox(PaketBuf.box);
  const packing::PaketRec stored = PaketBuf;
  for (const bool fieldAfter : {false, true}) {
    SCOPED_TRACE(fieldAfter);
    PaketBuf = stored;
    TPaketDlgForm d(nullptr, false);
    d.show();
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    d.edLength->setFocus();
    QTest::keyClicks(d.edLength, "0");  // "100"
    d.cancelButton->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(d.cancelButton->hasFocus());
    if (fieldAfter) {
      QTest::mouseClick(d.windowHandle(), Qt::LeftButton, {},
                        d.edName->mapTo(&d, d.edName->rect().center()));
      ASSERT_TRUE(d.edName->hasFocus());
    }
    QTest::keyClick(d.windowHandle(), Qt::Key_Return);
    EXPECT_FALSE(d.isVisible());
    if (fieldAfter) {
      EXPECT_EQ(d.result(), QDialog::Accepted);
      EXPECT_EQ(PaketBuf.box.len, 100);
    } else {
      EXPECT_EQ(d.result(), QDialog::Rejected);
      EXPECT_EQ(std::memcmp(&stored, &PaketBuf, sizeof stored), 0);
    }
  }
}

// Line breaks and tabs of pasted text leave the one-line fields: inside the
// text a run of them becomes one blank, at either end it is dropped.
TEST_F(PaketDialogTest, PastedLineBreaksLeaveTheOneLineFields) {
  packing::ClearPaketBuf();
  TPaketDlgForm d(nullptr, true);
  d.show();
  struct Case {
    QLineEdit* edit;
    const char* pasted;
    const char* shown;
  };
  const Case cases[] = {
      {d.edName, "Liten\nlåda\r\n", "Liten låda"},
      {d.edName, "\r\nKub\t40\n\n", "Kub 40"},
      {d.edLength, "30\n", "30"},
      {d.edwidth, "\t20\r\n", "20"},
      // A break between digits leaves a blank, which a number field refuses.
      {d.edheight, "1\n0", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pasted);
    QGuiApplication::clipboard()->setText(QString::fromUtf8(c.pasted));
    c.edit->setFocus();
    c.edit->selectAll();
    QTest::keyClick(c.edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(c.edit->text(), QString::fromUtf8(c.shown));
  }
  d.okButtonClick();
  EXPECT_EQ(PaketBuf.pnamn, "Kub 40");
  EXPECT_EQ(PaketBuf.box.len, 30);
  EXPECT_EQ(PaketBuf.box.width, 20);
}

}  // namespace
}  // namespace registers
