// The packing picture: the occupancy grid of a trial drawn as an oblique view
// into a plain RGB picture (500 x 500 in the shipment dialog). Each occupied
// cell becomes a short diagonal pair of pixels in its box's colour; the
// boundary faces of the grid are dotted in the frame colours 1..3. The width
// axis runs to the right, the height axis upward and the length axis up and
// to the right; cells drawn later cover earlier ones.
//
// Qt-free: the picture window shows a Picture through QImage.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "packing/trial.h"

namespace packing {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// A picture of width x height pixels, row by row from the top, with pixel
// access; writes outside it are ignored.
class Picture {
 public:
  static constexpr Rgb kBackground{255, 255, 255};

  explicit Picture(int width = 500, int height = 500, Rgb background = kBackground);
  int width() const { return width_; }
  int height() const { return height_; }
  Rgb pixel(int x, int y) const;
  void SetPixel(int x, int y, Rgb colour);
  const std::vector<Rgb>& pixels() const { return pixels_; }

 private:
  int width_;
  int height_;
  std::vector<Rgb> pixels_;
};

// The colour of inner carton `item` (1-based), the same on every page that
// shows a packing (the grid picture, the 3D picture and its legend, the
// packing slip): twelve clearly different colours, then the same twelve in
// two darker shades, so that 36 inner cartons each have their own (a longer
// list starts again), none of them near white, the background every page
// draws on.
Rgb ItemColour(int item);

// Colour table, index 1..16 (index 0 unused): 1 black, 2 gray, 3 cream,
// 4 lime, 5 yellow, 6 aqua, 7 blue, 8 red, 9 fuchsia, 10 purple, 11 the
// running style's tool-tip background (`tooltip`), 12 (143,188,143),
// 13 (173,255,47), 14 (0,0,139), 15 fuchsia, 16 (72,61,139).
std::array<Rgb, 17> PackingColours(Rgb tooltip);

// Paints `grid` over `picture` (nothing is cleared first). Layer 80, row 80
// and columns 79 and 80 are not drawn; boundary cells show only their frame
// dot. Each occupied cell that lies in a block of the grid's placements is
// drawn in the colour of that box's inner carton (ItemColour), so that the
// picture agrees with the 3D picture's legend; the cell's own value, the
// colour number of the table, varies from copy to copy, and colour 3 is
// almost white. A cell no placement covers (a grid filled without a record
// of its boxes) is drawn in its table colour; a cell value above 16 (only a
// damaged grid holds one) is not drawn.
void DrawPacking(const PackGrid& grid, Picture& picture, Rgb tooltip);

}  // namespace packing
