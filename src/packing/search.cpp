#include "packing/search.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>

#include "base/dates.h"
#include "base/messages.h"
#include "base/text.h"
#include "packing/dense.h"
#include "packing/realise.h"

namespace packing {

namespace {

// Texts of the search (Windows-1252).
constexpr std::string_view kLineItems = "V\xE4nta! Ber\xE4knar innerkartonger..";
constexpr std::string_view kLineCandidates = "V\xE4nta! S\xF6ker Paketkartong..";
constexpr std::string_view kNotFound = "Kan ej finna n\xE5gon Paketkartong stor nog i registret!";
constexpr std::string_view kNoMemory = "Minnesbrist vid variabeltilldelning!";

constexpr std::int64_t kMax64 = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin64 = std::numeric_limits<std::int64_t>::min();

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

}  // namespace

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
  }
  return {};
}

bool SearchOuterCarton(CartonSelect& cartons, SearchUi& ui, PackGrid& grid, SearchLog* log) {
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
      item.namn = PaketBuf.pnamn.view();
      item.box = PaketBuf.box;
      item.antal = static_cast<std::int16_t>(entry.antal);
      if (log != nullptr) {
        log->items.push_back(item);
        log->item_recs.push_back(entry.prec);
        log->item_entries.push_back(static_cast<std::int16_t>(pos));
        log->total += entry.antal;
      }
    }
  }

  std::int32_t found = 0;
  bool ok = false;
  bool denseFound = false;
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
        if (CubicCm(PaketBuf.box) >= sumCc) {
          if (k < kMaxCandidates) {
            candidates[static_cast<std::size_t>(k++)] = {r, PaketBuf.box.volume};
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
    for (int i = 0; i < k - 1; ++i) {
      for (int j = i + 1; j < k; ++j) {
        if (candidates[static_cast<std::size_t>(i)].volume >=
            candidates[static_cast<std::size_t>(j)].volume) {
          std::swap(candidates[static_cast<std::size_t>(i)],
                    candidates[static_cast<std::size_t>(j)]);
        }
      }
    }

    // Trials, smallest carton first, each in up to six orders, until one
    // gives a packing that holds at real size; then, where the shipment asks
    // for it, the dense packer in the same carton.
    const std::span<const PackItem> used(items.data(), static_cast<std::size_t>(itemsUsed));
    const bool dense = DensePacking(SkickaBuf);
    if (log != nullptr) log->dense = dense;
    bool cancelled = false;  // a trial or the dense packer saw the cancel
    for (int pos = 1; pos <= k && !ok; ++pos) {
      found = candidates[static_cast<std::size_t>(pos - 1)].rec;
      ClearPaketBuf();
      if (found > 0 && cartons.PaketFixt(found).exists) {
        const double air = Air(PaketBuf.box.volume, sum);
        SkickaBuf.prec = found;
        SkickaBuf.airvolume = air;
        ui.SetCounterLine(3, "Testar Paket " + shell::IntRight(pos, 3) + " [" +
                                 shell::IntRight(k, 3) + "]" + " PackProv " +
                                 Quoted(PaketBuf.pnamn) + " luft " + shell::RealZero2(air, 0));
        CartonVerdict verdict{found, PaketBuf.pnamn, PaketBuf.box, Verdict::kNoFit, -1, 0, 0};
        for (int g = 1; g <= 6 && !ok; ++g) {
          const bool fits = packer->PackTrial(
              used, g, kOrientOrders[static_cast<std::size_t>(g - 1)], PaketBuf, grid, ui);
          const std::span<PlacedBox> boxes(grid.placement_slots.data(), grid.placed);
          ok = fits && RealisePlacements(PaketBuf.box, used, boxes);
          // A trial that failed with no box unplaced was cancelled.
          if (!fits && grid.unplaced_item == 0) cancelled = true;
          if (log != nullptr) {
            if (!fits && grid.unplaced_item == 0) verdict.verdict = Verdict::kAborted;
            auto placed = static_cast<std::int32_t>(grid.placed);
            std::int16_t unplaced = grid.unplaced_item;
            if (fits && !ok) {
              // Placed in the grid, but not at real size: the boxes that
              // could be, and the first that could not.
              ++verdict.refused;
              const std::size_t sound = RealisablePrefix(PaketBuf.box, used, boxes);
              placed = static_cast<std::int32_t>(sound);
              unplaced = sound < boxes.size() ? boxes[sound].item : std::int16_t{0};
            }
            if (placed > verdict.placed) {
              verdict.placed = placed;
              verdict.unplaced_item = unplaced;
            }
          }
        }
        if (!ok && dense && !cancelled) {
          ui.SetCounterLine(3, "Testar Paket " + shell::IntRight(pos, 3) + " [" +
                                   shell::IntRight(k, 3) + "]" + " T\xE4tPack " +
                                   Quoted(PaketBuf.pnamn) + " luft " + shell::RealZero2(air, 0));
          DenseResult packed;
          ok = DensePack(used, PaketBuf.box, ui, &packed);
          if (packed.aborted) cancelled = true;
          if (ok) {
            RasteriseInto(PaketBuf.box, packed.boxes, grid);
            verdict.method = PackMethod::kDense;
            ui.SetCounterLine(4, "T\xE4t packning fann plats f\xF6r alla " +
                                     std::to_string(packed.boxes.size()) + " kartonger");
          }
          if (log != nullptr) {
            if (packed.aborted) verdict.verdict = Verdict::kAborted;
            if (packed.placed > verdict.placed) {
              verdict.placed = packed.placed;
              verdict.unplaced_item = packed.unplaced_item;
            }
          }
        }
        if (log != nullptr) {
          if (ok) verdict.verdict = Verdict::kChosen;
          verdict.total = log->total;
          log->cartons.push_back(verdict);
        }
        if (ok && verdict.method == PackMethod::kDense) denseFound = true;
      }
      if (!ok) found = 0;
    }
  }

  // Outcome.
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
