#include "packing/records.h"

#include <gtest/gtest.h>

#include <cstring>

namespace packing {
namespace {

BoxRec Box(std::int32_t l, std::int32_t w, std::int32_t h) {
  BoxRec b{};
  b.len = l;
  b.width = w;
  b.height = h;
  return b;
}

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
    b.volume = 42.0;
    b.area[0] = 7.0;
    EXPECT_FALSE(DeriveBox(b)) << c.l << "x" << c.w << "x" << c.h;
    EXPECT_EQ(b.volume, 42.0);
    EXPECT_EQ(b.area[0], 7.0);
  }
}

TEST(RecordsTest, ClearedCartonIsAllZero) {
  std::memset(&PaketBuf, 0xAB, sizeof PaketBuf);
  ClearPaketBuf();
  const auto* bytes = reinterpret_cast<const unsigned char*>(&PaketBuf);
  for (std::size_t i = 0; i < sizeof PaketBuf; ++i) ASSERT_EQ(bytes[i], 0) << i;
  EXPECT_TRUE(PaketBuf.Lnr.empty());
  EXPECT_TRUE(PaketBuf.pnamn.empty());
  EXPECT_EQ(PaketBuf.box.volume, 0.0);
}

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

TEST(ShortStringTest, DamagedLengthReadsNoFurtherThanTheField) {
  PaketRec p{};
  p.Lnr.len = 200;  // as read from a damaged file
  EXPECT_EQ(p.Lnr.size(), 4u);
  EXPECT_EQ(p.Lnr.view().size(), 4u);
}

}  // namespace
}  // namespace packing
