/*
 * Tests for the packing records. DeriveBox computes three face areas and a volume from a box's
 * int32 sides, and refuses, leaving its outputs untouched, when any product leaves 32 bits. Short
 * strings are stored with a length prefix and cut to their capacity. All-zero records read as they
 * did before weights existed. Damaged weights, loads and flags are reported and mended. KgText
 * writes grams as kilograms in three roundings.
 */
#include "packing/records.h"

#include <gtest/gtest.h>

#include <cstring>

namespace packing {
namespace {

// Zero-initialised, so only the sides are set and the areas and volume start at 0.
BoxRec Box(std::int32_t l, std::int32_t w, std::int32_t h) {
  BoxRec b{};
  b.len = l;
  b.width = w;
  b.height = h;
  return b;
}

// Areas are l×w, l×h and w×h. The volume is the cm³ product divided by 1000: 30×20×10 gives 6000
// cm³, stored as 6.0. The cube 1290³ = 2146689000 cm³ stays just under INT32_MAX = 2147483647.
TEST(DeriveBoxTest, AreasAndVolume) {
  struct Case {
    std::int32_t l, w, h;
    double a1, a2, a3, volume;
  } cases[] = {
      {30, 20, 10, 600, 300, 200, 6.0},
      {1, 1, 1, 1, 1, 1, 0.001},
      {0, 5, 7, 0, 0, 35, 0.0},
      {1290, 1290, 1290, 1664100, 1664100, 1664100, 2146689.0},  // 1290³ fits
      {-2, 3, 4, -6, -8, 12, -0.024},
  };
  for (const Case& c : cases) {
    BoxRec b = Box(c.l, c.w, c.h);
    ASSERT_TRUE(DeriveBox(b)) << c.l;
    EXPECT_EQ(b.area[0], c.a1);
    EXPECT_EQ(b.area[1], c.a2);
    EXPECT_EQ(b.area[2], c.a3);
    EXPECT_DOUBLE_EQ(b.volume, c.volume);
  }
}

// 1291³ = 2151685171 exceeds INT32_MAX, and -1291×1291×1291 falls below INT32_MIN. 70000×70000 =
// 4.9e9 overflows as a single area.
TEST(DeriveBoxTest, ProductsBeyond32BitsAreRefusedNotWrapped) {
  struct Case {
    std::int32_t l, w, h;
  } cases[] = {
      {1291, 1291, 1291},   // the volume product leaves the range
      {70000, 70000, 1},    // an area product leaves the range
      {1, 70000, 70000},    // width × height
      {-1291, 1291, 1291},  // negative beyond the range
      {2147483647, 2, 1},
  };
  for (const Case& c : cases) {
    BoxRec b = Box(c.l, c.w, c.h);
    // The sentinels prove that a refused derivation writes nothing back.
    b.volume = 42.0;
    b.area[0] = 7.0;
    EXPECT_FALSE(DeriveBox(b)) << c.l << "x" << c.w << "x" << c.h;
    EXPECT_EQ(b.volume, 42.0);
    EXPECT_EQ(b.area[0], 7.0);
  }
}

TEST(RecordsTest, ClearedCartonIsAllZero) {
  // Filling with 0xAB makes any byte the clear skips, padding included, show up as nonzero.
  std::memset(&PaketBuf, 0xAB, sizeof PaketBuf);
  ClearPaketBuf();
  const auto* bytes = reinterpret_cast<const unsigned char*>(&PaketBuf);
  for (std::size_t i = 0; i < sizeof PaketBuf; ++i) ASSERT_EQ(bytes[i], 0) << i;
  EXPECT_TRUE(PaketBuf.Lnr.empty());
  EXPECT_TRUE(PaketBuf.pnamn.empty());
  EXPECT_EQ(PaketBuf.box.volume, 0.0);
}

// Each short string is a length byte followed by its characters. Lnr has its length at 4 and text
// at 5–8, so it holds 4 characters. Date has its length at 9 and holds 10. Each pakets entry is 8
// bytes starting at 148, prec first and then antal at +4. Byte order is little-endian, as the two
// bytes of 998 show.
TEST(RecordsTest, ByteLayoutOfStoredFields) {
  SkickaRec s{};
  s.Lnr = "0001";
  s.Date = "2024-04-08-and-more";   // cut to 10
  s.adr[3] = std::string(40, 'x');  // cut to 30
  s.pakets[0] = {3, 7};
  s.pakets[999] = {998, -1};
  s.npakets = 7;
  const auto* b = reinterpret_cast<const unsigned char*>(&s);
  EXPECT_EQ(b[4], 4);
  EXPECT_EQ(std::memcmp(b + 5, "0001", 4), 0);
  EXPECT_EQ(b[9], 10);
  EXPECT_EQ(std::memcmp(b + 10, "2024-04-08", 10), 0);
  EXPECT_EQ(b[113], 30);
  EXPECT_EQ(b[144], 7);
  EXPECT_EQ(b[148], 3);
  EXPECT_EQ(b[152], 7);
  EXPECT_EQ(b[148 + 8 * 999], 998 & 0xFF);
  EXPECT_EQ(b[148 + 8 * 999 + 1], 998 >> 8);
  EXPECT_EQ(s.Date.view(), "2024-04-08");
  EXPECT_EQ(s.adr[3].size(), 30u);
}

// The reported size is capped at the field's capacity of 4, whatever the stored length byte says.
TEST(ShortStringTest, DamagedLengthReadsNoFurtherThanTheField) {
  PaketRec p{};
  p.Lnr.len = 200;  // as read from a damaged file
  EXPECT_EQ(p.Lnr.size(), 4u);
  EXPECT_EQ(p.Lnr.view().size(), 4u);
}

}  // namespace
}  // namespace packing

namespace packing {
namespace {

// A carton or shipment stored before weights holds zeros where the new
// fields are: it reads as it always did.
TEST(NewFieldsTest, ZeroBytesMeanAsBefore) {
  // Raw zero bytes stand in for a record read from an older file, not a value-initialised one.
  PaketRec p;
  std::memset(&p, 0, sizeof p);
  EXPECT_EQ(CartonWeight(p), 0);
  EXPECT_EQ(CartonMaxLoad(p), 0);
  EXPECT_TRUE(OuterCarton(p));
  EXPECT_FALSE(Upright(p));
  EXPECT_EQ(CartonDamage(p), "");
  SkickaRec s;
  std::memset(&s, 0, sizeof s);
  s.prec = 3;
  // A zero flag byte in the shipment means dense packing is on.
  EXPECT_TRUE(DensePacking(s));
  EXPECT_EQ(GrossWeightText(s), "");
  EXPECT_EQ(ShipmentDamage(s), "");
}

// Unknown flag bits are reported as damage, yet the known bits in the same byte still count:
// 0x84|kFlagUpright reads as upright and outer. A negative weight or load reads as 0.
TEST(NewFieldsTest, DamageIsReadAsNotKnownAndMended) {
  struct Case {
    std::int32_t vikt, maxlast;
    std::uint8_t flags;
    const char* damage;
    std::int32_t weight, load;
    bool outer, upright;
  } cases[] = {
      {1200, 15000, kFlagUpright, "", 1200, 15000, true, true},
      {-5, 15000, 0, "vikten \xE4r negativ", 0, 15000, true, false},
      {10, -1, kFlagNotOuter, "maxlasten \xE4r negativ", 10, 0, false, false},
      {0, 0, 0x84 | kFlagUpright, "ok\xE4nda flaggor", 0, 0, true, true},
      {-1, -1, 0xFF, "vikten \xE4r negativ, maxlasten \xE4r negativ, ok\xE4nda flaggor", 0, 0,
       false, true},
  };
  for (const Case& c : cases) {
    PaketRec p{};
    p.vikt = c.vikt;
    p.maxlast = c.maxlast;
    p.flaggor = c.flags;
    EXPECT_EQ(CartonDamage(p), c.damage) << c.vikt << " " << int{c.flags};
    EXPECT_EQ(CartonWeight(p), c.weight);
    EXPECT_EQ(CartonMaxLoad(p), c.load);
    EXPECT_EQ(OuterCarton(p), c.outer);
    EXPECT_EQ(Upright(p), c.upright);
    // Mending keeps what is sound and clears what is not.
    EXPECT_EQ(MendCarton(p), *c.damage != '\0');
    EXPECT_EQ(CartonDamage(p), "");
    EXPECT_EQ(p.vikt, c.weight);
    EXPECT_EQ(p.maxlast, c.load);
    EXPECT_EQ(OuterCarton(p), c.outer);
    EXPECT_EQ(Upright(p), c.upright);
  }
  // A negative gross weight is damage, and mending it clears the inner weight as well.
  SkickaRec s{};
  s.innervikt = 5000;
  s.bruttovikt = -3;
  EXPECT_EQ(ShipmentDamage(s), "vikten \xE4r negativ");
  EXPECT_TRUE(MendShipment(s));
  EXPECT_EQ(s.innervikt, 0);
  EXPECT_EQ(ShipmentDamage(s), "");
  // A negative parcel count reads as a single carton and is mended alone.
  SkickaRec k{};
  k.innervikt = 5000;
  k.kolli = -2;
  // A negative count reads as 0.
  EXPECT_EQ(ParcelCount(k), 0);
  EXPECT_EQ(ShipmentDamage(k), "antalet kolli \xE4r negativt");
  EXPECT_TRUE(MendShipment(k));
  EXPECT_EQ(k.kolli, 0);
  EXPECT_EQ(k.innervikt, 5000);
  // With a sound count of 3 there is nothing to mend, so MendShipment reports false.
  k.kolli = 3;
  EXPECT_EQ(ParcelCount(k), 3);
  EXPECT_FALSE(MendShipment(k));
}

// Grams become kilograms with one decimal and a comma. Nearest rounding sends exact halves to the
// even tenth: 23450 gives 23,4 and 23550 gives 23,6. Up and down round toward the higher or lower
// tenth: 49 g gives 0,1 up and 0,0 down.
TEST(NewFieldsTest, KilogramTexts) {
  struct Case {
    std::int64_t grams;
    const char *nearest, *up, *down;
  } cases[] = {
      {0, "0,0", "0,0", "0,0"},        {23400, "23,4", "23,4", "23,4"},
      {23401, "23,4", "23,5", "23,4"}, {23450, "23,4", "23,5", "23,4"},
      {23550, "23,6", "23,6", "23,5"}, {23499, "23,5", "23,5", "23,4"},
      {49, "0,0", "0,1", "0,0"},       {1000000, "1000,0", "1000,0", "1000,0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KgText(c.grams), c.nearest) << c.grams;
    EXPECT_EQ(KgText(c.grams, KgRounding::kUp), c.up) << c.grams;
    EXPECT_EQ(KgText(c.grams, KgRounding::kDown), c.down) << c.grams;
  }
}

}  // namespace
}  // namespace packing
