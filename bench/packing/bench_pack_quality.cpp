// How well the outer-carton search packs, on generated shipments (a fixed
// seed): a register of 196 cartons and 60 shipments of inner cartons taken
// from it. For each shipment three searches:
//   unchecked  the first carton in which a grid trial places every box, as
//              the search chose before it laid trials out at real size;
//   grid       the search with the grid trial only ("tät packning" off);
//   dense      the search with the dense packer as well (the default).
// It prints how many unchecked answers cannot be laid out at real size with
// every box standing on the floor or on at least half of its base, the
// total volume chosen by the grid and dense searches, the share of the dense
// search's answers found by each method, and the CPU time of both searches.
// Every packing the two searches return is checked independently
// (tests/packing/packing_checker.h); a packing that does not hold is printed
// and makes the exit status 1.
//
//   bench_pack_quality [--cases FILE] [--seed N] [--shipments N]
//
// --cases writes the register, the shipments and the three answers as JSON,
// for comparing with another packer (bench/compare). These searches look for
// a single carton only (as a split is never offered to them).
//
// Then oversize orders: orders from the same register that no single carton
// holds (1.2 to 6 times the largest carton's volume, five to twelve kinds of
// box), split by the search with its defaults (the dense packer, no cap on
// parcels). It prints the parcels and the outer volume of each and in all,
// the CPU time, and the time of one order of 1000 boxes; every split is
// checked (tests/packing/split_check.h). --split-cases FILE writes the
// register, those orders and the search's parcels as JSON
// (bench/compare/split.sh).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/text.h"
#include "bench_boxes.h"
#include "packing/realise.h"
#include "packing/search.h"
#include "packing/trial.h"
#include "packing_checker.h"
#include "split_check.h"

namespace {

struct Carton {
  int rec, l, w, h;
};
struct Entry {
  int rec, count;
};

double CpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

using bench_boxes::Box;

// A register as a dispatch desk might keep it: a few flat and long cartons,
// most of them between 10 and 80 cm a side, some large ones.
std::vector<Carton> MakeRegister(std::mt19937& rng, int n) {
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  std::vector<Carton> out;
  for (int r = 1; r <= n; ++r) {
    int l = 0, w = 0, h = 0;
    switch (pick(0, 9)) {
      case 0:  // flat
        l = pick(20, 80), w = pick(15, 60), h = pick(3, 10);
        break;
      case 1:  // long
        l = pick(60, 120), w = pick(5, 20), h = pick(5, 20);
        break;
      case 2:
      case 3:
      case 4:  // large
        l = pick(50, 120), w = pick(40, 80), h = pick(30, 80);
        break;
      default:
        l = pick(10, 80), w = pick(10, 60), h = pick(8, 50);
        break;
    }
    out.push_back({r, l, w, h});
  }
  return out;
}

// A shipment: one to four kinds of inner carton no longer than 45 cm, one to
// eight of each.
std::vector<Entry> MakeShipment(std::mt19937& rng, const std::vector<Carton>& reg) {
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  std::vector<Entry> out;
  const int kinds = pick(1, 4);
  while (static_cast<int>(out.size()) < kinds) {
    const Carton& c = reg[static_cast<std::size_t>(pick(0, static_cast<int>(reg.size()) - 1))];
    if (std::max({c.l, c.w, c.h}) > 45) continue;
    bool twice = false;
    for (const Entry& e : out) twice = twice || e.rec == c.rec;
    if (!twice) out.push_back({c.rec, pick(1, 8)});
  }
  return out;
}

struct Answer {
  int rec = 0;
  double volume = 0;
  packing::PackMethod method = packing::PackMethod::kGrid;
  bool sound = true;  // unchecked: the grid's arrangement holds at real size, every box standing
};

void Ship(const std::vector<Entry>& entries, bool dense) {
  std::memset(&packing::SkickaBuf, 0, sizeof packing::SkickaBuf);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    packing::SkickaBuf.pakets[i] = {entries[i].rec, entries[i].count};
  }
  packing::SetDensePacking(packing::SkickaBuf, dense);
}

// The search as it chose before trials were laid out at real size: the
// candidates in its order, the six orders each, the first trial that places
// every box.
Answer Unchecked(const std::vector<Entry>& entries, packing::CartonList& reg,
                 packing::PackGrid& grid) {
  std::vector<packing::PackItem> items;
  std::int64_t need = 0;
  for (const Entry& e : entries) {
    const auto& p = *reg.records[static_cast<std::size_t>(e.rec - 1)];
    packing::PackItem it;
    it.namn = p.pnamn;
    it.box = p.box;
    it.antal = static_cast<std::int16_t>(e.count);
    items.push_back(it);
    need += packing::CubicCm(p.box) * e.count;
  }
  std::vector<std::pair<double, int>> cands;
  for (std::size_t r = 1; r <= reg.records.size(); ++r) {
    const auto& p = *reg.records[r - 1];
    if (packing::CubicCm(p.box) >= need) cands.push_back({p.box.volume, -static_cast<int>(r)});
  }
  std::sort(cands.begin(), cands.end());
  packing::Packer packer;
  packing::NullProgress quiet;
  for (const auto& [volume, neg] : cands) {
    const auto& outer = *reg.records[static_cast<std::size_t>(-neg - 1)];
    for (int g = 1; g <= 6; ++g) {
      if (packer.PackTrial(items, g, packing::kOrientOrders[static_cast<std::size_t>(g - 1)], outer,
                           grid, quiet)) {
        Answer a{-neg, volume, packing::PackMethod::kGrid, true};
        std::span<packing::PlacedBox> boxes(grid.placement_slots.data(), grid.placed);
        a.sound = packing::RealisePlacements(outer.box, items, boxes);
        return a;
      }
    }
  }
  return {};
}

int failures = 0;

Answer Search(const std::vector<Entry>& entries, bool dense, packing::CartonList& reg,
              packing::PackGrid& grid, double* cpu) {
  Ship(entries, dense);
  packing::NullSearchUi quiet;
  packing::SearchLog log;
  const double t0 = CpuSeconds();
  const bool found =
      packing::SearchOuterCarton(reg, quiet, grid, &log, packing::kAllCores, /*max_parcels=*/1);
  *cpu += CpuSeconds() - t0;
  if (!found) return {};
  Answer a{packing::SkickaBuf.prec, packing::PaketBuf.box.volume, log.cartons.back().method, true};
  const std::string fault =
      packing_test::CheckPacking(packing::PaketBuf.box, log.items, grid.placements());
  if (!fault.empty()) {
    ++failures;
    std::printf("  packing does not hold (%s search, carton %d): %s\n", dense ? "dense" : "grid",
                a.rec, fault.c_str());
  }
  return a;
}

// An order that no single carton of the register holds: `kinds` kinds of
// box no longer than 45 cm, their counts raised in turn until the boxes
// together have `factor` times the largest carton's volume.
std::vector<Entry> MakeOversize(std::mt19937& rng, const std::vector<Carton>& reg, int kinds,
                                double factor) {
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  std::int64_t largest = 0;
  for (const Carton& c : reg)
    largest = std::max<std::int64_t>(largest, std::int64_t{c.l} * c.w * c.h);
  std::vector<Entry> out;
  while (static_cast<int>(out.size()) < kinds) {
    const Carton& c = reg[static_cast<std::size_t>(pick(0, static_cast<int>(reg.size()) - 1))];
    if (std::max({c.l, c.w, c.h}) > 45) continue;
    bool twice = false;
    for (const Entry& e : out) twice = twice || e.rec == c.rec;
    if (!twice) out.push_back({c.rec, 0});
  }
  std::int64_t cc = 0;
  const auto want = static_cast<std::int64_t>(factor * static_cast<double>(largest));
  while (cc < want) {
    Entry& e = out[static_cast<std::size_t>(pick(0, kinds - 1))];
    const Carton& c = reg[static_cast<std::size_t>(e.rec - 1)];
    const int more = pick(1, 4);
    e.count += more;
    cc += std::int64_t{c.l} * c.w * c.h * more;
  }
  std::erase_if(out, [](const Entry& e) { return e.count == 0; });
  return out;
}

struct SplitAnswer {
  std::vector<int> recs;  // the parcels' cartons
  double volume = 0;      // litres, the parcels' outer volumes together
  double cpu = 0;
};

SplitAnswer Split(const std::vector<Entry>& entries, packing::CartonList& reg,
                  packing::PackGrid& grid) {
  Ship(entries, true);
  packing::NullSearchUi quiet;
  packing::SearchLog log;
  const double t0 = CpuSeconds();
  const bool found = packing::SearchOuterCarton(reg, quiet, grid, &log);
  SplitAnswer a;
  a.cpu = CpuSeconds() - t0;
  if (!found) return a;
  if (log.parcels.empty()) {  // one carton held it after all
    a.recs = {packing::SkickaBuf.prec};
    a.volume = packing::PaketBuf.box.volume;
    return a;
  }
  for (const packing::Parcel& p : log.parcels) {
    a.recs.push_back(p.rec);
    a.volume += p.carton.box.volume;
  }
  const std::string fault = packing_test::CheckSplit(log);
  if (!fault.empty()) {
    ++failures;
    std::printf("  split does not hold: %s\n", fault.c_str());
  }
  return a;
}

}  // namespace

int main(int argc, char** argv) {
  const char* casesPath = nullptr;
  const char* splitPath = nullptr;
  unsigned seed = 18;
  int shipments = 60;
  for (int i = 1; i < argc; ++i) {
    const std::string opt = argv[i];
    if (opt == "--cases" && i + 1 < argc) {
      casesPath = argv[++i];
    } else if (opt == "--split-cases" && i + 1 < argc) {
      splitPath = argv[++i];
    } else if (opt == "--seed" && i + 1 < argc) {
      seed = static_cast<unsigned>(std::stoul(argv[++i]));
    } else if (opt == "--shipments" && i + 1 < argc) {
      shipments = std::stoi(argv[++i]);
    } else {
      std::fprintf(stderr,
                   "usage: bench_pack_quality [--cases FILE] [--split-cases FILE] [--seed N] "
                   "[--shipments N]\n");
      return 2;
    }
  }
  std::mt19937 rng(seed);
  const std::vector<Carton> cartons = MakeRegister(rng, 196);
  packing::CartonList reg;
  for (const Carton& c : cartons) {
    packing::PaketRec p;
    std::memset(&p, 0, sizeof p);
    p.pnamn = "k" + std::to_string(c.rec);
    p.box = Box(c.l, c.w, c.h);
    reg.Put(c.rec, p);
  }
  auto grid = std::make_unique<packing::PackGrid>();

  struct Row {
    std::vector<Entry> entries;
    Answer unchecked, grid, dense;
  };
  std::vector<Row> rows;
  double gridCpu = 0, denseCpu = 0;
  for (int s = 0; s < shipments; ++s) {
    Row row;
    row.entries = MakeShipment(rng, cartons);
    row.unchecked = Unchecked(row.entries, reg, *grid);
    row.grid = Search(row.entries, false, reg, *grid, &gridCpu);
    row.dense = Search(row.entries, true, reg, *grid, &denseCpu);
    rows.push_back(row);
  }

  int uncheckedFound = 0, uncheckedUnsound = 0, gridFound = 0, denseFound = 0, byDense = 0;
  int both = 0, smaller = 0;
  double gridVolume = 0, denseVolume = 0;
  for (const Row& r : rows) {
    uncheckedFound += r.unchecked.rec != 0;
    uncheckedUnsound += r.unchecked.rec != 0 && !r.unchecked.sound;
    gridFound += r.grid.rec != 0;
    denseFound += r.dense.rec != 0;
    byDense += r.dense.rec != 0 && r.dense.method == packing::PackMethod::kDense;
    if (r.grid.rec != 0 && r.dense.rec != 0) {
      ++both;
      gridVolume += r.grid.volume;
      denseVolume += r.dense.volume;
      smaller += r.dense.volume < r.grid.volume;
    }
  }
  std::printf("%d shipments, %zu cartons, seed %u\n", shipments, cartons.size(), seed);
  std::printf(
      "unchecked grid trials: %d found, %d of them cannot be laid out at real size with every "
      "box standing\n",
      uncheckedFound, uncheckedUnsound);
  std::printf("grid search:  %d found\n", gridFound);
  std::printf("dense search: %d found, %d by the grid trial, %d by the dense packer (%.0f %%)\n",
              denseFound, denseFound - byDense, byDense,
              denseFound > 0 ? 100.0 * byDense / denseFound : 0.0);
  std::printf(
      "total volume over the %d shipments both found: grid %.1f L, dense %.1f L (%.1f %%); "
      "dense smaller in %d\n",
      both, gridVolume, denseVolume, gridVolume > 0 ? 100.0 * denseVolume / gridVolume : 0.0,
      smaller);
  std::printf("CPU time of the searches: grid %.3f s, dense %.3f s (dense / grid = %.2f)\n",
              gridCpu, denseCpu, gridCpu > 0 ? denseCpu / gridCpu : 0.0);
  std::printf("packings checked: %d that do not hold\n", failures);

  // The same shipments with weights and rules: every carton weighs 150 g and
  // 40 g a litre, a third of them carry at most 4 to 30 kg, the shipments'
  // cartons weigh 0.2 to 6 kg and a quarter of the cartons up to 45 cm stand
  // upright ("denna sida upp"). The dense search, as the dialog runs it; the
  // checker also demands that every upright box stands on its base.
  {
    std::mt19937 rules(seed + 1);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rules); };
    packing::CartonList weighed;
    int limited = 0, upright = 0;
    for (const Carton& c : cartons) {
      packing::PaketRec p = *reg.records[static_cast<std::size_t>(c.rec - 1)];
      const bool inner = std::max({c.l, c.w, c.h}) <= 45;
      p.vikt = inner ? pick(200, 6000) : 150 + static_cast<int>(40 * p.box.volume);
      if (pick(0, 2) == 0) p.maxlast = pick(4, 30) * 1000, ++limited;
      if (inner && pick(0, 3) == 0) p.flaggor = packing::kFlagUpright, ++upright;
      weighed.Put(c.rec, p);
    }
    const int failuresBefore = failures;
    int found = 0, same = 0, larger = 0, both = 0;
    double cpu = 0, plainVolume = 0, rulesVolume = 0, gross = 0;
    for (const Row& r : rows) {
      const Answer a = Search(r.entries, true, weighed, *grid, &cpu);
      if (a.rec == 0) continue;
      ++found;
      gross += packing::SkickaBuf.bruttovikt / 1000.0;
      if (r.dense.rec == 0) continue;
      ++both;
      plainVolume += r.dense.volume;
      rulesVolume += a.volume;
      (a.rec == r.dense.rec ? same : larger)++;
    }
    std::printf("with weights and rules (%d cartons with a load limit, %d upright):\n", limited,
                upright);
    std::printf("  dense search: %d found, mean gross weight %.1f kg\n", found,
                found > 0 ? gross / found : 0.0);
    std::printf(
        "  of the %d found with and without rules: the same carton in %d, another in %d; "
        "volume %.1f L against %.1f L (%.1f %%)\n",
        both, same, larger, rulesVolume, plainVolume,
        plainVolume > 0 ? 100.0 * rulesVolume / plainVolume : 0.0);
    std::printf("  CPU time %.3f s (against %.3f s without rules)\n", cpu, denseCpu);
    std::printf("  packings checked: %d that do not hold\n", failures - failuresBefore);
  }

  if (casesPath != nullptr) {
    std::ofstream out(casesPath);
    out << "{\"cartons\": [";
    for (std::size_t i = 0; i < cartons.size(); ++i) {
      const Carton& c = cartons[i];
      out << (i ? ", " : "") << "{\"rec\": " << c.rec << ", \"len\": " << c.l
          << ", \"width\": " << c.w << ", \"height\": " << c.h << "}";
    }
    out << "],\n \"shipments\": [";
    for (std::size_t s = 0; s < rows.size(); ++s) {
      const Row& r = rows[s];
      out << (s ? ",\n  " : "\n  ") << "{\"items\": [";
      for (std::size_t e = 0; e < r.entries.size(); ++e) {
        out << (e ? ", " : "") << "{\"rec\": " << r.entries[e].rec
            << ", \"count\": " << r.entries[e].count << "}";
      }
      out << "], \"unchecked\": " << r.unchecked.rec
          << ", \"unchecked_sound\": " << (r.unchecked.sound ? "true" : "false")
          << ", \"grid\": " << r.grid.rec << ", \"dense\": " << r.dense.rec << ", \"method\": \""
          << (r.dense.method == packing::PackMethod::kDense ? "dense" : "grid") << "\"}";
    }
    out << "]}\n";
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", casesPath);
      return 2;
    }
  }

  // Oversize orders, split.
  {
    std::mt19937 big(seed + 2);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(big); };
    struct SplitRow {
      std::vector<Entry> entries;
      SplitAnswer answer;
      int boxes = 0;
    };
    std::vector<SplitRow> splits;
    const int failuresBefore = failures;
    double cpu = 0, worst = 0, volume = 0;
    int parcels = 0, none = 0;
    std::printf("oversize orders, split (dense packer, no cap):\n");
    for (int s = 0; s < 20; ++s) {
      SplitRow row;
      row.entries = MakeOversize(big, cartons, pick(5, 12), 1.2 + 0.25 * pick(0, 19));
      for (const Entry& e : row.entries) row.boxes += e.count;
      row.answer = Split(row.entries, reg, *grid);
      cpu += row.answer.cpu;
      worst = std::max(worst, row.answer.cpu);
      if (row.answer.recs.empty()) {
        ++none;
      } else {
        parcels += static_cast<int>(row.answer.recs.size());
        volume += row.answer.volume;
      }
      std::printf("  order %2d: %3d boxes, %2zu parcels, %7.1f L, %.2f s\n", s + 1, row.boxes,
                  row.answer.recs.size(), row.answer.volume, row.answer.cpu);
      splits.push_back(std::move(row));
    }
    std::printf(
        "  in all: %d parcels, %.1f L, %d orders without a split; CPU %.2f s, at most "
        "%.2f s an order\n",
        parcels, volume, none, cpu, worst);
    // One order of 1000 boxes of the kinds of an oversize order.
    std::vector<Entry> thousand = MakeOversize(big, cartons, 10, 1.2);
    for (std::size_t k = 0; k < thousand.size(); ++k) {
      thousand[k].count =
          static_cast<int>(1000 / thousand.size() + (k < 1000 % thousand.size() ? 1 : 0));
    }
    const SplitAnswer t = Split(thousand, reg, *grid);
    std::printf("  an order of 1000 boxes: %zu parcels, %.1f L, %.2f s CPU\n", t.recs.size(),
                t.volume, t.cpu);
    std::printf("  splits checked: %d that do not hold\n", failures - failuresBefore);

    if (splitPath != nullptr) {
      std::ofstream out(splitPath);
      out << "{\"cartons\": [";
      for (std::size_t i = 0; i < cartons.size(); ++i) {
        const Carton& c = cartons[i];
        out << (i ? ", " : "") << "{\"rec\": " << c.rec << ", \"len\": " << c.l
            << ", \"width\": " << c.w << ", \"height\": " << c.h << "}";
      }
      out << "],\n \"orders\": [";
      for (std::size_t s = 0; s < splits.size(); ++s) {
        const SplitRow& r = splits[s];
        out << (s ? ",\n  " : "\n  ") << "{\"items\": [";
        for (std::size_t e = 0; e < r.entries.size(); ++e) {
          out << (e ? ", " : "") << "{\"rec\": " << r.entries[e].rec
              << ", \"count\": " << r.entries[e].count << "}";
        }
        out << "], \"parcels\": [";
        for (std::size_t k = 0; k < r.answer.recs.size(); ++k) {
          out << (k ? ", " : "") << r.answer.recs[k];
        }
        out << "], \"cpu\": " << r.answer.cpu << "}";
      }
      out << "]}\n";
      if (!out) {
        std::fprintf(stderr, "cannot write %s\n", splitPath);
        return 2;
      }
    }
  }
  return failures == 0 ? 0 : 1;
}
