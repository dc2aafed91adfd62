#include "packing/search.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <exception>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/dates.h"
#include "base/messages.h"
#include "base/text.h"
#include "packing/dense.h"
#include "packing/lookahead.h"
#include "packing/realise.h"
#include "packing/split_detail.h"

namespace packing {

namespace {

// Texts of the search (Windows-1252).
constexpr std::string_view kLineItems = "V\xE4nta! Ber\xE4knar innerkartonger..";
constexpr std::string_view kLineCandidates = "V\xE4nta! S\xF6ker Paketkartong..";
constexpr std::string_view kNotFound = "Kan ej finna n\xE5gon Paketkartong stor nog i registret!";
constexpr std::string_view kNoMemory = "Minnesbrist vid variabeltilldelning!";

constexpr std::int64_t kMax64 = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin64 = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax32 = std::numeric_limits<std::int32_t>::max();

std::int64_t SatMul(std::int64_t a, std::int64_t b) {
  std::int64_t r;
  if (__builtin_mul_overflow(a, b, &r)) return ((a < 0) != (b < 0)) ? kMin64 : kMax64;
  return r;
}
std::int64_t SatAdd(std::int64_t a, std::int64_t b) {
  std::int64_t r;
  if (__builtin_add_overflow(a, b, &r)) return b < 0 ? kMin64 : kMax64;
  return r;
}

struct Candidate {
  std::int32_t rec = 0;
  double volume = 0;
  int snapshot = 0;  // its record as read then, when the trials run ahead
};

std::string Quoted(std::string_view s) {
  std::string out = "\"";
  out += s;
  out += '"';
  return out;
}

std::string AntalLine(std::int64_t n, std::int64_t of) {
  return "Antal:" + shell::IntRight(n, 4) + "[" + shell::IntRight(of, 4) + "]";
}

// Air of a candidate. Candidates are chosen on whole cubic centimetres, so a
// candidate's true air is never below zero; a negative difference of the
// litre doubles is their rounding and reads as 0.
double Air(double volume, double sum) {
  const double air = volume - sum;
  return air < 0 ? 0.0 : air;
}

// What the trials of one candidate read, all of it prepared on the main
// thread: the trials read no global state, so they may run on any thread.
struct CandidateJob {
  int pos = 0;    // its place among the candidates, 1-based
  int count = 0;  // the candidates
  std::int32_t rec = 0;
  const PaketRec* carton = nullptr;  // its record as read from the register
  std::span<const PackItem> items;
  double sum = 0.0;        // the items' litres
  bool dense = false;      // the shipment asks for the dense packer
  bool cancelled = false;  // an earlier candidate's trials saw the cancel
  bool keep_log = false;
  std::int32_t log_total = 0;  // SearchLog::total
};

struct CandidateOutcome {
  bool ok = false;         // a sound packing was found; the grid holds it
  bool cancelled = false;  // job.cancelled, or these trials saw the cancel
  CartonVerdict verdict;
};

// The trials of one candidate: the grid trial in up to six orientation
// orders, each that places every box checked at real size, then, where none
// holds and the shipment asks for it, the dense packer. Writes its progress
// lines, and asks the abort flag, through `progress` only, and leaves the
// packing found in `grid`, cells and placements; when none holds, the last
// trial's placements only (the cells as they were: DrawPlacements). Its
// course and outcome depend on nothing but `job` and the answers `progress`
// gives.
CandidateOutcome TryCandidate(const CandidateJob& job, Packer& packer, PackGrid& grid,
                              Progress& progress) {
  const PaketRec& carton = *job.carton;
  const double air = Air(carton.box.volume, job.sum);
  progress.SetCounterLine(3, "Testar Paket " + shell::IntRight(job.pos, 3) + " [" +
                                 shell::IntRight(job.count, 3) + "]" + " PackProv " +
                                 Quoted(carton.pnamn) + " luft " + shell::RealZero2(air, 0));
  CandidateOutcome out;
  bool& ok = out.ok;
  bool& cancelled = out.cancelled;
  cancelled = job.cancelled;
  CartonVerdict& verdict = out.verdict;
  verdict = {job.rec, carton.pnamn, carton.box, Verdict::kNoFit, -1, 0, 0};
  const std::span<const PackItem> used = job.items;
  // The trials record their placements only; the cells are drawn once, for
  // the packing kept (or the last trial's when none holds).
  const bool drew = packer.cells();
  packer.set_cells(false);
  packer.ForgetShared();
  for (int g = 1; g <= 6 && !ok; ++g) {
    const bool fits = packer.PackTrialShared(used, g, carton, grid, progress);
    const std::span<PlacedBox> boxes(grid.placement_slots.data(), grid.placed);
    ok = fits && RealisePlacements(carton.box, used, boxes);
    // A trial that failed with no box unplaced was cancelled.
    if (!fits && grid.unplaced_item == 0) cancelled = true;
    if (job.keep_log) {
      if (!fits && grid.unplaced_item == 0) verdict.verdict = Verdict::kAborted;
      auto placed = static_cast<std::int32_t>(grid.placed);
      std::int16_t unplaced = grid.unplaced_item;
      if (fits && !ok) {
        // Placed in the grid, but not at real size: the boxes that could
        // be, and the first that could not.
        ++verdict.refused;
        const std::size_t sound = RealisablePrefix(carton.box, used, boxes);
        placed = static_cast<std::int32_t>(sound);
        unplaced = sound < boxes.size() ? boxes[sound].item : std::int16_t{0};
      }
      if (placed > verdict.placed) {
        verdict.placed = placed;
        verdict.unplaced_item = unplaced;
      }
    }
  }
  packer.set_cells(drew);
  const bool gridOk = ok;
  if (!ok && job.dense && !cancelled) {
    progress.SetCounterLine(3, "Testar Paket " + shell::IntRight(job.pos, 3) + " [" +
                                   shell::IntRight(job.count, 3) + "]" + " T\xE4tPack " +
                                   Quoted(carton.pnamn) + " luft " + shell::RealZero2(air, 0));
    DenseResult packed;
    ok = DensePack(used, carton.box, progress, &packed);
    if (packed.aborted) cancelled = true;
    if (ok) {
      RasteriseInto(carton.box, packed.boxes, grid);
      verdict.method = PackMethod::kDense;
      progress.SetCounterLine(4, "T\xE4t packning fann plats f\xF6r alla " +
                                     std::to_string(packed.boxes.size()) + " kartonger");
    }
    if (job.keep_log) {
      if (packed.aborted) verdict.verdict = Verdict::kAborted;
      if (packed.placed > verdict.placed) {
        verdict.placed = packed.placed;
        verdict.unplaced_item = packed.unplaced_item;
      }
    }
  }
  // The dense packer's packing is drawn where it is found; a failed
  // candidate's cells are drawn by the search, once it knows no carton holds
  // the shipment (SearchOuterCarton).
  if (gridOk) DrawPlacements(grid);
  if (job.keep_log) {
    if (ok) verdict.verdict = Verdict::kChosen;
    verdict.total = job.log_total;
  }
  return out;
}

// The candidates' trials run ahead of the search on worker threads
// (packing/lookahead.h). Each worker has its own Packer and grid; a
// candidate that finds a packing hands its grid over with its outcome, so
// that the search need not run it again for the picture.
class TrialsAhead {
 public:
  // Jobs 0..n-1 are the candidates in the search's order; they and what
  // they point to must stay as they are while the pool runs.
  TrialsAhead(int threads, const std::vector<CandidateJob>& jobs)
      : jobs_(jobs),
        outcomes_(jobs.size()),
        grids_(jobs.size()),
        pool_(threads, static_cast<int>(jobs.size()), 4 * threads,
              [this](int index, int worker, Progress& progress) { Run(index, worker, progress); }) {
  }

  TrialPool& pool() { return pool_; }
  CandidateOutcome& outcome(int index) { return outcomes_[static_cast<std::size_t>(index)]; }
  std::unique_ptr<PackGrid>& grid(int index) { return grids_[static_cast<std::size_t>(index)]; }

 private:
  // Each worker thread keeps its Packer and grid from search to search (the
  // threads are the process's, packing/lookahead.h), so that a process that
  // searches for shipment after shipment does not zero them again for each.
  struct Space {
    std::unique_ptr<Packer> packer;
    std::unique_ptr<PackGrid> grid;
  };
  void Run(int index, int /*worker*/, Progress& progress) {
    thread_local Space space;
    if (!space.packer) space.packer = std::make_unique<Packer>();
    if (!space.grid) space.grid = std::make_unique<PackGrid>();
    const auto i = static_cast<std::size_t>(index);
    outcomes_[i] = TryCandidate(jobs_[i], *space.packer, *space.grid, progress);
    if (outcomes_[i].ok) grids_[i] = std::move(space.grid);
  }

  const std::vector<CandidateJob>& jobs_;
  std::vector<CandidateOutcome> outcomes_;        // index i: written by one worker, then read
  std::vector<std::unique_ptr<PackGrid>> grids_;  // by the caller after Wait(i)
  TrialPool pool_;                                // last: it stops before the rest goes
};

}  // namespace

CartonTry TryCarton(std::span<const PackItem> items, std::int32_t rec, const PaketRec& carton,
                    bool dense, int pos, int count, Packer& packer, PackGrid& grid,
                    Progress& progress) {
  CandidateJob job;
  job.pos = pos;
  job.count = count;
  job.rec = rec;
  job.carton = &carton;
  job.items = items;
  for (const PackItem& item : items) {
    const int n = item.antal > 0 ? item.antal : 0;
    job.sum += item.box.volume * n;
    job.log_total += n;
  }
  job.dense = dense;
  job.keep_log = true;
  const CandidateOutcome out = TryCandidate(job, packer, grid, progress);
  return {out.ok, out.cancelled, out.verdict};
}

void WeighShipment(CartonSelect& cartons, SkickaRec& s) {
  std::int64_t contents = 0, missing = 0;
  bool any = false;
  for (int e = 0; e < kInPaketEntries - 1; ++e) {
    const InPaketItem entry = s.pakets[e];
    if (entry.prec <= 0 || entry.antal <= 0) continue;
    if (!cartons.PaketFixt(entry.prec).exists) continue;
    const std::optional<std::int32_t> given = cartons.EntryWeight(e);
    const std::int32_t w = given ? std::max<std::int32_t>(*given, 0) : CartonWeight(PaketBuf);
    contents = SatAdd(contents, SatMul(w, entry.antal));
    if (w == 0) missing += entry.antal;
    any = any || w > 0;
  }
  bool outer = false;
  std::int32_t outerG = 0;
  if (s.prec > 0 && cartons.PaketFixt(s.prec).exists) {
    outer = true;
    outerG = CartonWeight(PaketBuf);
    if (outerG == 0) ++missing;
  }
  any = any || outerG > 0;
  s.innervikt = any ? static_cast<std::int32_t>(std::min<std::int64_t>(contents, kMax32)) : 0;
  s.bruttovikt =
      any && outer
          ? static_cast<std::int32_t>(std::min<std::int64_t>(SatAdd(contents, outerG), kMax32))
          : 0;
  s.utanvikt = any ? static_cast<std::int16_t>(std::min<std::int64_t>(missing, 32767)) : 0;
}

std::int64_t CubicCm(const BoxRec& box) {
  return SatMul(SatMul(box.len, box.width), box.height);
}

void CartonList::Put(std::int32_t rec, PaketRec p) {
  if (rec < 1) return;
  if (static_cast<std::size_t>(rec) > records.size()) records.resize(static_cast<std::size_t>(rec));
  p.Lnr = shell::IntZero(rec, 4);
  records[static_cast<std::size_t>(rec - 1)] = p;
}

FixtAnswer CartonList::PaketFixt(std::int32_t rec) {
  if (rec <= 0 || static_cast<std::size_t>(rec) > records.size()) return {false, true};
  const auto& slot = records[static_cast<std::size_t>(rec - 1)];
  if (!slot || slot->DataStatus != 0) return {false, false};
  PaketBuf = *slot;
  return {true, false};
}

std::string VerdictText(const SearchLog& log, const CartonVerdict& v) {
  const std::string of =
      std::to_string(v.placed) + " av " + std::to_string(v.total) + " paket fick plats";
  switch (v.verdict) {
    case Verdict::kTooSmall:
      return "f\xF6r liten volym";
    case Verdict::kNoFit: {
      std::string text = of;
      if (v.unplaced_item >= 1 && static_cast<std::size_t>(v.unplaced_item) <= log.items.size()) {
        text += ", " + Quoted(log.items[static_cast<std::size_t>(v.unplaced_item - 1)].namn) +
                " fick ej plats";
      }
      return text;
    }
    case Verdict::kAborted:
      return "packprovet avbr\xF6ts, " + of;
    case Verdict::kChosen:
      return "vald, alla " + std::to_string(v.total) + " paket fick plats" +
             (v.method == PackMethod::kDense ? ", t\xE4t packning" : "");
    case Verdict::kNotOuter:
      return "inte ytterkartong";
    case Verdict::kTooHeavy:
      return "f\xF6r tung: " + KgText(log.contents_g, KgRounding::kUp) + " kg > " +
             KgText(v.maxlast, KgRounding::kDown) + " kg";
  }
  return {};
}

bool SearchOuterCarton(CartonSelect& cartons, SearchUi& ui, PackGrid& grid, SearchLog* log,
                       int threads, int max_parcels) {
  if (threads == kAllCores) threads = static_cast<int>(std::thread::hardware_concurrency());
  threads = std::clamp(threads, 1, kMaxSearchThreads);
  if (log != nullptr) *log = SearchLog{};
  // The item list must be had before anything changes.
  if (!shell::MemCheck(sizeof(PackItem) * kMaxPackItems)) {
    shell::MyMsg = kNoMemory;
    ui.ShowStatus(shell::MyMsg.view());
    return false;
  }
  // The lists, zeroed, and one Packer for every trial of the search.
  std::vector<PackItem> items;
  std::vector<Candidate> candidates;
  std::unique_ptr<Packer> packer;
  try {
    items.resize(kMaxPackItems);
    candidates.resize(kMaxCandidates);
    packer = std::make_unique<Packer>();
  } catch (const std::bad_alloc&) {
    shell::MyMsg = kNoMemory;
    ui.ShowStatus(shell::MyMsg.view());
    return false;
  }
  // The candidates' records as read while gathering them, for the trials run
  // ahead on other threads; without room for them the search runs alone.
  std::vector<PaketRec> snapshots;
  bool parallel = threads > 1;
  if (parallel) {
    try {
      snapshots.reserve(kMaxCandidates);
    } catch (const std::bad_alloc&) {
      parallel = false;
    }
  }
  NullProgress quiet;
  const std::int32_t start = shell::NowSecs();

  // The counter window, for the whole search.
  ui.OpenCounter();
  ui.SetCounterLine(2, kLineItems);

  // Items, from every used entry of the list in order.
  std::int32_t total = 0;  // the 16-bit total, held wider to see it leave its range
  double sum = 0.0;        // litres, as the shipment stores it
  std::int64_t sumCc = 0;  // cubic centimetres, for the candidate test
  int itemsUsed = 0;
  int last = 0;
  bool countsFit = true;
  std::int64_t contentsG = 0;  // the boxes' known weights, grams
  std::int64_t unweighed = 0;  // boxes whose weight is not known
  bool weighed = false;        // some box has a weight
  for (int e = 0; e < kInPaketEntries - 1 && countsFit; ++e) {
    InPaketItem entry = SkickaBuf.pakets[e];
    const int pos = e + 1;
    if (entry.prec <= 0) continue;
    // A count below 0 (only a damaged or old file holds one) packs no carton:
    // it must not lower the inner volume and so raise the air.
    if (entry.antal < 0) entry.antal = 0;
    last = pos;
    // npakets and each item's antal are 16-bit: a count that leaves that
    // range cannot be held, and the search then finds nothing.
    if (entry.antal < std::numeric_limits<std::int16_t>::min() ||
        entry.antal > std::numeric_limits<std::int16_t>::max()) {
      countsFit = false;
      break;
    }
    total += entry.antal;
    if (total < std::numeric_limits<std::int16_t>::min() ||
        total > std::numeric_limits<std::int16_t>::max()) {
      countsFit = false;
      break;
    }
    const FixtAnswer got = cartons.PaketFixt(entry.prec);
    ui.SetCounterLine(3, AntalLine(pos, 999));
    if (got.exists && itemsUsed < kMaxPackItems) {
      sum += PaketBuf.box.volume * entry.antal;
      sumCc = SatAdd(sumCc, SatMul(CubicCm(PaketBuf.box), entry.antal));
      PackItem& item = items[static_cast<std::size_t>(itemsUsed++)];
      item = split_detail::ItemOfEntry(cartons, e, static_cast<std::int16_t>(entry.antal));
      contentsG = SatAdd(contentsG, SatMul(item.vikt, entry.antal));
      if (item.vikt == 0) unweighed += entry.antal;
      weighed = weighed || item.vikt > 0;
      if (log != nullptr) {
        log->items.push_back(item);
        log->item_recs.push_back(entry.prec);
        log->item_entries.push_back(static_cast<std::int16_t>(pos));
        log->total += entry.antal;
      }
    }
  }

  if (log != nullptr) {
    log->contents_g = contentsG;
    log->unweighed = unweighed;
  }
  // Cartons passed over for their kind or their load, for the log.
  std::vector<CartonVerdict> passedOver;

  std::int32_t found = 0;
  bool ok = false;
  bool denseFound = false;
  bool trialsRan = false;  // the grid's placements are a trial's, its cells not yet
  // When no single carton held the shipment: its split, if it has one.
  std::vector<Parcel> parcels;
  if (countsFit) {
    // The shipment's count and inner volume.
    SkickaBuf.npakets = static_cast<std::int16_t>(total);
    SkickaBuf.innervolume = sum;

    // Candidates: every live carton at least as large as the items together.
    int k = 0;
    if (last > 0) {
      ui.SetCounterLine(2, kLineCandidates);
      const std::int32_t m = cartons.FileLen() - 1;
      for (std::int32_t r = 1; r <= m; ++r) {
        const FixtAnswer got = cartons.PaketFixt(r);
        if (got.file_end) break;
        if (!got.exists) continue;
        ui.SetCounterLine(4, AntalLine(r, m));
        if (!OuterCarton(PaketBuf)) {
          if (log != nullptr) {
            passedOver.push_back({r, PaketBuf.pnamn, PaketBuf.box, Verdict::kNotOuter});
          }
          continue;
        }
        const std::int32_t maxLoad = CartonMaxLoad(PaketBuf);
        const bool tooHeavy = maxLoad > 0 && maxLoad < contentsG;
        if (CubicCm(PaketBuf.box) >= sumCc && tooHeavy) {
          if (log != nullptr) {
            CartonVerdict v{r, PaketBuf.pnamn, PaketBuf.box, Verdict::kTooHeavy};
            v.maxlast = maxLoad;
            passedOver.push_back(v);
          }
        } else if (CubicCm(PaketBuf.box) >= sumCc) {
          if (k < kMaxCandidates) {
            candidates[static_cast<std::size_t>(k++)] = {r, PaketBuf.box.volume,
                                                         static_cast<int>(snapshots.size())};
            if (parallel) snapshots.push_back(PaketBuf);
            ui.SetCounterLine(3, "Funnen " + PaketBuf.Lnr.str() + " " + Quoted(PaketBuf.pnamn) +
                                     " luft " +
                                     shell::RealRight2(Air(PaketBuf.box.volume, sum), 4));
          }
        } else if (log != nullptr) {
          log->cartons.push_back({r, PaketBuf.pnamn, PaketBuf.box, Verdict::kTooSmall});
        }
      }
    }
    // The cartons too small, in the order the candidates are sorted in.
    if (log != nullptr) {
      std::sort(log->cartons.begin(), log->cartons.end(),
                [](const CartonVerdict& a, const CartonVerdict& b) {
                  return a.box.volume != b.box.volume ? a.box.volume < b.box.volume : a.rec > b.rec;
                });
    }

    // Ascending by volume; of equal volumes the higher record number first.
    // That is the order the exchange sort below leaves candidates gathered
    // in ascending record order in, and std::sort finds it in far fewer
    // steps; a volume that is not a number (only a damaged record holds one)
    // orders nothing, and then the exchange sort decides.
    const auto first = candidates.begin();
    const auto end = first + k;
    if (std::none_of(first, end, [](const Candidate& c) { return std::isnan(c.volume); })) {
      std::sort(first, end, [](const Candidate& a, const Candidate& b) {
        return a.volume != b.volume ? a.volume < b.volume : a.rec > b.rec;
      });
    } else {
      for (int i = 0; i < k - 1; ++i) {
        for (int j = i + 1; j < k; ++j) {
          if (candidates[static_cast<std::size_t>(i)].volume >=
              candidates[static_cast<std::size_t>(j)].volume) {
            std::swap(candidates[static_cast<std::size_t>(i)],
                      candidates[static_cast<std::size_t>(j)]);
          }
        }
      }
    }

    // Trials, smallest carton first, each in up to six orders, until one
    // gives a packing that holds at real size; then, where the shipment asks
    // for it, the dense packer in the same carton (TryCandidate).
    const std::span<const PackItem> used(items.data(), static_cast<std::size_t>(itemsUsed));
    const bool dense = DensePacking(SkickaBuf);
    if (log != nullptr) log->dense = dense;
    CandidateJob common;
    common.count = k;
    common.items = used;
    common.sum = sum;
    common.dense = dense;
    common.keep_log = log != nullptr;
    common.log_total = log != nullptr ? log->total : 0;

    // On several threads the candidates are tried ahead, each on the record
    // read while the candidates were gathered; the search below commits
    // their outcomes in its own order, as if it had run them itself.
    std::vector<CandidateJob> jobs;
    std::unique_ptr<TrialsAhead> ahead;
    if (parallel && k > 1) {
      try {
        jobs.resize(static_cast<std::size_t>(k), common);
        for (int pos = 1; pos <= k; ++pos) {
          const Candidate& c = candidates[static_cast<std::size_t>(pos - 1)];
          CandidateJob& job = jobs[static_cast<std::size_t>(pos - 1)];
          job.pos = pos;
          job.rec = c.rec;
          job.carton = &snapshots[static_cast<std::size_t>(c.snapshot)];
        }
        ahead = std::make_unique<TrialsAhead>(std::min(threads, k), jobs);
      } catch (const std::exception&) {
        ahead.reset();  // no memory or no threads: the search runs on its own
      }
    }
    // The grid holds the trials last run, unless those were run ahead and
    // their grid not kept: `behind` then runs them again at the end, quietly.
    bool gridCurrent = true;
    CandidateJob behind;
    ProgressTrace behindTrace;
    bool cancelled = false;  // a trial or the dense packer saw the cancel
    for (int pos = 1; pos <= k && !ok; ++pos) {
      found = candidates[static_cast<std::size_t>(pos - 1)].rec;
      ClearPaketBuf();
      if (found > 0 && cartons.PaketFixt(found).exists) {
        trialsRan = true;
        SkickaBuf.prec = found;
        SkickaBuf.airvolume = Air(PaketBuf.box.volume, sum);
        CandidateJob job = common;
        job.pos = pos;
        job.rec = found;
        job.carton = &PaketBuf;
        job.cancelled = cancelled;
        CandidateOutcome outcome;
        bool done = false;
        bool stopAhead = false;
        const int index = pos - 1;
        // The trials ahead assumed no cancel before them, and the record
        // as it was read before: otherwise they are not this search's.
        if (ahead != nullptr && !cancelled &&
            std::memcmp(&PaketBuf, jobs[static_cast<std::size_t>(index)].carton,
                        sizeof(PaketRec)) == 0) {
          if (const ProgressTrace* trace = ahead->pool().Wait(index)) {
            bool due = false;
            const TraceDivergence parted = ReplayTrace(*trace, ui, &due);
            ahead->pool().SetDueHint(due);
            if (parted.none()) {
              outcome = std::move(ahead->outcome(index));
              if (std::unique_ptr<PackGrid>& kept = ahead->grid(index)) {
                grid = std::move(*kept);
                kept.reset();
                gridCurrent = true;
              } else {
                behind = jobs[static_cast<std::size_t>(index)];
                behindTrace = ahead->pool().TakeTrace(index);
                gridCurrent = false;
              }
            } else {
              const bool cancel =
                  ProgressTrace::KindOf(trace->calls[parted.at]) == ProgressTrace::Kind::kPoll &&
                  parted.answer;
              // A cancel stops the workers before anything else happens.
              if (cancel) {
                ahead->pool().Stop();
                stopAhead = true;
              }
              ResumeProgress resume(*trace, parted, ui);
              outcome = TryCandidate(job, *packer, grid, resume);
              assert(resume.matched());
              gridCurrent = true;
            }
            done = true;
          }
        }
        if (!done) {
          outcome = TryCandidate(job, *packer, grid, ui);
          gridCurrent = true;
        }
        if (ahead != nullptr) {
          ahead->pool().Release(index);
          // After a cancel every trial stops at its first poll: the rest is
          // quickly done here, and nothing run ahead would count.
          if (stopAhead || outcome.cancelled) ahead.reset();
        }
        ok = outcome.ok;
        cancelled = outcome.cancelled;
        if (log != nullptr) log->cartons.push_back(outcome.verdict);
        if (ok && outcome.verdict.method == PackMethod::kDense) denseFound = true;
      }
      if (!ok) found = 0;
    }
    ahead.reset();  // stops the trials run beyond the carton found
    if (!gridCurrent) {
      ResumeProgress quietly(behindTrace, {behindTrace.calls.size(), false}, quiet);
      TryCandidate(behind, *packer, grid, quietly);
      assert(quietly.matched());
    }
    // No carton holds it all, and nobody cancelled: over several parcels.
    if (!ok && !cancelled && itemsUsed > 0 && total > 0 && max_parcels != 1) {
      try {
        if (split_detail::FindSplit(cartons, used, dense, max_parcels, ui, *packer, grid,
                                    &parcels) != split_detail::SplitOutcome::kSplit) {
          parcels.clear();
        }
      } catch (const std::bad_alloc&) {
        parcels.clear();
      }
    }
  }

  // No carton and no split: the grid shows the last trial, as its cells.
  if (trialsRan && found < 1 && parcels.empty()) DrawPlacements(grid);

  // The cartons passed over for their kind or load join the account in
  // the search's order; beyond the carton chosen they were never in the way.
  if (log != nullptr && !passedOver.empty()) {
    auto before = [](const CartonVerdict& a, const CartonVerdict& b) {
      return a.box.volume != b.box.volume ? a.box.volume < b.box.volume : a.rec > b.rec;
    };
    std::stable_sort(passedOver.begin(), passedOver.end(), before);
    std::optional<CartonVerdict> chosen;
    if (found > 0 && !log->cartons.empty()) {
      chosen = log->cartons.back();
      log->cartons.pop_back();
      std::erase_if(passedOver, [&](const CartonVerdict& v) { return !before(v, *chosen); });
    }
    std::vector<CartonVerdict> merged;
    merged.reserve(log->cartons.size() + passedOver.size() + 1);
    std::merge(log->cartons.begin(), log->cartons.end(), passedOver.begin(), passedOver.end(),
               std::back_inserter(merged), before);
    if (chosen) merged.push_back(*chosen);
    log->cartons = std::move(merged);
  }

  // The weights: all 0 while no carton of the shipment has one, so that a
  // shipment without weights keeps the bytes it had.
  if (countsFit) {
    const std::int32_t outerG = found >= 1 ? CartonWeight(PaketBuf) : 0;
    const bool any = weighed || outerG > 0;
    auto sat32 = [](std::int64_t v) {
      return static_cast<std::int32_t>(std::min<std::int64_t>(v, kMax32));
    };
    SkickaBuf.innervikt = any ? sat32(contentsG) : 0;
    SkickaBuf.bruttovikt = any && found >= 1 ? sat32(SatAdd(contentsG, outerG)) : 0;
    const std::int64_t missing = unweighed + (found >= 1 && outerG == 0 ? 1 : 0);
    SkickaBuf.utanvikt =
        any ? static_cast<std::int16_t>(std::min<std::int64_t>(missing, 32767)) : 0;
  }

  // Outcome.
  if (!parcels.empty()) {
    split_detail::SetShipmentOf(parcels, contentsG, unweighed, weighed);
    PaketBuf = parcels.front().carton;
    const bool anyDense = std::any_of(parcels.begin(), parcels.end(), [](const Parcel& p) {
      return p.method == PackMethod::kDense;
    });
    if (log != nullptr) log->parcels = std::move(parcels);
    std::int32_t elapsed = shell::NowSecs() - start;
    while (elapsed < 0) elapsed += 86400;
    shell::MyMsg =
        "Packtiden= " + shell::SecsText(4, elapsed) + (anyDense ? " (t\xE4t packning)" : "");
    ui.ShowStatus(shell::MyMsg.view());
    ui.CloseCounter();
    return true;
  }
  if (found < 1) {
    shell::MyMsg = kNotFound;
    ui.ShowStatus(shell::MyMsg.view());
    ClearPaketBuf();
    SkickaBuf.prec = 0;
    SkickaBuf.airvolume = 0;
  } else {
    SkickaBuf.prec = found;
    std::int32_t elapsed = shell::NowSecs() - start;
    while (elapsed < 0) elapsed += 86400;
    shell::MyMsg =
        "Packtiden= " + shell::SecsText(4, elapsed) + (denseFound ? " (t\xE4t packning)" : "");
    ui.ShowStatus(shell::MyMsg.view());
  }
  ui.CloseCounter();
  return ok;
}

}  // namespace packing
