// Laying a grid packing out at the boxes' true sizes.
//
// The trial rounds every box down to whole cells, so a packing that fits in
// the grid may not fit at real size (four boxes 6 cm high in a carton 23 cm
// high count 20 cells of 0.2875 cm each and fill the 80 layers). A packing
// counts as sound only when the arrangement the grid found can be laid out at
// real size:
//
//  - Two boxes of the grid fill disjoint blocks, so along at least one axis
//    one of them ends where the other starts or before: they are separated
//    along that axis, in that order.
//  - Given, for each pair, the axes along which it is to stay separated, each
//    box goes along each axis as far toward the start as those separations
//    allow (the longest path over them at real sizes, in whole centimetres).
//    Two boxes then never overlap: every pair stays apart along one axis.
//  - It fits when along every axis the boxes end within the carton's inner
//    size.
//  - Then every box is let down, lowest first, until it rests on the floor or
//    on the top of a box beneath it in the floor plan (no box rises, so it
//    still fits). A clerk must be able to build the packing: every box has
//    to stand, on the floor or on tops that hold at least half of its base
//    area. A layout in which one does not is refused like one that does not
//    fit.
//
// Keeping a pair apart along fewer axes never makes an extent longer. The
// cheapest layout is a stricter one still: each cell boundary of the grid
// becomes one place at real size. Where it does not fit, or a box of it does
// not stand, the pairwise layout first keeps every pair apart along every
// axis it is apart along in the grid, and then, where an axis is too long,
// lets the pairs on its longest chain drop that axis while they stay apart
// along another. Those steps stop after a fixed amount of work, and the
// pairwise layout is not tried at all above a thousand boxes: the trial is
// then refused.
#pragma once

#include <cstddef>
#include <span>

#include "packing/records.h"
#include "packing/trial.h"

namespace packing {

// Whether `boxes` (a trial's placements into `outer`, whose items index
// `items`) can be laid out at real size as above. When they can, sets the
// real place and size of every box and answers true; otherwise leaves the
// boxes as they are. A box naming no item of the list cannot be laid out.
bool RealisePlacements(const BoxRec& outer, std::span<const PackItem> items,
                       std::span<PlacedBox> boxes);

// How many leading boxes, in the order placed, can be laid out at real size
// by the cell-boundary check alone with every box standing (cheap, and
// stricter than RealisePlacements, which accepts such a run too): what a
// refused trial counts as placing. Changes nothing.
std::size_t RealisablePrefix(const BoxRec& outer, std::span<const PackItem> items,
                             std::span<const PlacedBox> boxes);

}  // namespace packing
