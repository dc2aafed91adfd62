// The 3D packing picture: the boxes a trial placed (PackGrid::placements())
// drawn as solid blocks in the outer carton, in the carton's real
// proportions, seen from above at an angle; one colour per inner carton, a
// legend, and the carton's name and inner size. Four views, each turned by
// 90 degrees about the upright axis.
//
// A box with a real place (PlacedBox::real) is drawn there at its true size;
// any other box as the grid holds it: from its first cell, as many cells
// along each axis as it fills, each cell outer size / 80 cm. Its three faces
// seen from the eye are shaded (top lightest) and outlined; the carton's
// floor and back walls are drawn behind the boxes, its front edges over them.
//
// Qt-free, so without a font: the picture holds the blocks, the carton and
// the legend's colour squares, and lists the texts (title, size, legend
// lines, view) with their places; the window or tool that shows the picture
// draws those texts over it (see PictureText). The legend is also given as
// data, for a window that would rather lay it out itself.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "packing/picture.h"
#include "packing/records.h"
#include "packing/trial.h"

namespace packing {

constexpr int kViews3d = 4;

// A text to draw over the picture: its top-left corner at (x, y), `size`
// pixels high (the font's pixel size), black, in Windows-1252.
struct PictureText {
  int x = 0, y = 0;
  int size = 13;
  bool bold = false;
  std::string text;
  friend bool operator==(const PictureText&, const PictureText&) = default;
};

// One inner carton of the legend: its index in the item list (1-based), its
// colour, name (Windows-1252) and how many of its boxes the picture shows.
struct LegendEntry {
  int item = 0;
  Rgb colour;
  std::string name;
  int count = 0;
};

// Where the picture puts a point of the carton, given in centimetres from its
// corner at the start of the length, width and height axes. `turn` 0..3 is
// the view.
struct View3d {
  int turn = 0;
  double len = 0, width = 0, height = 0;  // the outer carton, cm
  double scale = 0;                       // pixels per cm
  double ox = 0, oy = 0;                  // where the turned corner (0, 0, 0) lands
  // The pixel (x to the right, y downward) of the point.
  void Project(double l, double w, double h, double* sx, double* sy) const;
};

struct Picture3d {
  Picture picture;
  std::vector<PictureText> texts;
  std::vector<LegendEntry> legend;
  View3d view;
};

// A face's shade of a box colour: 0 the top, 1 the face on the right, 2 the
// face on the left; 3 the outlines.
Rgb FaceShade(Rgb colour, int face);

// Draws the placements of a trial in `outer` (a carton with its name and
// size) into a new picture of width x height pixels. `items` is the trial's
// item list, which PlacedBox::item indexes; `turn` (taken modulo 4) chooses
// the view. Placements that name no item of the list are left out.
Picture3d DrawPacking3d(const PaketRec& outer, std::span<const PackItem> items,
                        std::span<const PlacedBox> placements, int turn, int width = 800,
                        int height = 600);

}  // namespace packing
