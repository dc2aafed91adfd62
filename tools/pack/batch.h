// bolviken-pack batch: the outer-carton search for many orders in one
// process, orders in and answers out as JSON lines.
//
//   bolviken-pack batch (--data-dir DIR | --cartons FILE) [--in FILE] [--out FILE]
//                       [--threads N] [--max-parcels N]
//
// Each input line is one order:
//   {"id": ANY, "items": [{"carton": NR or "NAME", "count": N}, ...]}
// where an item may instead give its own box: {"l": L, "w": W, "h": H,
// "count": N} in whole centimetres (optionally "weight_g", grams a copy, and
// "upright": true for "denna sida upp"); such a box is never an outer carton. Each output line
// answers the order of the same line, in order:
//   {"id": ..., "carton": {"nr": NR, "name": "...", "l": L, "w": W, "h": H},
//    "volume_l": V, "air_l": A, "weight_g": G,
//    "placements": [{"item": I, "copy": C, "x": X, "y": Y, "z": Z,
//                    "l": L, "w": W, "h": H}, ...]}
// (weight_g: the parcel's gross weight, contents and carton, in grams, from
// the weights known, 0 when none is; item: the 1-based position in the
// order's items; x y z where the box
// starts and l w h its sides, in cm along the carton's length, width and
// height), with "carton": null and no placements when no carton holds the
// order, or {"id": ..., "error": "...", "line": N} for a line that cannot be
// taken; the next line is answered all the same. Blank lines are skipped.
//
// The carton register is read once. Orders are answered on N threads at
// once (--threads, 1..64; by default one per core), each order's search on
// its own thread; with 1, one order at a time, its search on every core.
// Either way the answers are the same and go out in the orders' order, each
// as soon as it and those before it are answered. --max-parcels N caps a
// split as `search` does (1: one carton or none). Exit status: 0 every line
// answered (found or not), 1 some line answered with an error, 2 the cartons
// or the files cannot be read.
#pragma once

#include <functional>
#include <string>

#include "packing/search.h"

namespace tool_pack {

// Reads a carton list file (`--cartons`); throws std::runtime_error with the
// reason.
using CartonFileReader = std::function<packing::CartonList(const std::string& path)>;

int RunBatch(int argc, char** argv, const CartonFileReader& readCartons);

}  // namespace tool_pack
