// Label sheet printing on the recording printer: where the cells go, sheets
// and copies, the column cap, half-to-even edges, the font fallback, picture
// labels, and settings that cannot lay out a sheet.
#include "labels/label_sheet.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <cmath>
#include <cstring>
#include <tuple>
#include <vector>

#include "config/konfig.h"
#include "platform/printing/recording_printer.h"
#include "report/report_progress_dialog.h"
#include "report/writer.h"
#include "shell/number_dialog.h"
#include "support/global_state.h"
#include "support/recording_host.h"
#include "support/temp_home.h"

namespace labels {
namespace {

using platform::Drawing;
using ::testing::HasSubstr;

void Font(config::TFontRec& f, int points) {
  std::memset(&f, 0, sizeof f);
  f.charset = 1;
  f.height = -points * 96 / 72;
  f.size = points;
  f.name = "Arial";
}

struct Placed {
  int sheet, row, col;
  CellRect cell;
};

class LabelSheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_.now = test_support::At(2026, 3, 2, 1, 9);
    previous_ = platform::SetPrinterObject(&printer_);
    config::ProgramIdent = "BolvikenW6";
    DefaultSetting();
  }
  void DefaultSetting() {
    config::DefaultEtikettInst(1);
    config::TEtikettInstRec& s = config::EtikettInst;
    // 3 x 8 cells of 60 x 28 mm in pitch boxes of 64 x 30 mm, no margins.
    s.vanstermarg = 0;
    s.topmarginal = 0;
    s.kolumndelning = 640;
    s.etikettbredd = 600;
    s.raddelning = 300;
    s.etiketthojd = 280;
    s.antalkolumn = 3;
    s.antalrader = 8;
    s.antalkopior = 1;
    Font(s.skrivare.stor, 24);
    Font(s.skrivare.mellan, 18);
    Font(s.skrivare.liten, 14);
  }
  void TearDown() override {
    EtikettStop();
    platform::SetPrinterObject(previous_);
  }

  // Prints `labels` labels in one job, noting where each cell went.
  std::vector<Placed> PrintLabels(int labels) {
    std::vector<Placed> placed;
    EXPECT_TRUE(EtikettStart("etiketter", nullptr));
    for (int i = 0; i < labels; ++i) {
      EtikettPrint(
          [&](std::string_view, const CellRect& cell, std::string_view, int) {
            const EtikettJobState& j = EtikettJob();
            placed.push_back({j.sheet, j.row, j.col, cell});
          },
          "x", "", 0);
    }
    return placed;
  }

  std::vector<const Drawing*> Of(Drawing::Kind kind) const {
    std::vector<const Drawing*> out;
    for (const Drawing& d : printer_.drawings)
      if (d.kind == kind) out.push_back(&d);
    return out;
  }

  test_support::GlobalState state_;
  test_support::RecordingHost host_;
  platform::RecordingPrinter printer_;
  platform::Printer* previous_ = nullptr;
};

TEST_F(LabelSheetTest, CellsFillRowsThenSheetsWithTheSettingsCopies) {
  // Pitch boxes of 250 x 300 tenths holding cells of 240 x 280, no margins:
  // 5 tenths of slack left and right, 10 above and below, so the cell of row
  // r and column c runs from 250 (c - 1) + 5 to 250 c - 5 across and from
  // -(300 (r - 1) + 10) down to -(300 r - 10).
  struct Cell {
    int sheet, row, col;
    CellRect cell;
  };
  struct Case {
    const char* what;
    int columns, copies, labels;
    std::vector<Cell> expected;
  };
  const Case cases[] = {
      {"3 x 8, 2 copies, 5 labels",
       3,
       2,
       5,
       {{1, 1, 1, {5, -10, 245, -290}},
        {1, 1, 2, {255, -10, 495, -290}},
        {1, 1, 3, {505, -10, 745, -290}},
        {1, 2, 1, {5, -310, 245, -590}},
        {1, 2, 2, {255, -310, 495, -590}},
        {1, 2, 3, {505, -310, 745, -590}},
        {1, 3, 1, {5, -610, 245, -890}},
        {1, 3, 2, {255, -610, 495, -890}},
        {1, 3, 3, {505, -610, 745, -890}},
        {1, 4, 1, {5, -910, 245, -1190}}}},
      // The ninth cell of the row would still be on the page (its left edge
      // 2005 is inside the usable 2032): only the cap sends it to row 2.
      {"10 columns print as 8 a row",
       10,
       1,
       9,
       {{1, 1, 1, {5, -10, 245, -290}},
        {1, 1, 2, {255, -10, 495, -290}},
        {1, 1, 3, {505, -10, 745, -290}},
        {1, 1, 4, {755, -10, 995, -290}},
        {1, 1, 5, {1005, -10, 1245, -290}},
        {1, 1, 6, {1255, -10, 1495, -290}},
        {1, 1, 7, {1505, -10, 1745, -290}},
        {1, 1, 8, {1755, -10, 1995, -290}},
        {1, 2, 1, {5, -310, 245, -590}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    printer_.drawings.clear();
    config::EtikettInst.antalkolumn = c.columns;
    config::EtikettInst.kolumndelning = 250;
    config::EtikettInst.etikettbredd = 240;
    config::EtikettInst.antalkopior = c.copies;
    const std::vector<Placed> placed = PrintLabels(c.labels);
    ASSERT_EQ(placed.size(), c.expected.size());
    for (std::size_t i = 0; i < placed.size(); ++i) {
      const Cell& e = c.expected[i];
      EXPECT_EQ(std::tie(placed[i].sheet, placed[i].row, placed[i].col),
                std::tie(e.sheet, e.row, e.col))
          << i;
      EXPECT_EQ(placed[i].cell, e.cell) << i;
    }
    EXPECT_EQ(config::EtikettInst.antalkolumn, std::min(c.columns, 8));
    EtikettStop();
    // The cap lasted only for the job.
    EXPECT_EQ(config::EtikettInst.antalkolumn, c.columns);
  }
}

TEST_F(LabelSheetTest, TheTwentyFifthLabelStartsSheetTwo) {
  const std::vector<Placed> placed = PrintLabels(25);
  ASSERT_EQ(placed.size(), 25u);
  EXPECT_EQ(placed[23].sheet, 1);
  EXPECT_EQ(std::tie(placed[24].sheet, placed[24].row, placed[24].col), std::make_tuple(2, 1, 1));
  ASSERT_NE(report::ProgressWindow(), nullptr);
  EXPECT_EQ(report::ProgressWindow()->sbStatus[1]->text().toStdString(), "Ark nr:  2");
  EXPECT_EQ(Of(Drawing::kNewPage).size(), 1u);
  EtikettStop();
  EXPECT_EQ(Of(Drawing::kEnd).size(), 1u);
  // No footer on label sheets: nothing but the job's opening blanks was written.
  for (const Drawing* d : Of(Drawing::kText)) EXPECT_EQ(d->text, "  ");
  EXPECT_TRUE(Of(Drawing::kLine).empty());
}

TEST_F(LabelSheetTest, HalfTenthsOfSlackGoToTheEvenNeighbour) {
  config::TEtikettInstRec& s = config::EtikettInst;
  s.raddelning = 381;
  s.etiketthojd = 380;
  s.kolumndelning = 381;
  s.etikettbredd = 380;
  s.vanstermarg = 0;
  s.topmarginal = 0;
  // Slack 0.5 a side: 0.5 -> 0, 380.5 -> 380, 381.5 -> 382, 761.5 -> 762.
  EXPECT_EQ(CellOf(s, 1, 1), (CellRect{0, 0, 380, -380}));
  EXPECT_EQ(CellOf(s, 2, 2), (CellRect{382, -382, 762, -762}));
  s.topmarginal = 1;
  s.vanstermarg = 1;
  // 1.5 -> 2, 381.5 -> 382.
  EXPECT_EQ(CellOf(s, 1, 1), (CellRect{2, -2, 382, -382}));
}

// The recording printer at 600 dots an inch: a font of p points has an em
// of p x 600 / 72 dots; ascent 0.9, descent 0.25, external leading 0.05 and
// character width 0.5 em, each rounded to whole dots (a half to even), then
// to tenths of a millimetre (x 254 / 600, a half to even); a line is ascent
// + descent + leading, a text n character widths in dots, then converted.
//   24 pt: em 200, ascent 180 -> 76, descent 50 -> 21, leading 10 -> 4:
//          line 101; character 100 dots (42.33 tenths)
//   18 pt: em 150, 135 -> 57, 37.5 -> 38 -> 16, 7.5 -> 8 -> 3: line 76;
//          character 75 dots
//   14 pt: em 116.67, 105 -> 44, 29 -> 12, 6 -> 3: line 59; character 58 dots
//   12 pt: em 100, 90 -> 38, 25 -> 11, 5 -> 2: line 51; character 50 dots
//    9 pt: em 75, 67.5 -> 68 -> 29, 18.75 -> 19 -> 8, 3.75 -> 4 -> 2: line 39;
//          character 37.5 -> 38 dots
//    7 pt: em 58.33, 52.5 -> 52 -> 22, 14.58 -> 15 -> 6, 2.92 -> 3 -> 1:
//          line 29; character 29 dots
// In the cell from (100, -100) to (700, -400), 600 wide and 300 high, a
// block w wide and h high starts at x = 100 + R((600 - w) / 2) and
// y = -100 + R((h - 300) / 2).
TEST_F(LabelSheetTest, ATextTakesTheLargestFontItFitsCentredElseTheSmallestFromTheCorner) {
  const CellRect cell{100, -100, 700, -400};
  struct Case {
    std::string text;
    int size;  // of the font drawn in
    std::vector<std::string> lines;
    int x, y;  // of the first line
    int line;  // height of a line
  };
  const Case cases[] = {
      // 4 x 100 dots = 169.33 -> 169 wide, 101 high: x 100 + R(215.5) = 316,
      // y -100 + R(-99.5) = -200.
      {"Anna", 24, {"Anna"}, 316, -200, 101},
      // Three lines of 101 do not fit in 24 pt; in 18 pt 5 x 75 = 375 dots
      // = 158.75 -> 159 wide, 228 high: x 100 + R(220.5) = 320, y -100 - 36.
      {"Rad 1\r\nRad 2\r\nRad 3", 18, {"Rad 1", "Rad 2", "Rad 3"}, 320, -136, 76},
      // 24 pt wraps it to three lines (303 high); in 18 pt "Storgatan 12
      // Lilla" is 1350 dots = 571.5 -> 572 wide, two lines 152 high:
      // x 100 + R(14) = 114, y -100 + R(-74) = -174.
      {"Storgatan 12 Lilla Bolviken Sverige",
       18,
       {"Storgatan 12 Lilla", "Bolviken Sverige"},
       114,
       -174,
       76},
      // 22 characters: 931 in 24 pt, 698.5 -> 698 in 18 pt, 1276 dots = 540
      // in 14 pt: x 100 + R(30) = 130, y -100 + R(-120.5) = -220.
      {std::string(22, 'S'), 14, {std::string(22, 'S')}, 130, -220, 59},
      // 26 characters: 638 in 14 pt, 1300 dots = 550 in 12 pt:
      // x 100 + R(25) = 125, y -100 + R(-124.5) = -224.
      {std::string(26, 'b'), 12, {std::string(26, 'b')}, 125, -224, 51},
      // 30 characters: 635 in 12 pt, 1140 dots = 482.6 -> 483 in 9 pt:
      // x 100 + R(58.5) = 158, y -100 + R(-130.5) = -230.
      {std::string(30, 'n'), 9, {std::string(30, 'n')}, 158, -230, 39},
      // 40 characters: 643 in 9 pt, 1160 dots = 491 in 7 pt:
      // x 100 + R(54.5) = 154, y -100 + R(-135.5) = -236.
      {std::string(40, 's'), 7, {std::string(40, 's')}, 154, -236, 29},
      // 60 characters are 737 wide even in 7 pt: from the cell's corner.
      {std::string(60, 'X'), 7, {std::string(60, 'X')}, 100, -100, 29},
  };
  ASSERT_TRUE(EtikettStart("etiketter", nullptr));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    printer_.drawings.clear();
    DrawLabel(c.text, cell, "", 0);
    const std::vector<const Drawing*> drawn = Of(Drawing::kText);
    ASSERT_EQ(drawn.size(), c.lines.size());
    for (std::size_t i = 0; i < drawn.size(); ++i) {
      EXPECT_EQ(drawn[i]->text, c.lines[i]);
      EXPECT_EQ(std::abs(drawn[i]->font.Size()), c.size);
      EXPECT_EQ(drawn[i]->x, c.x);
      EXPECT_EQ(drawn[i]->y, c.y - static_cast<int>(i) * c.line);
    }
  }
  EXPECT_EQ(EtikettJob().counted, 8);
  EXPECT_EQ(report::ProgressWindow()->sbStatus[2]->text().toStdString(), "Antal :  8");
  // Every font pushed for a trial was popped again.
  EXPECT_EQ(report::Job().savefontc, 1);
}

TEST_F(LabelSheetTest, APictureLabelDrawsOnlyThePictureStretchedToTheCell) {
  test_support::TempDir dir("bolviken-labels");
  const std::string png = dir.Path("logo.png");
  QImage image(40, 20, QImage::Format_RGB32);
  image.fill(Qt::red);
  ASSERT_TRUE(image.save(QString::fromStdString(png)));
  const CellRect cell{100, -100, 700, -400};

  ASSERT_TRUE(EtikettStart("etiketter", nullptr));
  printer_.drawings.clear();
  DrawLabel("BITMAP" + png, cell, "", 0);
  ASSERT_EQ(Of(Drawing::kPicture).size(), 1u);
  const Drawing& d = *Of(Drawing::kPicture)[0];
  EXPECT_EQ(std::tie(d.x, d.y, d.x2, d.y2), std::tie(cell.left, cell.top, cell.right, cell.bottom));
  EXPECT_EQ(d.picture_size, QSize(40, 20));
  EXPECT_TRUE(Of(Drawing::kText).empty());

  // A file that is not there: an empty cell, said in the progress window.
  printer_.drawings.clear();
  DrawLabel("bitmap " + png, cell, "", 0);
  EXPECT_TRUE(Of(Drawing::kPicture).empty());
  EXPECT_TRUE(Of(Drawing::kText).empty());
  EXPECT_EQ(report::ProgressWindow()->sbStatus[3]->text().toStdString(),
            "kan ej ladda filen \" " + png + "\"");
  EXPECT_EQ(EtikettJob().counted, 2);
}

TEST_F(LabelSheetTest, ASettingThatCannotLayOutASheetEndsTheJobWithOneMessage) {
  struct Case {
    const char* what;
    void (*spoil)(config::TEtikettInstRec&);
    const char* reason;
    bool began;  // whether a document began before the refusal
  };
  const Case cases[] = {
      {"no rows", [](config::TEtikettInstRec& s) { s.antalrader = 0; }, "antal rader", false},
      {"no columns", [](config::TEtikettInstRec& s) { s.antalkolumn = 0; }, "antal kolumner",
       false},
      {"row pitch 0", [](config::TEtikettInstRec& s) { s.raddelning = 0; }, "raddelningen", false},
      {"column pitch 0", [](config::TEtikettInstRec& s) { s.kolumndelning = 0; }, "kolumndelningen",
       false},
      {"label wider than the page",
       [](config::TEtikettInstRec& s) {
         s.etikettbredd = 3000;
         s.kolumndelning = 3000;
       },
       "ryms inte", true},
      {"first row below the page", [](config::TEtikettInstRec& s) { s.topmarginal = 4000; },
       "ryms inte", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    printer_.drawings.clear();
    host_.boxes.clear();
    DefaultSetting();
    config::EtikettInst.antalkopior = 0;  // not asked: nothing is stored either
    c.spoil(config::EtikettInst);
    const config::TEtikettInstRec before = config::EtikettInst;
    int modal = 0;
    host_.modal_script = [&](QDialog&) { return ++modal, 0; };
    EXPECT_FALSE(EtikettStart("etiketter", nullptr));
    EtikettPrint(DrawLabel, "Anna", "", 0);
    EtikettStop();
    ASSERT_EQ(host_.boxes.size(), 1u);
    EXPECT_THAT(host_.boxes[0].text, HasSubstr(c.reason));
    EXPECT_EQ(host_.boxes[0].caption, "info");
    EXPECT_EQ(modal, c.began ? 1 : 0);  // the copies question
    EXPECT_EQ(Of(Drawing::kBegin).size(), c.began ? 1u : 0u);
    EXPECT_TRUE(Of(Drawing::kEnd).empty());  // no page, no file
    // The label was drawn nowhere: a job that began wrote only its opening blanks.
    for (const Drawing* d : Of(Drawing::kText)) EXPECT_EQ(d->text, "  ");
    EXPECT_EQ(report::Job().active, false);
    if (!c.began) {
      EXPECT_EQ(std::memcmp(&before, &config::EtikettInst, sizeof before), 0);
    }
  }
}

// A cell may stand out of the usable page by the 5 mm a printer cannot reach
// along the paper's edge, no more. The recording printer's page of 4800 x
// 6800 dots at 600 dots an inch, without margins, is 4800 x 254 / 600 = 2032
// tenths wide and 6800 x 254 / 600 = 2878.67 high: a cell of up to 2082 x
// 2928 tenths prints, one tenth more is refused before a page is printed.
TEST_F(LabelSheetTest, ACellMayOverhangTheUsablePageByFiveMillimetres) {
  struct Case {
    int width, height;
    bool prints;
  };
  const Case cases[] = {
      {2082, 1000, true},
      {2083, 1000, false},
      {1000, 2928, true},
      {1000, 2929, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    printer_.drawings.clear();
    host_.boxes.clear();
    DefaultSetting();
    config::TEtikettInstRec& s = config::EtikettInst;
    s.antalkolumn = 1;
    s.antalrader = 1;
    s.etikettbredd = s.kolumndelning = static_cast<std::uint16_t>(c.width);
    s.etiketthojd = s.raddelning = static_cast<std::uint16_t>(c.height);
    std::vector<CellRect> cells;
    EXPECT_EQ(EtikettStart("etiketter", nullptr), c.prints);
    EtikettPrint([&](std::string_view, const CellRect& cell, std::string_view,
                     int) { cells.push_back(cell); },
                 "x", "", 0);
    EtikettStop();
    if (c.prints) {
      EXPECT_EQ(cells, (std::vector<CellRect>{{0, 0, c.width, -c.height}}));
      EXPECT_TRUE(host_.boxes.empty());
      EXPECT_EQ(Of(Drawing::kEnd).size(), 1u);
    } else {
      EXPECT_TRUE(cells.empty());
      ASSERT_EQ(host_.boxes.size(), 1u);
      EXPECT_THAT(host_.boxes[0].text, HasSubstr("ryms inte"));
      EXPECT_TRUE(Of(Drawing::kEnd).empty());
    }
  }
}

TEST_F(LabelSheetTest, CopiesBelowOneAreAskedOnceAndThenStoredAsOne) {
  config::EtikettInst.antalkopior = 0;
  int asked = 0;
  host_.modal_script = [&](QDialog& d) {
    ++asked;
    auto* g = dynamic_cast<shell::TGetLongDlg*>(&d);
    EXPECT_NE(g, nullptr);
    if (g == nullptr) return 0;
    EXPECT_EQ(g->edit()->text().toStdString(), "1");
    g->edit()->setText(QStringLiteral("3"));
    return 1;
  };
  const std::vector<Placed> placed = PrintLabels(2);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(EtikettJob().copies, 3);
  EXPECT_EQ(placed.size(), 6u);
  EtikettStop();
  EXPECT_EQ(config::EtikettInst.antalkopior, 1);
}

TEST_F(LabelSheetTest, NoPrinterStartsNothingAndStopStillRestores) {
  printer_.printers.clear();
  config::EtikettInst.antalkolumn = 12;
  EXPECT_FALSE(EtikettStart("etiketter", nullptr));
  EtikettStop();
  EXPECT_TRUE(printer_.drawings.empty());
  EXPECT_EQ(config::EtikettInst.antalkolumn, 12);
}

}  // namespace
}  // namespace labels
