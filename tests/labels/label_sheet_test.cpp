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

int RoundEven(double v) {
  return static_cast<int>(std::nearbyint(v));
}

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
  struct Case {
    const char* what;
    int columns, copies, labels;
    std::vector<std::tuple<int, int, int>> expected;  // sheet, row, column of each cell
  };
  const Case cases[] = {
      {"3 x 8, 2 copies, 5 labels",
       3,
       2,
       5,
       {{1, 1, 1},
        {1, 1, 2},
        {1, 1, 3},
        {1, 2, 1},
        {1, 2, 2},
        {1, 2, 3},
        {1, 3, 1},
        {1, 3, 2},
        {1, 3, 3},
        {1, 4, 1}}},
      {"10 columns print as 8 a row", 10, 1, 9, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    printer_.drawings.clear();
    config::EtikettInst.antalkolumn = c.columns;
    config::EtikettInst.kolumndelning = 250;
    config::EtikettInst.etikettbredd = 240;
    config::EtikettInst.antalkopior = c.copies;
    const std::vector<Placed> placed = PrintLabels(c.labels);
    std::vector<std::tuple<int, int, int>> expected = c.expected;
    if (expected.empty()) {
      for (int i = 0; i < 8; ++i) expected.emplace_back(1, 1, i + 1);
      expected.emplace_back(1, 2, 1);
    }
    ASSERT_EQ(placed.size(), expected.size());
    for (std::size_t i = 0; i < placed.size(); ++i) {
      const auto [sheet, row, col] = expected[i];
      EXPECT_EQ(std::tie(placed[i].sheet, placed[i].row, placed[i].col), expected[i]) << i;
      EXPECT_EQ(placed[i].cell, CellOf(config::EtikettInst, row, col)) << i;
      (void)sheet;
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

// The label's texts as drawn: text, font size, position.
struct DrawnText {
  std::string text;
  int size;
  int x, y;
};

TEST_F(LabelSheetTest, ATextTakesTheLargestFontItFitsCentredElseTheSmallestFromTheCorner) {
  const CellRect cell{100, -100, 700, -400};  // 600 x 300
  struct Case {
    const char* text;
    int size;  // of the font drawn in
    std::vector<std::string> lines;
    bool centred;
  };
  const std::string s22(22, 'S'), s26(26, 'b'), s30(30, 'n'), s40(40, 's'), s60(60, 'X');
  const Case cases[] = {
      {"Anna", 24, {"Anna"}, true},
      {"Rad 1\r\nRad 2\r\nRad 3", 18, {"Rad 1", "Rad 2", "Rad 3"}, true},
      {"Storgatan 12 Lilla Bolviken Sverige", 18, {"Storgatan 12 Lilla", "Bolviken Sverige"}, true},
      {s22.c_str(), 14, {s22}, true},
      {s26.c_str(), 12, {s26}, true},
      {s30.c_str(), 9, {s30}, true},
      {s40.c_str(), 7, {s40}, true},
      {s60.c_str(), 7, {s60}, false},
  };
  ASSERT_TRUE(EtikettStart("etiketter", nullptr));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    printer_.drawings.clear();
    DrawLabel(c.text, cell, "", 0);
    std::vector<DrawnText> drawn;
    for (const Drawing* d : Of(Drawing::kText))
      drawn.push_back({d->text, std::abs(d->font.Size()), d->x, d->y});
    ASSERT_EQ(drawn.size(), c.lines.size());
    const platform::TextMetrics m = [&] {
      platform::FontSpec f;
      f.SetSize(c.size);
      return printer_.MetricsOf(f);
    }();
    auto tenths = [](int px, int dpi) { return RoundEven(px * 254.0 / dpi); };
    int widest = 0;
    for (const std::string& l : c.lines)
      widest = std::max(widest, tenths(static_cast<int>(l.size()) * m.ave_char_width, 600));
    const int lh = tenths(m.ascent, 600) + tenths(m.descent, 600) + tenths(m.external_leading, 600);
    const int left =
        c.centred ? cell.left + RoundEven((cell.right - cell.left - widest) / 2.0) : cell.left;
    const int used = lh * static_cast<int>(c.lines.size());
    const int top =
        c.centred ? cell.top + RoundEven((cell.bottom - (cell.top - used)) / 2.0) : cell.top;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
      EXPECT_EQ(drawn[i].text, c.lines[i]);
      EXPECT_EQ(drawn[i].size, c.size);
      EXPECT_EQ(drawn[i].x, left);
      EXPECT_EQ(drawn[i].y, top - static_cast<int>(i) * lh);
      if (c.centred) {
        EXPECT_LE(drawn[i].x + widest, cell.right);
        EXPECT_GE(drawn[i].y - lh, cell.bottom);
      }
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
    EXPECT_TRUE(Of(Drawing::kText).size() <= 1u);
    EXPECT_EQ(report::Job().active, false);
    if (!c.began) {
      EXPECT_EQ(std::memcmp(&before, &config::EtikettInst, sizeof before), 0);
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
