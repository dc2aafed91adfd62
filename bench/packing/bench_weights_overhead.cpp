// The packing trial and the outer-carton search on cartons without weights,
// loads or rules, timed by the thread's CPU clock: one line per workload,
//
//   NAME MICROSECONDS_PER_RUN RUNS ANSWER
//
// ANSWER a digest of what the run produced (the grid's cells and the boxes
// placed, or the carton chosen and its packing), so that two builds can be
// shown to answer alike. weights_overhead.sh builds this one file against the
// code before cartons had weights and against the code now and runs the two
// alternately; it uses only what both have. Build it optimised.
//
//   bench_weights_overhead [SECONDS_PER_WORKLOAD]   (0.3 by default)
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench_boxes.h"
#include "packing/search.h"
#include "packing/trial.h"

namespace {

using packing::PackItem;
using packing::PaketRec;

using bench_boxes::Box;
using bench_boxes::Carton;
using bench_boxes::Item;

double ThreadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// FNV-1a over bytes.
struct Digest {
  std::uint64_t h = 1469598103934665603ull;
  void Add(const void* p, std::size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
  template <typename T>
  void Add(const T& v) {
    Add(&v, sizeof v);
  }
};

void AddPlacements(Digest& d, const packing::PackGrid& grid) {
  for (const packing::PlacedBox& b : grid.placements()) {
    for (const int v : {int(b.item), int(b.copy), int(b.orientation), int(b.x), int(b.y), int(b.z),
                        int(b.cx), int(b.cy), int(b.cz), int(b.real), b.at_len, b.at_width,
                        b.at_height, b.size_len, b.size_width, b.size_height}) {
      d.Add(v);
    }
  }
}

// The trial's workloads of bench_packing: a cube filled with small cubes,
// ten carton types in the carton the search chooses for them (orders 1..6
// until one fits), and a small cube that finds no place beside a large one.
struct TrialWork {
  const char* name;
  PaketRec outer;
  std::vector<PackItem> items;
  int g;  // the orientation order, or 0: orders 1..6 until one fits
};

std::vector<TrialWork> TrialWorkloads() {
  return {
      {"trial/fill", Carton("ytter", 80, 80, 80), {Item(3, 3, 3, 17576)}, 1},
      {"trial/mixed",
       Carton("ytter", 65, 40, 35),
       {Item(30, 20, 10, 3), Item(25, 15, 10, 4), Item(20, 20, 20, 2), Item(15, 10, 5, 10),
        Item(12, 8, 6, 12), Item(10, 10, 10, 8), Item(8, 6, 4, 20), Item(40, 10, 5, 3),
        Item(6, 6, 6, 15), Item(5, 4, 3, 30)},
       0},
      {"trial/fail", Carton("ytter", 80, 80, 80), {Item(77, 77, 77, 1), Item(5, 5, 5, 1)}, 1},
  };
}

std::uint64_t RunTrial(const TrialWork& w, packing::Packer& packer, packing::PackGrid& grid) {
  packing::NullProgress quiet;
  bool ok = false;
  int g = w.g == 0 ? 1 : w.g;
  for (; g <= (w.g == 0 ? 6 : w.g) && !ok; ++g) {
    ok = packer.PackTrial(w.items, g, packing::kOrientOrders[static_cast<std::size_t>(g - 1)],
                          w.outer, grid, quiet);
  }
  Digest d;
  d.Add(ok);
  d.Add(g);
  d.Add(grid.cells.data(), grid.cells.size());
  AddPlacements(d, grid);
  return d.h;
}

// The search's register of bench_packing: 1999 cartons, records 1..11 the
// inner cartons (the 11th a 105 cm stick that only every 40th carton holds
// at length), the rest 20..100 cm a side.
packing::CartonList Register() {
  packing::CartonList list;
  const int small[10][3] = {{10, 8, 6}, {12, 10, 4}, {8, 8, 8},  {15, 10, 5}, {6, 5, 4},
                            {9, 7, 5},  {11, 6, 6},  {14, 9, 3}, {7, 7, 7},   {10, 10, 2}};
  for (int r = 1; r <= 10; ++r) {
    list.Put(r, Carton("inner", small[r - 1][0], small[r - 1][1], small[r - 1][2]));
  }
  list.Put(11, Carton("pinne", 105, 5, 5));
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> side(20, 100), longside(110, 120);
  for (int r = 12; r <= 1999; ++r) {
    const int l = r % 40 == 0 ? longside(rng) : side(rng);
    list.Put(r, Carton("kartong", l, side(rng), side(rng)));
  }
  return list;
}

// COPIES of each small carton, with the stick or without, on one thread,
// with the dense packer or the grid trial only, with the search's account
// or without.
struct SearchWork {
  const char* name;
  int copies;
  bool stick, dense, account;
};

const SearchWork kSearches[] = {
    // 200 boxes and the stick: the dense packer finds one of the long
    // cartons, the 151st candidate, after the grid trial failed in each.
    {"search/dense", 20, true, true, false},
    {"search/dense+account", 20, true, true, true},
    // 50 boxes, the grid trial only: it finds a carton after some 300
    // candidates whose grid packings did not hold at real size.
    {"search/grid", 5, false, false, false},
};

std::uint64_t RunSearch(const SearchWork& w, packing::CartonList& cartons,
                        packing::PackGrid& grid) {
  std::memset(&packing::SkickaBuf, 0, sizeof packing::SkickaBuf);
  for (int i = 0; i < 10; ++i) packing::SkickaBuf.pakets[i] = {i + 1, w.copies};
  if (w.stick) packing::SkickaBuf.pakets[10] = {11, 1};
  packing::SetDensePacking(packing::SkickaBuf, w.dense);
  packing::NullSearchUi quiet;
  packing::SearchLog log;
  const bool found =
      packing::SearchOuterCarton(cartons, quiet, grid, w.account ? &log : nullptr, 1);
  Digest d;
  d.Add(found);
  d.Add(packing::SkickaBuf.prec);
  d.Add(packing::SkickaBuf.innervolume);
  d.Add(packing::SkickaBuf.airvolume);
  AddPlacements(d, grid);
  if (w.account) {
    for (const packing::CartonVerdict& v : log.cartons) {
      d.Add(v.rec);
      d.Add(v.verdict);
    }
  }
  return d.h;
}

// Runs `once` until `seconds` of thread CPU time have passed (at least
// twice); prints its line. Every run must give the same answer.
void Time(const char* name, double seconds, const std::function<std::uint64_t()>& once) {
  const std::uint64_t answer = once();  // warm-up, and the answer to compare
  long runs = 0;
  const double t0 = ThreadCpuSeconds();
  double t = t0;
  while (runs < 2 || t - t0 < seconds) {
    if (once() != answer) {
      std::fprintf(stderr, "%s: the runs answer differently\n", name);
      std::exit(2);
    }
    ++runs;
    t = ThreadCpuSeconds();
  }
  std::printf("%s %.3f %ld %016llx\n", name, 1e6 * (t - t0) / static_cast<double>(runs), runs,
              static_cast<unsigned long long>(answer));
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 0.3;
  auto grid = std::make_unique<packing::PackGrid>();
  packing::Packer packer;
  for (const TrialWork& w : TrialWorkloads()) {
    Time(w.name, seconds, [&] { return RunTrial(w, packer, *grid); });
  }
  packing::CartonList cartons = Register();
  for (const SearchWork& w : kSearches) {
    Time(w.name, seconds, [&] { return RunSearch(w, cartons, *grid); });
  }
  return 0;
}
