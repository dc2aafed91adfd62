// bolviken-pack run as a program: its answers, the files it writes, and its
// refusals of bad arguments.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>
#include <QImage>

#include <sys/wait.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "config/konfig.h"
#include "isam/access.h"
#include "packing/picture3d.h"
#include "packing/trial.h"
#include "registers/pack_files.h"
#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;

// Status stays -1 when the pipe cannot be opened or the tool does not exit normally, so it never
// equals the 0, 1 or 2 the tests expect.
struct Result {
  int status = -1;
  std::string out;  // standard output and standard error together
};

// Runs the tool through the shell and collects all of its output until end of file. The command
// line is the build's tool path plus `args` exactly as given, so spaces in `args` separate
// arguments.
Result RunTool(const std::string& args) {
  // The `2>&1` sends the tool's error messages into the same pipe, so refusals can be searched for
  // in `out` like normal answers.
  const std::string cmd = std::string(BOLVIKEN_PACK_TOOL) + " " + args + " 2>&1";
  Result r;
  FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) return r;
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  // pclose returns the shell's wait status, not the exit code itself, so it has to be decoded.
  const int st = pclose(p);
  // A tool killed by a signal gives -1 rather than a code a test could mistake for success or
  // refusal.
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

// Each test gets its own temporary directory for the files it writes and the tool reads.
class PackToolTest : public ::testing::Test {
 protected:
  // Joins a bare file name to the test's directory.
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  // Writes `text` in binary mode so the bytes land exactly as given, "\r\n" included, replacing
  // any earlier file of that name.
  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(Path(name), std::ios::binary) << text;
  }
  // `tmp_` must stay declared before `dir_`: members are initialised in declaration order, and
  // `dir_` reads `tmp_.path()`.
  test_support::TempDir tmp_{"bolviken-pack-test"};
  const fs::path dir_ = tmp_.path();
};

// The tool's `--order 2` is compared below with `kOrientOrders[1]`, so the command-line order
// counts from 1. Volumes: 7 × 6000 + 2 × 42 = 42084 cm³ of a 48000 cm³ carton.
TEST_F(PackToolTest, TrialWritesTheGridAndThePicture) {
  const auto r = RunTool("trial --outer 60x40x20 --item 30x20x10*7 7x3x2*2 --order 2 --grid " +
                         Path("g.bin") + " --png " + Path("p.png"));
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("outer 60x40x20 cm, order 2: all fit"), std::string::npos) << r.out;

  // The grid file is the trial's grid byte for byte.
  std::ifstream in(Path("g.bin"), std::ios::binary);
  // Reads the whole grid file into one string, in binary, so every byte is compared.
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The file must be exactly as long as the span compared with memcmp below, or that comparison
  // would read past it.
  ASSERT_EQ(bytes.size(), 512000u);
  // Rebuilds the same trial in this process with the library, to get the grid the file must equal.
  packing::PaketRec outer{};
  outer.box.len = 60, outer.box.width = 40, outer.box.height = 20;
  std::vector<packing::PackItem> items(2);
  items[0].box.len = 30, items[0].box.width = 20, items[0].box.height = 10, items[0].antal = 7;
  items[1].box.len = 7, items[1].box.width = 3, items[1].box.height = 2, items[1].antal = 2;
  auto grid = std::make_unique<packing::PackGrid>();
  packing::Packer packer;
  packing::NullProgress quiet;
  // PackTrial returns true only when every copy fits, matching the tool's "all fit".
  ASSERT_TRUE(packer.PackTrial(items, 2, packing::kOrientOrders[1], outer, *grid, quiet));
  EXPECT_EQ(0, std::memcmp(bytes.data(), grid->cells.data(), bytes.size()));

  const QImage png(QString::fromStdString(Path("p.png")));
  // The trial picture is a fixed 500 × 500 pixels.
  EXPECT_EQ(png.size(), QSize(500, 500));
  EXPECT_EQ(png.pixel(7, 495), qRgb(0, 0, 0));  // frame dot of cell (1,1,1)
}

// Nine copies of 30×20×10 take 9 × 6000 = 54000 cm³, more than the 48000 cm³ of 60×40×20. Exit
// status 1 means "not all fit", not a usage error.
TEST_F(PackToolTest, TrialThatDoesNotFit) {
  const auto r = RunTool("trial --outer 60x40x20 --item 30x20x10*9");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("not all fit"), std::string::npos) << r.out;
}

// The list reader must skip a '#' line and a blank line, accept a "\r\n" ending, and keep a UTF-8
// name. The name literal is split after "\xA5" because otherwise the hex escape would swallow the
// letters "da".
TEST_F(PackToolTest, SearchOverACartonList) {
  Write("cartons.txt",
        "# number;name;length;width;height\n"
        "1;liten;30;20;10\r\n"
        "\n"
        "2;Stor l\xC3\xA5"
        "da;60;40;20\n"
        "3;kub;22;22;22\n");
  // Item "1*8" means carton number 1 of the list ("liten", 6 l) eight times, 48 l in all. Only
  // "Stor låda" at 60×40×20 = 48 l holds that, with 0.00 l of air; "kub" is 10.65 l.
  const auto found =
      RunTool("search --cartons " + Path("cartons.txt") + " --item 1*8 --png " + Path("s.png"));
  EXPECT_EQ(found.status, 0) << found.out;
  // The packing time is whole seconds of the clock: a short search may still
  // cross a second.
  EXPECT_THAT(found.out, ::testing::MatchesRegex("inner cartons: 8, 48.00 l\n"
                                                 "carton: 0002 \"Stor l\xC3\xA5"
                                                 "da\" 60x40x20 cm\n"
                                                 "volume: 48.00 l\n"
                                                 "air: 0.00 l\n"
                                                 "Packtiden= 000(:0[0-9])?\n"));
  EXPECT_TRUE(fs::exists(Path("s.png")));

  // Nine do not go into one carton: with one carton allowed, none is found.
  const auto none =
      RunTool("search --cartons " + Path("cartons.txt") + " --item 1*9 --max-parcels 1");
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.out.find("Kan ej finna n\xC3\xA5gon Paketkartong stor nog i registret!"),
            std::string::npos)
      << none.out;
}

// The items are "liten" at 6 L and "lang" at 5 L, 11 L together. The explanation lists cartons by
// volume, not by number, so 0008 (12.25 L) comes before 0004 (24 L). 0008 has room by volume, but
// "lang" is 50 cm long and no side of 35×35×10 reaches that.
TEST_F(PackToolTest, SearchExplainsAndDrawsThe3dPicture) {
  Write("cartons.txt",
        "1;lang;50;10;10\n"
        "2;liten;30;20;10\n"
        "3;kub22;22;22;22\n"
        "4;avl\xC3\xA5ng;60;20;20\n"
        "8;bred;35;35;10\n");
  // `--png3d` writes the 3D picture and `--view` chooses the view drawn.
  const auto r = RunTool("search --cartons " + Path("cartons.txt") +
                         " --item 2*1 1*1 --explain --png3d " + Path("k.png") + " --view 2");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_THAT(r.out, ::testing::EndsWith(
                         "varf\xC3\xB6r inte mindre:\n"
                         "  0001 \"lang\" 50x10x10 cm, 5.00 L: f\xC3\xB6r liten volym\n"
                         "  0002 \"liten\" 30x20x10 cm, 6.00 L: f\xC3\xB6r liten volym\n"
                         "  0003 \"kub22\" 22x22x22 cm, 10.65 L: f\xC3\xB6r liten volym\n"
                         "  0008 \"bred\" 35x35x10 cm, 12.25 L: 1 av 2 paket fick plats, "
                         "\"lang\" fick ej plats\n"
                         "  0004 \"avl\xC3\xA5ng\" 60x20x20 cm, 24.00 L: vald, alla 2 paket "
                         "fick plats\n"));
  // The picture, with its texts drawn: dark pixels in the title's place,
  // none where no text or carton is.
  const QImage png(QString::fromStdString(Path("k.png")));
  // The 3D picture is a fixed 800 × 600, which the fixed regions below depend on.
  ASSERT_EQ(png.size(), QSize(800, 600));
  // Counts pixels darker than grey 100 in `area`. QRect's bottom() and right() are inclusive, so
  // the loops cover exactly width × height pixels.
  auto dark = [&](QRect area) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x) n += qGray(png.pixel(x, y)) < 100;
    return n;
  };
  // More than 20 dark pixels in the top-left band shows that the title text was drawn.
  EXPECT_GT(dark(QRect(12, 10, 150, 18)), 20);
  // The band near the bottom edge must hold no dark pixel at all.
  EXPECT_EQ(dark(QRect(300, 580, 200, 15)), 0);
  bool firstColour = false;
  // The first item's colour must appear exactly, pixel for pixel, somewhere in the picture; the
  // scan stops at the first match.
  const packing::Rgb c = packing::ItemColour(1);
  for (int y = 0; y < png.height() && !firstColour; ++y)
    for (int x = 0; x < png.width() && !firstColour; ++x)
      firstColour = png.pixel(x, y) == qRgb(c.r, c.g, c.b);
  EXPECT_TRUE(firstColour);
}

TEST_F(PackToolTest, SearchPrintsWhereEachBoxGoes) {
  // Two slabs fit "lag" only lying flat, one on the other: the dense packer
  // finds that, the grid trial alone does not. Carton 9 does not exist, so
  // the slabs are the second inner carton of the list.
  Write("cartons.txt", "1;skiva;8;11;24\n2;lag;13;30;18\n3;kub;30;30;30\n");
  // Each case gives extra flags for the command and the text the output must end with.
  struct Case {
    const char* flags;
    std::string tail;
  } cases[] = {
      {"",
       "carton: 0002 \"lag\" 13x30x18 cm\n"
       "volume: 7.02 l\n"
       "air: 2.80 l\n"
       "Packtiden= 000 (t\xC3\xA4t packning)\n"
       "placed 2 1 at 0 0 0 size 11 24 8\n"
       "placed 2 2 at 0 0 8 size 11 24 8\n"},
      {" --plain",
       "carton: 0003 \"kub\" 30x30x30 cm\n"
       "volume: 27.00 l\n"
       "air: 22.78 l\n"
       "Packtiden= 000\n"
       "placed 2 1 at 0 0 0 size 8 11 24\n"
       "placed 2 2 at 0 11 0 size 8 11 24\n"},
  };
  // The "placed" lines read as item, copy, position, then size in the order the box lies. Dense:
  // each slab lies 11×24×8, and two stack to 16 of the 18 cm height. Air in "lag" is 7.02 − 2 ×
  // 2.112 = 2.80 l. With `--plain` the grid trial alone chooses "kub": 27 − 4.224 = 22.78 l.
  for (const Case& c : cases) {
    const auto r = RunTool("search --cartons " + Path("cartons.txt") +
                           " --item 9*1 1*2 --placements" + c.flags);
    EXPECT_EQ(r.status, 0) << r.out;
    // The packing time is whole seconds of the clock: a short search may
    // still cross a second.
    const std::string out =
        std::regex_replace(r.out, std::regex("Packtiden= 000:0[0-9]"), "Packtiden= 000");
    EXPECT_THAT(out, ::testing::EndsWith(c.tail)) << c.flags;
  }
}

// Items that no single carton holds are split: "parcels: N", each parcel's
// carton and its boxes, every copy in exactly one parcel; --max-parcels caps.
TEST_F(PackToolTest, SearchSplitsWhatNoCartonHolds) {
  // The row for "bok" adds a weight of 400 g, an empty load column and outer set to 0, so "bok"
  // cannot serve as an outer carton. The items come to 8 × 6 + 3 × 1.5 = 52.5 l, over the largest
  // carton's 48 l, which forces a split.
  Write("cartons.txt",
        "1;liten;30;20;10\n"
        "2;Stor l\xC3\xA5"
        "da;60;40;20\n"
        "3;bok;20;15;5;400;;0\n");
  // The first two lines are read in turn, then the rest by pattern.
  const auto r = RunTool("search --cartons " + Path("cartons.txt") + " --item 1*8 3*3 --explain");
  ASSERT_EQ(r.status, 0) << r.out;
  std::istringstream in(r.out);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "inner cartons: 11, 52.50 l");
  std::getline(in, line);
  EXPECT_EQ(line, "parcels: 2");
  // Parcel lines, each followed by its boxes; copies over the whole order.
  const std::regex parcel(R"re(parcel (\d) carton (\d{4}) "([^"]*)" (\d+)x(\d+)x(\d+) cm)re");
  const std::regex placed(R"re(placed (\d) (\d+) at \d+ \d+ \d+ size \d+ \d+ \d+)re");
  // emplace fails on a key already present, so a copy listed in two places fails the check.
  std::map<std::pair<int, int>, int> seen;  // (item, copy) -> parcel
  std::vector<std::string> cartons;
  // Parcels must be numbered 1, 2, … in the order they are printed; `current` holds the last one
  // seen.
  int current = 0;
  while (std::getline(in, line)) {
    std::smatch m;
    if (std::regex_match(line, m, parcel)) {
      EXPECT_EQ(std::stoi(m[1]), ++current);
      cartons.push_back(m[2].str() + " " + m[3].str());
    } else if (std::regex_match(line, m, placed)) {
      // A box line before any parcel line has no parcel to belong to.
      ASSERT_GT(current, 0) << line;
      EXPECT_TRUE(seen.emplace(std::make_pair(std::stoi(m[1]), std::stoi(m[2])), current).second)
          << line;
    } else {
      // The loop ends on the first line that is neither kind, and that line stays in `line` for
      // the "volume" check below.
      break;
    }
  }
  // The parcels are "Stor låda" and "liten": 48 + 6 = 54 l, leaving 54 − 52.5 = 1.50 l of air.
  EXPECT_EQ(cartons, (std::vector<std::string>{"0002 Stor l\xC3\xA5"
                                               "da",
                                               "0001 liten"}));
  EXPECT_EQ(seen.size(), 11u);
  // Item numbers follow the order of `--item`: 1 is "1*8", 2 is "3*3".
  for (int copy = 1; copy <= 8; ++copy) EXPECT_TRUE(seen.count({1, copy})) << copy;
  for (int copy = 1; copy <= 3; ++copy) EXPECT_TRUE(seen.count({2, copy})) << copy;
  // Then the parcels together, and why no single carton would do.
  EXPECT_EQ(line, "volume: 54.00 l");
  std::getline(in, line);
  EXPECT_EQ(line, "air: 1.50 l");
  EXPECT_THAT(r.out, ::testing::HasSubstr("\"Stor l\xC3\xA5"
                                          "da\" 60x40x20 cm, 48.00 L: f\xC3\xB6r liten volym"));
  // A cap: three parcels allowed, two needed; one allowed: none found.
  EXPECT_EQ(
      RunTool("search --cartons " + Path("cartons.txt") + " --item 1*8 3*3 --max-parcels 3").status,
      0);
  const auto one =
      RunTool("search --cartons " + Path("cartons.txt") + " --item 1*8 3*3 --max-parcels 1");
  EXPECT_EQ(one.status, 1);
  EXPECT_THAT(one.out, ::testing::Not(::testing::HasSubstr("parcels:")));
  EXPECT_EQ(
      RunTool("search --cartons " + Path("cartons.txt") + " --item 1*1 --max-parcels 0").status, 2);
}

TEST_F(PackToolTest, HelpAndVersion) {
  // Both spellings of help must succeed and print the usage, including the carton list's column
  // layout.
  for (const char* help : {"--help", "-h"}) {
    const Result r = RunTool(help);
    EXPECT_EQ(r.status, 0) << help;
    EXPECT_THAT(r.out, ::testing::StartsWith("usage: bolviken-pack trial")) << help;
    EXPECT_THAT(r.out, ::testing::HasSubstr("number;name;length;width;height")) << help;
  }
  const Result v = RunTool("--version");
  EXPECT_EQ(v.status, 0);
  // The version is two or more dot-separated numbers after the program name, on a single line.
  EXPECT_THAT(v.out, ::testing::MatchesRegex("bolviken-pack [0-9]+\\.[0-9]+(\\.[0-9]+)*\n"));
}

// Every bad argument or bad list file must give status 2, its own message and the usage text. List
// columns six to nine are weight, load, outer and upright, as the messages show. "cols.txt" has
// ten columns, one too many.
TEST_F(PackToolTest, BadArgumentsAreRefused) {
  Write("bad.txt", "1;a;10;10;10\n2;b;10;ten;10\n");
  Write("twice.txt", "1;a;10;10;10\n1;b;10;10;10\n");
  Write("huge.txt", "99999;a;10;10;10\n");
  Write("one.txt", "1;a;10;10;10\n");
  Write("cols.txt", "1;a;10;10;10;1;2;1;0;9\n");
  Write("weight.txt", "1;a;10;10;10;-3\n");
  Write("outer.txt", "1;a;10;10;10;;;2\n");
  Write("upright.txt", "1;a;10;10;10;;;;yes\n");
  // Options that only `search` knows are refused by `trial` as unknown. With both the list and the
  // item bad, the file's line is still named. A doubled '^' is refused as a count.
  const struct {
    std::string args, message;
  } cases[] = {
      {"", "no command"},
      {"pack", "unknown command \"pack\""},
      {"trial --item 1x1x1*1", "--outer is missing"},
      {"trial --outer 10x10x10", "no --item given"},
      {"trial --outer 10x10 --item 1x1x1*1", "dimensions must read LxWxH"},
      {"trial --outer 10x0x10 --item 1x1x1*1", "a width must be a whole number from 1"},
      {"trial --outer 10x10x10 --item 1x1x1", "must end in *COUNT"},
      {"trial --outer 10x10x10 --item 1x1x1*40000", "a count must be a whole number"},
      {"trial --outer 10x10x10 --item 1.5x1x1*1", "a length must be"},
      {"trial --outer 100000x100000x100000 --item 1x1x1*1", "carton too large"},
      {"trial --outer 10x10x10 --item 1x1x1*1 --order 7", "--order must be"},
      {"trial --outer 10x10x10 --item 1x1x1*1 --cartons x", "unknown option \"--cartons\""},
      {"trial --outer 10x10x10 --item 1x1x1*1 --png", "--png needs a value"},
      {"trial --outer 10x10x10 --item 1x1x1*1 --view 5", "--view must be"},
      {"trial --outer 10x10x10 --item 1x1x1*1 --explain", "unknown option \"--explain\""},
      {"trial --outer 10x10x10 --item 1x1x1*1 --placements", "unknown option \"--placements\""},
      {"trial --outer 10x10x10 --item 1x1x1*1 --plain", "unknown option \"--plain\""},
      {"search --item 1*1", "--cartons is missing"},
      {"search --cartons " + Path("missing.txt") + " --item 1*1", "cannot read"},
      {"search --cartons " + Path("bad.txt") + " --item 1*1", "bad.txt:2: a width must be"},
      {"search --cartons " + Path("twice.txt") + " --item 1*1",
       "twice.txt:2: carton 1 given twice"},
      {"search --cartons " + Path("huge.txt") + " --item 1*1", "huge.txt:1: a carton number"},
      {"search --cartons " + Path("bad.txt") + " --item x*1", "bad.txt:2"},
      {"search --cartons " + Path("cols.txt") + " --item 1*1", "cols.txt:1: expected number"},
      {"search --cartons " + Path("weight.txt") + " --item 1*1",
       "weight.txt:1: a weight in grams must be"},
      {"search --cartons " + Path("outer.txt") + " --item 1*1", "outer.txt:1: outer (1 or 0)"},
      {"search --cartons " + Path("upright.txt") + " --item 1*1",
       "upright.txt:1: upright (1 or 0)"},
      {"search --cartons " + Path("one.txt") + " --item 1*1@-5", "a weight in grams must be"},
      {"search --cartons " + Path("one.txt") + " --item 1*1@x", "a weight in grams must be"},
      {"trial --outer 10x10x10 --item 1x1x1*1^^", "a count must be"},
      {"repair", "--data-dir is missing"},
      {"repair --data-dir " + Path("x") + " --shipment 1", "unknown option \"--shipment\""},
  };
  for (const auto& c : cases) {
    const auto r = RunTool(c.args);
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << c.args << "\n" << r.out;
    EXPECT_NE(r.out.find("usage: bolviken-pack"), std::string::npos) << c.args;
  }
  // An output path in a directory that does not exist gives status 2 and "cannot write"; this
  // check does not look for the usage text.
  const auto unwritable =
      RunTool("trial --outer 10x10x10 --item 1x1x1*1 --grid " + Path("no/such/dir/g"));
  EXPECT_EQ(unwritable.status, 2);
  EXPECT_NE(unwritable.out.find("cannot write"), std::string::npos);
}

// The optional columns of a carton list: weights, loads, outer cartons and
// upright boxes; a list without them reads as before.
TEST_F(PackToolTest, SearchWithWeightsLoadsAndUprightBoxes) {
  // "same.txt" holds empty columns and the values 0, 0, 1, 0. Since its output must equal
  // "plain.txt"'s, these are what a missing column means: no weight, no load, outer, not upright.
  Write("plain.txt", "1;Sko;30;20;10\n2;Liten;40;30;20\n3;Mellan;60;40;20\n");
  Write("same.txt", "1;Sko;30;20;10;;;;\n2;Liten;40;30;20;0;0;1;0\n3;Mellan;60;40;20\n");
  // Sko weighs 11.7 kg and cannot be an outer carton. Vas must stand upright and cannot be an
  // outer carton either. Liten holds 15 kg, Platt and Hog 20 kg, and Mellan 50 kg.
  Write("rules.txt",
        "1;Sko;30;20;10;11700;;0\n2;Liten;40;30;20;400;15000\n3;Mellan;60;40;20;700;50000\n"
        "4;Vas;10;10;30;;;0;1\n5;Platt;40;40;20;;20000\n6;Hog;30;30;40;;20000\n");
  // Empty and default columns change nothing.
  const auto plain = RunTool("search --cartons " + Path("plain.txt") + " --item 1*2 --explain");
  const auto same = RunTool("search --cartons " + Path("same.txt") + " --item 1*2 --explain");
  EXPECT_EQ(plain.status, 0) << plain.out;
  // The search's time is the clock's: two runs may read it a second apart.
  const std::regex time("Packtiden= [0-9:]+");
  EXPECT_EQ(std::regex_replace(plain.out, time, "Packtiden="),
            std::regex_replace(same.out, time, "Packtiden="));
  // Without weights the output has no weight line at all.
  EXPECT_EQ(plain.out.find("weight:"), std::string::npos);

  const struct {
    std::string items, want;
    int status;
  } cases[] = {
      // 2 x 11.7 kg: Liten, Platt and Hog hold 20 kg at most, Mellan is
      // chosen and weighs 0.7 kg.
      {"1*2", "air: 36.00 l\nweight: 23400 g, gross 24100 g\n", 0},
      {"1*2",
       "varf\xC3\xB6r inte mindre:\n"
       "  0004 \"Vas\" 10x10x30 cm, 3.00 L: inte ytterkartong\n"
       "  0001 \"Sko\" 30x20x10 cm, 6.00 L: inte ytterkartong\n"
       "  0002 \"Liten\" 40x30x20 cm, 24.00 L: f\xC3\xB6r tung: 23,4 kg > 15,0 kg\n"
       "  0005 \"Platt\" 40x40x20 cm, 32.00 L: f\xC3\xB6r tung: 23,4 kg > 20,0 kg\n"
       "  0006 \"Hog\" 30x30x40 cm, 36.00 L: f\xC3\xB6r tung: 23,4 kg > 20,0 kg\n"
       "  0003 \"Mellan\" 60x40x20 cm, 48.00 L: vald, alla 2 paket fick plats\n",
       0},
      // A weight of their own for the copies: light enough for Liten.
      {"1*2@5000", "weight: 10000 g, gross 10400 g\n", 0},
      // The vase stands only upright: 30 cm does not go under Platt's 20 cm lid.
      {"4*1",
       "  0005 \"Platt\" 40x40x20 cm, 32.00 L: 0 av 1 paket fick plats, \"Vas\" fick ej "
       "plats\n  0006 \"Hog\" 30x30x40 cm, 36.00 L: vald, alla 1 paket fick plats\n",
       0},
  };
  // All cases run with `--explain --placements`, and each checks only for its own piece of text.
  for (const auto& c : cases) {
    const auto r = RunTool("search --cartons " + Path("rules.txt") + " --item " + c.items +
                           " --explain --placements");
    EXPECT_EQ(r.status, c.status) << c.items << "\n" << r.out;
    EXPECT_NE(r.out.find(c.want), std::string::npos) << c.items << "\n" << r.out;
  }
  // Every carton too weak.
  const auto heavy =
      RunTool("search --cartons " + Path("rules.txt") + " --item 2*1@99000 --explain");
  EXPECT_EQ(heavy.status, 1) << heavy.out;
  EXPECT_NE(heavy.out.find("Kan ej finna"), std::string::npos);
  EXPECT_EQ(heavy.out.find("weight:"), std::string::npos);

  // trial: the '^' keeps the height vertical.
  EXPECT_EQ(RunTool("trial --outer 40x40x20 --item 10x10x30*1^").status, 1);
  EXPECT_EQ(RunTool("trial --outer 40x40x20 --item 10x10x30*1").status, 0);
  EXPECT_EQ(RunTool("trial --outer 40x40x40 --item 10x10x30*4^").status, 0);
}

// Files written before weights: the search prints what it printed then.
TEST_F(PackToolTest, OldFilesSearchAsBefore) {
  // The stored register files are copied into the test directory, so the originals are never
  // changed.
  for (const char* f : {"paket.DAT", "paket.IX", "skicka.DAT", "skicka.IX"})
    fs::copy_file(std::string(BOLVIKEN_TEST_DATA) + "/pack_old/" + f, dir_ / f);
  // For each stored shipment, the tool's answer must equal the stored text once times are
  // replaced; `--max-parcels 1` keeps the single-carton answer.
  for (int n = 1; n <= 3; ++n) {
    // One carton or none, as the search answered then.
    const auto r = RunTool("search --data-dir " + dir_.string() + " --max-parcels 1 --shipment " +
                           std::to_string(n) + " --explain --placements");
    std::ifstream in(std::string(BOLVIKEN_TEST_DATA) + "/pack_old/search" + std::to_string(n) +
                     ".txt");
    std::string want((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The search's time is the clock's.
    const std::regex time("Packtiden= [0-9:]+");
    EXPECT_EQ(std::regex_replace(r.out, time, "Packtiden="),
              std::regex_replace(want, time, "Packtiden="))
        << "shipment " << n;
  }
}

// The search on the program's own files: the tool shows what the shipment
// dialog would show, and stores nothing.
class PackToolDataDirTest : public PackToolTest {
 protected:
  // Builds real register files in the test directory: three cartons and one shipment that holds
  // two of carton 1 and one of carton 2.
  void SetUp() override {
    PackToolTest::SetUp();
    std::string d = dir_.string();
    // The array is zeroed first, so a path shorter than the array ends in a zero without one being
    // copied.
    std::memset(config::Global.datadir, 0, sizeof config::Global.datadir);
    std::memcpy(config::Global.datadir, d.data(), d.size());
    // The key descriptions are reset and key 1 is set here, before InitBtree and before the files
    // are opened.
    registers::PackKeys = isam::KeyDescriptions{};
    registers::PackKeys[1].KeyLength = 4;
    ASSERT_TRUE(isam::InitBtree());
    // Called with true here, on an empty directory; the later checks open the existing files with
    // false.
    registers::OpenPackFiles(true);
    ASSERT_TRUE(registers::FilesOpen);
    struct Carton {
      const char* name;
      int l, w, h;
    } cartons[] = {{"Liten", 10, 10, 10}, {"Mellan", 30, 20, 10}, {"Stor", 40, 30, 20}};
    for (const Carton& c : cartons) {
      // The buffer is cleared for each carton, so nothing carries over from the last one.
      // DeriveBox runs after the dimensions are set and before the record is added.
      packing::ClearPaketBuf();
      packing::PaketBuf.pnamn = c.name;
      packing::PaketBuf.box.len = c.l;
      packing::PaketBuf.box.width = c.w;
      packing::PaketBuf.box.height = c.h;
      packing::DeriveBox(packing::PaketBuf.box);
      std::int32_t rec = 0;
      registers::PaketAdd(true, rec);
    }
    // Each `pakets` entry is (carton number, count). That gives 2 × 1 L + 1 × 6 L = 8 L over 3
    // boxes, which only "Stor" (24 L) holds, leaving 16 L of air.
    std::memset(&packing::SkickaBuf, 0, sizeof packing::SkickaBuf);
    packing::SkickaBuf.Date = "2024-04-08";
    packing::SkickaBuf.adr[0] = "Kund AB";
    packing::SkickaBuf.pakets[0] = {1, 2};
    packing::SkickaBuf.pakets[1] = {2, 1};
    std::int32_t rec = 0;
    registers::SkickaAdd(true, rec);
    // The first shipment stored gets record 1, which the tests request with `--shipment 1`.
    ASSERT_EQ(rec, 1);
    // The tool opens the files itself: this process lets go of them.
    registers::ClosePackFiles();
    isam::ExitIsam();
  }
};

TEST_F(PackToolDataDirTest, SearchesAStoredShipmentOnTheRealFiles) {
  // The tool prints the shipment dialog's fields in Swedish and writes the picture.
  const auto r =
      RunTool("search --data-dir " + dir_.string() + " --shipment 1 --png " + Path("p.png"));
  EXPECT_EQ(r.status, 0) << r.out;
  for (const char* line :
       {"nummer: 0001\n", "datum: 2024-04-08\n", "adressat: Kund AB\n", "antal: 3\n",
        "volym (L): 8\n", "ytterpaket: 0003 \"Stor\" 40x30x20 cm\n", "volym (L): 24\n",
        "Luft (L): 16\n", "Packtiden= "}) {
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
  }
  EXPECT_TRUE(fs::exists(Path("p.png")));
  // Nothing was stored: the shipment still has no outer carton.
  ASSERT_TRUE(isam::InitBtree());
  registers::OpenPackFiles(false);
  // Reads shipment record 1 back; `exists` reports whether it was found.
  std::int32_t rc = 1;
  bool exists = false;
  bool end = false;
  registers::SkickaFixt(isam::RcRtn, "", rc, exists, end);
  EXPECT_TRUE(exists);
  // A zero `prec` means no outer carton was stored for the shipment.
  EXPECT_EQ(packing::SkickaBuf.prec, 0);
  registers::ClosePackFiles();
  isam::ExitIsam();
}

// Status 1 means the data could be read but the shipment is not there; status 2 covers missing
// folders and wrong or conflicting options.
TEST_F(PackToolDataDirTest, RefusesWhatItCannotSearch) {
  struct Case {
    std::string args;
    int status;
    const char* says;
  } cases[] = {
      {"search --data-dir " + dir_.string() + " --shipment 7", 1, "shipment 7 is not in"},
      {"search --data-dir " + Path("nowhere") + " --shipment 1", 2, "cannot open"},
      {"search --data-dir " + dir_.string(), 2, "--shipment is missing"},
      {"search --shipment 1 --cartons x --item 1*1", 2, "--shipment needs --data-dir"},
      {"search --data-dir " + dir_.string() + " --shipment 1 --item 1*1", 2, "not --cartons"},
  };
  for (const Case& c : cases) {
    const auto r = RunTool(c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << "\n" << r.out;
  }
  // Files the program has open: the tool names the holder, not only the
  // engine's general failure.
  ASSERT_TRUE(isam::InitBtree());
  registers::OpenPackFiles(false);
  ASSERT_TRUE(registers::FilesOpen);
  const auto r = RunTool("search --data-dir " + dir_.string() + " --shipment 1");
  registers::ClosePackFiles();
  isam::ExitIsam();
  EXPECT_EQ(r.status, 2) << r.out;
  EXPECT_NE(r.out.find("the register is open in the program (here or on another station); "
                       "close it there and try again (error 10140"),
            std::string::npos)
      << r.out;
}

// Repair from the command line: the index files are lost, the report says
// what was rebuilt, and the search finds the shipment and its cartons again.
TEST_F(PackToolDataDirTest, RepairRebuildsLostIndexFiles) {
  // Only the index files are removed; the data files stay, and repair rebuilds the indexes from
  // them.
  fs::remove(Path("paket.IX"));
  fs::remove(Path("skicka.IX"));
  const auto r = RunTool("repair --data-dir " + dir_.string());
  EXPECT_EQ(r.status, 0) << r.out;
  // Each register present reports places read, records built, deleted and set aside, plus a backup
  // copy name with a date and time. Registers with no files say there is nothing to repair.
  EXPECT_THAT(r.out,
              ::testing::MatchesRegex(
                  "paket: 3 platser l\xC3\xA4sta, 3 poster byggda, 0 raderade, 0 lagda undan\n"
                  "  kopia: paket-kopia-[0-9]{8}-[0-9]{6}\n"
                  "skicka: 1 platser l\xC3\xA4sta, 1 poster byggda, 0 raderade, 0 lagda undan\n"
                  "  kopia: skicka-kopia-[0-9]{8}-[0-9]{6}\n"
                  "kolli: finns inte, inget att reparera\n"
                  "Etikett: finns inte, inget att reparera\n"
                  "giroP: finns inte, inget att reparera\n"
                  "giroB: finns inte, inget att reparera\n"));
  for (const char* f : {"paket.IX", "skicka.IX"}) EXPECT_TRUE(fs::exists(Path(f))) << f;
  // After the repair the search must again find the shipment and choose carton 0003.
  const auto search = RunTool("search --data-dir " + dir_.string() + " --shipment 1");
  EXPECT_EQ(search.status, 0) << search.out;
  EXPECT_NE(search.out.find("ytterpaket: 0003 \"Stor\" 40x30x20 cm\n"), std::string::npos)
      << search.out;

  // A folder without the files: nothing to repair, said per register.
  const auto none = RunTool("repair --data-dir " + Path("nowhere"));
  EXPECT_EQ(none.status, 2) << none.out;
  EXPECT_NE(none.out.find("paket: ej reparerad, datafilen saknas"), std::string::npos) << none.out;
  EXPECT_NE(none.out.find("skicka: ej reparerad, datafilen saknas"), std::string::npos) << none.out;
}

}  // namespace
