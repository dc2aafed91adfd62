// Creating a fileblock when memory runs short. This program replaces the
// global operator new so that a test can refuse the n-th allocation from a
// point on, or every allocation above a size, as a machine short of memory
// would; it is a program of its own so that no other test runs under it.
#include <cstdlib>
#include <new>

#include "isam_test_util.h"

namespace {

struct Refusal {
  bool armed = false;
  long countdown = 0;     // refuse the allocation that brings this to 0
  std::size_t above = 0;  // refuse every allocation larger than this; 0 = none
  bool refused = false;
} g_refusal;

void* Allocate(std::size_t n) {
  Refusal& r = g_refusal;
  if (r.armed) {
    if ((r.countdown > 0 && --r.countdown == 0) || (r.above != 0 && n > r.above)) {
      r.refused = true;
      return nullptr;
    }
  }
  return std::malloc(n ? n : 1);
}

}  // namespace

void* operator new(std::size_t n) {
  if (void* p = Allocate(n)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
  if (void* p = Allocate(n)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  return Allocate(n);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  return Allocate(n);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}

namespace {

using namespace isam;
using isam_test::EngineTest;
using isam_test::Keys;
using isam_test::ReadBytes;

class AllocTest : public EngineTest {
 protected:
  void RefuseNth(long n) { g_refusal = {true, n, 0, false}; }
  void RefuseAbove(std::size_t n) { g_refusal = {true, 0, n, false}; }
  bool Disarm() {
    bool refused = g_refusal.refused;
    g_refusal = {};
    return refused;
  }
};

// Every allocation of MakeFileBlock refused in turn: the call answers 10090,
// creates nothing and leaves an earlier fileblock of that name as it was.
TEST_F(AllocTest, ShortageWhileCreatingGives10090AndChangesNothing) {
  std::string fresh = Path("fresh");
  std::string old = Path("old");
  MakeFileBlock(old, 48, 1, Keys({{12, true}}));
  ASSERT_TRUE(IsamSuccess);
  const std::string oldDat = ReadBytes(old + ".DAT"), oldIx = ReadBytes(old + ".IX");
  int refusals = 0;
  for (long n = 1;; ++n) {
    SCOPED_TRACE(n);
    RefuseNth(n);
    MakeFileBlock(fresh, 48, 2, Keys({{12, true}, {30, false}}));
    bool refused = Disarm();
    if (!refused) {
      ASSERT_TRUE(IsamSuccess) << IsamError;
      break;
    }
    ++refusals;
    EXPECT_EQ(IsamError, 10090);
    EXPECT_FALSE(isam_test::fs::exists(fresh + ".DAT"));
    EXPECT_FALSE(isam_test::fs::exists(fresh + ".IX"));

    RefuseNth(n);
    MakeFileBlock(old, 48, 2, Keys({{12, true}, {30, false}}));
    if (Disarm()) {
      EXPECT_EQ(IsamError, 10090);
      EXPECT_EQ(ReadBytes(old + ".DAT"), oldDat);
      EXPECT_EQ(ReadBytes(old + ".IX"), oldIx);
    }
  }
  EXPECT_GT(refusals, 0) << "creating allocates nothing that could be refused";
  EXPECT_TRUE(isam_test::Sound(fresh));
}

// Slot 0 of a long record is written without a buffer of the record's size.
TEST_F(AllocTest, LongRecordNeedsNoBufferOfItsSize) {
  std::string name = Path("long");
  const int recLength = 300000;
  RefuseAbove(64 * 1024);
  MakeFileBlock(name, recLength, 1, Keys({{4, false}}));
  Disarm();
  ASSERT_TRUE(IsamSuccess) << IsamError;
  std::string dat = ReadBytes(name + ".DAT");
  ASSERT_EQ(dat.size(), std::size_t(recLength));
  EXPECT_EQ(GetDword(reinterpret_cast<const unsigned char*>(dat.data()) + 12), recLength);
  EXPECT_EQ(dat.find_first_not_of('\0', 21), std::string::npos);
  EXPECT_TRUE(isam_test::Sound(name));
}

}  // namespace
