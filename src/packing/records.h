// The packing program's stored records: a carton (PaketRec) with its
// dimensions (BoxRec), and a shipment (SkickaRec) with its inner-carton list.
// They are written to and read from the data files byte for byte, so their
// layouts below are a file format (little-endian; Integer 32-bit, SmallInt
// 16-bit, Real IEEE double). Padding bytes are zero in every cleared record
// and nothing reads them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/short_string.h"

namespace packing {

using Strng4 = ShortString<4>;
using Strng10 = ShortString<10>;

// BoxRec, 56 bytes.
//   0 len   4 width   8 height (cm)   12 padding(4)
//   16 area[1..3] (cm²: len×width, len×height, width×height)
//   40 volume (litres)   48 position (0, never read)   50 padding(6)
struct BoxRec {
  std::int32_t len;
  std::int32_t width;
  std::int32_t height;
  std::uint8_t pad1[4];
  double area[3];
  double volume;
  std::int16_t position;
  std::uint8_t pad2[6];
};

// PaketRec, 352 bytes: one carton.
//   0 DataStatus   4 Lnr (Strng4)   9 pnamn (String[30])   40 box   96 vikt
//   100 maxlast   104 flaggor   105 reserv(247)
//
// The fields from offset 96 on lie in what was the record's reserved area,
// which every carton stored before them holds as zeros; so 0 means what
// such a carton always meant:
//
// | offset | size | field     | type    | unit  | meaning; 0                                  |
// |--------|------|-----------|---------|-------|---------------------------------------------|
// |     96 |    4 | `vikt`    | Integer | gram  | the carton's own weight; 0 not known        |
// |    100 |    4 | `maxlast` | Integer | gram  | the most its contents may weigh; 0 no limit |
// |    104 |    1 | `flaggor` | byte    | bits  | kFlagNotOuter, kFlagUpright; 0 an outer     |
// |        |      |           |         |       | carton that may turn every way              |
// |    105 |  247 | `reserv`  |         |       | reserved, zero                              |
//
// A negative weight or load, or a flag bit beyond kKnownCartonFlags, is
// damage: the engine reads it as 0 (not known, no limit, no such rule),
// `bolviken-isam check` reports it and repair clears it.
struct PaketRec {
  std::int32_t DataStatus;
  Strng4 Lnr;
  IsamKeyStr pnamn;
  BoxRec box;
  std::int32_t vikt;
  std::int32_t maxlast;
  std::uint8_t flaggor;
  std::uint8_t reserv[247];
};

// The bits of PaketRec::flaggor.
//   kFlagNotOuter  the carton is never chosen as an outer carton (a product
//                  box); clear: "ytterkartong", as every carton stored before
//   kFlagUpright   "denna sida upp": packed only standing on its base, turned
//                  about its upright axis at most, so its height stays vertical
constexpr std::uint8_t kFlagNotOuter = 0x01;
constexpr std::uint8_t kFlagUpright = 0x02;
constexpr std::uint8_t kKnownCartonFlags = kFlagNotOuter | kFlagUpright;

// InPaketItem, 8 bytes: prec = carton record number (0 = unused), antal = count.
struct InPaketItem {
  std::int32_t prec;
  std::int32_t antal;
};

constexpr int kInPaketEntries = 1000;
using InPaketArr = InPaketItem[kInPaketEntries];

// SkickaRec, 8680 bytes: one shipment.
//   0 DataStatus   4 Lnr (Strng4)   9 Date (Strng10)   20 adr[1..4] (4 × String[30])
//   144 npakets (SmallInt)   146 padding(2)   148 pakets (1000 × 8)
//   8148 prec   8152 innervolume   8160 airvolume   8168 packning   8169 padding(3)
//   8172 innervikt   8176 bruttovikt   8180 utanvikt   8182 kolli   8184 reserv(496)
//
// The fields from offset 8168 on lie in what was the record's reserved area,
// zero in every shipment stored before them, and 0 means what it meant there:
//
// | offset | size | field        | type     | unit | meaning; 0                                   |
// |--------|------|--------------|----------|------|----------------------------------------------|
// |   8168 |    1 | `packning`   | byte     |      | 1: the grid trial only; 0 (and any other     |
// |        |      |              |          |      | value) also the dense packer, "tät packning" |
// |   8169 |    3 | (padding)    |          |      | zero                                         |
// |   8172 |    4 | `innervikt`  | Integer  | gram | the known weights of the inner cartons, each |
// |        |      |              |          |      | carton's weight times its count; 0 none known|
// |   8176 |    4 | `bruttovikt` | Integer  | gram | innervikt plus the outer carton's weight, 0  |
// |        |      |              |          |      | when no outer carton was found or no weight  |
// |        |      |              |          |      | is known                                     |
// |   8180 |    2 | `utanvikt`   | SmallInt | pkts | how many of the parcel's cartons (inner      |
// |        |      |              |          |      | cartons by count, and the outer carton) have |
// |        |      |              |          |      | no weight; 0 all known, or none known at all |
// |   8182 |    2 | `kolli`      | SmallInt | pkts | the parcels of a split shipment, each in the |
// |        |      |              |          |      | register "kolli" (registers/pack_files.h);   |
// |        |      |              |          |      | 0 one outer carton (or none found)           |
// |   8184 |  496 | `reserv`     |          |      | reserved, zero                               |
//
// A split shipment keeps in `prec` the first parcel's carton, in
// `airvolume` the parcels' air together and in `bruttovikt` their gross
// weights together, so that a reader that knows no parcels still sees a
// sensible carton. A negative `kolli` is damage, read as 0.
//
// The three weights are written by the search (and by the shipment dialog
// when the inner cartons change) from the carton register, all 0 when no
// carton of the shipment has a weight: a shipment without weights keeps the
// bytes it had. A negative value is damage, read as 0.
struct SkickaRec {
  std::int32_t DataStatus;
  Strng4 Lnr;
  Strng10 Date;
  ShortString<30> adr[4];
  std::int16_t npakets;
  std::uint8_t pad1[2];
  InPaketArr pakets;
  std::int32_t prec;
  double innervolume;
  double airvolume;
  std::uint8_t packning;
  std::uint8_t pad2[3];
  std::int32_t innervikt;
  std::int32_t bruttovikt;
  std::int16_t utanvikt;
  std::int16_t kolli;
  std::uint8_t reserv[496];
};

static_assert(sizeof(BoxRec) == 56);
static_assert(offsetof(BoxRec, len) == 0 && offsetof(BoxRec, width) == 4 &&
              offsetof(BoxRec, height) == 8 && offsetof(BoxRec, area) == 16 &&
              offsetof(BoxRec, volume) == 40 && offsetof(BoxRec, position) == 48);
static_assert(sizeof(PaketRec) == 352);
static_assert(offsetof(PaketRec, Lnr) == 4 && offsetof(PaketRec, pnamn) == 9 &&
              offsetof(PaketRec, box) == 40 && offsetof(PaketRec, vikt) == 96 &&
              offsetof(PaketRec, maxlast) == 100 && offsetof(PaketRec, flaggor) == 104 &&
              offsetof(PaketRec, reserv) == 105);
static_assert(sizeof(InPaketItem) == 8 && offsetof(InPaketItem, antal) == 4);
static_assert(sizeof(InPaketArr) == 8000);
static_assert(sizeof(SkickaRec) == 8680);
static_assert(offsetof(SkickaRec, Lnr) == 4 && offsetof(SkickaRec, Date) == 9 &&
              offsetof(SkickaRec, adr) == 20 && offsetof(SkickaRec, npakets) == 144 &&
              offsetof(SkickaRec, pakets) == 148 && offsetof(SkickaRec, prec) == 8148 &&
              offsetof(SkickaRec, innervolume) == 8152 && offsetof(SkickaRec, airvolume) == 8160 &&
              offsetof(SkickaRec, packning) == 8168 && offsetof(SkickaRec, innervikt) == 8172 &&
              offsetof(SkickaRec, bruttovikt) == 8176 && offsetof(SkickaRec, utanvikt) == 8180 &&
              offsetof(SkickaRec, kolli) == 8182 && offsetof(SkickaRec, reserv) == 8184);

// How the search packs a shipment, kept in `packning` (offset 8168), which
// every record written without it holds as 0:
//   0  the grid trial and, where it finds no sound packing, the dense packer
//      ("tät packning", the default)
//   1  the grid trial only
// Any other value reads as 0.
bool DensePacking(const SkickaRec& s);
void SetDensePacking(SkickaRec& s, bool on);

// A carton's new fields as the engine reads them, damage read as 0: its
// weight in grams (0 not known), its maximum load in grams (0 no limit),
// whether it may be chosen as an outer carton and whether it must stand
// upright.
std::int32_t CartonWeight(const PaketRec& p);
std::int32_t CartonMaxLoad(const PaketRec& p);
bool OuterCarton(const PaketRec& p);
bool Upright(const PaketRec& p);

// The parcels of a split shipment as the engine reads them: `kolli`, a
// negative count (damage) read as 0, a single carton.
int ParcelCount(const SkickaRec& s);

// What is damaged in a carton's or a shipment's new fields (a negative
// weight, load or parcel count, an unknown flag bit), as the checker and repair report it
// (Windows-1252), "" when nothing is; and the mending: the damaged fields
// cleared to "not known" (0, the bits cleared). Mend answers whether it
// changed anything.
std::string CartonDamage(const PaketRec& p);
bool MendCarton(PaketRec& p);
std::string ShipmentDamage(const SkickaRec& s);
bool MendShipment(SkickaRec& s);

// Grams as kilograms with one decimal and a decimal comma ("23,4"): to the
// nearest 100 g (a half to the even neighbour), or rounded up or down.
enum class KgRounding : std::uint8_t { kNearest, kUp, kDown };
std::string KgText(std::int64_t grams, KgRounding rounding = KgRounding::kNearest);

// The parcel's gross weight as a shipment's list line, slip and label give
// it (Windows-1252): "" when no weight is known or no outer carton was
// found (the shipment shows as it did before weights), "vikt saknas för N
// paket" when N of its cartons have no weight, else "12,3 kg".
std::string GrossWeightText(const SkickaRec& s);

// The one current carton and the one current shipment, through which every
// carton and shipment routine works. Owned by the packing program's files
// from start-up to shutdown (they are allocated statically here, so they are
// always valid memory; start-up and shutdown clear them). Each thread has
// its own pair: the program uses them on its main thread only, and a tool
// that searches for several shipments at once does so on threads of its own.
extern thread_local PaketRec PaketBuf;
extern thread_local SkickaRec SkickaBuf;

// All 352 bytes of PaketBuf := 0.
void ClearPaketBuf();

// Fills box.area and box.volume from len, width and height. The products are
// 32-bit signed integers; when one leaves that range the box is left
// unchanged and the answer is false.
bool DeriveBox(BoxRec& box);

}  // namespace packing
