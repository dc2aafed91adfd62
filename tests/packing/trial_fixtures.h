// Small builders for packing tests: an outer carton and an inner-carton item
// from dimensions in whole centimetres.
#pragma once

#include <cstring>
#include <string_view>

#include "packing/trial.h"

namespace packing_test {

inline packing::BoxRec Box(int len, int width, int height) {
  packing::BoxRec b;
  std::memset(&b, 0, sizeof b);
  b.len = len, b.width = width, b.height = height;
  packing::DeriveBox(b);
  return b;
}

inline packing::PaketRec Carton(std::string_view name, int len, int width, int height) {
  packing::PaketRec p;
  std::memset(&p, 0, sizeof p);
  p.pnamn = name;
  p.box = Box(len, width, height);
  return p;
}

inline packing::PackItem Item(std::string_view name, int len, int width, int height, int antal) {
  packing::PackItem it;
  it.namn = name;
  it.box = Box(len, width, height);
  it.antal = static_cast<std::int16_t>(antal);
  return it;
}

}  // namespace packing_test
