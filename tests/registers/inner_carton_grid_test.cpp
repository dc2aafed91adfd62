// The inner-carton grid on real carton files: what it lists (key order,
// earlier counts, cartons added or deleted since, record numbers above 998),
// the totals line as counts are edited, and what OK and cancel leave in the
// shipment and carton buffers.
#include "registers/inner_carton_grid.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QWindow>
#include <cstring>

#include "base/text.h"
#include "config/konfig.h"
#include "isam/access.h"
#include "isam/file_io.h"
#include "registers/pack_files.h"
#include "registers/pack_fixture.h"
#include "support/recording_host.h"

namespace registers {
namespace {

using packing::PaketBuf;
using packing::SkickaBuf;

class SelectDialogTest : public PackFilesFixture {
 protected:
  void SetUp() override {
    PackFilesFixture::SetUp();
    std::memset(&SkickaBuf, 0, sizeof SkickaBuf);
  }
  void TearDown() override {
    PackFilesFixture::TearDown();
    isam::fault::SkipRealSync(false);
  }

  static QString Cell(const TPaketSelectDlg& d, int row, int col) {
    const QTableWidgetItem* it = d.sgPaketSkicka->item(row, col);
    return it != nullptr ? it->text() : QString();
  }
  // The user typing into a count cell (the grid reports the change itself).
  static void Type(TPaketSelectDlg& d, int row, const char* text) {
    d.sgPaketSkicka->item(row, TPaketSelectDlg::kColCount)->setText(QString::fromUtf8(text));
  }
};

TEST_F(SelectDialogTest, EmptyRegisterShowsOnlyTheHeader) {
  TPaketSelectDlg d(nullptr);
  EXPECT_EQ(d.windowTitle(), QString::fromUtf8("välj antal kartonger"));
  EXPECT_EQ(d.sgPaketSkicka->rowCount(), 1);
  EXPECT_EQ(d.sgPaketSkicka->columnCount(), 4);
  const char* headers[] = {"Nr", "Namn", "Volym (L)", "Antal"};
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(Cell(d, 0, c), headers[c]);
    EXPECT_FALSE(d.sgPaketSkicka->item(0, c)->flags() & Qt::ItemIsEditable);
    EXPECT_EQ(d.sgPaketSkicka->item(0, c)->background().color(), QColor(240, 202, 166));
  }
  EXPECT_EQ(d.nitems, 0);
  EXPECT_EQ(d.StatusText(), "Antal: 0 Totalt: 0 Total volym: 0.00");
  EXPECT_EQ(d.btnOk->text(), "OK");
  EXPECT_TRUE(d.btnOk->isDefault());
  // The hourglass was shown while the file was read, and put back.
  EXPECT_EQ(host.cursor, platform::kCursorArrow);
  EXPECT_GE(host.CountLog("cursor:3"), 1);
  EXPECT_EQ(shell::CursorStackDepth(), 0);
}

TEST_F(SelectDialogTest, ListsEveryCartonWithTheShipmentsCounts) {
  AddCarton("sex liter", 30, 20, 10);  // 1: 6.00 L
  AddCarton("borttagen", 10, 10, 10);  // 2: deleted below
  AddCarton("liten", 10, 10, 5);       // 3: 0.50 L
  // The shipment was made when cartons 1..3 existed.
  SkickaBuf.pakets[0] = {1, 2};
  SkickaBuf.pakets[1] = {2, 4};
  SkickaBuf.pakets[2] = {3, 1};
  SkickaBuf.npakets = 7;
  PaketDel(isam::FindRtn, "0002", 0, true);
  ASSERT_TRUE(isam::IsamSuccess);
  AddCarton("ny", 5, 5, 4);    // takes record 2 again: 0.10 L
  AddCarton("sist", 2, 2, 2);  // 4: 0.008 L
  // Whatever PaketBuf held when the grid opened comes back at OK.
  packing::ClearPaketBuf();
  PaketBuf.pnamn = "aktuell";
  const packing::PaketRec current = PaketBuf;
  const packing::SkickaRec shipment = SkickaBuf;

  TPaketSelectDlg d(nullptr);
  ASSERT_EQ(d.nitems, 4);
  ASSERT_EQ(d.sgPaketSkicka->rowCount(), 5);
  // Record number 2 is a new carton now: the old entry's count belongs to it,
  // since the list holds record numbers.
  const struct {
    const char *nr, *name, *volume, *count;
  } rows[] = {{"0001", "sex liter", "6.00", "2"},
              {"0002", "ny", "0.10", "4"},
              {"0003", "liten", "0.50", "1"},
              {"0004", "sist", "0.01", "0"}};
  for (int r = 1; r <= 4; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(Cell(d, r, 0), rows[r - 1].nr);
    EXPECT_EQ(Cell(d, r, 1), rows[r - 1].name);
    EXPECT_EQ(Cell(d, r, 2), rows[r - 1].volume);
    EXPECT_EQ(Cell(d, r, 3), rows[r - 1].count);
    EXPECT_EQ(d.kk[r - 1].prec, r);
    for (int c = 0; c < 3; ++c) {
      EXPECT_FALSE(d.sgPaketSkicka->item(r, c)->flags() & Qt::ItemIsEditable);
    }
    EXPECT_TRUE(d.sgPaketSkicka->item(r, 3)->flags() & Qt::ItemIsEditable);
  }
  EXPECT_EQ(d.StatusText(), "Antal: 4 Totalt: 7 Total volym: 12.90");
  // Nothing is written into the shipment before OK.
  EXPECT_EQ(std::memcmp(&shipment, &SkickaBuf, sizeof shipment), 0);

  // Counts 2 -> 3 on the 6.00-litre carton: one more and 6.00 litres more.
  Type(d, 1, "3");
  EXPECT_EQ(d.antaltot, 8);
  EXPECT_EQ(d.StatusText(), "Antal: 4 Totalt: 8 Total volym: 18.90");
  Type(d, 4, "10");
  EXPECT_EQ(d.StatusText(), "Antal: 4 Totalt: 18 Total volym: 19.00");

  d.btnOkClick();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  const packing::InPaketItem expected[] = {{1, 3}, {2, 4}, {3, 1}, {4, 10}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(SkickaBuf.pakets[i].prec, expected[i].prec) << i;
    EXPECT_EQ(SkickaBuf.pakets[i].antal, expected[i].antal) << i;
  }
  for (int i = 4; i < packing::kInPaketEntries; ++i) {
    ASSERT_EQ(SkickaBuf.pakets[i].prec, 0) << i;
    ASSERT_EQ(SkickaBuf.pakets[i].antal, 0) << i;
  }
  // The totals stay with the grid for the shipment dialog to take.
  EXPECT_EQ(SkickaBuf.npakets, 7);
  EXPECT_EQ(d.antaltot, 18);
  EXPECT_DOUBLE_EQ(d.volymtot, 19.0);
  EXPECT_EQ(std::memcmp(&current, &PaketBuf, sizeof current), 0);
}

TEST_F(SelectDialogTest, CountTexts) {
  AddCarton("sex liter", 30, 20, 10);  // 6.00 L
  AddCarton("en liter", 10, 10, 10);   // 1.00 L
  SkickaBuf.pakets[0] = {1, 2};
  SkickaBuf.pakets[1] = {2, 1};
  struct Case {
    const char* typed;
    const char* status;   // after typing into the first row
    std::int32_t stored;  // count of the first entry after OK
  };
  const Case cases[] = {
      {"3", "Antal: 2 Totalt: 4 Total volym: 19.00", 3},
      {" 5 ", "Antal: 2 Totalt: 6 Total volym: 31.00", 5},
      {"0", "Antal: 2 Totalt: 1 Total volym: 1.00", 0},
      {"32767", "Antal: 2 Totalt: 32768 Total volym: 196603.00", 32767},
      // A count is a whole number 0..32767; any other text counts as nothing
      // and keeps the old value (the editor does not let one be typed).
      {"-2", "Antal: 2 Totalt: 1 Total volym: 1.00", 2},
      {"32768", "Antal: 2 Totalt: 1 Total volym: 1.00", 2},
      {"", "Antal: 2 Totalt: 1 Total volym: 1.00", 2},
      {"tre", "Antal: 2 Totalt: 1 Total volym: 1.00", 2},
      {"2.5", "Antal: 2 Totalt: 1 Total volym: 1.00", 2},
      {"99999999999", "Antal: 2 Totalt: 1 Total volym: 1.00", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    TPaketSelectDlg d(nullptr);
    Type(d, 1, c.typed);
    EXPECT_EQ(d.StatusText(), c.status);
    d.btnOkClick();
    EXPECT_EQ(SkickaBuf.pakets[0].antal, c.stored);
    EXPECT_EQ(SkickaBuf.pakets[1].antal, 1);
    SkickaBuf.pakets[0] = {1, 2};
  }
}

TEST_F(SelectDialogTest, CancelLeavesTheShipmentAsItWas) {
  AddCarton("sex liter", 30, 20, 10);
  SkickaBuf.pakets[0] = {1, 2};
  SkickaBuf.npakets = 2;
  SkickaBuf.innervolume = 12.0;
  const packing::SkickaRec shipment = SkickaBuf;
  for (bool escape : {false, true}) {
    TPaketSelectDlg d(nullptr);
    Type(d, 1, "9");
    if (escape) {
      d.reject();
    } else {
      d.cancelClick();
    }
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_EQ(std::memcmp(&shipment, &SkickaBuf, sizeof shipment), 0);
  }
}

// A count is typed through its editor as a whole number 0..32767, and the
// totals follow each key, before the editor closes. A stored count below 0
// (a damaged or old file) is shown, summed and stored again as 0.
TEST_F(SelectDialogTest, CountsAreTypedAsWholeNumbersAndTotalsFollowEachKey) {
  AddCarton("sex liter", 30, 20, 10);  // 6.00 L
  AddCarton("en liter", 10, 10, 10);   // 1.00 L
  SkickaBuf.pakets[0] = {1, 2};
  SkickaBuf.pakets[1] = {2, -4};
  TPaketSelectDlg d(nullptr);
  EXPECT_EQ(Cell(d, 2, TPaketSelectDlg::kColCount), "0");
  EXPECT_EQ(d.StatusText(), "Antal: 2 Totalt: 2 Total volym: 12.00");
  d.show();
  d.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
  d.sgPaketSkicka->setFocus();
  d.sgPaketSkicka->setCurrentCell(1, TPaketSelectDlg::kColCount);
  d.sgPaketSkicka->editItem(d.sgPaketSkicka->item(1, TPaketSelectDlg::kColCount));
  auto* editor = d.sgPaketSkicka->findChild<QLineEdit*>(QStringLiteral("countEditor"));
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(editor->hasFocus());
  editor->selectAll();
  struct Step {
    const char* keys;
    const char* text;    // the editor's text after the keys
    const char* status;  // the totals line, the editor still open
  };
  const Step steps[] = {
      {"\b", "", "Antal: 2 Totalt: 0 Total volym: 0.00"},
      {"-", "", "Antal: 2 Totalt: 0 Total volym: 0.00"},
      {"4", "4", "Antal: 2 Totalt: 4 Total volym: 24.00"},
      {"abc,.+ ", "4", "Antal: 2 Totalt: 4 Total volym: 24.00"},
      {"0", "40", "Antal: 2 Totalt: 40 Total volym: 240.00"},
      {"000", "4000", "Antal: 2 Totalt: 4000 Total volym: 24000.00"},  // 40000 is too large
      {"\b\b\b\b32767", "32767", "Antal: 2 Totalt: 32767 Total volym: 196602.00"},
      {"9", "32767", "Antal: 2 Totalt: 32767 Total volym: 196602.00"},
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(st.keys);
    for (const char* k = st.keys; *k != '\0'; ++k) {
      if (*k == '\b') {
        QTest::keyClick(editor, Qt::Key_Backspace);
      } else {
        QTest::keyClicks(editor, QString(QLatin1Char(*k)));
      }
    }
    EXPECT_EQ(editor->text(), QString::fromUtf8(st.text));
    EXPECT_EQ(d.StatusText(), QString::fromUtf8(st.status));
  }
  d.btnOkClick();
  EXPECT_EQ(SkickaBuf.pakets[0].antal, 32767);
  EXPECT_EQ(SkickaBuf.pakets[1].prec, 2);
  EXPECT_EQ(SkickaBuf.pakets[1].antal, 0);
}

// Enter on the focused "Avbryt" cancels; with the focus in the grid it is OK.
TEST_F(SelectDialogTest, EnterPressesTheFocusedButton) {
  AddCarton("sex liter", 30, 20, 10);
  for (const bool onCancel : {true, false}) {
    SCOPED_TRACE(onCancel);
    SkickaBuf.pakets[0] = {1, 2};
    const packing::SkickaRec shipment = SkickaBuf;
    TPaketSelectDlg d(nullptr);
    d.show();
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    Type(d, 1, "5");
    QWidget* focus = onCancel ? static_cast<QWidget*>(d.cancelButton) : d.sgPaketSkicka;
    focus->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(focus->hasFocus());
    QTest::keyClick(d.windowHandle(), Qt::Key_Return);
    EXPECT_FALSE(d.isVisible());
    if (onCancel) {
      EXPECT_EQ(d.result(), QDialog::Rejected);
      EXPECT_EQ(std::memcmp(&shipment, &SkickaBuf, sizeof shipment), 0);
    } else {
      EXPECT_EQ(d.result(), QDialog::Accepted);
      EXPECT_EQ(SkickaBuf.pakets[0].antal, 5);
    }
  }
}

TEST_F(SelectDialogTest, CartonsAboveRecord998AreNotListed) {
  isam::fault::SkipRealSync(true);
  for (int i = 1; i <= 1000; ++i) {
    ASSERT_EQ(AddCarton(shell::IntZero(i, 4).c_str(), 1, 1, 1), i);
  }
  SkickaBuf.pakets[0] = {999, 5};  // a stale entry: cannot be carried over
  SkickaBuf.pakets[1] = {998, 2};
  TPaketSelectDlg d(nullptr);
  EXPECT_EQ(d.nitems, 998);
  EXPECT_EQ(d.sgPaketSkicka->rowCount(), 999);
  EXPECT_EQ(Cell(d, 998, 0), "0998");
  EXPECT_EQ(Cell(d, 998, 3), "2");
  EXPECT_EQ(d.StatusText(), "Antal: 998 Totalt: 2 Total volym: 0.00");
  d.btnOkClick();
  EXPECT_EQ(SkickaBuf.pakets[0].prec, 1);
  EXPECT_EQ(SkickaBuf.pakets[997].prec, 998);
  EXPECT_EQ(SkickaBuf.pakets[997].antal, 2);
  EXPECT_EQ(SkickaBuf.pakets[998].prec, 0);
  EXPECT_EQ(SkickaBuf.pakets[999].prec, 0);
}

}  // namespace
}  // namespace registers
