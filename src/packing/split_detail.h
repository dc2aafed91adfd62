// The parts of the split that the search and the packing of a stored split
// share: packing one parcel, numbering its copies over the shipment, and the
// shipment's fields a split writes.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "packing/search.h"

namespace packing::split_detail {

// The known weights of `counts[i]` copies of each item together, grams.
std::int64_t ContentsG(std::span<const PackItem> items, std::span<const std::int32_t> counts);

// Whether `carton` may hold contents of `contents_g` grams as an outer
// carton: it is an outer carton and its maximum load, if any, is no less.
bool Admits(const PaketRec& carton, std::int64_t contents_g);

struct ParcelTry {
  bool ok = false;
  bool cancelled = false;
  CartonVerdict verdict;  // as TryCarton gives it (when it was tried)
  Parcel parcel;          // when ok; copies numbered within the parcel
};

// Packs counts[i] copies of each of `items` into `carton` (record `rec`) as
// the search tries a candidate (TryCarton), after the outer-carton and load
// rules; on success fills the parcel, its volumes and weights.
ParcelTry PackParcel(std::span<const PackItem> items, std::span<const std::int32_t> counts,
                     std::int32_t rec, const PaketRec& carton, bool dense, int pos, int count,
                     Packer& packer, PackGrid& grid, Progress& progress);

// Renumbers the copies of each parcel's placements to run over the whole
// shipment: the copies of an item in earlier parcels come first.
void NumberCopies(std::vector<Parcel>& parcels, std::size_t items);

// prec (the first parcel's carton), airvolume (the parcels' air together)
// and the weights of SkickaBuf for a split; `weighed`: some box has a weight.
void SetShipmentOf(const std::vector<Parcel>& parcels, std::int64_t contents_g,
                   std::int64_t unweighed, bool weighed);

// The item of list entry `entry` (0-based) with `antal` copies, from the
// carton just read into PaketBuf: its name, box and upright rule, and the
// weight of one copy (the caller's own for the entry, else the carton's).
PackItem ItemOfEntry(CartonSelect& cartons, int entry, std::int16_t antal);

// The search's item list for SkickaBuf's list, into a cleared `log` (items,
// item_recs, item_entries, total, contents_g, unweighed, dense), and
// npakets and innervolume of SkickaBuf. False when a count leaves 16 bits.
bool GatherItems(CartonSelect& cartons, SearchLog& log, bool* weighed);

}  // namespace packing::split_detail

namespace packing::split_detail {

// Work a split may spend on packing trials, in box trials: every packing of
// a parcel counts six per box (the grid trial's orientation orders) and
// kDenseCharge more when the dense packer had to run. The construction of a
// first answer always completes (it costs a few packings per parcel); the
// improvements stop once the budget is spent, so the answer for a shipment
// and a register never depends on the machine.
constexpr std::int64_t kSplitWork = 1'500'000;
constexpr std::int64_t kDenseCharge = 6'000;
// Moving the boxes of a parcel into the others, to do without it, may go on
// past kSplitWork by this much: a split that its construction left with a
// last parcel of a few boxes would otherwise keep it once the budget is
// spent.
constexpr std::int64_t kEmptyWork = 300'000;

enum class SplitOutcome : std::uint8_t { kSplit, kNone, kCancelled };

// Splits `items` (the search's item list, antal the copies of each) over
// outer cartons of `cartons`: fewest parcels, then least total outer
// volume, at most `max_parcels` (kNoParcelCap: no cap). The parcels come
// largest carton first, each packed as PackParcel packs it, their copies
// numbered over the shipment. `grid` is used for the trials (it holds the
// last trial's packing after). Reads cartons into PaketBuf. Progress goes
// to `ui` (line 2 names the split, the trials write theirs); a cancel ends
// the split with kCancelled and no parcels.
SplitOutcome FindSplit(CartonSelect& cartons, std::span<const PackItem> items, bool dense,
                       int max_parcels, Progress& ui, Packer& packer, PackGrid& grid,
                       std::vector<Parcel>* parcels);

}  // namespace packing::split_detail
