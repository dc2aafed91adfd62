// The packing slip ("packsedel") of a shipment: what goes into which carton
// and how, printed through the report writer on the selected report setting.
//
// Top to bottom, in the page column's width:
//   heading "packsedel NNNN", a rule
//   the shipment: number, date, address lines
//   the outer carton: number and name, inner size, volume and air (or, when
//     none was found, the search's own words for it)
//   the inner cartons: number in the list, count, name, size, volume; total
//   the layers from the bottom up: a layer is the boxes whose bottoms lie at
//     the same height; each lists its boxes grouped by inner carton and by
//     the side they stand on ("sida nedåt"), beside a top view of the carton
//     with the layer's boxes in their colours (the 3D picture's colours),
//     each marked with its inner carton's number, and what lies below it in
//     grey
//   the 3D picture (its first view)
//   "varför inte mindre": every carton the search tried or passed over, with
//     the reason, the chosen one last.
// A split shipment ("kolli") has, after the shipment, "3 kolli" with a line
// per parcel (its carton, count, volume, air and weight), the inner cartons
// of the whole shipment, then a section per parcel, "kolli 1 av 3": its
// carton, its inner cartons, its layers and its 3D picture; "varför inte
// mindre" last. The inner cartons keep their numbers in every section.
// Every long line wraps within the page column; a block (a layer with its
// top view, the picture) starts on a new page column when it does not fit.
//
// The slip reads the placements only through PlacedBox (where a box starts
// and how far it reaches), converted to centimetres in one place (PlacedCm).
// Texts are Windows-1252.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "packing/records.h"
#include "packing/search.h"
#include "packing/trial.h"
#include "registers/picture_window.h"

class QWidget;

namespace registers {

// The boxes of one inner carton that stand the same way in one layer.
struct SlipGroup {
  int item = 0;         // 1-based index into the search's item list
  int orientation = 0;  // 1..6, as the trial numbers them
  int count = 0;
  friend bool operator==(const SlipGroup&, const SlipGroup&) = default;
};

// One layer: the boxes whose bottom lies at the same height.
struct SlipLayer {
  int bottom = 1;                  // the first cell along the height axis
  std::vector<std::size_t> boxes;  // indexes into the placements, as placed
  std::vector<SlipGroup> groups;   // by inner carton, then orientation
};

// The layers of a packing from the bottom up.
std::vector<SlipLayer> SlipLayers(std::span<const packing::PlacedBox> placements);

// Where a placed box lies in the outer carton, in centimetres from the
// corner at the start of each axis: length l0..l1, width w0..w1, height
// h0..h1.
struct BoxCm {
  double l0 = 0, l1 = 0, w0 = 0, w1 = 0, h0 = 0, h1 = 0;
};
BoxCm PlacedCm(const packing::PlacedBox& b, const packing::BoxRec& outer);

// The side an inner carton stands on in orientation v and its height then:
// "sida nedåt 30 × 20 cm, höjd 10 cm" (length along the carton's length
// first).
std::string SideDownText(const packing::BoxRec& box, int orientation);

// Whether the search was cancelled before a carton was found.
bool SearchCancelled(const packing::SearchLog& log);

// Prints the slip of `shipment` (its number, date and address as given)
// with `outcome`, in a job "packsedel NNNN" on the report setting's printer,
// `owner` disabled meanwhile. False when no job could start.
bool PrintPackingSlip(const packing::SkickaRec& shipment, const PackingOutcome& outcome,
                      QWidget* owner);

}  // namespace registers
