// An independent check of a packing at real size, for the tests and the
// benchmarks: every box has a real place inside the carton, no two boxes
// overlap, each box's sides are its item's sides in some order (an upright
// item's height along the height axis), every copy of every item is there
// exactly once, and every box stands: on the floor, or with at least half of
// its base area on the tops of boxes that end where it starts. It uses
// nothing of the packers but the record types.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "packing/trial.h"

namespace packing_test {

// "" when the packing holds, else what is wrong with it.
inline std::string CheckPacking(const packing::BoxRec& outer,
                                std::span<const packing::PackItem> items,
                                std::span<const packing::PlacedBox> boxes) {
  const std::array<std::int64_t, 3> room = {outer.len, outer.width, outer.height};
  std::vector<std::vector<int>> seen(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    const int n = items[i].antal > 0 ? items[i].antal : items[i].antal < 0 ? 1 : 0;
    seen[i].assign(static_cast<std::size_t>(n), 0);
  }
  for (std::size_t k = 0; k < boxes.size(); ++k) {
    const packing::PlacedBox& b = boxes[k];
    const std::string which = "box " + std::to_string(k) + " (item " + std::to_string(b.item) +
                              " copy " + std::to_string(b.copy) + ")";
    if (!b.real) return which + " has no real place";
    if (b.item < 1 || static_cast<std::size_t>(b.item) > items.size()) {
      return which + " names no item";
    }
    auto& copies = seen[static_cast<std::size_t>(b.item - 1)];
    if (b.copy < 1 || static_cast<std::size_t>(b.copy) > copies.size()) {
      return which + " is a copy the item does not have";
    }
    if (++copies[static_cast<std::size_t>(b.copy - 1)] > 1) return which + " placed twice";
    const std::array<std::int64_t, 3> at = {b.at_len, b.at_width, b.at_height};
    const std::array<std::int64_t, 3> size = {b.size_len, b.size_width, b.size_height};
    for (int a = 0; a < 3; ++a) {
      if (at[a] < 0 || at[a] + size[a] > room[a]) {
        return which + " reaches outside the carton along axis " + std::to_string(a);
      }
    }
    const packing::BoxRec& box = items[static_cast<std::size_t>(b.item - 1)].box;
    std::array<std::int64_t, 3> want = {box.len, box.width, box.height};
    std::array<std::int64_t, 3> got = size;
    std::sort(want.begin(), want.end());
    std::sort(got.begin(), got.end());
    if (want != got) return which + " is not a rotation of its item";
    // "denna sida upp": the height axis stays vertical.
    if (items[static_cast<std::size_t>(b.item - 1)].upright && b.size_height != box.height) {
      return which + " is upright but does not stand on its base";
    }
  }
  for (std::size_t i = 0; i < seen.size(); ++i) {
    for (std::size_t c = 0; c < seen[i].size(); ++c) {
      if (seen[i][c] == 0) {
        return "item " + std::to_string(i + 1) + " copy " + std::to_string(c + 1) + " missing";
      }
    }
  }
  for (std::size_t p = 0; p < boxes.size(); ++p) {
    for (std::size_t q = p + 1; q < boxes.size(); ++q) {
      const packing::PlacedBox& a = boxes[p];
      const packing::PlacedBox& b = boxes[q];
      const bool apart =
          a.at_len + a.size_len <= b.at_len || b.at_len + b.size_len <= a.at_len ||
          a.at_width + a.size_width <= b.at_width || b.at_width + b.size_width <= a.at_width ||
          a.at_height + a.size_height <= b.at_height || b.at_height + b.size_height <= a.at_height;
      if (!apart) return "boxes " + std::to_string(p) + " and " + std::to_string(q) + " overlap";
    }
  }
  // Boxes that do not overlap and end at one height share no area of a
  // plane, so the areas beneath a box add up.
  auto shared = [](std::int64_t a0, std::int64_t an, std::int64_t b0, std::int64_t bn) {
    return std::max<std::int64_t>(0, std::min(a0 + an, b0 + bn) - std::max(a0, b0));
  };
  for (std::size_t p = 0; p < boxes.size(); ++p) {
    const packing::PlacedBox& a = boxes[p];
    if (a.at_height == 0) continue;
    std::int64_t beneath = 0;
    for (const packing::PlacedBox& b : boxes) {
      if (std::int64_t{b.at_height} + b.size_height != a.at_height) continue;
      beneath += shared(a.at_len, a.size_len, b.at_len, b.size_len) *
                 shared(a.at_width, a.size_width, b.at_width, b.size_width);
    }
    const std::int64_t base = std::int64_t{a.size_len} * a.size_width;
    if (2 * beneath < base) {
      return "box " + std::to_string(p) + " stands on " + std::to_string(beneath) + " of " +
             std::to_string(base) + " cm2 of its base";
    }
  }
  return "";
}

}  // namespace packing_test
