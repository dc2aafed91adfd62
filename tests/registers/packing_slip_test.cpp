// The packing slip: its layers from a real trial's placements, its layout on
// the recording printer (blocks that keep apart and inside their page
// column, layers in order bottom up, every box once), and the shipment
// dialog's "packsedel", which reuses the last search or runs one first.
#include "registers/packing_slip.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <algorithm>
#include <map>
#include <random>
#include <regex>
#include <set>

#include "config/konfig.h"
#include "pack_fixture.h"
#include "packing/search.h"
#include "packing/trial.h"
#include "platform/printing/recording_printer.h"
#include "registers/inner_carton_grid.h"
#include "registers/shipment_dialog.h"
#include "report/writer.h"

namespace registers {
namespace {

using packing::PlacedBox;
using platform::Drawing;
using ::testing::HasSubstr;

packing::BoxRec Box(int l, int w, int h) {
  packing::BoxRec box{};
  box.len = l;
  box.width = w;
  box.height = h;
  packing::DeriveBox(box);
  return box;
}

packing::PackItem Item(const char* name, int l, int w, int h, int antal) {
  packing::PackItem item;
  item.namn = name;
  item.box = Box(l, w, h);
  item.antal = static_cast<std::int16_t>(antal);
  return item;
}

// Layers of real trials: every placed box in exactly one layer, the layers
// from the bottom up, each layer's boxes counted by carton and side down.
TEST(SlipLayers, EveryBoxInOneLayerBottomUp) {
  struct Case {
    const char* what;
    packing::BoxRec outer;
    std::vector<packing::PackItem> items;
    std::vector<int> bottoms;  // expected, when given
  };
  std::vector<Case> cases = {
      {"eight flat boxes, two layers", Box(60, 40, 20), {Item("platta", 30, 20, 10, 8)}, {1, 41}},
      {"one box filling the carton", Box(30, 20, 10), {Item("full", 30, 20, 10, 1)}, {1}},
      {"shoes and cubes",
       Box(60, 40, 40),
       {Item("Sko", 30, 20, 10, 6), Item("Kub", 20, 20, 20, 2)},
       {}},
  };
  // Generated mixes, as the trial's differential cases are.
  std::mt19937 rng(13);
  for (int n = 0; n < 8; ++n) {
    std::uniform_int_distribution<int> dim(3, 25), count(1, 9), kinds(1, 4);
    Case c{"generated", Box(50, 40, 45), {}, {}};
    for (int k = kinds(rng); k > 0; --k)
      c.items.push_back(Item("x", dim(rng), dim(rng), dim(rng), count(rng)));
    cases.push_back(c);
  }
  packing::Packer packer;
  packing::NullProgress quiet;
  auto grid = std::make_unique<packing::PackGrid>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    packing::PaketRec outer{};
    outer.box = c.outer;
    packer.PackTrial(c.items, 1, packing::kOrientOrders[0], outer, *grid, quiet);
    const auto placed = grid->placements();
    const std::vector<SlipLayer> layers = SlipLayers(placed);
    std::vector<int> seen(placed.size(), 0);
    std::map<std::pair<int, int>, int> counted;
    std::vector<int> bottoms;
    for (const SlipLayer& layer : layers) {
      bottoms.push_back(layer.bottom);
      int inGroups = 0;
      for (const SlipGroup& g : layer.groups) inGroups += g.count;
      EXPECT_EQ(inGroups, static_cast<int>(layer.boxes.size()));
      std::map<std::pair<int, int>, int> here;
      for (std::size_t i : layer.boxes) {
        ASSERT_LT(i, placed.size());
        ++seen[i];
        EXPECT_EQ(placed[i].x, layer.bottom);
        ++here[{placed[i].item, placed[i].orientation}];
      }
      for (const SlipGroup& g : layer.groups) {
        EXPECT_EQ((here[{g.item, g.orientation}]), g.count);
      }
    }
    EXPECT_TRUE(std::is_sorted(bottoms.begin(), bottoms.end()));
    EXPECT_EQ(std::adjacent_find(bottoms.begin(), bottoms.end()), bottoms.end());
    for (int s : seen) EXPECT_EQ(s, 1);
    if (!c.bottoms.empty()) {
      EXPECT_EQ(bottoms, c.bottoms);
    }
  }
}

class PackingSlipTest : public PackFilesFixture {
 protected:
  void SetUp() override {
    PackFilesFixture::SetUp();
    previous_ = platform::SetPrinterObject(&printer);
    config::ProgramIdent = "BolvikenW6";
    config::DefaultRapportInst(1);
    AddCarton("liten", 20, 20, 20);   // 1
    AddCarton("platt", 100, 60, 10);  // 2
    AddCarton("stor", 60, 40, 40);    // 3
    sko = AddCarton("Sko", 30, 20, 10);
    kub = AddCarton("Kub", 20, 20, 20);
    ClearSkickaBuf();
    packing::SkickaBuf.Lnr = "0007";
    packing::SkickaBuf.adr[0] = "Kund AB";
    packing::SkickaBuf.pakets[0] = {sko, 6};
    packing::SkickaBuf.pakets[1] = {kub, 2};
  }
  void TearDown() override {
    platform::SetPrinterObject(previous_);
    PackFilesFixture::TearDown();
  }

  // The search on the register for SkickaBuf, for one carton or none.
  PackingOutcome Search() {
    PaketFileSelect cartons;
    packing::NullSearchUi ui;
    packing::SearchLog log;
    const bool found = packing::SearchOuterCarton(cartons, ui, *grid, &log, packing::kAllCores, 1);
    return TakeOutcome(found, *grid, std::move(log));
  }

  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const Drawing* d : printer.Texts())
      if (d->text != "  ") out.push_back(d->text);
    return out;
  }
  std::string AllText() const {
    std::string all;
    for (const std::string& t : Texts()) all += t + "\n";
    return all;
  }
  int Count(Drawing::Kind kind) const {
    int n = 0;
    for (const Drawing& d : printer.drawings) n += d.kind == kind;
    return n;
  }

  platform::RecordingPrinter printer;
  std::unique_ptr<packing::PackGrid> grid = std::make_unique<packing::PackGrid>();
  std::int32_t sko = 0, kub = 0;

 private:
  platform::Printer* previous_ = nullptr;
};

// On narrow paper in one and in two page columns, with a name long enough
// to wrap and enough layers for several pages: every text and picture stays inside its page
// column and above the footer, no text runs into a top view or another
// picture, and the layers come bottom up with every box counted once.
TEST_F(PackingSlipTest, BlocksKeepApartInsideTheirColumn) {
  const std::int32_t plate = AddCarton("Platta med ett mycket langt namn", 40, 30, 5);
  const std::int32_t tower = AddCarton("torn", 40, 30, 80);
  ClearSkickaBuf();
  packing::SkickaBuf.Lnr = "0008";
  packing::SkickaBuf.pakets[0] = {plate, 16};
  const PackingOutcome outcome = Search();
  ASSERT_TRUE(outcome.found);
  ASSERT_EQ(outcome.log.cartons.back().rec, tower);

  // Paper 4 inches wide, so that lines must wrap beside the top views.
  printer.page_width = 2400;
  for (int cols : {1, 2}) {
    SCOPED_TRACE(cols);
    printer.drawings.clear();
    config::RapportInst.skrivare.columns = cols;
    ASSERT_TRUE(PrintPackingSlip(packing::SkickaBuf, outcome, nullptr));
    const report::ReportJob& job = report::Job();
    ASSERT_GT(job.line_height, 0);
    EXPECT_EQ(printer.Title(), "BolvikenW6:packsedel 0008");
    const int colW = job.W / cols;
    auto column = [&](int x) {
      for (int c = 0; c < cols; ++c) {
        const int left = job.left + colW * c + job.colgap * c;
        if (x >= left && x <= left + colW) return c;
      }
      return -1;
    };
    // Pictures: top views and the 3D picture (not the colour squares).
    std::vector<const Drawing*> views;
    for (const Drawing& d : printer.drawings)
      if (d.kind == Drawing::kPicture && d.x2 - d.x > 2 * job.line_height) views.push_back(&d);
    ASSERT_FALSE(views.empty());
    for (const Drawing* v : views) {
      const int c = column(v->x);
      EXPECT_GE(c, 0);
      EXPECT_EQ(column(v->x2 - 1), c);
      EXPECT_LT(v->y2, job.footer_y);
      for (const Drawing* w : views) {
        if (w == v || w->page != v->page) continue;
        EXPECT_FALSE(v->x < w->x2 && w->x < v->x2 && v->y < w->y2 && w->y < v->y2)
            << "pictures overlap";
      }
    }
    int layer = 0;
    int plates = 0;
    std::set<std::pair<int, int>> columns;  // (page, column) with a text
    static const std::regex group(R"(^(\d+): (\d+) st "([^"]*))");
    for (const Drawing* t : printer.Texts()) {
      if (t->text == "  ") continue;
      SCOPED_TRACE(t->text);
      // Measured in the font it was drawn in.
      const platform::TextMetrics metrics = printer.MetricsOf(t->font);
      const int right = t->x + static_cast<int>(t->text.size()) * metrics.ave_char_width;
      const bool footer = t->y > job.footer_y;
      if (!footer) {
        const int c = column(t->x);
        ASSERT_GE(c, 0);
        columns.insert({t->page, c});
        EXPECT_EQ(column(right - 1), c) << "runs out of its column";
      }
      // A text inside a top view is the number of a box or nothing.
      for (const Drawing* v : views) {
        if (v->page != t->page) continue;
        const bool inside =
            t->x < v->x2 && v->x < right && t->y < v->y2 && v->y < t->y + metrics.height;
        if (inside) {
          EXPECT_TRUE(std::all_of(t->text.begin(), t->text.end(), ::isdigit));
        }
      }
      std::smatch m;
      if (t->text.rfind("lager ", 0) == 0) {
        // Plate k lies on plate k - 1, 5 cm higher.
        ++layer;
        EXPECT_EQ(t->text, "lager " + std::to_string(layer) +
                               (layer == 1 ? ", p\xE5 botten"
                                           : ", " + std::to_string(5 * (layer - 1)) + " cm upp"));
      } else if (layer > 0 && std::regex_search(t->text, m, group)) {
        plates += std::stoi(m[2]);
      }
    }
    // The slip went on in a new page column at least once.
    EXPECT_GE(columns.size(), 2u);
    // Sixteen plates, one a layer.
    EXPECT_EQ(layer, 16);
    EXPECT_EQ(plates, 16);
  }
}

// What the slip says: the shipment, the carton with volume and air, the
// inner cartons numbered without the ones of count 0, each layer's boxes by
// the side they stand on, the 3D picture and why not smaller.
TEST_F(PackingSlipTest, TheSlipSaysWhatGoesWhere) {
  packing::SkickaBuf.pakets[2] = {1, 0};  // "liten", none
  const PackingOutcome outcome = Search();
  ASSERT_TRUE(outcome.found);
  ASSERT_TRUE(PrintPackingSlip(packing::SkickaBuf, outcome, nullptr));
  const std::string all = AllText();
  SCOPED_TRACE(all);
  for (const char* expected :
       {"packsedel 0007", "Kund AB", "0003 \"stor\"", "60 \xD7 40 \xD7 40 cm",
        "96.00 L, luft 44.00 L (46 %)", "6 st", "\"Sko\"", "2 st", "\"Kub\"",
        "totalt 8 paket, 52.00 L", "lager 1, p\xE5 botten", "3D-bild", "varf\xF6r inte mindre",
        "0001 \"liten\", 20 \xD7 20 \xD7 20 cm, 8.00 L: f\xF6r liten volym",
        "0002 \"platt\", 100 \xD7 60 \xD7 10 cm, 60.00 L: 6 av 8 paket fick plats, \"Kub\" fick "
        "ej plats",
        "0003 \"stor\", 60 \xD7 40 \xD7 40 cm, 96.00 L: vald, alla 8 paket fick plats"}) {
    EXPECT_THAT(all, HasSubstr(expected));
  }
  // "liten" has count 0 and is no inner carton of the slip.
  EXPECT_THAT(all, ::testing::Not(HasSubstr("0 st")));
  // A shoe lies flat (10 cm up), a cube stands on its 20 x 20 side.
  EXPECT_THAT(all, HasSubstr("\"Sko\", sida ned\xE5t 30 \xD7 20 cm, h\xF6jd 10 cm"));
  EXPECT_THAT(all, HasSubstr("\"Kub\", sida ned\xE5t 20 \xD7 20 cm, h\xF6jd 20 cm"));
  EXPECT_EQ(Count(Drawing::kBegin), 1);
  EXPECT_EQ(Count(Drawing::kEnd), 1);

  // Nothing found: the search's words, every carton explained, no layers.
  printer.drawings.clear();
  packing::SkickaBuf.pakets[1] = {kub, 30};
  const PackingOutcome none = Search();
  ASSERT_FALSE(none.found);
  ASSERT_TRUE(PrintPackingSlip(packing::SkickaBuf, none, nullptr));
  const std::string text = AllText();
  EXPECT_THAT(text, HasSubstr("Kan ej finna n\xE5gon Paketkartong stor nog i registret!"));
  EXPECT_THAT(text, ::testing::Not(HasSubstr("lager 1")));
  EXPECT_THAT(text, ::testing::Not(HasSubstr("3D-bild")));
  for (const char* name : {"\"liten\"", "\"platt\"", "\"stor\"", "\"Sko\"", "\"Kub\""})
    EXPECT_THAT(text, HasSubstr(std::string(name) + ", ")) << name;
}

// "packsedel" in the shipment dialog: the last search serves while the
// shipment's cartons stay as they were; otherwise the search runs first
// (without the picture window); nothing to search with is refused, and a
// cancelled search prints nothing. The slip shows the fields as they stand.
TEST_F(PackingSlipTest, TheDialogsButtonReusesOrRunsTheSearch) {
  host.modal_script = [](QDialog&) { return 0; };  // the picture window
  TSkickaDlgForm d(nullptr, false);
  EXPECT_EQ(d.packingSlipButton->text(), "packsedel");

  // No search yet: it runs, shows its carton, and the slip prints.
  d.packingSlipButton->click();
  EXPECT_EQ(host.CountLog("modal"), 0);
  ASSERT_NE(d.lastSearch, nullptr);
  EXPECT_EQ(packing::SkickaBuf.prec, 3);
  EXPECT_EQ(d.edName->text(), "stor");
  EXPECT_EQ(Count(Drawing::kBegin), 1);
  EXPECT_THAT(AllText(), HasSubstr("0003 \"stor\""));

  // The same cartons: the same outcome serves, and the address as shown.
  const PackingOutcome* first = d.lastSearch.get();
  d.edadr1->setText(QStringLiteral("Annan Kund"));
  printer.drawings.clear();
  d.packingSlipButton->click();
  EXPECT_EQ(d.lastSearch.get(), first);
  EXPECT_THAT(AllText(), HasSubstr("Annan Kund"));
  EXPECT_EQ(packing::SkickaBuf.adr[0], "Kund AB");  // not stored

  // Other counts: the search runs again.
  packing::SkickaBuf.pakets[0].antal = 1;
  printer.drawings.clear();
  d.packingSlipButton->click();
  EXPECT_NE(d.lastSearch.get(), first);
  EXPECT_THAT(AllText(), HasSubstr("totalt 3 paket"));

  // A cancelled search prints nothing.
  packing::SearchLog cancelled;
  packing::CartonVerdict aborted;
  aborted.rec = 3;
  aborted.verdict = packing::Verdict::kAborted;
  cancelled.cartons.push_back(aborted);
  d.lastSearch = std::make_unique<PackingOutcome>(TakeOutcome(false, *grid, cancelled));
  packing::SkickaBuf.prec = 0;
  printer.drawings.clear();
  d.packingSlipButton->click();
  EXPECT_EQ(Count(Drawing::kBegin), 0);

  // Nothing to search with: said, with a beep, and nothing printed.
  for (auto& e : packing::SkickaBuf.pakets) e.antal = 0;
  host.tones.clear();
  d.packingSlipButton->click();
  EXPECT_EQ(d.StatusText(), QString::fromUtf8(TSkickaDlgForm::kNoInnerText));
  EXPECT_EQ(host.tones, (std::vector<std::pair<int, int>>{{440, 100}}));
  EXPECT_EQ(Count(Drawing::kBegin), 0);
}

}  // namespace
}  // namespace registers
