#include "packing/split.h"

#include <cstddef>

namespace packing {

std::vector<ParcelPlan> PlansOf(const SearchLog& log) {
  std::vector<ParcelPlan> plans;
  plans.reserve(log.parcels.size());
  for (const Parcel& p : log.parcels) {
    ParcelPlan plan;
    plan.rec = p.rec;
    plan.entry_counts.assign(kInPaketEntries - 1, 0);
    for (std::size_t i = 0; i < p.counts.size() && i < log.item_entries.size(); ++i) {
      const int entry = log.item_entries[i] - 1;
      if (entry >= 0 && entry < kInPaketEntries - 1) {
        plan.entry_counts[static_cast<std::size_t>(entry)] += p.counts[i];
      }
    }
    plans.push_back(std::move(plan));
  }
  return plans;
}

bool PackPlannedSplit(CartonSelect& /*cartons*/, SearchUi& /*ui*/, PackGrid& /*grid*/,
                      std::span<const ParcelPlan> /*plans*/, SearchLog* /*log*/) {
  return false;  // not yet: the caller searches again
}

}  // namespace packing
