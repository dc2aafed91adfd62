// The packing picture window: caption, size, the picture it shows, and the
// modal showing through the platform seam; its 3D and "varför inte mindre"
// pages driven by real key events and clicks on the shown window.
#include "registers/picture_window.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QWidget>

#include "packing/search.h"
#include "registers/tool_tip_colour.h"
#include "support/global_state.h"
#include "support/recording_host.h"

namespace {

TEST(Tritapaketform, ShowsACopyOfThePictureModally) {
  test_support::RecordingHost host;
  QWidget owner;
  packing::Picture picture;
  picture.SetPixel(10, 20, {255, 0, 0});
  picture.SetPixel(499, 499, {0, 0, 139});
  bool shown = false;
  host.modal_script = [&](QDialog& d) {
    auto& form = dynamic_cast<registers::Tritapaketform&>(d);
    shown = true;
    EXPECT_EQ(form.windowTitle(), "ritar och packar paket");
    EXPECT_EQ(form.size(), QSize(780, 564));
    EXPECT_EQ(form.parentWidget(), &owner);
    EXPECT_TRUE(form.statusBar->currentMessage().isEmpty());
    const QImage& img = form.pictureView->image();
    EXPECT_EQ(img.size(), QSize(500, 500));
    EXPECT_EQ(img.pixel(10, 20), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(499, 499), qRgb(0, 0, 139));
    EXPECT_EQ(img.pixel(0, 0), qRgb(255, 255, 255));
    return 0;
  };
  registers::ShowPackingPicture(&owner, picture);
  EXPECT_TRUE(shown);
  EXPECT_EQ(host.CountLog("modal"), 1);
}

TEST(Tritapaketform, ImageFillsTheWindowAboveTheStatusLine) {
  registers::Tritapaketform form(nullptr);
  form.show();
  form.resize(400, 300);
  EXPECT_EQ(form.pictureView->width(), 400);
  EXPECT_EQ(form.pictureView->height() + form.statusBar->height(), 300);
}

TEST(Tritapaketform, ToolTipColourComesFromTheStyle) {
  const registers::TestToolTipColour tipColour;
  EXPECT_EQ(registers::ToolTipColour(), (packing::Rgb{240, 230, 140}));
}

// A search over a small register: 6 "Sko" and 2 "Kub" go into "stor";
// "liten" is too small and "platt" too low for a "Kub". With `fits` false
// the shipment asks for 30 "Kub", which no carton holds.
registers::PackingOutcome SearchOutcome(bool fits) {
  packing::CartonList cartons;
  auto put = [&](std::int32_t rec, const char* name, int l, int w, int h) {
    packing::PaketRec p{};
    p.pnamn = name;
    p.box.len = l;
    p.box.width = w;
    p.box.height = h;
    packing::DeriveBox(p.box);
    cartons.Put(rec, p);
  };
  put(1, "liten", 20, 20, 20);
  put(2, "platt", 100, 60, 10);
  put(3, "stor", 60, 40, 40);
  put(4, "Sko", 30, 20, 10);
  put(5, "Kub", 20, 20, 20);
  packing::SkickaBuf = {};
  packing::SkickaBuf.pakets[0] = {4, fits ? 6 : 0};
  packing::SkickaBuf.pakets[1] = {5, fits ? 2 : 30};
  auto grid = std::make_unique<packing::PackGrid>();
  packing::NullSearchUi ui;
  packing::SearchLog log;
  // One carton or none: 30 "Kub" are no single carton's.
  const bool found = packing::SearchOuterCarton(cartons, ui, *grid, &log, packing::kAllCores, 1);
  return registers::TakeOutcome(found, *grid, std::move(log));
}

void ShowActive(QWidget& w) {
  w.show();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

// Alt+1..3, Ctrl+Tab, Ctrl+Shift+Tab and Ctrl+PgDown/PgUp switch pages;
// on the 3D page the arrow keys turn the picture, as its buttons do.
TEST(Tritapaketform, PagesAndViewsByKeysAndButtons) {
  test_support::GlobalState state;
  const registers::PackingOutcome outcome = SearchOutcome(true);
  ASSERT_TRUE(outcome.found);
  registers::Tritapaketform form(nullptr);
  form.SetPicture(packing::Picture());
  form.SetOutcome(outcome);
  ShowActive(form);
  using F = registers::Tritapaketform;
  EXPECT_EQ(form.page(), F::kPicturePage);

  // The first view as it is drawn at the page's size.
  form.ShowPage(F::k3dPage);
  const QImage view1 = form.view3d->image();
  ASSERT_FALSE(view1.isNull());
  form.ShowPage(F::kPicturePage);

  struct Step {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    int page, turn;
  };
  const Step steps[] = {
      {Qt::Key_Right, Qt::NoModifier, F::kPicturePage, 0},  // no picture to turn here
      {Qt::Key_2, Qt::AltModifier, F::k3dPage, 0},
      {Qt::Key_Right, Qt::NoModifier, F::k3dPage, 1},
      {Qt::Key_Right, Qt::NoModifier, F::k3dPage, 2},
      {Qt::Key_Left, Qt::NoModifier, F::k3dPage, 1},
      {Qt::Key_Left, Qt::NoModifier, F::k3dPage, 0},
      {Qt::Key_Left, Qt::NoModifier, F::k3dPage, 3},
      {Qt::Key_Tab, Qt::ControlModifier, F::kWhyNotPage, 3},
      {Qt::Key_Left, Qt::NoModifier, F::kWhyNotPage, 3},  // the list's key, not a turn
      {Qt::Key_Tab, Qt::ControlModifier, F::kPicturePage, 3},
      {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, F::kWhyNotPage, 3},
      {Qt::Key_PageUp, Qt::ControlModifier, F::k3dPage, 3},
      {Qt::Key_Right, Qt::NoModifier, F::k3dPage, 0},
      {Qt::Key_PageDown, Qt::ControlModifier, F::kWhyNotPage, 0},
      {Qt::Key_1, Qt::AltModifier, F::kPicturePage, 0},
      {Qt::Key_3, Qt::AltModifier, F::kWhyNotPage, 0},
  };
  int n = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(++n);
    QTest::keyClick(form.windowHandle(), s.key, s.mods);
    EXPECT_EQ(form.page(), s.page);
    EXPECT_EQ(form.pages->currentIndex(), s.page);
    EXPECT_TRUE(form.pageButtons[static_cast<std::size_t>(s.page)]->isChecked());
    EXPECT_EQ(form.view3d->turn(), s.turn);
    EXPECT_EQ(form.viewLabel->text(), QString("vy %1 av 4").arg(s.turn + 1));
  }

  // The buttons turn it too; each quarter turn draws another picture, and
  // four bring back the first.
  QTest::mouseClick(form.pageButtons[F::k3dPage], Qt::LeftButton);
  EXPECT_EQ(form.page(), F::k3dPage);
  std::vector<QImage> seen = {form.view3d->image()};
  for (int i = 1; i <= 4; ++i) {
    QTest::mouseClick(form.turnRightButton, Qt::LeftButton);
    EXPECT_EQ(form.view3d->turn(), i % 4);
    const QImage now = form.view3d->image();
    if (i < 4) {
      for (const QImage& before : seen) EXPECT_NE(now, before) << i;
    } else {
      EXPECT_EQ(now, view1);
    }
    seen.push_back(now);
  }
  QTest::mouseClick(form.turnLeftButton, Qt::LeftButton);
  EXPECT_EQ(form.view3d->turn(), 3);

  // The legend names each inner carton with its count; the view names
  // itself beside its buttons, not in the picture.
  const packing::Picture3d* pic = form.view3d->picture();
  ASSERT_NE(pic, nullptr);
  ASSERT_EQ(pic->legend.size(), 2u);
  EXPECT_EQ(pic->legend[0].name, "Sko");
  EXPECT_EQ(pic->legend[0].count, 6);
  EXPECT_EQ(pic->legend[1].name, "Kub");
  EXPECT_EQ(pic->legend[1].count, 2);
  for (const packing::PictureText& t : pic->texts) EXPECT_NE(t.text.rfind("vy ", 0), 0u) << t.text;
}

// "varför inte mindre": each carton of the search with its size, volume and
// reason, smallest first, the chosen one last; also when none was chosen.
TEST(Tritapaketform, WhyNotListsTheSearchsCartons) {
  test_support::GlobalState state;
  struct Case {
    bool fits;
    std::vector<std::vector<const char*>> rows;
  };
  const Case cases[] = {
      {true,
       {{"0004", "Sko", "30 × 20 × 10", "6.00", "för liten volym"},
        {"0005", "Kub", "20 × 20 × 20", "8.00", "för liten volym"},
        {"0001", "liten", "20 × 20 × 20", "8.00", "för liten volym"},
        {"0002", "platt", "100 × 60 × 10", "60.00",
         "6 av 8 paket fick plats, \"Kub\" fick ej plats"},
        {"0003", "stor", "60 × 40 × 40", "96.00", "vald, alla 8 paket fick plats"}}},
      {false,
       {{"0004", "Sko", "30 × 20 × 10", "6.00", "för liten volym"},
        {"0005", "Kub", "20 × 20 × 20", "8.00", "för liten volym"},
        {"0001", "liten", "20 × 20 × 20", "8.00", "för liten volym"},
        {"0002", "platt", "100 × 60 × 10", "60.00", "för liten volym"},
        {"0003", "stor", "60 × 40 × 40", "96.00", "för liten volym"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fits);
    registers::Tritapaketform form(nullptr);
    form.SetOutcome(SearchOutcome(c.fits));
    // Without a carton there is no 3D page to show.
    EXPECT_EQ(form.pageButtons[registers::Tritapaketform::k3dPage]->isEnabled(), c.fits);
    ShowActive(form);
    QTest::keyClick(form.windowHandle(), Qt::Key_3, Qt::AltModifier);
    ASSERT_EQ(form.page(), registers::Tritapaketform::kWhyNotPage);
    EXPECT_TRUE(form.whyNotList->hasFocus());
    ASSERT_EQ(form.whyNotList->topLevelItemCount(), static_cast<int>(c.rows.size()));
    for (int r = 0; r < form.whyNotList->topLevelItemCount(); ++r) {
      for (int col = 0; col < 5; ++col) {
        EXPECT_EQ(
            form.whyNotList->topLevelItem(r)->text(col),
            QString::fromUtf8(c.rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(col)]));
      }
    }
  }
}

// Without a search's outcome only the picture page can be shown.
TEST(Tritapaketform, WithoutAnOutcomeOnlyThePicture) {
  registers::Tritapaketform form(nullptr);
  form.SetPicture(packing::Picture());
  ShowActive(form);
  EXPECT_FALSE(form.pageButtons[registers::Tritapaketform::k3dPage]->isEnabled());
  EXPECT_FALSE(form.pageButtons[registers::Tritapaketform::kWhyNotPage]->isEnabled());
  const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {{Qt::Key_2, Qt::AltModifier},
                                                            {Qt::Key_3, Qt::AltModifier},
                                                            {Qt::Key_Tab, Qt::ControlModifier},
                                                            {Qt::Key_PageDown, Qt::ControlModifier},
                                                            {Qt::Key_PageUp, Qt::ControlModifier}};
  for (const auto& [key, mods] : keys) {
    QTest::keyClick(form.windowHandle(), key, mods);
    EXPECT_EQ(form.page(), registers::Tritapaketform::kPicturePage);
  }
  EXPECT_TRUE(form.view3d->image().isNull());
}

}  // namespace
