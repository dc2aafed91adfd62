// The packing picture window: caption, size, the picture it shows, and the
// modal showing through the platform seam.
#include "registers/picture_window.h"

#include <gtest/gtest.h>

#include <QStatusBar>
#include <QWidget>

#include "registers/tool_tip_colour.h"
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

}  // namespace
