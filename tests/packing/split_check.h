// An independent check of a split: every parcel a sound packing of its own
// boxes in its carton (packing_checker.h), within the carton's maximum load
// and in an outer carton, and every copy of every item of the shipment in
// exactly one parcel.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "packing/search.h"
#include "packing_checker.h"

namespace packing_test {

// "" when the split in `log` holds, else what is wrong with it.
inline std::string CheckSplit(const packing::SearchLog& log) {
  const std::size_t n = log.items.size();
  std::vector<std::vector<int>> seen(n);
  for (std::size_t i = 0; i < n; ++i) {
    seen[i].assign(static_cast<std::size_t>(std::max<int>(log.items[i].antal, 0)), 0);
  }
  for (std::size_t k = 0; k < log.parcels.size(); ++k) {
    const packing::Parcel& p = log.parcels[k];
    const std::string which = "parcel " + std::to_string(k + 1);
    if (p.counts.size() != n) return which + " has counts for another list";
    // The parcel on its own: its items with its counts, the copies of each
    // item in it numbered 1, 2, ... in the order of their shipment numbers.
    std::vector<packing::PackItem> own(log.items);
    std::vector<std::vector<int>> copiesIn(n);
    std::int64_t grams = 0;
    for (std::size_t i = 0; i < n; ++i) {
      own[i].antal = static_cast<std::int16_t>(p.counts[i]);
      grams += std::int64_t{log.items[i].vikt} * p.counts[i];
    }
    std::vector<packing::PlacedBox> boxes(p.placements);
    for (const packing::PlacedBox& b : boxes) {
      if (b.item < 1 || static_cast<std::size_t>(b.item) > n) return which + " names no item";
      copiesIn[static_cast<std::size_t>(b.item - 1)].push_back(b.copy);
      auto& copies = seen[static_cast<std::size_t>(b.item - 1)];
      if (b.copy < 1 || static_cast<std::size_t>(b.copy) > copies.size()) {
        return which + " holds a copy the shipment does not have";
      }
      if (++copies[static_cast<std::size_t>(b.copy - 1)] > 1) {
        return which + ": item " + std::to_string(b.item) + " copy " + std::to_string(b.copy) +
               " is in two parcels";
      }
    }
    for (auto& c : copiesIn) std::sort(c.begin(), c.end());
    for (packing::PlacedBox& b : boxes) {
      const auto& c = copiesIn[static_cast<std::size_t>(b.item - 1)];
      b.copy =
          static_cast<std::int16_t>(std::lower_bound(c.begin(), c.end(), b.copy) - c.begin() + 1);
    }
    const std::string packing = CheckPacking(p.carton.box, own, boxes);
    if (!packing.empty()) return which + ": " + packing;
    if (!packing::OuterCarton(p.carton)) return which + " is not an outer carton";
    const std::int32_t load = packing::CartonMaxLoad(p.carton);
    if (load > 0 && grams > load) return which + " is heavier than its carton's load";
    if (p.contents_g != grams) return which + " gives the wrong weight";
  }
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t c = 0; c < seen[i].size(); ++c) {
      if (seen[i][c] == 0) {
        return "item " + std::to_string(i + 1) + " copy " + std::to_string(c + 1) +
               " is in no parcel";
      }
    }
  }
  return "";
}

}  // namespace packing_test
