// bolviken-pack: the packing trial and the outer-carton search from the
// command line.
//
//   bolviken-pack trial --outer LxWxH --item LxWxH*COUNT... [--order G]
//                       [--grid FILE] [--png FILE] [--png3d FILE [--view V]]
//   bolviken-pack search --cartons FILE --item NR*COUNT... [--png FILE]
//                        [--png3d FILE [--view V]] [--explain] [--placements]
//                        [--plain] [--max-parcels N]
//   bolviken-pack search --data-dir DIR --shipment N [--png FILE]
//                        [--png3d FILE [--view V]] [--explain] [--placements]
//                        [--plain] [--max-parcels N]
//   bolviken-pack repair --data-dir DIR
//   bolviken-pack batch (--data-dir DIR | --cartons FILE) [--in FILE] [--out FILE]
//
// Dimensions are whole centimetres. `trial` runs one packing trial with
// orientation order G (1..6, default 1); `search` runs the outer-carton
// search over a carton list, a text file with one carton a line:
//   number;name;length;width;height[;weight_g[;maxload_g[;outer[;upright]]]]
// (number 1..9999 is the carton's record number; names are UTF-8; empty
// lines and lines starting with '#' are skipped). The optional columns, each
// empty for its default: the carton's weight in whole grams (0 not known),
// its maximum load in whole grams (0 no limit), outer 1 or 0 (may be chosen
// as the outer carton, default 1), upright 1 or 0 ("denna sida upp": packed
// standing on its base only, default 0). A list without them reads as
// before. `--item NR*COUNT@GRAMS` gives one copy of carton NR its own weight
// for this search; `trial --item LxWxH*COUNT^` packs that item upright.
// `search` prints "weight: CONTENTS_G g, gross GROSS_G g" after the air
// line when some carton has a weight.
// With --data-dir the search runs on the program's own carton and shipment
// files in DIR for stored shipment N, and prints what the shipment dialog
// would show after "leta ytterkartong"; nothing is stored.
// --grid writes the occupancy grid as its raw 512000 bytes; --png the
// packing picture (500 x 500); --png3d the 3D picture (800 x 600) in view V
// (1..4, default 1), its texts drawn here (the packing library has no font).
// --explain prints, for every carton up to the one chosen (or every carton
// when none fits), why it would not do. --placements prints, for the carton
// found, one line per box:
//   placed ITEM COPY at X Y Z size L W H
// ITEM being the box's inner carton as its 1-based position in the --item
// list (with --data-dir, in the shipment's list), COPY which copy of it,
// X Y Z where it starts and L W H its sides, in centimetres along the
// carton's length, width and height, in the order the boxes were placed.
// --plain searches with the grid trial only, as a shipment whose "tät
// packning" is off (with --data-dir, whatever the shipment says).
// When no single carton holds the items, the search splits them over
// several parcels: it then prints "parcels: N" and, per parcel,
//   parcel K carton NR "name" LxWxH cm
// followed by that parcel's "placed" lines (always, as above; every copy is
// in exactly one parcel), then the parcels' volume, air and weights
// together. --max-parcels N splits into at most N parcels (1: one carton or
// none, as before splits; the default is no cap). The pictures show the
// first parcel.
// `repair` rebuilds the registers of DIR (cartons, shipments, labels and the
// two giro registers) from their record slots (registers/repair.h): the old
// files are copied aside, records that cannot be rebuilt are set aside, and
// the report says what was done; a label or giro register that was never
// made is reported as absent. The program must not have the files open.
//
// Exit status: 0 all fit / a carton found / every register repaired, 1 not
// all fit / none found, 2 bad arguments, a file that cannot be read or
// written, or a register that could not be repaired.
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/codepage.h"
#include "base/messages.h"
#include "base/text.h"
#include "batch.h"
#include "config/konfig.h"
#include "isam/access.h"
#include "packing/picture.h"
#include "packing/picture3d.h"
#include "packing/records.h"
#include "packing/search.h"
#include "packing/trial.h"
#include "registers/pack_files.h"
#include "registers/repair.h"

namespace {

constexpr int kExitFound = 0;
constexpr int kExitNotFound = 1;
constexpr int kExitUsage = 2;

// Colour 11 of the picture: a tool has no running style; this is the usual
// tool-tip background.
constexpr packing::Rgb kToolTip{255, 255, 220};

struct UsageError {
  std::string text;
};

const char kUsage[] =
    "usage: bolviken-pack trial --outer LxWxH --item LxWxH*COUNT[^]... [--order G]"
    " [--grid FILE] [--png FILE]\n"
    "                          [--png3d FILE [--view V]]\n"
    "       bolviken-pack search --cartons FILE --item NR*COUNT[@GRAMS]... [--png FILE]\n"
    "                          [--png3d FILE [--view V]] [--explain] [--placements] [--plain]\n"
    "                          [--max-parcels N]\n"
    "       bolviken-pack search --data-dir DIR --shipment N [--png FILE]\n"
    "                          [--png3d FILE [--view V]] [--explain] [--placements] [--plain]\n"
    "                          [--max-parcels N]\n"
    "       bolviken-pack repair --data-dir DIR\n"
    "       bolviken-pack batch (--data-dir DIR | --cartons FILE) [--in FILE] [--out FILE]\n";

std::optional<long long> ParseInt(std::string_view s) {
  long long v = 0;
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, v);
  if (ec != std::errc() || p != end || s.empty()) return std::nullopt;
  return v;
}

long long IntIn(std::string_view s, long long lo, long long hi, const std::string& what) {
  const auto v = ParseInt(s);
  if (!v || *v < lo || *v > hi) {
    throw UsageError{what + " must be a whole number from " + std::to_string(lo) + " to " +
                     std::to_string(hi) + ", not \"" + std::string(s) + "\""};
  }
  return *v;
}

std::vector<std::string_view> Split(std::string_view s, char sep) {
  std::vector<std::string_view> out;
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = s.find(sep, from);
    out.push_back(
        s.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
    if (at == std::string_view::npos) return out;
    from = at + 1;
  }
}

// "LxWxH" in whole centimetres, 1..100000 each, whose areas and volume fit
// the carton record.
packing::BoxRec ParseBox(std::string_view s) {
  const auto parts = Split(s, 'x');
  if (parts.size() != 3)
    throw UsageError{"dimensions must read LxWxH, not \"" + std::string(s) + "\""};
  packing::BoxRec box;
  std::memset(&box, 0, sizeof box);
  box.len = static_cast<std::int32_t>(IntIn(parts[0], 1, 100000, "a length"));
  box.width = static_cast<std::int32_t>(IntIn(parts[1], 1, 100000, "a width"));
  box.height = static_cast<std::int32_t>(IntIn(parts[2], 1, 100000, "a height"));
  if (!packing::DeriveBox(box)) throw UsageError{"carton too large: \"" + std::string(s) + "\""};
  return box;
}

// "X*COUNT": answers X and the count (-32768..32767).
std::pair<std::string_view, std::int16_t> ParseCounted(std::string_view s) {
  const auto star = s.rfind('*');
  if (star == std::string_view::npos) {
    throw UsageError{"an item must end in *COUNT, not \"" + std::string(s) + "\""};
  }
  return {s.substr(0, star),
          static_cast<std::int16_t>(IntIn(s.substr(star + 1), -32768, 32767, "a count"))};
}

// "X*COUNT^": answers X*COUNT and whether the '^' (upright) was there.
std::pair<std::string_view, bool> ParseUpright(std::string_view s) {
  if (!s.empty() && s.back() == '^') return {s.substr(0, s.size() - 1), true};
  return {s, false};
}

// "X@GRAMS": answers X and the grams when given (0..1000000000).
std::pair<std::string_view, std::optional<std::int32_t>> ParseGrams(std::string_view s) {
  const auto at = s.rfind('@');
  if (at == std::string_view::npos) return {s, std::nullopt};
  return {s.substr(0, at),
          static_cast<std::int32_t>(IntIn(s.substr(at + 1), 0, 1000000000, "a weight in grams"))};
}

struct Args {
  std::string command;
  std::optional<std::string> outer, cartons, grid, png, png3d, data_dir;
  std::int32_t shipment = 0;
  std::vector<std::string> items;
  int order = 1;
  int view = 1;
  bool explain = false;
  bool placements = false;
  bool plain = false;
  int max_parcels = packing::kNoParcelCap;
};

Args ParseArgs(int argc, char** argv) {
  if (argc < 2) throw UsageError{"no command"};
  Args a;
  a.command = argv[1];
  if (a.command != "trial" && a.command != "search" && a.command != "repair") {
    throw UsageError{"unknown command \"" + a.command + "\""};
  }
  auto value = [&](int& i) -> std::string {
    if (i + 1 >= argc) throw UsageError{std::string(argv[i]) + " needs a value"};
    return argv[++i];
  };
  for (int i = 2; i < argc; ++i) {
    const std::string opt = argv[i];
    if (opt == "--item") {
      a.items.push_back(value(i));
      while (i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) != 0)
        a.items.emplace_back(argv[++i]);
    } else if (opt == "--outer" && a.command == "trial") {
      a.outer = value(i);
    } else if (opt == "--order" && a.command == "trial") {
      a.order = static_cast<int>(IntIn(value(i), 1, 6, "--order"));
    } else if (opt == "--grid" && a.command == "trial") {
      a.grid = value(i);
    } else if (opt == "--cartons" && a.command == "search") {
      a.cartons = value(i);
    } else if (opt == "--data-dir" && a.command != "trial") {
      a.data_dir = value(i);
    } else if (opt == "--shipment" && a.command == "search") {
      a.shipment = static_cast<std::int32_t>(IntIn(value(i), 1, 9999, "--shipment"));
    } else if (opt == "--png") {
      a.png = value(i);
    } else if (opt == "--png3d" && a.command != "repair") {
      a.png3d = value(i);
    } else if (opt == "--view" && a.command != "repair") {
      a.view = static_cast<int>(IntIn(value(i), 1, packing::kViews3d, "--view"));
    } else if (opt == "--explain" && a.command == "search") {
      a.explain = true;
    } else if (opt == "--placements" && a.command == "search") {
      a.placements = true;
    } else if (opt == "--plain" && a.command == "search") {
      a.plain = true;
    } else if (opt == "--max-parcels" && a.command == "search") {
      a.max_parcels = static_cast<int>(IntIn(value(i), 1, 9999, "--max-parcels"));
    } else {
      throw UsageError{"unknown option \"" + opt + "\" for " + a.command};
    }
  }
  if (a.command == "repair") {
    if (!a.data_dir) throw UsageError{"--data-dir is missing"};
    return a;
  }
  if (a.data_dir) {
    if (a.cartons || !a.items.empty()) {
      throw UsageError{"--data-dir takes its cartons from the files, not --cartons or --item"};
    }
    if (a.shipment == 0) throw UsageError{"--shipment is missing"};
    return a;
  }
  if (a.shipment != 0) throw UsageError{"--shipment needs --data-dir"};
  if (a.items.empty()) throw UsageError{"no --item given"};
  if (a.command == "trial" && !a.outer) throw UsageError{"--outer is missing"};
  if (a.command == "search" && !a.cartons) throw UsageError{"--cartons is missing"};
  return a;
}

std::string Utf8(Win1252View win1252) {
  return platform::Win1252ToUtf8(win1252);
}

std::string Dims(const packing::BoxRec& b) {
  return std::to_string(b.len) + "x" + std::to_string(b.width) + "x" + std::to_string(b.height);
}

bool WritePng(const std::string& path, const packing::PackGrid& grid) {
  packing::Picture picture;
  packing::DrawPacking(grid, picture, kToolTip);
  QImage image(picture.width(), picture.height(), QImage::Format_RGB32);
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      const packing::Rgb c = picture.pixel(x, y);
      image.setPixel(x, y, qRgb(c.r, c.g, c.b));
    }
  }
  return image.save(QString::fromStdString(path), "PNG");
}

bool WriteGrid(const std::string& path, const packing::PackGrid& grid) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(grid.cells.data()),
            static_cast<std::streamsize>(grid.cells.size()));
  out.close();
  return static_cast<bool>(out);
}

// The 3D picture with its texts drawn over it. Qt draws text only with a
// GUI application, which a tool without a display runs offscreen.
bool WritePng3d(const std::string& path, const packing::PaketRec& outer,
                std::span<const packing::PackItem> items, const packing::PackGrid& grid, int view) {
  const packing::Picture3d p = packing::DrawPacking3d(outer, items, grid.placements(), view - 1);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The platform's remarks (no runtime folder, and the like) are no business
  // of the tool's output.
  const QtMessageHandler before =
      qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& msg) {
        if (type == QtCriticalMsg || type == QtFatalMsg) std::cerr << msg.toStdString() << "\n";
      });
  struct Restore {
    QtMessageHandler h;
    ~Restore() { qInstallMessageHandler(h); }
  } restore{before};
  int argc = 1;
  char name[] = "bolviken-pack";
  char* argv[] = {name, nullptr};
  QGuiApplication app(argc, argv);
  QImage image(p.picture.width(), p.picture.height(), QImage::Format_RGB32);
  for (int y = 0; y < p.picture.height(); ++y) {
    for (int x = 0; x < p.picture.width(); ++x) {
      const packing::Rgb c = p.picture.pixel(x, y);
      image.setPixel(x, y, qRgb(c.r, c.g, c.b));
    }
  }
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(Qt::black);
    for (const packing::PictureText& t : p.texts) {
      QFont font("Liberation Sans");
      font.setPixelSize(t.size);
      font.setBold(t.bold);
      painter.setFont(font);
      painter.drawText(QRect(t.x, t.y, image.width() - t.x, 2 * t.size),
                       Qt::AlignLeft | Qt::AlignTop,
                       QString::fromStdString(Utf8(Win1252View(t.text))));
    }
  }
  return image.save(QString::fromStdString(path), "PNG");
}

// The outputs of a trial or of a search that found a carton: `outer` the
// carton, `items` the item list the grid's placements index.
int Outputs(const Args& a, const packing::PackGrid& grid, const packing::PaketRec& outer,
            std::span<const packing::PackItem> items) {
  if (a.grid && !WriteGrid(*a.grid, grid)) {
    std::cerr << "bolviken-pack: cannot write " << *a.grid << "\n";
    return kExitUsage;
  }
  if (a.png && !WritePng(*a.png, grid)) {
    std::cerr << "bolviken-pack: cannot write " << *a.png << "\n";
    return kExitUsage;
  }
  if (a.png3d && !WritePng3d(*a.png3d, outer, items, grid, a.view)) {
    std::cerr << "bolviken-pack: cannot write " << *a.png3d << "\n";
    return kExitUsage;
  }
  return -1;
}

// "varför inte mindre": one line per carton of the search's account.
void PrintExplanation(const packing::SearchLog& log) {
  std::cout << Utf8("varf\xF6r inte mindre:"_w1252) << "\n";
  if (log.cartons.empty()) std::cout << Utf8("  (ingen kartong pr\xF6vad)"_w1252) << "\n";
  for (const packing::CartonVerdict& v : log.cartons) {
    std::cout << "  " << shell::IntZero(v.rec, 4) << " \"" << Utf8(v.pnamn) << "\" " << Dims(v.box)
              << " cm, " << shell::RealZero2(v.box.volume, 0)
              << " L: " << Utf8(Win1252View(packing::VerdictText(log, v))) << "\n";
  }
}

// One line per box of the packing found, in the order placed.
void PrintPlacements(const packing::SearchLog& log, const packing::PackGrid& grid) {
  for (const packing::PlacedBox& b : grid.placements()) {
    if (b.item < 1 || static_cast<std::size_t>(b.item) > log.item_entries.size()) continue;
    std::cout << "placed " << log.item_entries[static_cast<std::size_t>(b.item - 1)] << " "
              << b.copy << " at " << b.at_len << " " << b.at_width << " " << b.at_height << " size "
              << b.size_len << " " << b.size_width << " " << b.size_height << "\n";
  }
}

// A split: "parcels: N", then each parcel's carton and where its boxes go.
void PrintParcels(const packing::SearchLog& log) {
  std::cout << "parcels: " << log.parcels.size() << "\n";
  for (std::size_t k = 0; k < log.parcels.size(); ++k) {
    const packing::Parcel& p = log.parcels[k];
    std::cout << "parcel " << k + 1 << " carton " << shell::IntZero(p.rec, 4) << " \""
              << Utf8(p.carton.pnamn) << "\" " << Dims(p.carton.box) << " cm\n";
    for (const packing::PlacedBox& b : p.placements) {
      if (b.item < 1 || static_cast<std::size_t>(b.item) > log.item_entries.size()) continue;
      std::cout << "placed " << log.item_entries[static_cast<std::size_t>(b.item - 1)] << " "
                << b.copy << " at " << b.at_len << " " << b.at_width << " " << b.at_height
                << " size " << b.size_len << " " << b.size_width << " " << b.size_height << "\n";
    }
  }
}

// The parcels' outer volumes together, litres.
double ParcelsVolume(const packing::SearchLog& log) {
  double v = 0.0;
  for (const packing::Parcel& p : log.parcels) v += p.carton.box.volume;
  return v;
}

// The weights of a shipment whose carton was found, when some carton of
// it has a weight; a shipment without weights prints what it printed before.
void PrintWeight(const packing::SkickaRec& s) {
  if (s.innervikt == 0 && s.bruttovikt == 0 && s.utanvikt == 0) return;
  std::cout << "weight: " << s.innervikt << " g, gross " << s.bruttovikt << " g";
  std::cout << "\n";
}

int RunTrial(const Args& a) {
  packing::PaketRec outer;
  std::memset(&outer, 0, sizeof outer);
  outer.box = ParseBox(*a.outer);
  outer.pnamn = "ytter";
  std::vector<packing::PackItem> items;
  for (const std::string& itemText : a.items) {
    const auto [counted, upright] = ParseUpright(itemText);
    const auto [dims, count] = ParseCounted(counted);
    packing::PackItem item;
    item.box = ParseBox(dims);
    item.antal = count;
    item.upright = upright;
    item.namn = "inner " + std::to_string(items.size() + 1);
    items.push_back(item);
    if (items.size() > static_cast<std::size_t>(packing::kMaxPackItems)) {
      throw UsageError{"at most 2000 items"};
    }
  }
  auto grid = std::make_unique<packing::PackGrid>();
  packing::Packer packer;
  packing::NullProgress quiet;
  const bool ok = packer.PackTrial(items, a.order,
                                   packing::kOrientOrders[static_cast<std::size_t>(a.order - 1)],
                                   outer, *grid, quiet);
  int used = 0;
  for (std::uint8_t c : grid->cells) used += c != 0;
  std::cout << "outer " << Dims(outer.box) << " cm, order " << a.order << ": "
            << (ok ? "all fit" : "not all fit") << "\n"
            << "cells used: " << used << " of " << packing::kGridCells << "\n";
  if (const int failed = Outputs(a, *grid, outer, items); failed >= 0) return failed;
  return ok ? kExitFound : kExitNotFound;
}

// Reads the carton list; a line that cannot be read is a usage error naming it.
packing::CartonList ReadCartons(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw UsageError{"cannot read " + path};
  packing::CartonList list;
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    ++n;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const std::string where = path + ":" + std::to_string(n) + ": ";
    try {
      const auto f = Split(line, ';');
      if (f.size() < 5 || f.size() > 9) {
        throw UsageError{
            "expected number;name;length;width;height[;weight_g[;maxload_g[;outer[;upright]]]]"};
      }
      // An optional column: absent or empty gives `empty`.
      auto column = [&f](std::size_t i, long long hi, long long empty, const std::string& what) {
        if (i >= f.size() || f[i].empty()) return empty;
        return IntIn(f[i], 0, hi, what);
      };
      const auto rec = static_cast<std::int32_t>(IntIn(f[0], 1, 9999, "a carton number"));
      if (static_cast<std::size_t>(rec) <= list.records.size() &&
          list.records[static_cast<std::size_t>(rec - 1)]) {
        throw UsageError{"carton " + std::to_string(rec) + " given twice"};
      }
      packing::PaketRec p;
      std::memset(&p, 0, sizeof p);
      p.pnamn = platform::Utf8ToWin1252(f[1]);
      p.box = ParseBox(std::string(f[2]) + "x" + std::string(f[3]) + "x" + std::string(f[4]));
      p.vikt = static_cast<std::int32_t>(column(5, 1000000000, 0, "a weight in grams"));
      p.maxlast = static_cast<std::int32_t>(column(6, 1000000000, 0, "a maximum load in grams"));
      const bool outer = column(7, 1, 1, "outer (1 or 0)") == 1;
      const bool upright = column(8, 1, 0, "upright (1 or 0)") == 1;
      p.flaggor = static_cast<std::uint8_t>((outer ? 0 : packing::kFlagNotOuter) |
                                            (upright ? packing::kFlagUpright : 0));
      list.Put(rec, p);
    } catch (const UsageError& e) {
      throw UsageError{where + e.text};
    }
  }
  return list;
}

int RunSearch(const Args& a) {
  packing::CartonList cartons = ReadCartons(*a.cartons);
  std::memset(&packing::SkickaBuf, 0, sizeof packing::SkickaBuf);
  packing::ClearPaketBuf();
  if (a.items.size() > static_cast<std::size_t>(packing::kInPaketEntries - 1)) {
    throw UsageError{"at most 999 items"};
  }
  for (std::size_t i = 0; i < a.items.size(); ++i) {
    const auto [counted, grams] = ParseGrams(a.items[i]);
    const auto [nr, count] = ParseCounted(counted);
    packing::SkickaBuf.pakets[i].prec =
        static_cast<std::int32_t>(IntIn(nr, 1, 9999, "a carton number"));
    packing::SkickaBuf.pakets[i].antal = count;
    if (grams) {
      cartons.entry_weights.resize(i + 1);
      cartons.entry_weights[i] = grams;
    }
  }
  packing::SetDensePacking(packing::SkickaBuf, !a.plain);
  auto grid = std::make_unique<packing::PackGrid>();
  packing::NullSearchUi ui;
  packing::SearchLog log;
  const bool found =
      packing::SearchOuterCarton(cartons, ui, *grid, &log, packing::kAllCores, a.max_parcels);
  const auto& s = packing::SkickaBuf;
  std::cout << "inner cartons: " << s.npakets << ", " << shell::RealZero2(s.innervolume, 0)
            << " l\n";
  const bool split = found && !log.parcels.empty();
  if (split) {
    PrintParcels(log);
    std::cout << "volume: " << shell::RealZero2(ParcelsVolume(log), 0) << " l\n"
              << "air: " << shell::RealZero2(s.airvolume, 0) << " l\n";
    PrintWeight(s);
  } else if (found) {
    const auto& p = packing::PaketBuf;
    std::cout << "carton: " << Utf8(p.Lnr) << " \"" << Utf8(p.pnamn) << "\" " << Dims(p.box)
              << " cm\n"
              << "volume: " << shell::RealZero2(p.box.volume, 0) << " l\n"
              << "air: " << shell::RealZero2(s.airvolume, 0) << " l\n";
    PrintWeight(s);
  }
  std::cout << Utf8(shell::MyMsg) << "\n";
  if (a.explain) PrintExplanation(log);
  if (found && !split && a.placements) PrintPlacements(log, *grid);
  if (found) {
    if (const int failed = Outputs(a, *grid, packing::PaketBuf, log.items); failed >= 0)
      return failed;
  }
  return found ? kExitFound : kExitNotFound;
}

// The engine's failure as the program's catalog words it. A register that
// another holder has open (the program, here or on another station) refuses
// the exclusive open with a general failure that the operating system calls a
// sharing violation: said in so many words.
std::string EngineError(const std::string& what) {
  const std::string error =
      "error " + std::to_string(isam::IsamError) + ": " + Utf8(shell::msgtext(isam::IsamError));
  if (isam::IsamError == isam::kGeneralFailure &&
      isam::IsamDosError == isam::fileio::kWinSharingViolation)
    return what +
           ": the register is open in the program (here or on another station); close it there "
           "and try again (" +
           error + ")";
  return what + ": " + error;
}

// The search on the program's own files, as the shipment dialog runs it.
int RunSearchDataDir(const Args& a) {
  std::string dir = platform::Utf8ToWin1252(*a.data_dir).bytes();
  if (dir.size() >= sizeof config::Global.datadir) throw UsageError{"--data-dir is too long"};
  std::memset(config::Global.datadir, 0, sizeof config::Global.datadir);
  std::memcpy(config::Global.datadir, dir.data(), dir.size());
  registers::PackKeys = isam::KeyDescriptions{};
  registers::PackKeys[1].KeyLength = 4;
  if (!isam::InitBtree()) {
    std::cerr << "bolviken-pack: " << EngineError("engine start") << "\n";
    return kExitUsage;
  }
  struct Stop {
    ~Stop() {
      registers::ClosePackFiles();
      isam::ExitIsam();
    }
  } stop;
  registers::OpenPackFiles(false);
  if (!registers::FilesOpen || registers::SkickaFB == nullptr) {
    std::cerr << "bolviken-pack: "
              << EngineError("cannot open the carton and shipment files in " + *a.data_dir) << "\n";
    return kExitUsage;
  }
  std::int32_t rc = a.shipment;
  bool exists = false;
  bool fileEnd = false;
  registers::SkickaFixt(isam::RcRtn, "", rc, exists, fileEnd);
  if (!exists) {
    std::cerr << "bolviken-pack: shipment " << a.shipment << " is not in the register\n";
    return kExitNotFound;
  }
  if (a.plain) packing::SetDensePacking(packing::SkickaBuf, false);
  auto grid = std::make_unique<packing::PackGrid>();
  registers::PaketFileSelect cartons;
  packing::NullSearchUi ui;
  packing::SearchLog log;
  const bool found =
      packing::SearchOuterCarton(cartons, ui, *grid, &log, packing::kAllCores, a.max_parcels);
  const bool split = found && !log.parcels.empty();
  // The fields of the shipment dialog, in its number forms.
  const auto& s = packing::SkickaBuf;
  std::cout << "nummer: " << Utf8(s.Lnr) << "\n"
            << "datum: " << Utf8(s.Date) << "\n";
  for (const auto& line : s.adr) {
    if (!line.empty()) std::cout << "adressat: " << Utf8(line) << "\n";
  }
  std::cout << "antal: " << shell::IntZero(s.npakets, 0) << "\n"
            << "volym (L): " << shell::RealZero0(s.innervolume, 0) << "\n";
  if (split) {
    PrintParcels(log);
    std::cout << "volym (L): " << shell::RealZero0(ParcelsVolume(log), 0) << "\n"
              << "Luft (L): " << shell::RealZero0(s.airvolume, 0) << "\n";
    PrintWeight(s);
  } else if (found) {
    const auto& p = packing::PaketBuf;
    std::cout << "ytterpaket: " << Utf8(p.Lnr) << " \"" << Utf8(p.pnamn) << "\" " << Dims(p.box)
              << " cm\n"
              << "volym (L): " << shell::RealZero0(p.box.volume, 0) << "\n"
              << "Luft (L): " << shell::RealZero0(s.airvolume, 0) << "\n";
    PrintWeight(s);
  }
  std::cout << Utf8(shell::MyMsg) << "\n";
  if (a.explain) PrintExplanation(log);
  if (found && !split && a.placements) PrintPlacements(log, *grid);
  if (found) {
    if (const int failed = Outputs(a, *grid, packing::PaketBuf, log.items); failed >= 0)
      return failed;
  }
  return found ? kExitFound : kExitNotFound;
}

// Rebuilds every register of a data directory and prints the report; 0 when
// every register there was repaired, 2 otherwise.
int RunRepair(const Args& a) {
  if (isam::InitIsam(0, 200) == 0) {
    std::cerr << "bolviken-pack: " << EngineError("engine start") << "\n";
    return kExitUsage;
  }
  const registers::RepairReport report =
      registers::RepairRegisters(platform::Utf8ToWin1252(*a.data_dir).bytes(),
                                 registers::RegisterRepairTable(), std::time(nullptr));
  isam::ExitIsam();
  std::cout << Utf8(Win1252View(report.Text()));
  return report.ok() ? kExitFound : kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view first = argc > 1 ? argv[1] : "";
  if (first == "--help" || first == "-h") {
    std::cout << kUsage
              << "\n"
                 "trial   one packing trial of the items into the outer carton (order G 1..6)\n"
                 "search  the smallest carton that the items fit into, from a list (one\n"
                 "        carton a line: number;name;length;width;height, optionally\n"
                 "        followed by ;weight_g;maxload_g;outer;upright) or from a\n"
                 "        data directory's carton file for a stored shipment\n"
                 "Carton list columns after the height, each optional and empty for its\n"
                 "default: weight_g the carton's weight in grams (0 not known),\n"
                 "maxload_g the most its contents may weigh in grams (0 no limit),\n"
                 "outer 1/0 whether it may be the outer carton (1), upright 1/0 whether\n"
                 "it must stand on its base, height vertical (0).\n"
                 "--item NR*COUNT@GRAMS gives one copy of carton NR that weight;\n"
                 "trial --item LxWxH*COUNT^ packs the item upright.\n"
                 "search prints \"weight: CONTENTS_G g, gross GROSS_G g\" after the air\n"
                 "line when a carton has a weight; --explain names cartons too weak\n"
                 "(\"f\xC3\xB6r tung: 23,4 kg > 15,0 kg\") and those not outer cartons.\n"
                 "--grid FILE writes the occupancy grid, --png FILE the packing picture,\n"
                 "--png3d FILE the 3D picture in view V (--view 1..4, default 1).\n"
                 "--explain prints why each smaller carton would not do.\n"
                 "--placements prints where each box goes: placed ITEM COPY at X Y Z\n"
                 "size L W H, in cm along the carton's length, width and height.\n"
                 "--plain searches with the grid trial only (no dense packing).\n"
                 "When no single carton holds the items, search splits them over the\n"
                 "fewest parcels (then the least outer volume) and prints \"parcels: N\",\n"
                 "then per parcel a line parcel K carton NR \"name\" LxWxH cm followed\n"
                 "by its placed lines, then the parcels' volume, air and weight together.\n"
                 "--max-parcels N splits into at most N parcels (1: a single carton or\n"
                 "none; default: no cap).\n"
                 "batch   one search per order read as a JSON line, one JSON answer a line\n"
                 "        (see the README for the format)\n"
                 "Exit status: 0 fits or found, 1 does not fit or none found, 2 error.\n";
    return 0;
  }
  if (first == "--version") {
    std::cout << "bolviken-pack " << BOLVIKEN_VERSION << "\n";
    return 0;
  }
  if (first == "batch") {
    return tool_pack::RunBatch(argc, argv, [](const std::string& path) {
      try {
        return ReadCartons(path);
      } catch (const UsageError& e) {
        throw std::runtime_error(e.text);
      }
    });
  }
  try {
    const Args a = ParseArgs(argc, argv);
    if (a.command == "trial") return RunTrial(a);
    if (a.command == "repair") return RunRepair(a);
    return a.data_dir ? RunSearchDataDir(a) : RunSearch(a);
  } catch (const UsageError& e) {
    std::cerr << "bolviken-pack: " << e.text << "\n" << kUsage;
    return kExitUsage;
  }
}
