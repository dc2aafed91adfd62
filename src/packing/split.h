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
//
// The method (packing/split.cpp). Copies of one inner carton are alike, so a
// parcel is a count per item; whether a parcel packs into a carton is asked
// of the very packing a single carton gets (the whole item list with the
// parcel's counts), and every answer is remembered. Before anything is
// tried: a box that no outer carton takes on its own (its size in a way it
// may lie, its weight within the load) leaves no split, and the volume of
// the largest carton and the highest load give the fewest parcels possible
// (the bound). Four ways build a split, each parcel first in the carton
// that takes most of what is left by volume and load (of equals the
// largest):
// - even shares, for the bound plus one parcels and for the bound: each
//   parcel gets its share of every kind (the rest over the parcels still to
//   come), copy by copy interleaved, cut back (by halving) to the longest
//   part that packs; what is left then goes by first fit. Mixed parcels pack
//   densest: boxes of one large kind alone leave gaps no later box closes.
// - parcel by parcel: when the rest goes into one carton (the smallest of a
//   few that it fills to nine tenths at most), that is the last parcel;
//   otherwise the carton is filled with the kinds in order, as many as
//   volume and load allow, cut back to the longest part that packs, then
//   topped up with later kinds; a fill that leaves one of its kinds (never
//   the first) until last is tried too when it could hold more.
// - first fit over all open parcels: each kind in order, as many copies as
//   pack into the first parcel (halving over the count), then the second,
//   ..., opening parcels as needed, so that small boxes fill the gaps of
//   earlier parcels.
// Then, while a split has more parcels than the bound, the boxes of its last
// parcel, failing that of the one with the least contents, are moved into
// the others (into their cartons, or the largest); the parcel goes when all
// of them moved. Each parcel then goes into the smallest carton that holds
// it: the few smallest that might, in turn, then halving over the rest (a
// carton of another shape answers apart from its volume). The four ways run
// for four orders of the kinds (by volume, longest side, largest face,
// weight) while work is left; the best split (fewest parcels, then least
// volume) is kept and its cartons sought once more among more of the
// smallest. The work is counted in boxes packed (six grid orders each) and
// a fixed charge each time the dense packer runs; past kSplitWork only the
// first split is built, with the fewest trials it needs (the removal of
// parcels may spend kEmptyWork more).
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
