/*
 * Draws a packed carton's grid into a pixel buffer as a slanted view. `Picture` is a row-major RGB
 * buffer whose reads and writes outside it are ignored. `DrawPacking` first maps each grid cell to
 * the item whose placement covers it, then walks every cell and plots it as two pixels. Each cell
 * is coloured by its item through `ItemColour`, or by its own grid value through the
 * `PackingColours` palette when no placement covers it.
 */
#include "packing/picture.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace packing {

// Negative sizes become 0, giving an empty buffer that every read and write treats as out of
// range.
Picture::Picture(int width, int height, Rgb background)
    : width_(width < 0 ? 0 : width),
      height_(height < 0 ? 0 : height),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), background) {}

// Outside the picture this answers a default `Rgb` rather than failing.
Rgb Picture::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return Rgb{};
  return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                 static_cast<std::size_t>(x)];
}

void Picture::SetPixel(int x, int y, Rgb colour) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
          static_cast<std::size_t>(x)] = colour;
}

// Index is the grid cell value, so entry 0 is never drawn; only entry 11 depends on the caller.
std::array<Rgb, 17> PackingColours(Rgb tooltip) {
  return {{
      {0, 0, 0},        // 0 (unused)
      {0, 0, 0},        // 1 black
      {128, 128, 128},  // 2 gray
      {255, 251, 240},  // 3 cream
      {0, 255, 0},      // 4 lime
      {255, 255, 0},    // 5 yellow
      {0, 255, 255},    // 6 aqua
      {0, 0, 255},      // 7 blue
      {255, 0, 0},      // 8 red
      {255, 0, 255},    // 9 fuchsia
      {128, 0, 128},    // 10 purple
      tooltip,          // 11
      {143, 188, 143},  // 12
      {173, 255, 47},   // 13
      {0, 0, 139},      // 14
      {255, 0, 255},    // 15 fuchsia
      {72, 61, 139},    // 16
  }};
}

Rgb ItemColour(int item) {
  static constexpr Rgb kColours[] = {
      {228, 87, 76},   {76, 136, 222},  {112, 190, 92},  {244, 182, 62},
      {160, 112, 200}, {72, 190, 190},  {236, 132, 180}, {170, 128, 88},
      {200, 200, 84},  {122, 122, 230}, {250, 142, 82},  {142, 204, 152},
  };
  // The twelve as they are, then darker, then darker still.
  static constexpr double kShades[] = {1.0, 0.72, 0.52};
  constexpr int n = static_cast<int>(std::size(kColours));
  constexpr int rounds = static_cast<int>(std::size(kShades));
  // Folds any item, including 0 or negatives, into 0..35. For example, item 0 gives (-1 + 36) % 36
  // = 35, and item 37 gives 0, the same as item 1.
  const int i = ((item - 1) % (n * rounds) + n * rounds) % (n * rounds);
  const Rgb base = kColours[i % n];
  // Item 14 gives i = 13: base {76,136,222} at 0.72, rounded to {55,98,160}.
  const double f = kShades[i / n];
  auto s = [f](std::uint8_t v) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(v * f), 0L, 255L));
  };
  return {s(base.r), s(base.g), s(base.b)};
}

void DrawPacking(const PackGrid& grid, Picture& picture, Rgb tooltip) {
  const auto colours = PackingColours(tooltip);
  // The inner carton of each cell, from the blocks of the placements (a
  // later box over an earlier one where a thin box shares a cell); 0 where
  // no placement covers the cell.
  std::vector<std::int16_t> itemOf;
  // With no placements `itemOf` stays empty and every cell falls back to the palette.
  if (grid.placed > 0) {
    itemOf.assign(kGridCells, 0);
    for (const PlacedBox& b : grid.placements()) {
      // The end is clamped to the grid, and a side of 0 cells still covers one cell.
      const int x1 = std::min(kGridSide, b.x + std::max(1, int{b.cx}) - 1);
      const int y1 = std::min(kGridSide, b.y + std::max(1, int{b.cy}) - 1);
      const int z1 = std::min(kGridSide, b.z + std::max(1, int{b.cz}) - 1);
      for (int x = std::max(1, int{b.x}); x <= x1; ++x) {
        for (int y = std::max(1, int{b.y}); y <= y1; ++y) {
          for (int z = std::max(1, int{b.z}); z <= z1; ++z) {
            itemOf[static_cast<std::size_t>(PackGrid::Index(x, y, z))] = b.item;
          }
        }
      }
    }
  }
  const int wp = picture.width();
  const int hp = picture.height();
  // Pixels per cell step. A picture narrower than 160 pixels gets 0, collapsing every cell onto
  // one column.
  const int tx = static_cast<int>(std::trunc(wp / 160.0));
  const int ty = static_cast<int>(std::trunc(hp / 160.0));
  for (int i = 1; i <= 79; ++i) {      // layer: the height axis
    for (int j = 1; j <= 79; ++j) {    // row: the length axis
      for (int k = 1; k <= 78; ++k) {  // column: the width axis
        // The length axis shifts cells both right and up, giving the slant. With tx = 5, k = 10
        // and j = 20 give px = 150.
        const int px = k * tx + j * tx;
        const int py = hp - (i * ty + j * ty);
        int e = 0;
        // Frame cells take these border colours, offset by e so the three edge kinds do not
        // overlap exactly.
        if (j == 1 || j == 79) {
          e = 1;
        } else if (k == 1 || k == 78) {
          e = 2;
        } else if (i == 1 || i == 79) {
          e = 3;
        }
        if (e > 0) {
          picture.SetPixel(px + e, py + e, colours[static_cast<std::size_t>(e)]);
          continue;
        }
        const int v = grid.at(i, j, k);
        // Only values that index the palette are drawn; empty cells leave the background.
        if (v < 1 || v > 16) continue;
        const int item =
            itemOf.empty() ? 0 : itemOf[static_cast<std::size_t>(PackGrid::Index(i, j, k))];
        const Rgb c = item >= 1 ? ItemColour(item) : colours[static_cast<std::size_t>(v)];
        // Two diagonal pixels per cell. Later layers, drawn after lower ones, overwrite them where
        // they land on the same spot.
        picture.SetPixel(px + 1, py + 1, c);
        picture.SetPixel(px, py, c);
      }
    }
  }
}

}  // namespace packing
