// Cartons and inner cartons for the packing benchmarks, made from their
// measurements (cm). Every other byte is zero: no weight, no load, an outer
// carton that may turn every way, as every carton stored before weights (so
// the weights benchmark builds against the code before them too).
#pragma once

#include <cstdint>
#include <cstring>

#include "packing/records.h"
#include "packing/trial.h"

namespace bench_boxes {

inline packing::BoxRec Box(int l, int w, int h) {
  packing::BoxRec b;
  std::memset(&b, 0, sizeof b);
  b.len = l, b.width = w, b.height = h;
  packing::DeriveBox(b);
  return b;
}

inline packing::PaketRec Carton(const char* name, int l, int w, int h) {
  packing::PaketRec p;
  std::memset(&p, 0, sizeof p);
  p.pnamn = name;
  p.box = Box(l, w, h);
  return p;
}

inline packing::PackItem Item(int l, int w, int h, int antal) {
  packing::PackItem it;
  it.namn = "inner";
  it.box = Box(l, w, h);
  it.antal = static_cast<std::int16_t>(antal);
  return it;
}

}  // namespace bench_boxes
