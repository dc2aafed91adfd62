#include "packing/picture.h"

#include <cmath>

namespace packing {

Picture::Picture(int width, int height, Rgb background)
    : width_(width < 0 ? 0 : width),
      height_(height < 0 ? 0 : height),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), background) {}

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

void DrawPacking(const PackGrid& grid, Picture& picture, Rgb tooltip) {
  const auto colours = PackingColours(tooltip);
  const int wp = picture.width();
  const int hp = picture.height();
  const int tx = static_cast<int>(std::trunc(wp / 160.0));
  const int ty = static_cast<int>(std::trunc(hp / 160.0));
  for (int i = 1; i <= 79; ++i) {      // layer: the height axis
    for (int j = 1; j <= 79; ++j) {    // row: the length axis
      for (int k = 1; k <= 78; ++k) {  // column: the width axis
        const int px = k * tx + j * tx;
        const int py = hp - (i * ty + j * ty);
        int e = 0;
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
        if (v >= 1 && v <= 16) {
          picture.SetPixel(px + 1, py + 1, colours[static_cast<std::size_t>(v)]);
          picture.SetPixel(px, py, colours[static_cast<std::size_t>(v)]);
        }
      }
    }
  }
}

}  // namespace packing
