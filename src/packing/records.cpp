/*
 * Holds each thread's current carton and shipment records, and reads the fields stored in the
 * records' reserved areas as the engine uses them, with damaged values read as 0. Damage is
 * reported as comma-joined text, and the Mend functions clear it in place. DeriveBox fills a box's
 * areas and volume from its sides, refusing products that leave the 32-bit range. KgText turns
 * grams into kilogram text, which GrossWeightText uses for the shipment's weight line.
 */
#include "packing/records.h"

#include <cstring>
#include <limits>

namespace packing {

thread_local PaketRec PaketBuf{};
thread_local SkickaRec SkickaBuf{};

void ClearPaketBuf() {
  // memset also zeroes the padding bytes, which records.h requires to be zero in every cleared
  // record.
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
  // Short-circuit order matters, because wh is checked before it feeds whl; the box is written
  // only after all four products pass.
  if (!product(box.len, box.width, &lw) || !product(box.len, box.height, &lh) ||
      !product(box.width, box.height, &wh) || !product(wh, box.len, &whl)) {
    return false;
  }
  box.area[0] = static_cast<double>(lw);
  box.area[1] = static_cast<double>(lh);
  box.area[2] = static_cast<double>(wh);
  // Cubic centimetres to litres: 40×30×20 = 24000 gives 24.0.
  box.volume = static_cast<double>(whl) / 1000.0;
  return true;
}

bool DensePacking(const SkickaRec& s) {
  // Only 1 turns the dense packer off, so 0 and any damaged value leave it on.
  return s.packning != 1;
}

void SetDensePacking(SkickaRec& s, bool on) {
  s.packning = on ? 0 : 1;
}

std::int32_t CartonWeight(const PaketRec& p) {
  return p.vikt > 0 ? p.vikt : 0;
}

std::int32_t CartonMaxLoad(const PaketRec& p) {
  return p.maxlast > 0 ? p.maxlast : 0;
}

bool OuterCarton(const PaketRec& p) {
  return (p.flaggor & kFlagNotOuter) == 0;
}

bool Upright(const PaketRec& p) {
  return (p.flaggor & kFlagUpright) != 0;
}

std::string CartonDamage(const PaketRec& p) {
  std::string text;
  auto add = [&text](const char* what) {
    if (!text.empty()) text += ", ";
    text += what;
  };
  if (p.vikt < 0) add("vikten \xE4r negativ");
  if (p.maxlast < 0) add("maxlasten \xE4r negativ");
  if ((p.flaggor & ~kKnownCartonFlags) != 0) add("ok\xE4nda flaggor");
  return text;
}

bool MendCarton(PaketRec& p) {
  // Damage is judged before mending, so the answer reflects the record as it came in.
  const bool damaged = !CartonDamage(p).empty();
  if (p.vikt < 0) p.vikt = 0;
  if (p.maxlast < 0) p.maxlast = 0;
  p.flaggor &= kKnownCartonFlags;
  return damaged;
}

int ParcelCount(const SkickaRec& s) {
  return s.kolli < 0 ? 0 : s.kolli;
}

std::string ShipmentDamage(const SkickaRec& s) {
  std::string damage;
  if (s.innervikt < 0 || s.bruttovikt < 0 || s.utanvikt < 0) damage = "vikten \xE4r negativ";
  if (s.kolli < 0) {
    if (!damage.empty()) damage += ", ";
    damage += "antalet kolli \xE4r negativt";
  }
  return damage;
}

bool MendShipment(SkickaRec& s) {
  if (ShipmentDamage(s).empty()) return false;
  // The three weights go together: one damaged, none is to be trusted.
  if (s.innervikt < 0 || s.bruttovikt < 0 || s.utanvikt < 0) {
    s.innervikt = 0;
    s.bruttovikt = 0;
    s.utanvikt = 0;
  }
  // A damaged count: the shipment reads as one carton, its parcels unused.
  if (s.kolli < 0) s.kolli = 0;
  return true;
}

std::string KgText(std::int64_t grams, KgRounding rounding) {
  const bool negative = grams < 0;
  // Tenths of a kilogram, by the magnitude.
  std::uint64_t g =
      negative ? 0 - static_cast<std::uint64_t>(grams) : static_cast<std::uint64_t>(grams);
  // Example: 23450 g gives tenths 234 and rest 50; 234 is even, so it stays "23,4". 23550 g gives
  // 235, which is odd, so it becomes "23,6".
  std::uint64_t tenths = g / 100;
  const std::uint64_t rest = g % 100;
  // On a negative value, rounding up shrinks the magnitude, so the directions swap.
  const bool up = negative ? rounding == KgRounding::kDown : rounding == KgRounding::kUp;
  const bool down = negative ? rounding == KgRounding::kUp : rounding == KgRounding::kDown;
  if (up) {
    tenths += rest != 0;
  } else if (!down) {
    if (rest > 50 || (rest == 50 && tenths % 2 == 1)) ++tenths;
  }
  std::string text = std::to_string(tenths / 10) + "," + std::to_string(tenths % 10);
  // A value that rounds to zero, such as -40 g, prints "0,0" without a sign.
  return negative && tenths != 0 ? "-" + text : text;
}

std::string GrossWeightText(const SkickaRec& s) {
  if (s.prec <= 0 || s.bruttovikt <= 0) return "";
  if (s.utanvikt > 0) return "vikt saknas f\xF6r " + std::to_string(s.utanvikt) + " paket";
  return KgText(s.bruttovikt) + " kg";
}

}  // namespace packing
