// The packing trial against the plain cell-by-cell trial on the same inputs,
// and the outer-carton search over 1999 cartons with and without the counter
// window, with and without keeping the search's account, and with and without
// the dense packer ("tät packning"; the other searches run without it). The two sides of each pair
// alternate within every iteration and are timed by the thread's CPU clock, so that both see the
// same machine load (the search on one thread and on all cores by the wall clock); the ratios are
// printed at the end. Build it optimised (a Release build).
//
//   bench_packing [--benchmark_filter=trial|search|parallel]   (runs on Qt's offscreen platform)
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench_boxes.h"
#include "packing/dense.h"
#include "packing/realise.h"
#include "packing/search.h"
#include "packing/trial.h"
#include "plain_trial.h"
#include "platform/qt_host.h"
#include "registers/counter_window.h"

namespace {

using packing::PackItem;
using packing::PaketRec;

using bench_boxes::Box;
using bench_boxes::Carton;
using bench_boxes::Item;

struct Workload {
  const char* name;
  PaketRec outer;
  std::vector<PackItem> items;
  int g;  // the orientation order, or 0: orders 1..6 until one fits
};

std::vector<Workload> Workloads() {
  return {
      // (a) 17576 cubes of 3 cm fill an 80 cm cube but for slabs 2 cm thick.
      {"fill", Carton("ytter", 80, 80, 80), {Item(3, 3, 3, 17576)}, 1},
      // (b) ten carton types, 107 cartons, in the carton the search chooses for
      // them (95 % full), with the orientation orders the search tries there:
      // order 1 fails, order 2 fits.
      {"mixed",
       Carton("ytter", 65, 40, 35),
       {Item(30, 20, 10, 3), Item(25, 15, 10, 4), Item(20, 20, 20, 2), Item(15, 10, 5, 10),
        Item(12, 8, 6, 12), Item(10, 10, 10, 8), Item(8, 6, 4, 20), Item(40, 10, 5, 3),
        Item(6, 6, 6, 15), Item(5, 4, 3, 30)},
       0},
      // (c) a 77 cm cube leaves slabs 3 cm thick on three faces; a 5 cm cube
      // then fails in all six orientations, each scanning the whole grid.
      {"fail", Carton("ytter", 80, 80, 80), {Item(77, 77, 77, 1), Item(5, 5, 5, 1)}, 1},
  };
}

double ThreadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// One workload: its order, or orders 1..6 until one fits. Answers whether it fit.
bool RunWorkload(const Workload& w, bool fast, packing::Packer& packer, packing::PackGrid& grid) {
  packing::NullProgress quiet;
  bool ok = false;
  for (int g = w.g == 0 ? 1 : w.g; g <= (w.g == 0 ? 6 : w.g) && !ok; ++g) {
    const auto& order = packing::kOrientOrders[static_cast<std::size_t>(g - 1)];
    ok = fast ? packer.PackTrial(w.items, g, order, w.outer, grid, quiet)
              : plain::PackTrial(w.items, g, order, w.outer, grid, quiet);
  }
  benchmark::DoNotOptimize(grid.cells.data());
  return ok;
}

struct PairTotals {
  double fast = 0, plain = 0;  // thread CPU seconds
  long fast_runs = 0, plain_runs = 0;
};
std::map<std::string, PairTotals> trial_totals;

// The plain trial once and then the fast one, on the same inputs, in every
// iteration, timed by the thread's CPU clock; the fast one is repeated until
// it has run a quarter of the plain one's time (so its clock readings are not
// too short to trust).
void BM_TrialPair(benchmark::State& state, const Workload& w) {
  auto fastGrid = std::make_unique<packing::PackGrid>();
  auto plainGrid = std::make_unique<packing::PackGrid>();
  packing::Packer packer;
  PairTotals& t = trial_totals[w.name];
  bool fastOk = false, plainOk = false;
  for (auto _ : state) {
    const double t0 = ThreadCpuSeconds();
    plainOk = RunWorkload(w, false, packer, *plainGrid);
    const double t1 = ThreadCpuSeconds();
    double t2 = t1;
    long reps = 0;
    do {
      fastOk = RunWorkload(w, true, packer, *fastGrid);
      ++reps;
      t2 = ThreadCpuSeconds();
    } while (t2 - t1 < (t1 - t0) / 4);
    t.plain += t1 - t0;
    t.fast += t2 - t1;
    ++t.plain_runs;
    t.fast_runs += reps;
  }
  if (fastOk != plainOk || fastGrid->cells != plainGrid->cells) {
    state.SkipWithError("the fast and the plain trial disagree");
  }
  state.counters["fits"] = fastOk ? 1 : 0;
  state.counters["plain_us"] = 1e6 * t.plain / static_cast<double>(t.plain_runs);
  state.counters["fast_us"] = 1e6 * t.fast / static_cast<double>(t.fast_runs);
}

// A register of 1999 cartons. Records 1..11 are the inner cartons of the
// shipment; the rest are 20..100 cm a side, every 40th with one side of
// 110..120 cm. The shipment's last item is a 105 cm stick, so every trial in
// a carton without such a side places the 200 small cartons and then fails:
// the search tries its candidates one after another. In the long cartons the
// grid trials place every box, but in rows of boxes rounded down to whole
// cells that are longer than the carton: none holds at real size, so the
// grid trial alone finds no carton and tries all of them; the dense packer
// finds one of the long cartons.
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

void Ship(bool dense = false) {
  std::memset(&packing::SkickaBuf, 0, sizeof packing::SkickaBuf);
  for (int i = 0; i < 10; ++i) packing::SkickaBuf.pakets[i] = {i + 1, 20};
  packing::SkickaBuf.pakets[10] = {11, 1};
  packing::SetDensePacking(packing::SkickaBuf, dense);
}

// Totals of the paired search runs, for the share printed at the end.
struct SearchTotals {
  double quiet_cpu = 0, window_cpu = 0, every_line_cpu = 0;
  int pairs = 0, every_line_runs = 0;
  double plain_cpu = 0, log_cpu = 0;  // quiet, without and with the account
  int log_pairs = 0;
  double grid_cpu = 0, dense_cpu = 0;  // quiet, without and with the dense packer
  int dense_pairs = 0;
  int grid_found = 0, dense_found = 0;
  double per_carton_grid = 0, per_carton_dense = 0;
  int per_carton_runs = 0, per_carton_cartons = 0, per_carton_dense_found = 0;
} search_totals;

// One search per call: without a window (`ui` quiet) or with the counter
// window; answers the thread's CPU seconds it took.
double TimedSearch(packing::CartonList& cartons, packing::SearchUi& ui, packing::PackGrid& grid,
                   packing::SearchLog* log = nullptr, bool dense = false) {
  Ship(dense);
  const double t0 = ThreadCpuSeconds();
  const bool found = packing::SearchOuterCarton(cartons, ui, grid, log);
  const double t = ThreadCpuSeconds() - t0;
  if (dense && (!found || packing::SkickaBuf.prec == 0)) {
    std::fprintf(stderr, "the search with the dense packer found nothing\n");
  }
  return t;
}

// The search with and without the counter window, alternating within each
// iteration so that both see the same machine load.
void BM_SearchWindowShare(benchmark::State& state) {
  packing::CartonList cartons = Register();
  auto grid = std::make_unique<packing::PackGrid>();
  QWidget owner;
  owner.resize(800, 600);
  owner.show();
  registers::CounterSearchUi counter(&owner, nullptr);
  packing::NullSearchUi quiet;
  for (auto _ : state) {
    search_totals.quiet_cpu += TimedSearch(cartons, quiet, *grid);
    search_totals.window_cpu += TimedSearch(cartons, counter, *grid);
    ++search_totals.pairs;
  }
  state.counters["found"] = packing::SkickaBuf.prec;
  state.counters["quiet_ms"] = 1e3 * search_totals.quiet_cpu / search_totals.pairs;
  state.counters["window_ms"] = 1e3 * search_totals.window_cpu / search_totals.pairs;
}

// The search without a window, keeping its account (why each smaller carton
// would not do) or not, alternating within each iteration.
void BM_SearchLogShare(benchmark::State& state) {
  packing::CartonList cartons = Register();
  auto grid = std::make_unique<packing::PackGrid>();
  packing::NullSearchUi quiet;
  packing::SearchLog log;
  for (auto _ : state) {
    search_totals.plain_cpu += TimedSearch(cartons, quiet, *grid);
    search_totals.log_cpu += TimedSearch(cartons, quiet, *grid, &log);
    ++search_totals.log_pairs;
  }
  state.counters["cartons_in_account"] = static_cast<double>(log.cartons.size());
}

// The search without a window, with the grid trial only and with the dense
// packer as well, alternating within each iteration.
void BM_SearchDenseShare(benchmark::State& state) {
  packing::CartonList cartons = Register();
  auto grid = std::make_unique<packing::PackGrid>();
  packing::NullSearchUi quiet;
  for (auto _ : state) {
    search_totals.grid_cpu += TimedSearch(cartons, quiet, *grid, nullptr, false);
    search_totals.grid_found = packing::SkickaBuf.prec;
    search_totals.dense_cpu += TimedSearch(cartons, quiet, *grid, nullptr, true);
    search_totals.dense_found = packing::SkickaBuf.prec;
    ++search_totals.dense_pairs;
  }
  state.counters["grid_found"] = search_totals.grid_found;
  state.counters["dense_found"] = search_totals.dense_found;
}

// Every carton of the register large enough by volume, each packed as the
// search packs a candidate: the six grid trials with their layout at real
// size, against the dense packer alone; a search that finds nothing pays
// both for every candidate.
void BM_PerCartonDenseShare(benchmark::State& state) {
  packing::CartonList cartons = Register();
  Ship();
  std::vector<packing::PackItem> items;
  std::int64_t need = 0;
  for (int i = 0; i < 11; ++i) {
    const auto& e = packing::SkickaBuf.pakets[i];
    const auto& p = *cartons.records[static_cast<std::size_t>(e.prec - 1)];
    packing::PackItem it;
    it.namn = p.pnamn;
    it.box = p.box;
    it.antal = static_cast<std::int16_t>(e.antal);
    items.push_back(it);
    need += packing::CubicCm(p.box) * e.antal;
  }
  std::vector<packing::PaketRec> candidates;
  for (const auto& r : cartons.records) {
    if (r && packing::CubicCm(r->box) >= need) candidates.push_back(*r);
  }
  auto grid = std::make_unique<packing::PackGrid>();
  packing::Packer packer;
  packing::NullProgress quiet;
  for (auto _ : state) {
    const double t0 = ThreadCpuSeconds();
    for (const packing::PaketRec& outer : candidates) {
      for (int g = 1; g <= 6; ++g) {
        if (packer.PackTrial(items, g, packing::kOrientOrders[static_cast<std::size_t>(g - 1)],
                             outer, *grid, quiet)) {
          std::span<packing::PlacedBox> boxes(grid->placement_slots.data(), grid->placed);
          if (packing::RealisePlacements(outer.box, items, boxes)) break;
        }
      }
    }
    const double t1 = ThreadCpuSeconds();
    int found = 0;
    for (const packing::PaketRec& outer : candidates) {
      packing::DenseResult packed;
      found += packing::DensePack(items, outer.box, quiet, &packed);
    }
    const double t2 = ThreadCpuSeconds();
    search_totals.per_carton_grid += t1 - t0;
    search_totals.per_carton_dense += t2 - t1;
    search_totals.per_carton_cartons = static_cast<int>(candidates.size());
    search_totals.per_carton_dense_found = found;
    ++search_totals.per_carton_runs;
  }
}

// The search over 1999 cartons with the shipment's default settings (the
// dense packer where the grid trial finds no sound packing) on one thread and
// on all cores, alternating within each iteration, timed by the wall clock.
// Both must choose the same carton. The machine is shared, and a pair that
// another program interrupts is far off the rest: the line printed gives the
// median of each side (and their means).
struct ParallelTotals {
  std::vector<double> one_thread, all_cores;  // wall-clock seconds, run by run
  int threads = 0;
  std::int32_t found = 0;
} parallel_totals;

double WallSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n == 0 ? 0.0 : n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double Mean(const std::vector<double>& v) {
  double sum = 0;
  for (const double x : v) sum += x;
  return v.empty() ? 0.0 : sum / static_cast<double>(v.size());
}

void BM_SearchParallel(benchmark::State& state) {
  packing::CartonList cartons = Register();
  auto grid = std::make_unique<packing::PackGrid>();
  packing::NullSearchUi quiet;
  ParallelTotals& t = parallel_totals;
  t.threads = static_cast<int>(std::thread::hardware_concurrency());
  auto timed = [&](int threads) {
    Ship(true);
    const double t0 = WallSeconds();
    packing::SearchOuterCarton(cartons, quiet, *grid, nullptr, threads);
    return WallSeconds() - t0;
  };
  for (auto _ : state) {
    t.one_thread.push_back(timed(1));
    const std::int32_t alone = packing::SkickaBuf.prec;
    t.all_cores.push_back(timed(packing::kAllCores));
    t.found = packing::SkickaBuf.prec;
    if (alone != t.found || t.found == 0) {
      state.SkipWithError("the search on all cores chose another carton");
      break;
    }
  }
  state.counters["found"] = t.found;
}

// The same search with the window repainted and events processed on every
// line (the counter's refresh interval set to 0).
void BM_SearchEveryLine(benchmark::State& state) {
  packing::CartonList cartons = Register();
  auto grid = std::make_unique<packing::PackGrid>();
  QWidget owner;
  owner.resize(800, 600);
  owner.show();
  registers::CounterSearchUi counter(&owner, nullptr);
  const int refreshMs = registers::CounterRefreshMs;
  registers::CounterRefreshMs = 0;
  for (auto _ : state) {
    search_totals.every_line_cpu += TimedSearch(cartons, counter, *grid);
    ++search_totals.every_line_runs;
  }
  registers::CounterRefreshMs = refreshMs;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  platform::QtHost qtHost;
  platform::SetHost(&qtHost);

  static const std::vector<Workload> workloads = Workloads();
  for (const Workload& w : workloads) {
    benchmark::RegisterBenchmark((std::string("trial/") + w.name).c_str(), BM_TrialPair, w)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2.0);
  }
  benchmark::RegisterBenchmark("search/1999/quiet_and_window", BM_SearchWindowShare)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(8);
  benchmark::RegisterBenchmark("search/1999/without_and_with_account", BM_SearchLogShare)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(8);
  benchmark::RegisterBenchmark("search/1999/grid_and_dense", BM_SearchDenseShare)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(8);
  benchmark::RegisterBenchmark("search/1999/every_candidate_grid_and_dense", BM_PerCartonDenseShare)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(2);
  benchmark::RegisterBenchmark("search/1999/parallel", BM_SearchParallel)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Iterations(30);
  benchmark::RegisterBenchmark("search/1999/window_every_line", BM_SearchEveryLine)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1);

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();

  std::printf("\n");
  for (const Workload& w : workloads) {
    const auto it = trial_totals.find(w.name);
    if (it == trial_totals.end() || it->second.plain_runs == 0) continue;
    const PairTotals& t = it->second;
    const double plain = t.plain / static_cast<double>(t.plain_runs);
    const double fast = t.fast / static_cast<double>(t.fast_runs);
    std::printf("trial %-6s plain %9.1f us, fast %8.1f us: plain / fast = %6.1f\n", w.name,
                1e6 * plain, 1e6 * fast, plain / fast);
  }
  const ParallelTotals& pt = parallel_totals;
  if (!pt.all_cores.empty()) {
    const double one = Median(pt.one_thread), all = Median(pt.all_cores);
    std::printf(
        "search over 1999 cartons: one thread %.1f ms, all cores %.1f ms: speed-up %.2f"
        " (%d threads, carton %d, wall clock, medians of %zu pairs; means %.1f and %.1f ms)\n",
        1e3 * one, 1e3 * all, one / all, pt.threads, pt.found, pt.all_cores.size(),
        1e3 * Mean(pt.one_thread), 1e3 * Mean(pt.all_cores));
  }
  const SearchTotals& st = search_totals;
  if (st.pairs > 0) {
    const double quiet = st.quiet_cpu / st.pairs, window = st.window_cpu / st.pairs;
    std::printf(
        "search over 1999 cartons: %.0f ms without a window, %.0f ms with the counter window"
        " (CPU, %d pairs): the window costs %.1f %% of the search time\n",
        1e3 * quiet, 1e3 * window, st.pairs, 100.0 * (window - quiet) / window);
    if (st.every_line_runs > 0) {
      std::printf("  the window refreshed on every line: %.1f times the search time\n",
                  st.every_line_cpu / st.every_line_runs / quiet);
    }
  }
  if (st.log_pairs > 0) {
    std::printf(
        "search over 1999 cartons: %.0f ms without the account, %.0f ms keeping it (CPU, %d "
        "pairs): without / with = %.3f\n",
        1e3 * st.plain_cpu / st.log_pairs, 1e3 * st.log_cpu / st.log_pairs, st.log_pairs,
        st.plain_cpu / st.log_cpu);
  }
  if (st.dense_pairs > 0) {
    std::printf(
        "search over 1999 cartons: %.0f ms with the grid trial only (carton %d), %.0f ms with the "
        "dense packer as well (carton %d) (CPU, %d pairs): dense / grid = %.2f (at most 3)\n",
        1e3 * st.grid_cpu / st.dense_pairs, st.grid_found, 1e3 * st.dense_cpu / st.dense_pairs,
        st.dense_found, st.dense_pairs, st.dense_cpu / st.grid_cpu);
  }
  if (st.per_carton_runs > 0) {
    std::printf(
        "every one of the %d candidates: grid trials and layout %.0f ms, dense packer %.0f ms "
        "(dense packs %d): dense / grid = %.2f\n",
        st.per_carton_cartons, 1e3 * st.per_carton_grid / st.per_carton_runs,
        1e3 * st.per_carton_dense / st.per_carton_runs, st.per_carton_dense_found,
        st.per_carton_dense / st.per_carton_grid);
  }
  platform::SetHost(nullptr);
  return 0;
}
