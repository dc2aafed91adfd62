// The shipment dialog on real carton and shipment files: its controls and
// what a new or stored shipment shows, the inner-carton grid through the
// modal seam, the search with its counter and picture windows, OK with its
// number forms, cut texts and the 16-bit count, and cancel.
#include "registers/shipment_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <cstring>

#include "base/dates.h"
#include "base/messages.h"
#include "config/konfig.h"
#include "isam/access.h"
#include "registers/counter_window.h"
#include "registers/inner_carton_grid.h"
#include "registers/pack_files.h"
#include "registers/pack_fixture.h"
#include "registers/picture_window.h"
#include "registers/tool_tip_colour.h"
#include "support/recording_host.h"

namespace registers {
namespace {

using packing::PaketBuf;
using packing::SkickaBuf;

class SkickaDialogTest : public PackFilesFixture {
 protected:
  void SetUp() override {
    PackFilesFixture::SetUp();
    ClearSkickaBuf();
  }

  // Plays the inner-carton grid: types `counts` into rows 1.. and presses OK
  // (or cancel).
  void ScriptGrid(std::vector<const char*> counts, bool ok = true) {
    host.modal_script = [counts, ok](QDialog& dlg) {
      auto& grid = dynamic_cast<TPaketSelectDlg&>(dlg);
      for (std::size_t i = 0; i < counts.size(); ++i) {
        grid.sgPaketSkicka->item(static_cast<int>(i) + 1, TPaketSelectDlg::kColCount)
            ->setText(QString::fromUtf8(counts[i]));
      }
      if (ok) {
        grid.btnOkClick();
      } else {
        grid.cancelClick();
      }
      return grid.result();
    };
  }

  // Records the picture windows shown.
  void ScriptPicture() {
    host.modal_script = [this](QDialog& dlg) {
      auto& form = dynamic_cast<Tritapaketform&>(dlg);
      pictures.push_back(form.pictureView->image());
      return 0;
    };
  }

  static bool Blank(const packing::Picture& p) {
    for (const packing::Rgb& c : p.pixels()) {
      if (!(c == packing::Picture::kBackground)) return false;
    }
    return true;
  }

  std::vector<QImage> pictures;
};

TEST_F(SkickaDialogTest, NewShipmentShowsItsControls) {
  const TestToolTipColour tipColour;
  TSkickaDlgForm d(nullptr, true);
  EXPECT_EQ(d.windowTitle(), "paketpackning");
  EXPECT_FALSE(d.windowFlags() & Qt::WindowCloseButtonHint);
  struct Case {
    QLineEdit* edit;
    const char* label;  // nullptr: no label
    const char* hint;
    bool read_only;
    const char* text;
  };
  const Case cases[] = {
      {d.edNummer, "nummer", "sändningsnummer", true, ""},
      {d.edDatum, "datum", "datum", false, "2024-04-08"},
      {d.edadr1, nullptr, "adressat", false, ""},
      {d.edadr2, nullptr, "", false, ""},
      {d.edadr3, nullptr, "", false, ""},
      {d.edadr4, nullptr, "", false, ""},
      {d.edAntalinner, "antal ", "antal paket", true, "0"},
      {d.edVolinner, "volym (L)", "paket för ingående paket", true, "0"},
      {d.edLnr, "nummer", "löpnummer för hittat paket", true, ""},
      {d.edName, "paket namn", "namn för hittat paket", true, "2024-03-24"},
      {d.edVol, "volym (L)", "volym för hittat paket", true, ""},
      {d.edLuft, "Luft (L)", "volym som är outnyttjad i hittat paket", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edit->objectName().toStdString());
    if (c.label != nullptr) {
      ASSERT_NE(EditLabel(c.edit), nullptr);
      EXPECT_EQ(EditLabel(c.edit)->text(), QString::fromUtf8(c.label));
    }
    EXPECT_EQ(c.edit->statusTip(), QString::fromUtf8(c.hint));
    EXPECT_EQ(c.edit->isReadOnly(), c.read_only);
    EXPECT_EQ(c.edit->focusPolicy() & Qt::TabFocus, c.read_only ? 0 : Qt::TabFocus);
    if (c.read_only) {
      EXPECT_EQ(c.edit->palette().color(QPalette::Base), kTestToolTipColour);
    }
    EXPECT_EQ(c.edit->text(), QString::fromUtf8(c.text));
  }
  EXPECT_EQ(d.edNummer->maxLength(), 5);
  EXPECT_EQ(d.edDatum->maxLength(), 10);
  EXPECT_EQ(d.addressGroup->title(), "paket adressat");
  EXPECT_EQ(d.innerGroup->title(), "innerpaket");
  EXPECT_EQ(d.gbpaket->title(), QString::fromUtf8("bästa tillgängliga ytterpaket om det finns"));
  const struct {
    QPushButton* button;
    const char *caption, *hint;
  } buttons[] = {
      {d.innerCartonsButton, "ingående paket", "välj och konfigurera innerpaket"},
      {d.searchButton, "leta ytterkartong", "leta efter lämpligt paket"},
      {d.okButton, "OK", "spara och avsluta"},
  };
  for (const auto& b : buttons) {
    EXPECT_EQ(b.button->text(), QString::fromUtf8(b.caption));
    EXPECT_EQ(b.button->statusTip(), QString::fromUtf8(b.hint));
  }
  EXPECT_TRUE(d.okButton->isDefault());
  ASSERT_NE(d.PackGrid, nullptr);
  EXPECT_EQ(d.bm.width(), 500);
  EXPECT_EQ(d.bm.height(), 500);
  EXPECT_TRUE(Blank(d.bm));

  // Tab: date, the four address lines, the address label button, the two
  // buttons of the inner cartons and "tät packning", OK and cancel.
  d.show();
  d.edDatum->setFocus();
  QList<QWidget*> order;
  for (QWidget* w = d.edDatum; order.size() < 11; w = w->nextInFocusChain()) {
    if (w->focusPolicy() & Qt::TabFocus && w->isVisibleTo(&d)) order.push_back(w);
  }
  EXPECT_EQ(order, (QList<QWidget*>{d.edDatum, d.edadr1, d.edadr2, d.edadr3, d.edadr4,
                                    d.adressetikettButton, d.innerCartonsButton, d.searchButton,
                                    d.densePackingBox, d.okButton, d.cancelButton}));
}

TEST_F(SkickaDialogTest, InnerCartonsChosenInTheGrid) {
  const std::int32_t a = AddCarton("tva komma fyra", 20, 12, 10);  // 2.4 L
  AddCarton("sex liter", 30, 20, 10);
  TSkickaDlgForm d(nullptr, true);

  // A cancelled grid changes nothing.
  ScriptGrid({"5", "5"}, false);
  d.innerCartonsClick();
  EXPECT_EQ(host.CountLog("modal"), 1);
  EXPECT_EQ(d.edAntalinner->text(), "0");
  EXPECT_EQ(SkickaBuf.pakets[0].prec, 0);

  ScriptGrid({"1", "0"});
  d.innerCartonsClick();
  EXPECT_EQ(SkickaBuf.npakets, 1);
  EXPECT_DOUBLE_EQ(SkickaBuf.innervolume, 2.4);
  EXPECT_EQ(SkickaBuf.pakets[0].prec, a);
  EXPECT_EQ(SkickaBuf.pakets[0].antal, 1);
  EXPECT_EQ(SkickaBuf.pakets[1].antal, 0);
  // The volume is shown as a whole number, and OK stores what is shown.
  EXPECT_EQ(d.edAntalinner->text(), "1");
  EXPECT_EQ(d.edVolinner->text(), "2");
  d.edadr1->setText(QStringLiteral("Kund AB"));
  d.okButtonClick();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_DOUBLE_EQ(SkickaBuf.innervolume, 2.0);
  EXPECT_EQ(SkickaBuf.npakets, 1);
  EXPECT_EQ(SkickaBuf.adr[0], "Kund AB");
  EXPECT_EQ(SkickaBuf.Date, "2024-04-08");
  EXPECT_TRUE(SkickaBuf.Lnr.empty());
}

TEST_F(SkickaDialogTest, CancelDiscardsTheGridAndTheSearch) {
  AddCarton("liten", 10, 10, 10);
  AddCarton("stor", 30, 20, 10);
  SkickaBuf.adr[0] = "Kund AB";
  SkickaBuf.pakets[0] = {1, 1};
  SkickaBuf.npakets = 1;
  const packing::SkickaRec before = SkickaBuf;
  TSkickaDlgForm d(nullptr, false);
  ScriptGrid({"3", "0"});
  d.innerCartonsClick();
  ScriptPicture();
  d.searchClick();
  ASSERT_NE(SkickaBuf.prec, 0);
  d.edadr1->setText(QStringLiteral("Annan"));
  d.reject();  // Escape
  EXPECT_EQ(d.result(), QDialog::Rejected);
  EXPECT_EQ(std::memcmp(&before, &SkickaBuf, sizeof before), 0);
}

TEST_F(SkickaDialogTest, SearchFindsDrawsAndShowsTheOuterCarton) {
  const std::int32_t inner = AddCarton("kub", 10, 10, 10);   // 1 L
  AddCarton("stor", 40, 40, 40);                             // 64 L
  const std::int32_t mid = AddCarton("mellan", 30, 20, 10);  // 6 L
  // No outer carton holds it, so no split of the shipment either.
  const std::int32_t stick = AddCarton("pinne", 99, 2, 2, packing::kFlagNotOuter);
  SkickaBuf.pakets[0] = {inner, 2};
  SkickaBuf.pakets[1] = {2, 0};
  SkickaBuf.pakets[2] = {3, 0};
  TSkickaDlgForm d(nullptr, true);
  ScriptPicture();
  d.searchClick();

  EXPECT_EQ(SkickaBuf.prec, mid);
  EXPECT_EQ(SkickaBuf.npakets, 2);
  EXPECT_DOUBLE_EQ(SkickaBuf.innervolume, 2.0);
  EXPECT_DOUBLE_EQ(SkickaBuf.airvolume, 4.0);
  EXPECT_EQ(d.StatusText(), "Packtiden= 000");
  EXPECT_EQ(d.edLnr->text(), "0003");
  EXPECT_EQ(d.edName->text(), "mellan");
  EXPECT_EQ(d.edVol->text(), "6");
  EXPECT_EQ(d.edLuft->text(), "4");
  // The counter window came and went; the picture window showed the drawing.
  EXPECT_EQ(CounterLevel, 0);
  EXPECT_FALSE(Blank(d.bm));
  ASSERT_EQ(pictures.size(), 1u);
  EXPECT_EQ(pictures[0], ToQImage(d.bm));

  // A search that finds nothing: the message, no outer carton, no picture
  // window and no earlier packing left in the picture, and found-carton
  // fields that no longer claim a carton (so OK cannot store an old air).
  SkickaBuf.pakets[0] = {stick, 1};
  d.searchClick();
  EXPECT_EQ(d.StatusText(),
            QString::fromUtf8("Kan ej finna någon Paketkartong stor nog i registret!"));
  EXPECT_EQ(SkickaBuf.prec, 0);
  EXPECT_EQ(SkickaBuf.airvolume, 0.0);
  for (QLineEdit* e : {d.edLnr, d.edName, d.edVol, d.edLuft}) EXPECT_TRUE(e->text().isEmpty());
  EXPECT_EQ(pictures.size(), 1u);
  EXPECT_TRUE(Blank(d.bm));
  d.okButtonClick();
  EXPECT_EQ(SkickaBuf.airvolume, 0.0);
  EXPECT_EQ(SkickaBuf.prec, 0);
}

// "tät packning" starts from the shipment (on unless it was turned off), is
// kept in it by OK and dropped by cancel, and decides whether the search
// may use the dense packer: two slabs go into "lag" only lying flat, one on
// the other, which the grid trial does not find.
TEST_F(SkickaDialogTest, DensePackingIsChosenPerShipment) {
  const std::int32_t slab = AddCarton("skiva", 8, 11, 24);
  const std::int32_t flat = AddCarton("lag", 13, 30, 18);
  const std::int32_t cube = AddCarton("kub", 30, 30, 30);
  struct Case {
    bool stored;  // the shipment's setting when the dialog opens
    bool click;   // the box is clicked once
    bool ok;      // OK, else cancel
    std::int32_t found;
    const char* status;
  };
  const Case cases[] = {
      {true, false, true, flat, "Packtiden= 000 (tät packning)"},
      {true, true, true, cube, "Packtiden= 000"},
      {false, false, true, cube, "Packtiden= 000"},
      {false, true, false, flat, "Packtiden= 000 (tät packning)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "stored " << c.stored << " click " << c.click);
    ClearSkickaBuf();
    SkickaBuf.pakets[0] = {slab, 2};
    packing::SetDensePacking(SkickaBuf, c.stored);
    TSkickaDlgForm d(nullptr, true);
    EXPECT_EQ(d.densePackingBox->text(), QString::fromUtf8("tät packning"));
    EXPECT_EQ(d.densePackingBox->isChecked(), c.stored);
    if (c.click) d.densePackingBox->click();
    const bool on = c.stored != c.click;
    ScriptPicture();
    d.searchClick();
    EXPECT_EQ(SkickaBuf.prec, c.found);
    EXPECT_EQ(d.StatusText(), QString::fromUtf8(c.status));
    if (c.ok) {
      d.okButtonClick();
      EXPECT_EQ(packing::DensePacking(SkickaBuf), on);
    } else {
      d.cancelButtonClick();
      EXPECT_EQ(packing::DensePacking(SkickaBuf), c.stored);
    }
  }
}

TEST_F(SkickaDialogTest, StoredShipmentShowsItsCartonOnlyWhileItIsThere) {
  AddCarton("kub", 10, 10, 10);
  const std::int32_t outer = AddCarton("mellan", 30, 20, 10);
  {
    TSkickaDlgForm d(nullptr, true);
    ScriptGrid({"2", "0"});
    d.innerCartonsClick();
    ScriptPicture();
    d.searchClick();
    ASSERT_EQ(SkickaBuf.prec, outer);
    d.okButtonClick();
  }
  std::int32_t rec = 0;
  SkickaAdd(true, rec);
  ASSERT_TRUE(isam::IsamSuccess);
  ClearSkickaBuf();

  std::int32_t rc = rec;
  bool exst = false, fileEnd = false;
  SkickaFixt(isam::RcRtn, "", rc, exst, fileEnd);
  ASSERT_TRUE(exst);
  {
    TSkickaDlgForm d(nullptr, false);
    EXPECT_EQ(d.edNummer->text(), "0001");
    EXPECT_EQ(d.edAntalinner->text(), "2");
    EXPECT_EQ(d.edVolinner->text(), "2");
    EXPECT_EQ(d.edLnr->text(), "0002");
    EXPECT_EQ(d.edName->text(), "mellan");
    EXPECT_EQ(d.edVol->text(), "6");
    EXPECT_EQ(d.edLuft->text(), "4");
  }
  // Once the record is not that carton any more (damaged so that it does not
  // carry its own number, then freed), the four fields show no carton at all.
  const auto harms = {+[] {
                        std::int32_t r = 2;
                        bool e = false, end = false;
                        PaketFixt(isam::RcRtn, "", r, e, end);
                        PaketBuf.Lnr = "0009";
                        PaketPut(2);
                      },
                      +[] { PaketDel(isam::FindRtn, "0002", 0, true); }};
  for (void (*harm)() : harms) {
    harm();
    SkickaFixt(isam::RcRtn, "", rc, exst, fileEnd);
    TSkickaDlgForm d(nullptr, false);
    EXPECT_EQ(d.edLnr->text(), "");
    EXPECT_EQ(d.edName->text(), "");
    EXPECT_EQ(d.edVol->text(), "");
    EXPECT_EQ(d.edLuft->text(), "");
  }
}

TEST_F(SkickaDialogTest, InnerCountMustFitTheRecord) {
  struct Case {
    const char* shown;
    bool accepted;
    std::int16_t stored;
  };
  const Case cases[] = {
      {"32767", true, 32767},
      {"-32768", true, -32768},
      {"0", true, 0},
      // Not a number: the stored count stays.
      {"", true, 12},
      {"tolv", true, 12},
      {"32768", false, 12},
      {"-32769", false, 12},
      {"99999999999", false, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    ClearSkickaBuf();
    SkickaBuf.npakets = 12;
    host.tones.clear();
    TSkickaDlgForm d(nullptr, false);
    d.edAntalinner->setText(QString::fromUtf8(c.shown));
    d.okButtonClick();
    EXPECT_EQ(SkickaBuf.npakets, c.stored);
    if (c.accepted) {
      EXPECT_EQ(d.result(), QDialog::Accepted);
      EXPECT_TRUE(host.tones.empty());
    } else {
      EXPECT_NE(d.result(), QDialog::Accepted);
      EXPECT_EQ(d.StatusText(), QString::fromUtf8(TSkickaDlgForm::kCountRangeText));
      EXPECT_EQ(host.tones, (std::vector<std::pair<int, int>>{{440, 100}}));
    }
  }

  // A grid total beyond 16 bits is shown as it is and refused at OK.
  AddCarton("kub", 10, 10, 10);
  AddCarton("kub 2", 10, 10, 10);
  ClearSkickaBuf();
  TSkickaDlgForm d(nullptr, true);
  ScriptGrid({"32767", "32767"});
  d.innerCartonsClick();
  EXPECT_EQ(d.edAntalinner->text(), "65534");
  EXPECT_EQ(d.edVolinner->text(), "65534");
  EXPECT_EQ(SkickaBuf.npakets, 0);
  d.okButtonClick();
  EXPECT_NE(d.result(), QDialog::Accepted);
  EXPECT_EQ(d.StatusText(), QString::fromUtf8(TSkickaDlgForm::kCountRangeText));
  // Cancel then leaves the record as it was.
  d.cancelButtonClick();
  EXPECT_EQ(SkickaBuf.pakets[0].prec, 0);
}

TEST_F(SkickaDialogTest, TextsAreCutToTheirFields) {
  TSkickaDlgForm d(nullptr, true);
  d.edNummer->setText(QStringLiteral("12345"));
  d.edDatum->setText(QStringLiteral("2024-04-08 kl 10"));
  d.edadr1->setText(QString::fromUtf8("Åkeri & Söner i Östra Göinge kommun AB"));
  d.edadr4->setText(QString::fromUtf8("€ 123"));
  d.okButtonClick();
  EXPECT_EQ(SkickaBuf.Lnr, "1234");
  EXPECT_EQ(SkickaBuf.Date, "2024-04-08");
  EXPECT_EQ(SkickaBuf.adr[0], "\xC5keri & S\xF6ner i \xD6stra G\xF6inge k");
  EXPECT_EQ(SkickaBuf.adr[3], "\x80 123");
  EXPECT_EQ(SkickaBuf.adr[1], "");
}

TEST_F(SkickaDialogTest, DamagedRecordsOpenWithoutHarm) {
  // Every byte 0xFF: over-long texts, NaN volumes, negative numbers and counts.
  AddCarton("kub", 10, 10, 10);
  std::memset(&PaketBuf, 0xFF, sizeof PaketBuf);
  PaketBuf.DataStatus = 0;
  std::int32_t damaged = 0;
  PaketAdd(true, damaged);
  ASSERT_TRUE(isam::IsamSuccess);
  std::memset(&SkickaBuf, 0xFF, sizeof SkickaBuf);
  SkickaBuf.DataStatus = 0;
  SkickaBuf.prec = damaged;
  SkickaBuf.pakets[0] = {damaged, 3};

  TSkickaDlgForm d(nullptr, false);
  EXPECT_EQ(d.edNummer->text(), QString::fromUtf8("ÿÿÿÿ"));
  EXPECT_EQ(d.edAntalinner->text(), "-1");
  EXPECT_EQ(d.edName->text().size(), 30);
  ScriptGrid({"1", "1"});
  d.innerCartonsClick();
  EXPECT_EQ(SkickaBuf.pakets[0].prec, 1);
  EXPECT_EQ(SkickaBuf.pakets[1].prec, damaged);
  EXPECT_EQ(SkickaBuf.pakets[1].antal, 1);
  EXPECT_EQ(SkickaBuf.pakets[2].prec, 0);
  d.okButtonClick();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  // The damaged carton's volume reads as no number, so its row adds nothing.
  EXPECT_EQ(SkickaBuf.npakets, 1);
  EXPECT_EQ(SkickaBuf.Lnr.size(), 4u);
}

TEST_F(SkickaDialogTest, WithoutMemoryForTheGridTheSearchDoesNothing) {
  AddCarton("kub", 10, 10, 10);
  platform::MemoryStatus m;
  m.free_physical = 1 << 20;
  m.free_address_space = 100000;  // less than the 512000-byte grid
  host.memory = m;
  SkickaBuf.pakets[0] = {1, 1};
  TSkickaDlgForm d(nullptr, true);
  EXPECT_EQ(d.PackGrid, nullptr);
  ScriptPicture();
  d.searchClick();
  EXPECT_EQ(host.CountLog("modal"), 0);
  EXPECT_EQ(SkickaBuf.prec, 0);
  EXPECT_EQ(SkickaBuf.npakets, 0);
}

// Where a child control of a window sits, in the window's coordinates.
QPoint At(const QWidget* control) {
  return control->mapTo(control->window(), control->rect().center());
}

void ShowActive(QWidget& w) {
  w.show();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

// The counter's "avbryt" (a click or Escape) reaches the search while the
// shipment dialog really runs modally: window-system events on the shown
// windows, the dialog in exec, the search started by a click on its button.
// A cancelled search says so (it never showed that no carton fits) and
// clears the outer carton the shipment held before, as a failed search does.
TEST_F(SkickaDialogTest, CounterCancelsTheSearchUnderTheModalDialog) {
  const std::int32_t inner = AddCarton("kub", 10, 10, 10);
  const std::int32_t outer = AddCarton("ytter", 40, 40, 40);
  const int refresh = CounterRefreshMs;
  CounterRefreshMs = 0;  // every line lets the events through
  host.on_events = [] { QCoreApplication::processEvents(); };
  enum class Cancel { kNone, kClick, kEscape };
  struct Case {
    Cancel cancel;
    bool found;
  };
  const QString cancelled = QString::fromUtf8("Sökningen avbröts");
  for (const Case c :
       {Case{Cancel::kNone, true}, Case{Cancel::kClick, false}, Case{Cancel::kEscape, false}}) {
    SCOPED_TRACE(static_cast<int>(c.cancel));
    ClearSkickaBuf();
    SkickaBuf.pakets[0] = {inner, 20};
    // The shipment as stored after an earlier search found the outer carton.
    SkickaBuf.prec = outer;
    SkickaBuf.airvolume = 44.0;
    std::int32_t prec = -1;
    double air = -1;
    QString status;
    QString shownLnr;
    QString shownLuft;
    bool aborted = false;
    host.modal_script = [&](QDialog& dlg) -> int {
      auto* shipment = dynamic_cast<TSkickaDlgForm*>(&dlg);
      if (shipment == nullptr) return 0;  // the picture window
      QTimer::singleShot(0, shipment, [&, shipment] {
        EXPECT_EQ(shipment->edLnr->text(), "0002");  // the stored outer carton
        if (c.cancel != Cancel::kNone) {
          // Runs at the search's first progress line, with the counter open.
          QTimer::singleShot(0, shipment, [&] {
            TCountForm* counter = CounterStack[0];
            ASSERT_NE(counter, nullptr);
            QWindow* w = counter->windowHandle();
            ASSERT_NE(w, nullptr);
            if (c.cancel == Cancel::kClick) {
              QTest::mouseClick(w, Qt::LeftButton, {}, At(counter->cancelbtn));
            } else {
              QTest::keyClick(w, Qt::Key_Escape);
            }
          });
        }
        QTest::mouseClick(shipment->windowHandle(), Qt::LeftButton, {}, At(shipment->searchButton));
        prec = SkickaBuf.prec;
        air = SkickaBuf.airvolume;
        status = shipment->StatusText();
        shownLnr = shipment->edLnr->text();
        shownLuft = shipment->edLuft->text();
        aborted = CounterAborted();
        shipment->cancelButton->click();
      });
      return dlg.exec();
    };
    TSkickaDlgForm d(nullptr, true);
    EXPECT_EQ(platform::host().ShowModal(d), QDialog::Rejected);
    EXPECT_EQ(aborted, !c.found);
    if (c.found) {
      EXPECT_EQ(prec, outer);
      EXPECT_EQ(shownLnr, "0002");
      EXPECT_TRUE(status.startsWith("Packtiden= ")) << status.toStdString();
    } else {
      EXPECT_EQ(status, cancelled);
      EXPECT_EQ(shell::MyMsg, "S\xF6kningen avbr\xF6ts");
      EXPECT_EQ(prec, 0);
      EXPECT_EQ(air, 0.0);
      EXPECT_EQ(shownLnr, "");
      EXPECT_EQ(shownLuft, "");
    }
    EXPECT_EQ(CounterLevel, 0);
  }
  CounterRefreshMs = refresh;
  host.on_events = nullptr;
  CounterAbort = false;
}

// Enter presses the focused button; with the focus in a field, OK.
TEST_F(SkickaDialogTest, EnterPressesTheFocusedButton) {
  const std::int32_t inner = AddCarton("kub", 10, 10, 10);
  AddCarton("ytter", 40, 40, 40);
  struct Case {
    const char* focus;   // the control that has the focus when Enter comes
    bool field_after;    // then a click into the date field first
    int result;          // the dialog's result, -1: still open
    const char* status;  // the status line after Enter (UTF-8), or nullptr
    int modal;           // modal windows shown (the grid, the picture)
  };
  const Case cases[] = {
      {"cancelButton", false, QDialog::Rejected, nullptr, 0},
      {"BitBtn1", false, -1, nullptr, 1},
      {"Button1", false, -1, "Packtiden= 000", 1},
      {"okButton", false, QDialog::Accepted, nullptr, 0},
      {"edadr1", false, QDialog::Accepted, nullptr, 0},
      {"cancelButton", true, QDialog::Accepted, nullptr, 0},
      {"Button1", true, QDialog::Accepted, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.focus) + (c.field_after ? " then a field" : ""));
    ClearSkickaBuf();
    SkickaBuf.pakets[0] = {inner, 2};
    const packing::SkickaRec before = SkickaBuf;
    host.log.clear();
    host.modal_script = [](QDialog&) { return 0; };
    TSkickaDlgForm d(nullptr, false);
    d.edadr1->setText(QStringLiteral("Kund AB"));
    ShowActive(d);
    auto* focus = d.findChild<QWidget*>(QString::fromUtf8(c.focus));
    ASSERT_NE(focus, nullptr);
    focus->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(focus->hasFocus());
    if (c.field_after) QTest::mouseClick(d.windowHandle(), Qt::LeftButton, {}, At(d.edDatum));
    QTest::keyClick(d.windowHandle(), Qt::Key_Return);
    EXPECT_EQ(host.CountLog("modal"), c.modal);
    if (c.result < 0) {
      EXPECT_TRUE(d.isVisible());
      EXPECT_EQ(SkickaBuf.adr[0], "");  // nothing stored
    } else {
      EXPECT_FALSE(d.isVisible());
      EXPECT_EQ(d.result(), c.result);
      if (c.result == QDialog::Accepted) {
        EXPECT_EQ(SkickaBuf.adr[0], "Kund AB");
      } else {
        EXPECT_EQ(std::memcmp(&before, &SkickaBuf, sizeof before), 0);
      }
    }
    if (c.status != nullptr) {
      EXPECT_EQ(d.StatusText(), QString::fromUtf8(c.status));
    }
  }
}

// The search's outcome stays in the status line: a hint shows over it while
// the mouse is on a control and the outcome is back when the mouse leaves.
TEST_F(SkickaDialogTest, SearchOutcomeOutlivesTheHints) {
  AddCarton("kub", 10, 10, 10, packing::kFlagNotOuter);
  SkickaBuf.pakets[0] = {1, 100};  // no outer carton at all
  TSkickaDlgForm d(nullptr, true);
  ShowActive(d);
  QWindow* w = d.windowHandle();
  QTest::mouseMove(w, At(d.searchButton));
  QTest::mouseClick(w, Qt::LeftButton, {}, At(d.searchButton));
  const QString outcome =
      QString::fromUtf8("Kan ej finna någon Paketkartong stor nog i registret!");
  EXPECT_EQ(d.StatusMessage(), outcome);
  QTest::mouseMove(w, At(d.okButton));
  EXPECT_EQ(d.StatusText(), "spara och avsluta");
  QTest::mouseMove(w, QPoint(2, 2));  // the dialog's margin: no control, no hint
  EXPECT_EQ(d.StatusText(), outcome);
  QTest::mouseMove(w, At(d.searchButton));
  EXPECT_EQ(d.StatusText(), QString::fromUtf8("leta efter lämpligt paket"));
  QTest::mouseMove(w, QPoint(2, 2));
  EXPECT_EQ(d.StatusText(), outcome);
  // The next message replaces it.
  d.ShowStatus(QStringLiteral("nästa"));
  EXPECT_EQ(d.StatusText(), QStringLiteral("nästa"));
}

// Nothing to search with: the status line says so, with a beep; no counter,
// no picture, and the shipment stays as it was.
TEST_F(SkickaDialogTest, SearchWithoutCartonsOrInnerCartonsSaysSo) {
  struct Case {
    int cartons;              // cartons in the register
    std::vector<int> counts;  // counts of list entries 1.. (cartons 1..)
    const char* text;
  };
  const Case cases[] = {
      {0, {}, TSkickaDlgForm::kNoCartonsText},
      {0, {2}, TSkickaDlgForm::kNoCartonsText},
      {2, {}, TSkickaDlgForm::kNoInnerText},
      {2, {0, 0}, TSkickaDlgForm::kNoInnerText},
  };
  int stored = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    while (stored < c.cartons) AddCarton("kub", 10 * ++stored, 10, 10);
    ClearSkickaBuf();
    for (std::size_t i = 0; i < c.counts.size(); ++i) {
      SkickaBuf.pakets[i] = {static_cast<std::int32_t>(i) + 1, c.counts[i]};
    }
    SkickaBuf.prec = 2;
    SkickaBuf.airvolume = 1.0;
    const packing::SkickaRec before = SkickaBuf;
    host.log.clear();
    host.tones.clear();
    ScriptPicture();
    TSkickaDlgForm d(nullptr, false);
    d.searchClick();
    EXPECT_EQ(d.StatusText(), QString::fromUtf8(c.text));
    EXPECT_EQ(host.tones, (std::vector<std::pair<int, int>>{{440, 100}}));
    EXPECT_EQ(host.CountLog("modal"), 0);
    EXPECT_EQ(host.CountLog("events"), 0);  // no counter window ran
    EXPECT_EQ(std::memcmp(&before, &SkickaBuf, sizeof before), 0);
  }
}

// One-line fields take out line breaks and tabs of pasted text.
TEST_F(SkickaDialogTest, PastedLineBreaksLeaveTheOneLineFields) {
  TSkickaDlgForm d(nullptr, true);
  ShowActive(d);
  struct Case {
    QLineEdit* edit;
    const char* pasted;
    const char* shown;
  };
  const Case cases[] = {
      {d.edadr1, "Kund AB\nStorgatan 1\r\n", "Kund AB Storgatan 1"},
      {d.edadr2, "\tBox\t\t12", "Box 12"},
      {d.edDatum, "2024-04-08\r\n", "2024-04-08"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pasted);
    QGuiApplication::clipboard()->setText(QString::fromUtf8(c.pasted));
    c.edit->setFocus();
    c.edit->clear();
    QTest::keyClick(c.edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(c.edit->text(), QString::fromUtf8(c.shown));
  }
  d.okButtonClick();
  EXPECT_EQ(SkickaBuf.adr[0], "Kund AB Storgatan 1");
}

}  // namespace
}  // namespace registers
