// The packing trial read plainly, position by position and cell by cell: the
// oracle against which the fast trial of packing/trial.h is checked (and
// measured in bench/packing). It shares no code with the fast trial beyond
// the record and grid types.
#pragma once

#include <span>

#include "packing/trial.h"

namespace plain {

// Zeroes `grid` and places the items like packing::Packer::Trial. Writes the
// progress lines as it goes (lines 6 and 7 once per scan, with the last start
// cell and the last in-grid block that the scan passed).
bool PackTrial(std::span<const packing::PackItem> items, int g, const packing::OrientOrder& order,
               const packing::PaketRec& outer, packing::PackGrid& grid,
               packing::Progress& progress);

}  // namespace plain
