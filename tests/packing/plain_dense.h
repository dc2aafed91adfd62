// The dense packer read plainly: the oracle of packing/dense.h.
#pragma once

#include <cstdint>
#include <span>

#include "packing/dense.h"

namespace plain {

// Packs like packing::DensePack, with `budget` the work allowed.
bool DensePack(std::span<const packing::PackItem> items, const packing::BoxRec& outer,
               packing::Progress& progress, packing::DenseResult* out,
               std::int64_t budget = packing::kDenseWork);

}  // namespace plain
