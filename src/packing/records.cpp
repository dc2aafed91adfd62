#include "packing/records.h"

#include <cstring>
#include <limits>

namespace packing {

PaketRec PaketBuf{};
SkickaRec SkickaBuf{};

void ClearPaketBuf() {
  std::memset(&PaketBuf, 0, sizeof PaketBuf);
}

bool DeriveBox(BoxRec& box) {
  // Every product is a 32-bit signed integer in the stored arithmetic; a
  // product outside that range is refused rather than stored wrapped.
  auto product = [](std::int64_t a, std::int64_t b, std::int64_t* out) {
    std::int64_t p = a * b;
    *out = p;
    return p >= std::numeric_limits<std::int32_t>::min() &&
           p <= std::numeric_limits<std::int32_t>::max();
  };
  std::int64_t lw = 0, lh = 0, wh = 0, whl = 0;
  if (!product(box.len, box.width, &lw) || !product(box.len, box.height, &lh) ||
      !product(box.width, box.height, &wh) || !product(wh, box.len, &whl)) {
    return false;
  }
  box.area[0] = static_cast<double>(lw);
  box.area[1] = static_cast<double>(lh);
  box.area[2] = static_cast<double>(wh);
  box.volume = static_cast<double>(whl) / 1000.0;
  return true;
}

bool DensePacking(const SkickaRec& s) {
  return s.reserv[0] != 1;
}

void SetDensePacking(SkickaRec& s, bool on) {
  s.reserv[0] = on ? 0 : 1;
}

}  // namespace packing
