// Giro form printing on the recording printer with label setting 10
// ("Giroblanketter", one form per sheet): every field in its box of the
// form, the comb fields with their pitches and extra moves, the font
// fallback of a text box, and the print command's copies and cancel.
#include "giro/giro_print.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "config/konfig.h"
#include "platform/printing/recording_printer.h"
#include "report/report_progress_dialog.h"
#include "report/writer.h"
#include "support/global_state.h"
#include "support/recording_host.h"

namespace giro {
namespace {

using labels::CellRect;
using platform::Drawing;

int RoundEven(double v) {
  return static_cast<int>(std::nearbyint(v));
}

// The recording printer, noting the progress window's count whenever a
// text is drawn and pressing its Cancel after the n-th text.
class CountingPrinter : public platform::RecordingPrinter {
 public:
  std::vector<std::string> counts;
  int cancel_after = 0;

 protected:
  void DoText(int x, int y, std::string_view text) override {
    RecordingPrinter::DoText(x, y, text);
    report::TrapportDlg* dlg = report::ProgressWindow();
    if (dlg == nullptr || text.find_first_not_of(' ') == std::string_view::npos) return;
    counts.push_back(dlg->sbAntal[1]->text().trimmed().toStdString() + " " +
                     dlg->sbAntal[2]->text().remove(' ').toStdString());
    if (static_cast<int>(counts.size()) == cancel_after) dlg->CancelClick();
  }
};

class GiroPrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = platform::SetPrinterObject(&printer);
    config::ProgramIdent = "BolvikenW6";
    config::DefaultEtikettInst(10);
    std::memset(&GiroBuf, 0, sizeof GiroBuf);
    form = labels::CellOf(config::EtikettInst, 1, 1);
  }
  void TearDown() override {
    labels::EtikettStop();
    platform::SetPrinterObject(previous_);
    std::memset(&GiroBuf, 0, sizeof GiroBuf);
  }

  // The extent of a drawn text in tenths of a millimetre, from the recording
  // printer's fixed metrics at 600 dpi.
  int Width(const Drawing& d) const {
    const int px = static_cast<int>(d.text.size()) * printer.MetricsOf(d.font).ave_char_width;
    return RoundEven(px * 254.0 / printer.dpi_x);
  }
  int Height(const Drawing& d) const {
    const platform::TextMetrics m = printer.MetricsOf(d.font);
    auto y = [this](int v) { return RoundEven(v * 254.0 / printer.dpi_y); };
    return y(m.ascent) + y(m.descent);
  }

  std::vector<const Drawing*> Drawn(std::string_view text) const {
    std::vector<const Drawing*> out;
    for (const Drawing* d : printer.Texts())
      if (d->text == text) out.push_back(d);
    return out;
  }
  // The texts drawn, without the blank the job start writes to set its font.
  std::vector<const Drawing*> Texts() const {
    std::vector<const Drawing*> out;
    for (const Drawing* d : printer.Texts())
      if (d->text.find_first_not_of(' ') != std::string::npos) out.push_back(d);
    return out;
  }

  // Expects the drawings `ds` (the lines of one text, top to bottom) to lie
  // inside `box` and centred in it.
  void ExpectCentredIn(const std::vector<const Drawing*>& ds, const CellRect& box) {
    ASSERT_FALSE(ds.empty());
    int left = ds[0]->x, right = ds[0]->x, top = ds[0]->y, bottom = ds[0]->y;
    for (const Drawing* d : ds) {
      left = std::min(left, d->x);
      right = std::max(right, d->x + Width(*d));
      top = std::max(top, d->y);
      bottom = std::min(bottom, d->y - Height(*d));
    }
    EXPECT_GE(left, box.left);
    EXPECT_LE(right, box.right);
    EXPECT_LE(top, box.top);
    EXPECT_GE(bottom, box.bottom);
    EXPECT_LE(std::abs((left - box.left) - (box.right - right)), 1);
    EXPECT_LE(std::abs((box.top - top) - (bottom - box.bottom)), 1);
  }

  CellRect Box(int dx, int dy, int w, int h) const {
    return {form.left + dx, form.top - dy, form.left + dx + w, form.top - dy - h};
  }

  void FillForm() {
    SetFieldText(GiroBuf.gtxt, sizeof GiroBuf.gtxt, "Faktura 4711\r\nmars");
    SetFieldText(GiroBuf.gadrtxt, sizeof GiroBuf.gadrtxt, "Anna Andersson\r\nStorgatan 1");
    GiroBuf.TillG = "123-4566";
    GiroBuf.Mottagare = "Elverket";
    GiroBuf.EgetKonto = "5555-5551";
    GiroBuf.Referens = "R7";
    GiroBuf.AttBetala = "150";
    GiroBuf.Lnr = "A1";
  }

  CountingPrinter printer;
  test_support::GlobalState state;
  test_support::RecordingHost host;
  CellRect form;

 private:
  platform::Printer* previous_ = nullptr;
};

TEST_F(GiroPrintTest, EveryTextFieldLandsCentredInItsBox) {
  // The form's cell of setting 10: left 25, top -10.
  EXPECT_EQ(form, (CellRect{25, -10, 1875, -1028}));
  struct Field {
    Tgirotyp kind;
    std::vector<std::string> lines;
    int dx, dy, w, h;
  };
  const Field fields[] = {
      {plusgiro, {"Faktura 4711", "mars"}, 150, 140, 900, 470},
      {plusgiro, {"Anna Andersson", "Storgatan 1"}, 1100, 360, 700, 220},
      {plusgiro, {"123-4566"}, 1100, 100, 370, 50},
      {plusgiro, {"Elverket"}, 1100, 185, 550, 140},
      {plusgiro, {"5555-5551"}, 1100, 625, 820, 55},
      {postgiro, {"Faktura 4711", "mars"}, 190, 260, 900, 320},
      {postgiro, {"Anna Andersson", "Storgatan 1"}, 1170, 360, 880, 220},
      {postgiro, {"Elverket"}, 1170, 255, 880, 80},
      {postgiro, {"5555-5551"}, 150, 700, 650, 55},
      {bankgiro, {"Faktura 4711", "mars"}, 110, 90, 1930, 280},
      {bankgiro, {"Anna Andersson", "Storgatan 1"}, 110, 420, 1000, 180},
      {bankgiro, {"123-4566"}, 1180, 670, 440, 55},
      {bankgiro, {"Elverket"}, 1150, 420, 850, 180},
      {bankgiro, {"5555-5551"}, 110, 670, 440, 55},
      // The bank giro amount is printed as stored, without ".00".
      {bankgiro, {"150"}, 620, 670, 480, 55},
  };
  for (Tgirotyp kind : {plusgiro, postgiro, bankgiro}) {
    SCOPED_TRACE(int(kind));
    printer.drawings.clear();
    FillForm();
    ASSERT_TRUE(PrintGiroCopies(kind, 1, nullptr));
    for (const Field& f : fields) {
      if (f.kind != kind) continue;
      SCOPED_TRACE(f.lines[0]);
      std::vector<const Drawing*> ds;
      for (const std::string& l : f.lines) {
        const auto found = Drawn(l);
        ASSERT_EQ(found.size(), 1u);
        ds.push_back(found[0]);
      }
      ExpectCentredIn(ds, Box(f.dx, f.dy, f.w, f.h));
    }
    // The littera is never printed; the reference only on the post giro form.
    EXPECT_TRUE(Drawn("A1").empty());
    EXPECT_TRUE(Drawn("R7").empty());
  }
}

TEST_F(GiroPrintTest, CombFieldsAreDrawnFromTheRightWithTheirMoves) {
  struct Char {
    std::string c;
    int left, right;  // the character's box
  };
  struct Case {
    const char* what;
    Tgirotyp kind;
    const char* tillg;
    const char* referens;
    const char* amount;
    int top, bottom;
    std::vector<Char> chars;
  };
  const Case cases[] = {
      // 150 -> 150.00: the "." only moves the box 34 left.
      {"post giro amount 150",
       postgiro,
       "",
       "",
       "150",
       -680,
       -760,
       {{"0", 1880, 1935},
        {"0", 1816, 1872},
        {"0", 1718, 1774},
        {"5", 1654, 1710},
        {"1", 1590, 1646}}},
      // 1234567 -> 1234567.00: the "." is drawn, and after the 5th (6) and
      // 8th (3) character the next box moves 4 further left.
      {"plus giro amount 1234567",
       plusgiro,
       "",
       "",
       "1234567",
       -790,
       -840,
       {{"0", 1160, 1215},
        {"0", 1124, 1179},
        {".", 1088, 1143},
        {"7", 1052, 1107},
        {"6", 1016, 1071},
        {"5", 976, 1031},
        {"4", 940, 995},
        {"3", 904, 959},
        {"2", 864, 919},
        {"1", 828, 883}}},
      // Post giro 1234567 -> 1234567.00: 7 further after the 5th and 8th digit.
      {"post giro amount 1234567",
       postgiro,
       "",
       "",
       "1234567",
       -680,
       -760,
       {{"0", 1880, 1935},
        {"0", 1816, 1872},
        {"7", 1718, 1774},
        {"6", 1654, 1710},
        {"5", 1590, 1646},
        {"4", 1519, 1575},
        {"3", 1456, 1512},
        {"2", 1392, 1448},
        {"1", 1321, 1377}}},
      // The giro number comb of the post giro form draws every character.
      {"post giro number",
       postgiro,
       "12-3",
       "",
       "",
       -150,
       -230,
       {{"3", 1810, 1860}, {"-", 1746, 1796}, {"2", 1682, 1732}, {"1", 1618, 1668}}},
      {"post giro reference",
       postgiro,
       "",
       "R7",
       "",
       -150,
       -230,
       {{"7", 1065, 1115}, {"R", 1001, 1051}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    printer.drawings.clear();
    std::memset(&GiroBuf, 0, sizeof GiroBuf);
    GiroBuf.TillG = c.tillg;
    GiroBuf.Referens = c.referens;
    GiroBuf.AttBetala = c.amount;
    ASSERT_TRUE(PrintGiroCopies(c.kind, 1, nullptr));
    std::vector<const Drawing*> ds;
    for (const Drawing* d : Texts())
      if (d->y <= c.top && d->y > c.bottom && d->x >= 800) ds.push_back(d);
    ASSERT_EQ(ds.size(), c.chars.size());
    for (std::size_t i = 0; i < ds.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(ds[i]->text, c.chars[i].c);
      ExpectCentredIn({ds[i]}, {c.chars[i].left, c.top, c.chars[i].right, c.bottom});
    }
  }
}

// The fonts of setting 10 on the recording printer (600 dpi; a character
// is half the em wide, a line 0.9 + 0.25 em high, each part rounded in
// pixels and then in tenths of a millimetre, halves to the even neighbour):
//   B  16 pixels at 96 per inch = 12 points: em 100 px, char 50, line 38 + 11 = 49
//   N  12 pixels = 9 points: em 75, char 38, line 29 + 8 = 37
//   S  10 pixels = 7.5 -> 8 points: em 66.7, char 33, line 25 + 7 = 32
//   b  6 points: em 50, char 25, line 19 + 5 = 24
//   n, s  -9 / 2 and -8 / 2 -> 4 points: em 33.3, char 17, line 13 + 3 = 16
// "Elverket Bolviken" (17 characters) over "AB" is then 360 x 98 in B,
// 273 x 74 in N, 237 x 64 in S, 180 x 48 in b and 122 x 32 in n and s. Each
// box has its top left corner at 100, -20; the text is centred by the free
// width and height halved and rounded, a half to the even neighbour.
TEST_F(GiroPrintTest, ATextBoxFallsBackThroughTheSixFonts) {
  ASSERT_TRUE(labels::EtikettStart("giroblanketter", nullptr));
  struct Case {
    const char* what;
    int w, h;    // the box
    int points;  // the font drawn in
    int x, y;    // the first line; the second is one line lower
    int line;
  };
  const Case cases[] = {
      {"B fits: 20 and 1 free on each side", 400, 100, 12, 120, -21, 49},
      {"one too narrow for B: N, 43 and 113 free", 359, 300, 9, 143, -133, 37},
      {"one too low for B: N, 113.5 -> 114 and 11.5 -> 12", 500, 97, 9, 214, -32, 37},
      {"one too narrow and low for N: S, 17.5 -> 18 and 4.5 -> 4", 272, 73, 8, 118, -24, 32},
      {"too narrow for S: b, 28 and 76", 236, 200, 6, 128, -96, 24},
      {"too narrow and low for b: n, 28.5 -> 28 and 7.5 -> 8", 179, 47, 4, 128, -28, 16},
      {"fits none: s from the top left corner", 121, 31, 4, 100, -20, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    printer.drawings.clear();
    FitText("Elverket Bolviken\r\nAB", {100, -20, 100 + c.w, -20 - c.h});
    const auto drawn = Texts();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0]->text, "Elverket Bolviken");
    EXPECT_EQ(drawn[1]->text, "AB");
    EXPECT_EQ(std::abs(drawn[0]->font.Size()), c.points);
    EXPECT_EQ(drawn[0]->x, c.x);
    EXPECT_EQ(drawn[0]->y, c.y);
    EXPECT_EQ(drawn[1]->x, c.x);
    EXPECT_EQ(drawn[1]->y, c.y - c.line);
  }
  // An empty text draws nothing.
  printer.drawings.clear();
  FitText("", {0, 0, 850, -180});
  EXPECT_TRUE(Texts().empty());
}

// Lays the label setting out as a sheet of `columns` x `rows` cells, each as
// large as its pitch (tenths of a millimetre).
void UseSheet(config::TEtikettInstRec& s, int left, int top, int colpitch, int rowpitch,
              int columns, int rows) {
  s.vanstermarg = static_cast<decltype(s.vanstermarg)>(left);
  s.topmarginal = static_cast<decltype(s.topmarginal)>(top);
  s.kolumndelning = s.etikettbredd = static_cast<std::uint16_t>(colpitch);
  s.raddelning = s.etiketthojd = static_cast<std::uint16_t>(rowpitch);
  s.antalkolumn = static_cast<std::uint16_t>(columns);
  s.antalrader = static_cast<std::uint16_t>(rows);
}

// A form goes only where it fits whole. Each copy is found by its payee
// (bank giro, "Elverket" in font B, 12 points, centred in the box 1150, 420,
// 850 x 180: 8 characters of 50 pixels at 600 dpi are 169 tenths of a
// millimetre, the line 38 + 11 = 49 high, so 340.5 -> 340 right and 65.5 ->
// 66 down in the box: at L + 1490, T - 486 of its cell). The bank giro form takes 2040 x 725 from
// its cell's top left corner.
TEST_F(GiroPrintTest, EachCopyGoesWhereTheWholeFormFits) {
  struct Place {
    int page, x, y;
  };
  struct Case {
    const char* what;
    int page_width;  // pixels at 600 dpi: 4800 are 2032 tenths of a millimetre
    int left, top, colpitch, rowpitch, columns, rows;
    std::vector<Place> places;
  };
  const Case cases[] = {
      // Setting 10: the cell at 25, -10; one form per sheet.
      {"setting 10",
       4800,
       25,
       10,
       1850,
       1018,
       1,
       1,
       {{1, 1515, -496}, {2, 1515, -496}, {3, 1515, -496}}},
      // Setting 10 on A4 in the PDF printer, whose printable area is 200 mm
      // wide (4724 pixels, 2000): the form would end at 25 + 2040 = 2065,
      // past 2000 + 50, but the first cell is where the clerk lays the
      // form, so each copy still gets its sheet.
      {"setting 10 on a printable area narrower than the form",
       4724,
       25,
       10,
       1850,
       1018,
       1,
       1,
       {{1, 1515, -496}, {2, 1515, -496}}},
      // A page 3048 wide and 2878 high with 2 x 3 cells of 2100 x 1100: the
      // second column begins on the page (2125) but its form would end at
      // 4165; the third row begins at 2210 but its form would end at 2935,
      // past the page and the 50 a printer cannot reach. So the forms go
      // down the first column, two to a sheet: rows at -10 and -1110.
      {"the forms that would run off the page go to the next row or sheet",
       7200,
       25,
       10,
       2100,
       1100,
       2,
       3,
       {{1, 1515, -496}, {1, 1515, -1596}, {2, 1515, -496}}},
  };
  GiroBuf.Mottagare = "Elverket";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    printer.drawings.clear();
    printer.page_width = c.page_width;
    config::TEtikettInstRec& s = config::EtikettInst;
    UseSheet(s, c.left, c.top, c.colpitch, c.rowpitch, c.columns, c.rows);
    ASSERT_TRUE(PrintGiroCopies(bankgiro, static_cast<int>(c.places.size()), nullptr));
    std::vector<std::vector<int>> placed, expected;
    for (const Drawing* d : Drawn("Elverket")) placed.push_back({d->page, d->x, d->y});
    for (const Place& p : c.places) expected.push_back({p.page, p.x, p.y});
    EXPECT_EQ(placed, expected);
    // The setting is the clerk's again after the job.
    EXPECT_EQ(s.antalkolumn, c.columns);
    EXPECT_EQ(s.antalrader, c.rows);
    EXPECT_TRUE(host.boxes.empty());
  }
}

// A setting whose cells are smaller than the form prints nothing and says
// which setting to use; the forms need 2040 x 725 (bank giro) and 2050 x 755
// (post giro).
TEST_F(GiroPrintTest, ASettingTooSmallForTheFormIsRefused) {
  struct Case {
    const char* what;
    Tgirotyp kind;
    int page_width;  // pixels at 600 dpi
    int left, top, colpitch, rowpitch, columns, rows;
  };
  const Case cases[] = {
      // A4 with 2 x 5 labels of 105 x 59.4 mm: the second form would start
      // 1050 right of the first, over it.
      {"a 2 x 5 sheet", bankgiro, 4800, 0, 0, 1050, 594, 2, 5},
      // Setting 7, "Löpande 1x8": one column, but rows 380 apart.
      {"one column of rows closer than the form", postgiro, 4800, 80, -30, 1810, 380, 1, 8},
  };
  GiroBuf.Mottagare = "Elverket";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    printer.drawings.clear();
    host.boxes.clear();
    printer.page_width = c.page_width;
    config::TEtikettInstRec& s = config::EtikettInst;
    UseSheet(s, c.left, c.top, c.colpitch, c.rowpitch, c.columns, c.rows);
    EXPECT_FALSE(PrintGiroCopies(c.kind, 2, nullptr));
    EXPECT_TRUE(Texts().empty());
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text,
              "Giroblanketten ryms inte i etiketterna på vald etikettinställning. Välj "
              "etikettinställning 10 \"Giroblanketter\".");
    EXPECT_EQ(s.antalkolumn, c.columns);
  }
}

TEST_F(GiroPrintTest, AnEmptyMessageAndAddressPrintNothing) {
  GiroBuf.Mottagare = "Elverket";
  ASSERT_TRUE(PrintGiroCopies(bankgiro, 1, nullptr));
  std::vector<std::string> texts;
  for (const Drawing* d : Texts()) texts.push_back(d->text);
  EXPECT_EQ(texts, (std::vector<std::string>{"Elverket"}));
}

TEST_F(GiroPrintTest, CopiesAreCountedAndACancelStopsTheLoop) {
  GiroBuf.Mottagare = "Elverket";
  struct Case {
    const char* what;
    int copies;
    int cancel_after;  // press Cancel after this many forms (0: never)
    std::vector<std::string> counts;
    int pages;
  };
  const Case cases[] = {
      {"three copies", 3, 0, {"1 [3]", "2 [3]", "3 [3]"}, 3},
      {"cancelled after the first", 3, 1, {"1 [3]"}, 1},
      {"no copies", 0, 0, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    printer.drawings.clear();
    printer.counts.clear();
    printer.cancel_after = c.cancel_after;
    PrintGiroCopies(bankgiro, c.copies, nullptr);
    EXPECT_EQ(printer.counts, c.counts);
    EXPECT_EQ(static_cast<int>(Drawn("Elverket").size()), static_cast<int>(c.counts.size()));
    int pages = 0;
    for (const Drawing& d : printer.drawings) pages = std::max(pages, d.page);
    EXPECT_EQ(pages, c.pages);
  }
}

TEST_F(GiroPrintTest, WithoutAPrinterNothingIsPrinted) {
  printer.printers.clear();
  printer.default_index = -1;
  GiroBuf.Mottagare = "Elverket";
  EXPECT_FALSE(PrintGiroCopies(plusgiro, 2, nullptr));
  EXPECT_TRUE(printer.Texts().empty());
}

}  // namespace
}  // namespace giro
