#include "plain_trial.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "base/text.h"

namespace plain {

using packing::PackGrid;

namespace {

std::string R(std::int64_t v, int w) {
  return shell::IntRight(v, w);
}

// Trunc(dim / cell), kept as a double so that no size overflows; a box smaller
// than a cell occupies the one cell it starts in.
double Extent(std::int32_t dim, double cell) {
  // A carton side of 0 gives a cell size of 0, and the huge extent then stops every scan loop at
  // once, so nothing is placed.
  if (cell <= 0) return 1e9;
  // For example, a 59 cm side in a 116 cm carton has cells of 1.45 cm: 59 / 1.45 = 40.69, so the
  // side takes 40 cells.
  return std::trunc(dim / cell);
}
std::int64_t Shown(double e) {
  // NaN and values of a million or more both show as 1000000, and negative values show as 0.
  if (!(e < 1000000)) return 1000000;
  return e < 0 ? 0 : static_cast<std::int64_t>(e);
}

}  // namespace

bool PackTrial(std::span<const packing::PackItem> items, int g, const packing::OrientOrder& order,
               const packing::PaketRec& outer, PackGrid& grid, packing::Progress& progress) {
  grid.cells.fill(0);
  grid.MarkAllUsed();
  grid.placed = 0;
  grid.unplaced_item = 0;
  std::uint8_t* const cells = grid.cells.data();
  // Cell [x, y, z], each 1..80.
  auto at = [cells](int x, int y, int z) -> std::uint8_t& {
    // x is the height layer, y the length and z the width, so z is contiguous in memory and each x
    // layer spans 6400 cells.
    return cells[(x - 1) * 6400 + (y - 1) * 80 + (z - 1)];
  };
  // Each cell's size in cm along one carton side, that side divided by 80: a 116 cm length gives
  // 1.45 cm cells.
  const double cl = outer.box.len / 80.0;
  const double cw = outer.box.width / 80.0;
  const double ch = outer.box.height / 80.0;
  progress.SetCounterLine(
      3, "Testar Paket \"" + outer.pnamn.str() + "\" h\xF6jd=" + shell::RealRight2(ch, 4) +
             " l\xE4ngd=" + shell::RealRight2(cl, 4) + " bredd=" + shell::RealRight2(cw, 4));
  progress.SetCounterLine(9, "<esc> avbryt");

  bool result = true;
  bool abort = false;
  const int n = static_cast<int>(items.size());
  // Items are numbered from 1 here, both in the colour and in the progress lines.
  for (int i = 1; i <= n && result && !abort; ++i) {
    const int cnt = items[i - 1].antal;
    if (cnt == 0) continue;
    const packing::BoxRec& box = items[i - 1].box;
    // `start` carries over between copies of the same item, so a copy's first orientation resumes
    // at the layer where the previous copy was placed.
    int start = 0;
    int k = 0;
    do {
      ++k;
      bool placed = false;
      for (int l = 1; l <= 6 && !placed; ++l) {
        // "denna sida upp": only the orientations with the height upward.
        if (items[i - 1].upright && order[l - 1] != 1 && order[l - 1] != 4) continue;
        progress.SetCounterLine(4, "GPass " + R(g, 1) + " [6] LPass " + R(l, 1) +
                                       " [6] Packar kartong " + R(i, 3) + " " + R(k, 3) + " [" +
                                       R(cnt, 3) + "]");
        double alongY, alongZ, alongX;  // length, width, height axes
        switch (order[l - 1]) {
          case 2:
            alongY = box.len, alongZ = box.height, alongX = box.width;
            break;
          case 3:
            alongY = box.height, alongZ = box.len, alongX = box.width;
            break;
          case 4:
            alongY = box.width, alongZ = box.len, alongX = box.height;
            break;
          case 5:
            alongY = box.width, alongZ = box.height, alongX = box.len;
            break;
          case 6:
            alongY = box.height, alongZ = box.width, alongX = box.len;
            break;
          default:
            alongY = box.len, alongZ = box.width, alongX = box.height;
            break;
        }
        const double a = Extent(static_cast<std::int32_t>(alongY), cl);
        const double b = Extent(static_cast<std::int32_t>(alongZ), cw);
        const double c = Extent(static_cast<std::int32_t>(alongX), ch);
        progress.SetCounterLine(5, "\"" + items[i - 1].namn.str() + "\" antal=" + R(cnt, 4) +
                                       " Skala h\xF6jd=" + R(Shown(c), 4) +
                                       " l\xE4ngd=" + R(Shown(a), 4) + " bredd=" + R(Shown(b), 4));
        // A box smaller than a cell still takes one cell, so the block never has zero extent.
        const double ba = a < 1 ? 1 : a, bb = b < 1 ? 1 : b, bc = c < 1 ? 1 : c;

        // Scan from layer start + 1, z fastest, for the first free start cell
        // whose block stays inside the grid and is free throughout. An axis
        // is left once the block would reach beyond cell 80 on it.
        int found[6] = {0, 0, 0, 0, 0, 0};
        // The bound keeps the whole block within cell 80: with bc = 20, x runs at most to 61.
        for (int x = start + 1; x - 1 + bc <= 80 && !placed; ++x) {
          for (int y = 1; y - 1 + ba <= 80 && !placed; ++y) {
            for (int z = 1; z - 1 + bb <= 80 && !placed; ++z) {
              if (at(x, y, z) != 0) continue;
              const int x2 = x - 1 + static_cast<int>(bc);
              const int y2 = y - 1 + static_cast<int>(ba);
              const int z2 = z - 1 + static_cast<int>(bb);
              // The block layer by layer, row by row, cell by cell, to the
              // first occupied cell.
              bool free = true;
              for (int xx = x; xx <= x2 && free; ++xx)
                for (int yy = y; yy <= y2 && free; ++yy)
                  for (int zz = z; zz <= z2 && free; ++zz)
                    if (at(xx, yy, zz) != 0) free = false;
              if (free) {
                placed = true;
                found[0] = x, found[1] = x2, found[2] = y, found[3] = y2, found[4] = z,
                found[5] = z2;
              }
            }
          }
        }
        // What a scan that writes line 6 at every free cell and line 7 at
        // every free cell whose block stays inside leaves in those lines: the
        // place found, or else the last such cells from layer start + 1 on.
        int last6[3] = {0, 0, 0}, last7[6] = {0, 0, 0, 0, 0, 0};
        if (placed) {
          last6[0] = found[0], last6[1] = found[2], last6[2] = found[4];
          std::copy(found, found + 6, last7);
        } else {
          for (int x = 80; x > start && last6[0] == 0; --x)
            for (int y = 80; y >= 1 && last6[0] == 0; --y)
              for (int z = 80; z >= 1 && last6[0] == 0; --z)
                if (at(x, y, z) == 0) last6[0] = x, last6[1] = y, last6[2] = z;
          // The last start cell whose block still ends by cell 80. It is 0 when the block is
          // longer than 80 cells, so the loop below never runs.
          const int xm = bc <= 80 ? 81 - static_cast<int>(bc) : 0;
          const int ym = ba <= 80 ? 81 - static_cast<int>(ba) : 0;
          const int zm = bb <= 80 ? 81 - static_cast<int>(bb) : 0;
          for (int x = xm; x > start && last7[0] == 0; --x)
            for (int y = ym; y >= 1 && last7[0] == 0; --y)
              for (int z = zm; z >= 1 && last7[0] == 0; --z)
                if (at(x, y, z) == 0) {
                  last7[0] = x, last7[1] = x - 1 + static_cast<int>(bc);
                  last7[2] = y, last7[3] = y - 1 + static_cast<int>(ba);
                  last7[4] = z, last7[5] = z - 1 + static_cast<int>(bb);
                }
        }
        if (last6[0] != 0) {
          progress.SetCounterLine(6, "utg\xE5ngspunkt " + R(last6[0], 2) + " [80] " +
                                         R(last6[1], 2) + " [80] " + R(last6[2], 2) + " [80]");
        }
        if (last7[0] != 0) {
          progress.SetCounterLine(7, "upptaget?    " + R(last7[0], 2) + "->" + R(last7[1], 2) +
                                         " " + R(last7[2], 2) + "->" + R(last7[3], 2) + " " +
                                         R(last7[4], 2) + "->" + R(last7[5], 2));
        }
        if (placed) {
          progress.SetCounterLine(8, "upptaget!    " + R(found[1], 2) + "<-" + R(found[0], 2) +
                                         " " + R(found[3], 2) + "<-" + R(found[2], 2) + " " +
                                         R(found[5], 2) + "<-" + R(found[4], 2));
          // The colour cycles through 3..16, so every placed cell reads non-zero.
          const auto colour = static_cast<std::uint8_t>((k + i) % 14 + 3);
          for (int xx = found[0]; xx <= found[1]; ++xx)
            for (int yy = found[2]; yy <= found[3]; ++yy)
              for (int zz = found[4]; zz <= found[5]; ++zz) at(xx, yy, zz) = colour;
          // The item's next copy begins scanning at this copy's first layer, not at layer 1.
          start = found[0] - 1;
        } else {
          // After a failed orientation, the next orientation scans again from layer 1.
          start = 0;
        }
      }
      if (!placed) result = false;
      // An abort is checked once per copy, after all its orientations have been tried.
      abort = progress.CounterAborted();
    } while (k < cnt && result && !abort);
  }
  return result && !abort;
}

}  // namespace plain
