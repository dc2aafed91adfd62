#include "report/writer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QWidget>
#include <algorithm>
#include <cstring>

#include "base/messages.h"
#include "config/konfig.h"
#include "platform/devmode.h"
#include "platform/printing/recording_printer.h"
#include "report/report_progress_dialog.h"
#include "support/global_state.h"
#include "support/recording_host.h"
#include "support/temp_home.h"

namespace report_test {
namespace {

using platform::Drawing;
using ::testing::EndsWith;
using ::testing::StartsWith;

constexpr const char* kStamp = "2026-12-14 05:10:56";

// What the recording printer measures at its 600 dpi for the fonts of the
// default report setting, worked out from its documented metrics:
//   font N, "mellan" of cell height 11 px, is 8 points (11 x 72 / 96 = 8.25):
//   an em of 8 x 600 / 72 = 66.7 px and half of that, 33 px, per character;
//   font S, "liten" of cell height 8 px, is 6 points: an em of 50 px and a
//   line of ascent 45 + descent 12 + leading 2 = 59 px (12.5 and 2.5 go to
//   the even neighbour).
constexpr int kCharWidthN = 33;
constexpr int kLineS = 59;

class WriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::LocalTime t;
    t.year = 2026;
    t.month = 12;
    t.day = 14;
    t.weekday = 1;
    t.hour = 5;
    t.minute = 10;
    t.second = 56;
    host_.now = t;
    previous_ = platform::SetPrinterObject(&printer_);
    config::ProgramIdent = "BolvikenW6";
    config::DefaultRapportInst(1);
    config::RapportInst.fottext = "#fot#";
    std::memset(&rec_, 0, sizeof rec_);
    rec_ = config::RapportInst.skrivare;
    SetMargins(0, 0, 0, 0, 0);
    shell::MyMsg = "";
  }
  void TearDown() override {
    report::printerexit(true);
    platform::SetPrinterObject(previous_);
  }

  void SetMargins(std::uint32_t flags, int l, int t, int r, int b) {
    using namespace platform;
    PutU32(rec_.pagesetup, pagesetup::kFlags, flags);
    PutI32(rec_.pagesetup, pagesetup::kMargin, l);
    PutI32(rec_.pagesetup, pagesetup::kMargin + 4, t);
    PutI32(rec_.pagesetup, pagesetup::kMargin + 8, r);
    PutI32(rec_.pagesetup, pagesetup::kMargin + 12, b);
  }

  void SetZTextFields() {
    config::SetZText(rec_.device, "Laser");
    config::SetZText(rec_.driver, "drv");
    config::SetZText(rec_.port, "LPT1:");
  }

  std::vector<const Drawing*> TextsAt(int page, int y) const {
    std::vector<const Drawing*> out;
    for (const Drawing* d : printer_.Texts())
      if (d->page == page && d->y == y) out.push_back(d);
    return out;
  }

  test_support::GlobalState state_;
  test_support::RecordingHost host_;
  platform::RecordingPrinter printer_;
  platform::Printer* previous_ = nullptr;
  config::TSkrivarRec rec_;
  QWidget owner_;
};

TEST_F(WriterTest, LineAtColumnFiveStartsFiveCharacterWidthsIn) {
  ASSERT_TRUE(report::printerinit("lista", rec_, &owner_));
  EXPECT_EQ(report::Job().left, 0);
  report::NeedRoom("", 1);
  report::GotoCol(5);
  report::PrintLn("rad ett");
  const Drawing* line = printer_.Texts().back();
  EXPECT_EQ(line->text, "rad ett");
  EXPECT_EQ(line->x, 5 * kCharWidthN);
  EXPECT_EQ(line->font, report::Job().fontN);
  EXPECT_EQ(report::Job().char_width, kCharWidthN);
}

TEST_F(WriterTest, TwoPageColumnsWithTheGapRoundedToEven) {
  printer_.dpi_x = printer_.dpi_y = 1000;  // thousandths of an inch are pixels
  rec_.columns = 2;
  SetMargins(0, 100, 0, 0, 0);
  ASSERT_TRUE(report::printerinit("lista", rec_, &owner_));
  const report::ReportJob& j = report::Job();
  EXPECT_EQ(j.left, 100);
  EXPECT_EQ(j.right, 235);
  EXPECT_EQ(j.colgap, 118);
  EXPECT_EQ(j.W, 4582);
  EXPECT_EQ(j.W / j.cols, 2291);

  report::NextColumn("");
  EXPECT_EQ(j.curcol, 2);
  report::GotoCol(0);
  report::PrintLn("andra spalten");
  EXPECT_EQ(printer_.Texts().back()->x, 100 + 2291 + 118);
  // A relative move is the characters alone, in any page column: font N of
  // 4 points at 1000 dpi is an em of 55.6 px, 28 px per character.
  report::GotoCol(0);
  report::GotoCol(-3);
  EXPECT_EQ(j.x, 100 + 2291 + 118 + 3 * 28);
  report::PrintRule();
  const Drawing* rule = printer_.Lines().back();
  EXPECT_EQ(rule->width, 2);
  EXPECT_EQ(rule->x, 100 + 2291 * 2 - 1 + 118);
  EXPECT_EQ(rule->x2, 100 + 2291 + 1 + 118);
  // Fonts are sized for two columns.
  EXPECT_EQ(j.fontN.Size(), -4);  // cell height 8 points / 2
}

TEST_F(WriterTest, MarginsAt600DotsPerInchInHundredthsOfAMillimetre) {
  SetMargins(platform::pagesetup::kInHundredthsOfMillimeters, 500, 500, 100, 0);
  ASSERT_TRUE(report::printerinit("lista", rec_, &owner_));
  const report::ReportJob& j = report::Job();
  EXPECT_EQ(j.left, 118);  // 600 / 2540 x 500 = 118.1
  EXPECT_EQ(j.top, 118);
  EXPECT_EQ(j.right, 24);  // 23.6
  EXPECT_EQ(j.bottom, 0);
  EXPECT_EQ(j.colgap, 24);
  EXPECT_EQ(j.W, 4800 - 118 - 24);
  EXPECT_EQ(j.H, 6800 - 118);
}

TEST_F(WriterTest, ThreePagesWithContinuationHeadingsAndFooters) {
  printer_.page_height = 2000;
  std::vector<std::string> lines;
  for (int i = 1; i <= 40; ++i) lines.push_back("post " + std::to_string(i));
  ASSERT_TRUE(report::PrintList("Kvist: kartonger", lines, &owner_));
  ASSERT_EQ(printer_.page, 3) << "the fixture is sized for three pages";

  const report::ReportJob& j = report::Job();
  // The page ends 2000 px down with no bottom margin; the footer's rule lies
  // three lines of font S above that, its two lines of text below the rule.
  const int footerY = 2000 - 3 * kLineS;
  for (int page = 1; page <= 3; ++page) {
    SCOPED_TRACE(page);
    std::vector<std::string> texts = printer_.TextsOnPage(page);
    auto cont = std::find_if(texts.begin(), texts.end(),
                             [](const std::string& t) { return t.rfind("forts.. ", 0) == 0; });
    if (page == 1) {
      EXPECT_EQ(cont, texts.end());
      EXPECT_NE(std::find(texts.begin(), texts.end(), "Kvist: kartonger"), texts.end());
    } else {
      ASSERT_NE(cont, texts.end());
      EXPECT_THAT(*cont, EndsWith(" sida:   " + std::to_string(page)));
    }
    std::vector<const Drawing*> first = TextsAt(page, footerY + kLineS);
    if (page < 3) {
      ASSERT_EQ(first.size(), 1u);
      EXPECT_EQ(first[0]->text, "forts... ");
      EXPECT_EQ(first[0]->font, j.fontS);
    } else {
      EXPECT_TRUE(first.empty());
    }
    std::vector<const Drawing*> second = TextsAt(page, footerY + 2 * kLineS);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0]->text, std::string("#fot# ") + kStamp);
  }
  // Every entry once, in order, at column 5 of the page column. The default
  // setting's left margin is 500; the empty printer template sets no unit
  // flag, so thousandths of an inch: 300 px at 600 dpi.
  std::vector<std::string> printed;
  for (const Drawing* d : printer_.Texts()) {
    if (d->text.rfind("post ", 0) == 0) {
      printed.push_back(d->text);
      EXPECT_EQ(d->x, 300 + 5 * kCharWidthN);
      EXPECT_LT(d->y + kLineS, footerY);
    }
  }
  EXPECT_EQ(printed, lines);
  EXPECT_EQ(printer_.drawings.back().kind, Drawing::kEnd);
  EXPECT_TRUE(owner_.isEnabled());
  EXPECT_TRUE(host_.boxes.empty());
}

TEST_F(WriterTest, EmptyHeadingLeavesTheLastFirstFooterLineEmpty) {
  ASSERT_TRUE(report::printerinit("", rec_, &owner_));
  report::PrintHeading("");
  report::PrintRule();
  report::NeedRoom("", 1);
  report::GotoCol(5);
  report::PrintLn("ensam rad");
  // No margins on a page 6800 px high: the rule three lines of font S above
  // its foot.
  const int footerY = 6800 - 3 * kLineS;
  report::printerexit(false);
  EXPECT_TRUE(TextsAt(1, footerY + kLineS).empty());
  ASSERT_EQ(TextsAt(1, footerY + 2 * kLineS).size(), 1u);
  ASSERT_FALSE(printer_.Lines().empty());
  EXPECT_EQ(printer_.Lines().back()->y, footerY);
}

TEST_F(WriterTest, FontStackCodesAndTheWarningAtExit) {
  ASSERT_TRUE(report::printerinit("lista", rec_, &owner_));
  const report::ReportJob& j = report::Job();
  struct Case {
    char code;
    platform::FontSpec want;
  };
  // "b" halves font B: "stor" of cell height 14 px is 11 points (10.5 away
  // from zero), half of it 5, a cell height of 5 x 96 / 72 = 6.7, so 7 px.
  platform::FontSpec halfB = j.fontB;
  halfB.height = 7;
  const Case cases[] = {
      {'B', j.fontB}, {'b', halfB}, {'?', j.fontN}, {'S', j.fontS}, {'x', platform::FontSpec()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    report::PushFont(c.code);
    EXPECT_EQ(printer_.Font(), c.want);
    report::PopFont();
    EXPECT_EQ(printer_.Font(), j.fontN);
  }
  // Deeper than the stack: counted, nothing overwritten, all reported at exit.
  for (int i = 0; i < 13; ++i) report::PushFont('B');
  EXPECT_EQ(j.savefontc, 14);  // with the job's own "N"
  report::PopFont();
  EXPECT_EQ(printer_.Font(), j.fontB);
  report::printerexit(true);
  ASSERT_EQ(host_.boxes.size(), 1u);
  EXPECT_EQ(host_.boxes[0].caption, "info");
  EXPECT_EQ(host_.boxes[0].text, " 12 savefontc<>0 prexit");
  EXPECT_EQ(report::Job().savefontc, 0);
}

TEST_F(WriterTest, UnreadableMetricsKeepTheOldOnesWithAStatusMessage) {
  printer_.fail_metrics_at_zero = true;
  std::memset(&rec_.liten, 0, sizeof rec_.liten);
  ASSERT_TRUE(report::printerinit("lista", rec_, &owner_));
  int lh = report::Job().line_height;
  EXPECT_EQ(shell::MyMsg, "Kan ej finna textinformation om denna font!");
  report::PushFont('S');
  EXPECT_EQ(report::Job().line_height, lh);
  report::PopFont();
}

TEST_F(WriterTest, CancelStopsDrawingAndEndsAtExit) {
  ASSERT_TRUE(report::printerinit("lista", rec_, &owner_));
  EXPECT_FALSE(owner_.isEnabled());
  report::TrapportDlg* dlg = report::ProgressWindow();
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ(dlg->windowTitle(), "rapport");
  report::ShowCount(3, 4);
  EXPECT_EQ(dlg->progressBar->value(), 75);
  EXPECT_EQ(dlg->sbAntal[1]->text(), "    3");
  EXPECT_EQ(dlg->sbAntal[2]->text(), "[    4]");
  report::PrintLn("före");
  dlg->CancelClick();
  EXPECT_TRUE(report::Aborted());
  std::size_t afterAbort = printer_.drawings.size();
  report::PrintLn("efter");
  report::PrintRule();
  report::NextColumn("");
  report::printerexit(false);
  EXPECT_EQ(printer_.drawings.size(), afterAbort);
  EXPECT_EQ(printer_.drawings.back().kind, Drawing::kAbort);
  EXPECT_TRUE(owner_.isEnabled());
  EXPECT_EQ(report::ProgressWindow(), nullptr);
}

TEST_F(WriterTest, NoPrinterStartsNoJob) {
  printer_.printers.clear();
  EXPECT_FALSE(report::printerinit("lista", rec_, &owner_));
  EXPECT_TRUE(owner_.isEnabled());
  EXPECT_TRUE(printer_.drawings.empty());
  EXPECT_EQ(report::ProgressWindow(), nullptr);
}

TEST_F(WriterTest, NoDeviceHandleIsReportedAndTheJobGoesOn) {
  printer_.has_handle = false;
  ASSERT_TRUE(report::printerinit("lista", rec_, &owner_));
  ASSERT_EQ(host_.boxes.size(), 1u);
  EXPECT_EQ(host_.boxes[0].text, "Kan ej skapa vald skrivare enligt inställningar");
  report::PrintLn("rad");
  report::printerexit(false);
  EXPECT_THAT(printer_.TextsOnPage(1), ::testing::Contains("rad"));
  EXPECT_EQ(printer_.drawings.back().kind, Drawing::kEnd);
  EXPECT_TRUE(owner_.isEnabled());
}

TEST_F(WriterTest, JobTitleAndPrinterLine) {
  SetZTextFields();
  ASSERT_TRUE(report::printerinit(std::string(80, 'j'), rec_, &owner_));
  EXPECT_EQ(report::Job().title, ("BolvikenW6:" + std::string(80, 'j')).substr(0, 64));
  EXPECT_EQ(printer_.Title(), report::Job().title);
  EXPECT_EQ(printer_.device, "Laser");
  EXPECT_TRUE(printer_.devmode.empty());  // the setting holds no device mode
  EXPECT_EQ(report::ProgressWindow()->sbSkrivarDevice->text(), "Laser,drv,LPT1:");
}

// What names a register list's file: its job name loses the main window's
// caption (with its build stamp) and the closing "Register"; other jobs
// (no ": ") get no name of their own, their files keep the job title.
TEST(FileTitleTest, RegisterListsAreNamedAfterTheRegister) {
  const struct {
    const char* job;
    const char* file;
  } cases[] = {
      {"BolvikenW64.2024 240416 Qt 6.4.2 Dec 14 2026: Kartonger Register", "Kartonger"},
      {"BolvikenW64.2024 240416 Qt 6.4.2 Dec 14 2026: SkickaKartonger Register", "SkickaKartonger"},
      {"BolvikenW64.2024 240416: etikettegister", "etikettegister"},
      {"etiketter", ""},
      {"packsedel 0001", ""},
      {"a: ", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(report::FileTitle(c.job), c.file) << c.job;
}

TEST_F(WriterTest, PicturesDrawStretchedAndBadFilesDrawNothing) {
  test_support::TempDir dir;
  QImage img(4, 3, QImage::Format_RGB32);
  img.fill(Qt::red);
  std::string good = dir.Path("bild.png");
  ASSERT_TRUE(img.save(QString::fromStdString(good)));
  std::string bad = dir.Path("trasig.png");
  QFile f(QString::fromStdString(bad));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("\x89PNG\r\n\x1a\n garbage");
  f.close();

  ASSERT_TRUE(report::printerinit("lista", rec_, &owner_));
  EXPECT_TRUE(report::PrintPicture(QRect(10, 20, 400, 300), good));
  EXPECT_FALSE(report::PrintPicture(QRect(10, 20, 400, 300), bad));
  EXPECT_FALSE(report::PrintPicture(QRect(10, 20, 400, 300), dir.Path("saknas.jpg")));
  int pictures = 0;
  for (const Drawing& d : printer_.drawings) {
    if (d.kind != Drawing::kPicture) continue;
    ++pictures;
    EXPECT_EQ(d.x, 10);
    EXPECT_EQ(d.y2, 320);
    EXPECT_EQ(d.picture_size, QSize(4, 3));
  }
  EXPECT_EQ(pictures, 1);
}

}  // namespace
}  // namespace report_test
