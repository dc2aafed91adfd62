// Shipments that no single carton holds: the split over several outer cartons
// ("kolli"), each parcel an outer carton of the register with the inner
// cartons it holds, every copy of every inner carton in exactly one parcel.
//
// Objective, in order: the fewest parcels, then the least total outer volume.
// Every parcel's packing is found and checked as a single carton's is (the
// grid trial with its real-size check, or the dense packer), with the
// weights, the maximum loads, the outer-carton flags and the upright rule.
// The split works within a fixed budget of work, so that its answer for a
// given shipment and register never depends on the machine's speed.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "packing/records.h"
#include "packing/search.h"
#include "packing/trial.h"

namespace packing {

// Parcel (one parcel of a split) and SearchLog::parcels are in packing/search.h.

// A split as it is stored with a shipment: the carton of each parcel and the
// copies of each list entry (index 0..kInPaketEntries-2, SkickaRec::pakets)
// that go into it.
struct ParcelPlan {
  std::int32_t rec = 0;
  std::vector<std::int32_t> entry_counts;  // size kInPaketEntries - 1
};

// The plans of a split found by the search (SearchLog::parcels, whose items
// map to list entries through SearchLog::item_entries).
std::vector<ParcelPlan> PlansOf(const SearchLog& log);

// Packs a stored split again without choosing cartons: for SkickaBuf's list
// and `plans`, fills `log` as the search would have (items, parcels with
// their placements, the chosen cartons in `cartons`), the grid with the
// first parcel's packing, PaketBuf with its carton, SkickaBuf's weights.
// False when the plans no longer match the list or a parcel no longer packs
// (a carton changed or deleted): the caller then searches again.
bool PackPlannedSplit(CartonSelect& cartons, SearchUi& ui, PackGrid& grid,
                      std::span<const ParcelPlan> plans, SearchLog* log);

}  // namespace packing
