// The packing program's stored records: a carton (PaketRec) with its
// dimensions (BoxRec), and a shipment (SkickaRec) with its inner-carton list.
// They are written to and read from the data files byte for byte, so their
// layouts below are a file format (little-endian; Integer 32-bit, SmallInt
// 16-bit, Real IEEE double). Padding bytes are zero in every cleared record
// and nothing reads them.
#pragma once

#include <cstddef>
#include <cstdint>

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
//   0 DataStatus   4 Lnr (Strng4)   9 pnamn (String[30])   40 box   96 reserv(256)
struct PaketRec {
  std::int32_t DataStatus;
  Strng4 Lnr;
  IsamKeyStr pnamn;
  BoxRec box;
  std::uint8_t reserv[256];
};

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
//   8148 prec   8152 innervolume   8160 airvolume   8168 reserv(512)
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
  std::uint8_t reserv[512];
};

static_assert(sizeof(BoxRec) == 56);
static_assert(offsetof(BoxRec, len) == 0 && offsetof(BoxRec, width) == 4 &&
              offsetof(BoxRec, height) == 8 && offsetof(BoxRec, area) == 16 &&
              offsetof(BoxRec, volume) == 40 && offsetof(BoxRec, position) == 48);
static_assert(sizeof(PaketRec) == 352);
static_assert(offsetof(PaketRec, Lnr) == 4 && offsetof(PaketRec, pnamn) == 9 &&
              offsetof(PaketRec, box) == 40 && offsetof(PaketRec, reserv) == 96);
static_assert(sizeof(InPaketItem) == 8 && offsetof(InPaketItem, antal) == 4);
static_assert(sizeof(InPaketArr) == 8000);
static_assert(sizeof(SkickaRec) == 8680);
static_assert(offsetof(SkickaRec, Lnr) == 4 && offsetof(SkickaRec, Date) == 9 &&
              offsetof(SkickaRec, adr) == 20 && offsetof(SkickaRec, npakets) == 144 &&
              offsetof(SkickaRec, pakets) == 148 && offsetof(SkickaRec, prec) == 8148 &&
              offsetof(SkickaRec, innervolume) == 8152 && offsetof(SkickaRec, airvolume) == 8160 &&
              offsetof(SkickaRec, reserv) == 8168);

// How the search packs a shipment, kept in the first byte of its reserv
// (offset 8168), which every record written without it holds as 0:
//   0  the grid trial and, where it finds no sound packing, the dense packer
//      ("tät packning", the default)
//   1  the grid trial only
// Any other value reads as 0.
bool DensePacking(const SkickaRec& s);
void SetDensePacking(SkickaRec& s, bool on);

// The one current carton and the one current shipment, through which every
// carton and shipment routine works. Owned by the packing program's files
// from start-up to shutdown (they are allocated statically here, so they are
// always valid memory; start-up and shutdown clear them).
extern PaketRec PaketBuf;
extern SkickaRec SkickaBuf;

// All 352 bytes of PaketBuf := 0.
void ClearPaketBuf();

// Fills box.area and box.volume from len, width and height. The products are
// 32-bit signed integers; when one leaves that range the box is left
// unchanged and the answer is false.
bool DeriveBox(BoxRec& box);

}  // namespace packing
