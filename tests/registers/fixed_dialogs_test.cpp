// The program's dialogs are of fixed size: no maximise button, a size the
// user cannot drag, and at a zoom above 100 a size that grows with the font
// (not the toolkit's placeholder size scaled).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <functional>
#include <memory>

#include "giro/bankgiro_dialog.h"
#include "labels/label_dialog.h"
#include "registers/carton_dialog.h"
#include "registers/inner_carton_grid.h"
#include "registers/pack_fixture.h"
#include "registers/shipment_dialog.h"
#include "report/report_progress_dialog.h"
#include "shell/about.h"
#include "shell/frame.h"
#include "support/recording_host.h"

namespace registers {
namespace {

class FixedDialogsTest : public PackFilesFixture {};

TEST_F(FixedDialogsTest, DialogsCannotBeMaximisedOrStretched) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<QDialog>()> make;
  } cases[] = {
      {"carton", [] { return std::make_unique<TPaketDlgForm>(nullptr, true); }},
      {"shipment", [] { return std::make_unique<TSkickaDlgForm>(nullptr, true); }},
      {"grid", [] { return std::make_unique<TPaketSelectDlg>(nullptr); }},
      {"printing", [] { return std::make_unique<report::TrapportDlg>(nullptr); }},
      {"about", [] { return std::make_unique<shell::TAboutBox>(nullptr, "BolvikenW6"_w1252); }},
      {"label", [] { return std::make_unique<labels::TEtikettDlg>(nullptr); }},
      {"bank giro form",
       [] { return std::make_unique<giro::TbankgiroDlg>(nullptr, giro::bankgiro); }},
      {"about family",
       [] { return std::make_unique<shell::TAboutBoxX>(nullptr, "BolvikenW6"_w1252); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QSize normal;
    for (int scale : {100, 130}) {
      shell::FormScale = static_cast<std::int16_t>(scale);
      std::unique_ptr<QDialog> d = c.make();
      d->show();
      QCoreApplication::processEvents();
      EXPECT_FALSE(d->windowFlags() & Qt::WindowMaximizeButtonHint) << scale;
      EXPECT_TRUE(d->windowFlags() & Qt::MSWindowsFixedSizeDialogHint) << scale;
      EXPECT_EQ(d->minimumSize(), d->maximumSize()) << scale;
      EXPECT_EQ(d->size(), d->minimumSize()) << scale;
      if (scale == 100) {
        normal = d->size();
      } else {
        // Scaled with its font: larger, but nowhere near 1.3 × a placeholder.
        EXPECT_GT(d->width() * d->height(), normal.width() * normal.height() * 6 / 5);
        EXPECT_LT(d->width(), normal.width() * 3 / 2);
        EXPECT_LT(d->height(), normal.height() * 3 / 2);
      }
      d->close();
    }
  }
  shell::FormScale = 100;
}

}  // namespace
}  // namespace registers
