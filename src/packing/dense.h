// The dense packer: a second way to pack a shipment into one outer carton,
// in real centimetres instead of grid cells ("tät packning").
//
// Every copy of every item is placed in turn, largest first, each where it
// fits best among a few candidate corners of the floor plan: the box drops
// from above until it rests on the floor or on boxes below it, must stay
// inside the carton, and must rest on the floor or on boxes beneath at least
// kSupportShare of its base. So every box stands on what was placed before
// it, and the order placed is an order in which the carton can be packed.
// Several orders of the boxes and several rules for "best" are tried, one
// after another, within a fixed amount of work per carton (kDenseWork): twelve
// fixed attempts (four orders, largest by volume, by longest side, by largest
// face, by shortest side, each with three rules: the lowest top, the lowest
// base, the most surface touching), then orders shuffled from a fixed seed,
// up to 64 attempts. The first that places every box is the answer, so a
// carton always gets the same answer.
//
// The candidate corners, in the floor plan (length x, width y): the carton's
// corner, and for every box placed at (x, y) with sides l, w: (x + l, y),
// (x, y + w), (x + l, 0) and (0, y + w).
//
// Whole centimetres throughout: places are sums of sides, so they are exact.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "packing/records.h"
#include "packing/trial.h"

namespace packing {

// How much of a box's base must rest on the floor or on boxes beneath it.
constexpr double kSupportShare = 0.7;
// Boxes the dense packer takes on at most (more are left to the grid trial).
constexpr int kDenseMaxBoxes = 1500;
// The longest side, of the carton or a box, the dense packer takes on (cm):
// sums and products of sides then stay far inside 64 bits. Only a damaged
// record holds a longer one.
constexpr std::int32_t kDenseMaxSide = 100000;
// Work allowed per carton: candidate places tried, each counted with the
// boxes it is checked against.
constexpr std::int64_t kDenseWork = 6'000'000;

struct DenseResult {
  // When every box found a place: all of them, in the order placed, with
  // `real` set (cells left 0).
  std::vector<PlacedBox> boxes;
  // The most boxes one attempt placed, and the item (1-based) of the box
  // that attempt could not place (0 when all found a place, or when no
  // attempt was made: too many boxes, or cancelled before the first).
  std::int32_t placed = 0;
  std::int16_t unplaced_item = 0;
  bool aborted = false;
};

// Packs every copy of `items` (antal copies; a negative antal one, as in the
// trial; an upright item only in the ways that keep its height upward) into
// a carton of inner size `outer`; answers whether every box found
// a place. `progress` gets line 4 between attempts when its refresh is due,
// and is asked after every attempt whether the user cancelled. `budget` is the
// work allowed (tests give less, to reach its end quickly).
bool DensePack(std::span<const PackItem> items, const BoxRec& outer, Progress& progress,
               DenseResult* out, std::int64_t budget = kDenseWork);

// Draws a packing with real places into the grid, for the picture: zeroes the
// grid, then fills for each box the cells nearest its real extent (at least
// one along each axis, so a box thinner than a cell may share a cell with its
// neighbour, the later box's colour winning) with the box's colour, and
// records the boxes with their cells as the grid's placements.
void RasteriseInto(const BoxRec& outer, std::span<const PlacedBox> boxes, PackGrid& grid);

}  // namespace packing
