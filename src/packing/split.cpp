#include "packing/split.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <utility>

#include "base/messages.h"
#include "packing/split_detail.h"

namespace packing {

namespace split_detail {

PackItem ItemOfEntry(CartonSelect& cartons, int entry, std::int16_t antal) {
  PackItem item{};
  item.namn = PaketBuf.pnamn.view();
  item.box = PaketBuf.box;
  item.antal = antal;
  item.upright = Upright(PaketBuf);
  const std::optional<std::int32_t> given = cartons.EntryWeight(entry);
  item.vikt = given ? std::max<std::int32_t>(*given, 0) : CartonWeight(PaketBuf);
  return item;
}

namespace {

constexpr std::int64_t kMax32 = std::numeric_limits<std::int32_t>::max();

std::int64_t Sat64Add(std::int64_t a, std::int64_t b) {
  std::int64_t r;
  if (__builtin_add_overflow(a, b, &r))
    return b < 0 ? std::numeric_limits<std::int64_t>::min()
                 : std::numeric_limits<std::int64_t>::max();
  return r;
}
std::int64_t Sat64Mul(std::int64_t a, std::int64_t b) {
  std::int64_t r;
  if (__builtin_mul_overflow(a, b, &r)) {
    return ((a < 0) != (b < 0)) ? std::numeric_limits<std::int64_t>::min()
                                : std::numeric_limits<std::int64_t>::max();
  }
  return r;
}

}  // namespace

std::int64_t ContentsG(std::span<const PackItem> items, std::span<const std::int32_t> counts) {
  std::int64_t g = 0;
  for (std::size_t i = 0; i < items.size() && i < counts.size(); ++i) {
    g = Sat64Add(g, Sat64Mul(items[i].vikt, counts[i]));
  }
  return g;
}

bool Admits(const PaketRec& carton, std::int64_t contents_g) {
  if (!OuterCarton(carton)) return false;
  const std::int32_t load = CartonMaxLoad(carton);
  return load <= 0 || load >= contents_g;
}

ParcelTry PackParcel(std::span<const PackItem> items, std::span<const std::int32_t> counts,
                     std::int32_t rec, const PaketRec& carton, bool dense, int pos, int count,
                     Packer& packer, PackGrid& grid, Progress& progress) {
  ParcelTry out;
  std::vector<PackItem> own(items.begin(), items.end());
  for (std::size_t i = 0; i < own.size(); ++i) {
    own[i].antal = static_cast<std::int16_t>(i < counts.size() ? counts[i] : 0);
  }
  const std::int64_t contents = ContentsG(own, counts);
  if (!Admits(carton, contents)) return out;
  const CartonTry tried = TryCarton(own, rec, carton, dense, pos, count, packer, grid, progress);
  out.cancelled = tried.cancelled;
  out.verdict = tried.verdict;
  if (!tried.ok) return out;
  out.ok = true;
  Parcel& p = out.parcel;
  p.rec = rec;
  p.carton = carton;
  p.counts.assign(counts.begin(), counts.end());
  p.counts.resize(items.size(), 0);
  p.placements.assign(grid.placements().begin(), grid.placements().end());
  p.method = tried.verdict.method;
  for (std::size_t i = 0; i < own.size(); ++i) {
    p.innervolume += own[i].box.volume * own[i].antal;
    if (own[i].vikt == 0) p.unweighed += own[i].antal;
  }
  p.airvolume = std::max(0.0, carton.box.volume - p.innervolume);
  p.contents_g = contents;
  const std::int32_t outerG = CartonWeight(carton);
  p.gross_g = Sat64Add(contents, outerG);
  if (outerG == 0) ++p.unweighed;
  return out;
}

void NumberCopies(std::vector<Parcel>& parcels, std::size_t items) {
  std::vector<std::int32_t> before(items, 0);
  for (Parcel& p : parcels) {
    for (PlacedBox& b : p.placements) {
      if (b.item >= 1 && static_cast<std::size_t>(b.item) <= items) {
        b.copy = static_cast<std::int16_t>(b.copy + before[static_cast<std::size_t>(b.item - 1)]);
      }
    }
    for (std::size_t i = 0; i < items && i < p.counts.size(); ++i) before[i] += p.counts[i];
  }
}

void SetShipmentOf(const std::vector<Parcel>& parcels, std::int64_t contents_g,
                   std::int64_t unweighed, bool weighed) {
  double air = 0.0;
  std::int64_t gross = 0;
  std::int64_t missing = unweighed;
  bool any = weighed;
  for (const Parcel& p : parcels) {
    air += p.airvolume;
    gross = Sat64Add(gross, p.gross_g);
    const std::int32_t outerG = CartonWeight(p.carton);
    if (outerG == 0) ++missing;
    any = any || outerG > 0;
  }
  auto sat32 = [](std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, 0, kMax32));
  };
  SkickaBuf.prec = parcels.empty() ? 0 : parcels.front().rec;
  SkickaBuf.airvolume = air;
  SkickaBuf.innervikt = any ? sat32(contents_g) : 0;
  SkickaBuf.bruttovikt = any && !parcels.empty() ? sat32(gross) : 0;
  SkickaBuf.utanvikt = any ? static_cast<std::int16_t>(std::min<std::int64_t>(missing, 32767)) : 0;
}

bool GatherItems(CartonSelect& cartons, SearchLog& log, bool* weighed) {
  log = SearchLog{};
  *weighed = false;
  std::int32_t total = 0;
  double sum = 0.0;
  for (int e = 0; e < kInPaketEntries - 1; ++e) {
    InPaketItem entry = SkickaBuf.pakets[e];
    if (entry.prec <= 0) continue;
    if (entry.antal < 0) entry.antal = 0;
    if (entry.antal > std::numeric_limits<std::int16_t>::max()) return false;
    total += entry.antal;
    if (total > std::numeric_limits<std::int16_t>::max()) return false;
    if (!cartons.PaketFixt(entry.prec).exists) continue;
    if (log.items.size() >= static_cast<std::size_t>(kMaxPackItems)) continue;
    sum += PaketBuf.box.volume * entry.antal;
    const PackItem item = ItemOfEntry(cartons, e, static_cast<std::int16_t>(entry.antal));
    log.contents_g = Sat64Add(log.contents_g, Sat64Mul(item.vikt, entry.antal));
    if (item.vikt == 0) log.unweighed += entry.antal;
    *weighed = *weighed || item.vikt > 0;
    log.items.push_back(item);
    log.item_recs.push_back(entry.prec);
    log.item_entries.push_back(static_cast<std::int16_t>(e + 1));
    log.total += entry.antal;
  }
  SkickaBuf.npakets = static_cast<std::int16_t>(total);
  SkickaBuf.innervolume = sum;
  log.dense = DensePacking(SkickaBuf);
  return true;
}

namespace {

constexpr std::string_view kLineSplit = "V\xE4nta! Delar upp i kolli..";
constexpr std::int64_t kNoLoad = std::numeric_limits<std::int64_t>::max();
// The fullest a carton is tried for the whole rest of a split (boxes' volume
// over the carton's).
constexpr double kWholeFill = 0.9;

// An outer carton of the register as the split sees it.
struct Outer {
  std::int32_t rec = 0;
  PaketRec carton{};
  std::int64_t cc = 0;    // cubic centimetres
  std::int64_t load = 0;  // grams its contents may weigh; kNoLoad no limit
};

using Counts = std::vector<std::int32_t>;

// A split under construction: parcel k is carton outers[carton[k]] with
// counts[k].
struct Plan {
  std::vector<int> carton;
  std::vector<Counts> counts;
  std::size_t size() const { return carton.size(); }
};

class Splitter {
 public:
  Splitter(std::span<const PackItem> items, bool dense, int max_parcels, Progress& ui,
           Packer& packer, PackGrid& grid, std::vector<Outer> outers)
      : items_(items),
        dense_(dense),
        cap_(max_parcels),
        ui_(ui),
        packer_(packer),
        grid_(grid),
        outers_(std::move(outers)) {
    const std::size_t n = items_.size();
    itemCc_.resize(n);
    for (std::size_t i = 0; i < n; ++i) itemCc_[i] = CubicCm(items_[i].box);
    fits_.assign(n * outers_.size(), 0);
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t c = 0; c < outers_.size(); ++c) {
        fits_[i * outers_.size() + c] =
            Geometric(items_[i], outers_[c].carton.box) && items_[i].vikt <= outers_[c].load;
      }
    }
  }

  SplitOutcome Run(std::vector<Parcel>* out);

 private:
  static bool Geometric(const PackItem& item, const BoxRec& outer) {
    const std::int32_t l = item.box.len, w = item.box.width, h = item.box.height;
    const std::int32_t L = outer.len, W = outer.width, H = outer.height;
    if (item.upright) return h <= H && ((l <= L && w <= W) || (l <= W && w <= L));
    std::array<std::int32_t, 3> a{l, w, h}, b{L, W, H};
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return a[0] <= b[0] && a[1] <= b[1] && a[2] <= b[2];
  }
  bool FitsAlone(std::size_t item, int c) const {
    return fits_[item * outers_.size() + static_cast<std::size_t>(c)] != 0;
  }
  std::int64_t Cc(const Counts& counts) const {
    std::int64_t cc = 0;
    for (std::size_t i = 0; i < counts.size(); ++i)
      cc = Sat64Add(cc, Sat64Mul(itemCc_[i], counts[i]));
    return cc;
  }
  std::int64_t Grams(const Counts& counts) const { return ContentsG(items_, counts); }
  bool Empty(const Counts& counts) const {
    return std::all_of(counts.begin(), counts.end(), [](std::int32_t k) { return k == 0; });
  }
  // Whether `counts` may go into carton c at all, before any trial.
  bool Admissible(int c, const Counts& counts) const {
    const Outer& o = outers_[static_cast<std::size_t>(c)];
    if (Cc(counts) > o.cc || Grams(counts) > o.load) return false;
    for (std::size_t i = 0; i < counts.size(); ++i) {
      if (counts[i] > 0 && !FitsAlone(i, c)) return false;
    }
    return true;
  }
  bool Spent() const { return work_ >= kSplitWork; }
  // The removal of parcels may go on past the budget by kEmptyWork.
  bool EmptyingSpent() const { return work_ >= kSplitWork + kEmptyWork; }
  // Whether the boxes of `counts` pack into carton c, as a parcel is packed.
  bool Packs(int c, const Counts& counts);
  // The boxes a parcel in carton c would take of `rem`, taking the item
  // kinds in `order`, as many of each as the carton's volume and load leave
  // room for; `last` (an item, or -1) taken after all others.
  Counts Optimistic(int c, const Counts& rem, const std::vector<int>& order, int last) const;
  // The most of `rem` that packs into carton c, filling in `order` (the
  // optimistic fill, cut back to the longest part that packs, then topped
  // up with what still goes in).
  Counts FillIn(int c, const Counts& rem, const std::vector<int>& order, int last);
  // The fill of most volume among the plain one and, while work is left,
  // fills that leave one of the kinds the plain one takes until last.
  Counts Fill(int c, const Counts& rem, const std::vector<int>& order);
  std::optional<Plan> Construct(const std::vector<int>& order, std::size_t limit);
  // The most copies of item i, up to `upto`, that pack into carton c
  // together with `counts` (0 when not even one does).
  std::int32_t Most(int c, const Counts& counts, std::size_t i, std::int32_t upto);
  // First fit over all open parcels: the kinds in `order`, each as many
  // copies as pack into the first parcel, then the second, ..., opening
  // parcels as needed; later, smaller kinds fill the gaps of earlier ones.
  std::optional<Plan> FirstFit(const std::vector<int>& order, std::size_t limit, Plan plan);
  // `parcels` parcels each with an even share of every kind (as much of
  // the share as packs), the rest then by first fit.
  std::optional<Plan> Spread(const std::vector<int>& order, std::size_t limit, std::size_t parcels);
  // Puts every parcel into the smallest carton that holds its boxes: the
  // `scan` smallest that might, one by one, then halving over the rest.
  void Shrink(Plan& plan, int scan);
  // Moves boxes of parcel j into the others, removing it when empty.
  void EmptyParcel(Plan& plan, std::size_t j);
  // Fewer parcels while boxes move: the last parcel emptied into the others,
  // then the one of least contents.
  void Reduce(Plan& plan, std::int64_t bound);
  std::int64_t PlanCc(const Plan& plan) const {
    std::int64_t cc = 0;
    for (int c : plan.carton) cc = Sat64Add(cc, outers_[static_cast<std::size_t>(c)].cc);
    return cc;
  }
  bool Better(const Plan& a, const Plan& b) const {
    if (a.size() != b.size()) return a.size() < b.size();
    return PlanCc(a) < PlanCc(b);
  }

  std::span<const PackItem> items_;
  bool dense_;
  int cap_;
  Progress& ui_;
  Packer& packer_;
  PackGrid& grid_;
  std::vector<Outer> outers_;  // by volume, largest first
  std::vector<std::int64_t> itemCc_;
  std::vector<std::uint8_t> fits_;  // [item * outers + carton]: one box goes in alone
  std::map<std::pair<int, Counts>, bool> known_;
  std::int64_t work_ = 0;
  bool cancelled_ = false;
  int pos_ = 1;    // the parcel being made, for the progress lines
  int shown_ = 0;  // the parcels of the best split so far (the lower bound before one)
};

bool Splitter::Packs(int c, const Counts& counts) {
  if (cancelled_) return false;
  if (Empty(counts)) return true;
  if (!Admissible(c, counts)) return false;
  const auto key = std::make_pair(c, counts);
  if (const auto it = known_.find(key); it != known_.end()) return it->second;
  const Outer& o = outers_[static_cast<std::size_t>(c)];
  const ParcelTry tried = PackParcel(items_, counts, o.rec, o.carton, dense_, pos_,
                                     std::max(shown_, pos_), packer_, grid_, ui_);
  std::int64_t boxes = 0;
  for (std::int32_t k : counts) boxes += k;
  work_ += 6 * boxes;
  if (dense_ && !(tried.ok && tried.verdict.method == PackMethod::kGrid)) work_ += kDenseCharge;
  if (tried.cancelled) {
    cancelled_ = true;
    return false;
  }
  known_.emplace(key, tried.ok);
  return tried.ok;
}

Counts Splitter::Optimistic(int c, const Counts& rem, const std::vector<int>& order,
                            int last) const {
  const Outer& o = outers_[static_cast<std::size_t>(c)];
  Counts take(rem.size(), 0);
  std::int64_t cc = 0, g = 0;
  auto add = [&](int i) {
    const auto ii = static_cast<std::size_t>(i);
    if (rem[ii] <= 0 || !FitsAlone(ii, c)) return;
    std::int64_t k = rem[ii];
    if (itemCc_[ii] > 0) k = std::min(k, (o.cc - cc) / itemCc_[ii]);
    if (items_[ii].vikt > 0 && o.load != kNoLoad)
      k = std::min<std::int64_t>(k, (o.load - g) / items_[ii].vikt);
    if (k <= 0) return;
    take[ii] = static_cast<std::int32_t>(k);
    cc += k * itemCc_[ii];
    g += k * items_[ii].vikt;
  };
  for (int i : order) {
    if (i != last) add(i);
  }
  if (last >= 0) add(last);
  return take;
}

Counts Splitter::FillIn(int c, const Counts& rem, const std::vector<int>& order, int last) {
  Counts take = Optimistic(c, rem, order, last);
  if (Empty(take) || Packs(c, take) || cancelled_) return cancelled_ ? Counts(rem.size(), 0) : take;
  // The optimistic fill copy by copy, in the order taken; the longest
  // leading part that packs, by halving.
  std::vector<int> seq;
  std::vector<int> kinds(order.begin(), order.end());
  if (last >= 0) {
    std::erase(kinds, last);
    kinds.push_back(last);
  }
  for (int i : kinds)
    seq.insert(seq.end(), static_cast<std::size_t>(take[static_cast<std::size_t>(i)]), i);
  auto prefix = [&](std::size_t len) {
    Counts p(rem.size(), 0);
    for (std::size_t k = 0; k < len; ++k) ++p[static_cast<std::size_t>(seq[k])];
    return p;
  };
  std::size_t lo = 0, hi = seq.size();
  while (hi - lo > 1 && !cancelled_) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (Packs(c, prefix(mid))) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  if (cancelled_) return Counts(rem.size(), 0);
  take = prefix(lo);
  if (lo == 0 || Spent()) return take;
  // Topped up: each later kind (not the one that stopped the run) as many
  // as there is room for, or failing that one.
  const int stopped = seq[lo];
  const Outer& o = outers_[static_cast<std::size_t>(c)];
  bool passed = false;
  for (int i : kinds) {
    const auto ii = static_cast<std::size_t>(i);
    if (i == stopped) {
      passed = true;
      continue;
    }
    if (!passed || Spent() || cancelled_) continue;
    const std::int32_t left = rem[ii] - take[ii];
    if (left <= 0 || !FitsAlone(ii, c)) continue;
    std::int64_t k = left;
    if (itemCc_[ii] > 0) k = std::min(k, (o.cc - Cc(take)) / itemCc_[ii]);
    if (items_[ii].vikt > 0 && o.load != kNoLoad) {
      k = std::min<std::int64_t>(k, (o.load - Grams(take)) / items_[ii].vikt);
    }
    for (const std::int64_t tryK : {k, std::int64_t{1}}) {
      if (tryK <= 0) break;
      Counts more = take;
      more[ii] += static_cast<std::int32_t>(tryK);
      if (Packs(c, more)) {
        take = std::move(more);
        break;
      }
      if (tryK == 1) break;
    }
  }
  if (cancelled_) return Counts(rem.size(), 0);
  return take;
}

Counts Splitter::Fill(int c, const Counts& rem, const std::vector<int>& order) {
  Counts best = FillIn(c, rem, order, -1);
  if (cancelled_) return best;
  std::int64_t bestCc = Cc(best);
  const Counts plain = Optimistic(c, rem, order, -1);
  // Leaving a kind the plain fill takes until last can fill the carton
  // better (a box that leaves a gap no other box closes); the kinds taken
  // last first. Never the first kind taken: the largest boxes left for the
  // last parcels pack worst of all.
  int first = -1;
  for (int i : order) {
    if (plain[static_cast<std::size_t>(i)] > 0) {
      first = i;
      break;
    }
  }
  int variants = 0;
  for (auto it = order.rbegin(); it != order.rend() && variants < 4; ++it) {
    if (Spent() || cancelled_) break;
    const auto ii = static_cast<std::size_t>(*it);
    if (plain[ii] == 0 || *it == first) continue;
    ++variants;
    if (Cc(Optimistic(c, rem, order, *it)) <= bestCc) continue;
    Counts take = FillIn(c, rem, order, *it);
    if (Cc(take) > bestCc) {
      bestCc = Cc(take);
      best = std::move(take);
    }
  }
  return best;
}

std::optional<Plan> Splitter::Construct(const std::vector<int>& order, std::size_t limit) {
  Plan plan;
  Counts rem(items_.size());
  for (std::size_t i = 0; i < rem.size(); ++i) rem[i] = std::max<std::int32_t>(items_[i].antal, 0);
  const int m = static_cast<int>(outers_.size());
  while (!Empty(rem)) {
    if (cancelled_ || plan.size() >= limit) return std::nullopt;
    pos_ = static_cast<int>(plan.size()) + 1;
    // The rest in one carton, the smallest that holds it; of a rest of more
    // than a few boxes, among the cartons it fills to kWholeFill at most
    // (fuller ones seldom pack, and the shrinking below still tries them).
    int whole = -1;
    int tries = 0;
    std::int64_t boxes = 0;
    for (std::int32_t k : rem) boxes += k;
    const std::int64_t restCc = Cc(rem);
    for (int c = m - 1; c >= 0 && tries < (Spent() ? 1 : 4); --c) {
      if (!Admissible(c, rem)) continue;
      if (boxes > 3 &&
          static_cast<double>(restCc) >
              kWholeFill * static_cast<double>(outers_[static_cast<std::size_t>(c)].cc)) {
        continue;
      }
      ++tries;
      if (Packs(c, rem)) {
        whole = c;
        break;
      }
    }
    if (cancelled_) return std::nullopt;
    if (whole >= 0) {
      plan.carton.push_back(whole);
      plan.counts.push_back(rem);
      break;
    }
    // Otherwise the carton that takes most of what is left (optimistically),
    // of equals the largest (shrinking finds the smallest that holds what it
    // got); filled as far as the trials allow.
    Counts take;
    int chosen = -1;
    std::vector<bool> barred(static_cast<std::size_t>(m), false);
    while (true) {
      chosen = -1;
      std::int64_t most = 0;
      for (int c = 0; c < m; ++c) {
        if (barred[static_cast<std::size_t>(c)]) continue;
        const std::int64_t cc = Cc(Optimistic(c, rem, order, -1));
        if (cc > most) {
          most = cc;
          chosen = c;
        }
      }
      if (chosen < 0) return std::nullopt;  // a box no carton takes
      take = Fill(chosen, rem, order);
      if (cancelled_) return std::nullopt;
      if (!Empty(take)) break;
      barred[static_cast<std::size_t>(chosen)] = true;
    }
    for (std::size_t i = 0; i < rem.size(); ++i) rem[i] -= take[i];
    plan.carton.push_back(chosen);
    plan.counts.push_back(std::move(take));
  }
  return plan;
}

void Splitter::Shrink(Plan& plan, int scan) {
  const int m = static_cast<int>(outers_.size());
  for (std::size_t k = 0; k < plan.size() && !cancelled_; ++k) {
    pos_ = static_cast<int>(k) + 1;
    std::int64_t boxes = 0;
    for (std::int32_t n : plan.counts[k]) boxes += n;
    const std::int64_t cc = Cc(plan.counts[k]);
    // The smaller cartons that might hold it, smallest first; of more than
    // a few boxes only those it fills to kWholeFill at most.
    std::vector<int> smaller;
    for (int c = m - 1; c > plan.carton[k]; --c) {
      if (outers_[static_cast<std::size_t>(c)].cc >=
          outers_[static_cast<std::size_t>(plan.carton[k])].cc) {
        break;
      }
      if (!Admissible(c, plan.counts[k])) continue;
      if (boxes > 3 &&
          static_cast<double>(cc) >
              kWholeFill * static_cast<double>(outers_[static_cast<std::size_t>(c)].cc)) {
        continue;
      }
      smaller.push_back(c);
    }
    // Cartons of other shapes answer apart from their volume, so the
    // smallest few are tried in turn first; then halving (a larger carton
    // holds what a smaller one does, as a rule; every answer taken is a
    // packing found, so an exception costs volume, never soundness).
    std::size_t lo = 0, hi = smaller.size();  // smaller[hi..] is known to hold it (the carton)
    bool found = false;
    for (; lo < hi && lo < static_cast<std::size_t>(scan) && !cancelled_; ++lo) {
      if (Packs(smaller[lo], plan.counts[k])) {
        plan.carton[k] = smaller[lo];
        found = true;
        break;
      }
    }
    int probes = 0;
    while (!found && lo < hi && !cancelled_ && probes < (Spent() ? 3 : 10)) {
      const std::size_t mid = lo + (hi - lo) / 2;
      ++probes;
      if (Packs(smaller[mid], plan.counts[k])) {
        hi = mid;
        plan.carton[k] = smaller[mid];
      } else {
        lo = mid + 1;
      }
    }
  }
}

std::int32_t Splitter::Most(int c, const Counts& counts, std::size_t i, std::int32_t upto) {
  if (upto <= 0 || !FitsAlone(i, c) || cancelled_) return 0;
  const Outer& o = outers_[static_cast<std::size_t>(c)];
  std::int64_t k = upto;
  if (itemCc_[i] > 0) k = std::min(k, (o.cc - Cc(counts)) / itemCc_[i]);
  if (items_[i].vikt > 0 && o.load != kNoLoad)
    k = std::min(k, (o.load - Grams(counts)) / items_[i].vikt);
  if (k <= 0) return 0;
  Counts more = counts;
  auto with = [&](std::int64_t m) {
    more[i] = counts[i] + static_cast<std::int32_t>(m);
    return Packs(c, more);
  };
  // One copy first: a full parcel refuses it after a single trial (a trial
  // that fails costs most, as every way of packing is tried); then all k;
  // then halving between one copy (packs) and k (does not).
  if (!with(1)) return 0;
  if (k == 1 || with(k)) return static_cast<std::int32_t>(k);
  std::int64_t lo = 1, hi = k;
  while (hi - lo > 1 && !cancelled_) {
    const std::int64_t mid = lo + (hi - lo) / 2;
    if (with(mid)) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return cancelled_ ? 0 : static_cast<std::int32_t>(lo);
}

std::optional<Plan> Splitter::FirstFit(const std::vector<int>& order, std::size_t limit,
                                       Plan plan) {
  const std::size_t n = items_.size();
  Counts rem(n);
  for (std::size_t i = 0; i < n; ++i) rem[i] = std::max<std::int32_t>(items_[i].antal, 0);
  for (const Counts& counts : plan.counts) {
    for (std::size_t i = 0; i < n; ++i) rem[i] -= counts[i];
  }
  // The kinds each parcel refused a single copy of: a kind no smaller in
  // every side (nor lighter, nor freer to turn) is not tried there again.
  std::vector<std::vector<std::size_t>> refused(plan.size());
  auto sorted = [&](std::size_t i) {
    std::array<std::int32_t, 3> a{items_[i].box.len, items_[i].box.width, items_[i].box.height};
    std::sort(a.begin(), a.end());
    return a;
  };
  auto noSmaller = [&](std::size_t b, std::size_t a) {
    const auto x = sorted(b), y = sorted(a);
    return x[0] >= y[0] && x[1] >= y[1] && x[2] >= y[2] && items_[b].vikt >= items_[a].vikt &&
           (items_[b].upright || !items_[a].upright);
  };
  for (const int kind : order) {
    const auto i = static_cast<std::size_t>(kind);
    for (std::size_t k = 0; k < plan.size() && rem[i] > 0; ++k) {
      if (std::any_of(refused[k].begin(), refused[k].end(),
                      [&](std::size_t a) { return noSmaller(i, a); })) {
        continue;
      }
      pos_ = static_cast<int>(k) + 1;
      const std::int32_t m = Most(plan.carton[k], plan.counts[k], i, rem[i]);
      if (cancelled_) return std::nullopt;
      if (m == 0) refused[k].push_back(i);
      plan.counts[k][i] += m;
      rem[i] -= m;
    }
    std::vector<bool> barred(outers_.size(), false);
    while (rem[i] > 0) {
      if (plan.size() >= limit) return std::nullopt;
      pos_ = static_cast<int>(plan.size()) + 1;
      // A new parcel: of the cartons that take the kind on its own, the one
      // that takes most of the rest (of equals the largest).
      int c = -1;
      std::int64_t most = -1;
      for (int o = 0; o < static_cast<int>(outers_.size()); ++o) {
        if (barred[static_cast<std::size_t>(o)] || !FitsAlone(i, o)) continue;
        const std::int64_t cc = Cc(Optimistic(o, rem, order, -1));
        if (cc > most) {
          most = cc;
          c = o;
        }
      }
      if (c < 0) return std::nullopt;  // no carton packs a single copy
      const std::int32_t m = Most(c, Counts(n, 0), i, rem[i]);
      if (cancelled_) return std::nullopt;
      if (m == 0) {
        barred[static_cast<std::size_t>(c)] = true;
        continue;
      }
      Counts counts(n, 0);
      counts[i] = m;
      rem[i] -= m;
      plan.carton.push_back(c);
      plan.counts.push_back(std::move(counts));
      refused.emplace_back();
    }
  }
  return plan;
}

std::optional<Plan> Splitter::Spread(const std::vector<int>& order, std::size_t limit,
                                     std::size_t parcels) {
  const std::size_t n = items_.size();
  Counts rem(n);
  for (std::size_t i = 0; i < n; ++i) rem[i] = std::max<std::int32_t>(items_[i].antal, 0);
  Plan plan;
  for (std::size_t k = 0; k < parcels && k < limit && !Empty(rem); ++k) {
    pos_ = static_cast<int>(k) + 1;
    // The carton that takes most of the rest, of equals the largest.
    int c = -1;
    std::int64_t most = 0;
    for (int o = 0; o < static_cast<int>(outers_.size()); ++o) {
      const std::int64_t cc = Cc(Optimistic(o, rem, order, -1));
      if (cc > most) {
        most = cc;
        c = o;
      }
    }
    if (c < 0) break;
    // The parcel's share of each kind it takes, copy by copy interleaved so
    // that every leading part holds the kinds in proportion; the longest
    // part within the carton's volume and load that packs, by halving.
    const Outer& o = outers_[static_cast<std::size_t>(c)];
    std::vector<std::pair<double, int>> keyed;
    for (std::size_t r = 0; r < order.size(); ++r) {
      const auto i = static_cast<std::size_t>(order[r]);
      if (rem[i] <= 0 || !FitsAlone(i, c)) continue;
      const std::int64_t left = static_cast<std::int64_t>(parcels - k);
      const std::int64_t share = (rem[i] + left - 1) / left;
      for (std::int64_t j = 0; j < share; ++j) {
        keyed.emplace_back((static_cast<double>(j) + 0.5) / static_cast<double>(share) +
                               1e-9 * static_cast<double>(r),
                           order[r]);
      }
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<Counts> prefix(1, Counts(n, 0));
    for (const auto& [key, i] : keyed) {
      Counts next = prefix.back();
      ++next[static_cast<std::size_t>(i)];
      if (Cc(next) > o.cc || Grams(next) > o.load) break;
      prefix.push_back(std::move(next));
    }
    std::size_t lo = 0, hi = prefix.size();  // prefix[lo] packs; prefix[hi] does not
    if (Packs(c, prefix.back())) {
      lo = prefix.size() - 1;
    } else {
      hi = prefix.size() - 1;
      while (hi - lo > 1 && !cancelled_) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (Packs(c, prefix[mid])) {
          lo = mid;
        } else {
          hi = mid;
        }
      }
    }
    if (cancelled_) return std::nullopt;
    if (lo == 0) break;
    for (std::size_t i = 0; i < n; ++i) rem[i] -= prefix[lo][i];
    plan.carton.push_back(c);
    plan.counts.push_back(prefix[lo]);
  }
  return FirstFit(order, limit, std::move(plan));
}

void Splitter::EmptyParcel(Plan& plan, std::size_t j) {
  if (plan.size() < 2 || j >= plan.size()) return;
  // Only when the others have room for its boxes, in the largest carton.
  const std::int64_t need = Cc(plan.counts[j]);
  std::int64_t room = 0;
  for (std::size_t k = 0; k < plan.size(); ++k) {
    if (k != j) room = Sat64Add(room, outers_.front().cc - Cc(plan.counts[k]));
  }
  if (room < need) return;
  Plan trial = plan;
  pos_ = static_cast<int>(j) + 1;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    // Into another parcel's carton, or failing that into the largest carton
    // with that parcel's boxes (shrinking later takes back what volume it
    // can).
    for (const bool larger : {false, true}) {
      for (std::size_t k = 0; k < trial.size() && trial.counts[j][i] > 0; ++k) {
        if (k == j || EmptyingSpent() || cancelled_) continue;
        const int c = larger ? 0 : trial.carton[k];
        if (larger && trial.carton[k] == 0) continue;
        const std::int32_t m = Most(c, trial.counts[k], i, trial.counts[j][i]);
        if (m == 0) continue;
        trial.counts[k][i] += m;
        trial.counts[j][i] -= m;
        trial.carton[k] = c;
      }
    }
    if (trial.counts[j][i] > 0) return;  // a box that moves nowhere: the parcel stays
  }
  if (cancelled_ || !Empty(trial.counts[j])) return;
  trial.carton.erase(trial.carton.begin() + static_cast<std::ptrdiff_t>(j));
  trial.counts.erase(trial.counts.begin() + static_cast<std::ptrdiff_t>(j));
  plan = std::move(trial);
}

void Splitter::Reduce(Plan& plan, std::int64_t bound) {
  while (static_cast<std::int64_t>(plan.size()) > bound && !EmptyingSpent() && !cancelled_) {
    const std::size_t before = plan.size();
    EmptyParcel(plan, before - 1);
    if (plan.size() == before && !EmptyingSpent() && !cancelled_) {
      std::size_t least = 0;
      for (std::size_t k = 1; k + 1 < before; ++k) {
        if (Cc(plan.counts[k]) < Cc(plan.counts[least])) least = k;
      }
      if (least + 1 < before) EmptyParcel(plan, least);
    }
    if (plan.size() == before) break;
  }
}

SplitOutcome Splitter::Run(std::vector<Parcel>* out) {
  out->clear();
  const std::size_t n = items_.size();
  if (outers_.empty() || n == 0) return SplitOutcome::kNone;
  Counts all(n);
  for (std::size_t i = 0; i < n; ++i) all[i] = std::max<std::int32_t>(items_[i].antal, 0);
  if (Empty(all)) return SplitOutcome::kNone;
  // A box that no carton takes on its own: no split holds it.
  for (std::size_t i = 0; i < n; ++i) {
    if (all[i] == 0) continue;
    bool any = false;
    for (int c = 0; c < static_cast<int>(outers_.size()) && !any; ++c) any = FitsAlone(i, c);
    if (!any) return SplitOutcome::kNone;
  }
  // The fewest parcels any split can have: by volume and by weight.
  std::int64_t maxCc = 0, maxLoad = 0;
  for (const Outer& o : outers_) {
    maxCc = std::max(maxCc, o.cc);
    maxLoad = std::max(maxLoad, o.load);
  }
  const std::int64_t cc = Cc(all), g = Grams(all);
  // Rounded up without adding: the sums saturate on damaged sizes.
  auto ceilDiv = [](std::int64_t a, std::int64_t b) { return a / b + (a % b != 0 ? 1 : 0); };
  std::int64_t bound = maxCc > 0 ? ceilDiv(cc, maxCc) : 1;
  if (maxLoad != kNoLoad && maxLoad > 0) bound = std::max(bound, ceilDiv(g, maxLoad));
  bound = std::max<std::int64_t>(bound, 1);
  shown_ = static_cast<int>(std::min<std::int64_t>(bound, 9999));
  const std::size_t limit = cap_ == kNoParcelCap ? std::numeric_limits<std::size_t>::max()
                                                 : static_cast<std::size_t>(cap_);
  if (static_cast<std::int64_t>(std::min<std::size_t>(limit, 1u << 30)) < bound) {
    return SplitOutcome::kNone;
  }
  ui_.SetCounterLine(2, kLineSplit);

  // The orders the kinds are taken in: by volume, by longest side, by
  // base area, by weight; each largest first, of equals the first listed.
  auto by = [&](auto key) {
    std::vector<int> order(n);
    for (std::size_t i = 0; i < n; ++i) order[i] = static_cast<int>(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
      return key(items_[static_cast<std::size_t>(a)]) > key(items_[static_cast<std::size_t>(b)]);
    });
    return order;
  };
  const std::vector<std::vector<int>> orders = {
      by([](const PackItem& it) { return CubicCm(it.box); }),
      by([](const PackItem& it) {
        return std::max({it.box.len, it.box.width, it.box.height});
      }),
      by([](const PackItem& it) {
        const std::int64_t l = it.box.len, w = it.box.width, h = it.box.height;
        return std::max({l * w, l * h, w * h});
      }),
      by([](const PackItem& it) { return it.vikt; }),
  };
  std::optional<Plan> best;
  // For each order of the kinds, four ways to build a split: parcels with
  // an even share of every kind for one parcel more than the bound (cheap,
  // and mixed parcels pack densest), parcel by parcel, first fit over all
  // open parcels, and even shares for the bound itself.
  enum class Way : std::uint8_t { kSpreadMore, kByParcel, kFirstFit, kSpread };
  constexpr std::array<Way, 4> kWays = {Way::kSpreadMore, Way::kByParcel, Way::kFirstFit,
                                        Way::kSpread};
  const auto spreadOver = static_cast<std::size_t>(std::min<std::int64_t>(bound, 1 << 20));
  for (std::size_t k = 0; k < kWays.size() * orders.size(); ++k) {
    if (k > 0 && Spent()) break;
    const std::size_t limitNow = best ? best->size() : limit;
    const std::vector<int>& order = orders[k / kWays.size()];
    std::optional<Plan> plan;
    switch (kWays[k % kWays.size()]) {
      case Way::kSpreadMore:
        plan = Spread(order, limitNow, spreadOver + 1);
        break;
      case Way::kByParcel:
        plan = Construct(order, limitNow);
        break;
      case Way::kFirstFit:
        plan = FirstFit(order, limitNow, Plan{});
        break;
      case Way::kSpread:
        plan = Spread(order, limitNow, spreadOver);
        break;
    }
    if (cancelled_) return SplitOutcome::kCancelled;
    if (!plan) continue;
    // Fewer parcels first, while boxes move into the others; then each
    // parcel into the smallest carton that holds it.
    Reduce(*plan, bound);
    if (cancelled_) return SplitOutcome::kCancelled;
    Shrink(*plan, Spent() ? 1 : 4);
    if (cancelled_) return SplitOutcome::kCancelled;
    if (!best || Better(*plan, *best)) {
      best = std::move(plan);
      shown_ = static_cast<int>(best->size());
    }
  }
  if (!best) return SplitOutcome::kNone;
  // The split kept, once more with more of the smallest cartons tried.
  Shrink(*best, 12);
  if (cancelled_) return SplitOutcome::kCancelled;

  // The parcels, largest carton first, each packed as it will be shown (the
  // first last, so that the grid ends with its packing).
  std::vector<std::size_t> rank(best->size());
  for (std::size_t k = 0; k < rank.size(); ++k) rank[k] = k;
  std::stable_sort(rank.begin(), rank.end(), [&](std::size_t a, std::size_t b) {
    const Outer& x = outers_[static_cast<std::size_t>(best->carton[a])];
    const Outer& y = outers_[static_cast<std::size_t>(best->carton[b])];
    return x.cc != y.cc ? x.cc > y.cc : x.rec < y.rec;
  });
  std::vector<Parcel> parcels(rank.size());
  const int count = static_cast<int>(rank.size());
  for (int k = count - 1; k >= 0; --k) {
    const std::size_t from = rank[static_cast<std::size_t>(k)];
    const Outer& o = outers_[static_cast<std::size_t>(best->carton[from])];
    ParcelTry tried = PackParcel(items_, best->counts[from], o.rec, o.carton, dense_, k + 1, count,
                                 packer_, grid_, ui_);
    if (tried.cancelled) return SplitOutcome::kCancelled;
    if (!tried.ok) return SplitOutcome::kNone;  // the trials answer alike every time
    parcels[static_cast<std::size_t>(k)] = std::move(tried.parcel);
  }
  NumberCopies(parcels, n);
  *out = std::move(parcels);
  return SplitOutcome::kSplit;
}

}  // namespace

SplitOutcome FindSplit(CartonSelect& cartons, std::span<const PackItem> items, bool dense,
                       int max_parcels, Progress& ui, Packer& packer, PackGrid& grid,
                       std::vector<Parcel>* parcels) {
  parcels->clear();
  if (max_parcels == 1) return SplitOutcome::kNone;
  std::vector<Outer> outers;
  const std::int32_t m = cartons.FileLen() - 1;
  for (std::int32_t r = 1; r <= m; ++r) {
    const FixtAnswer got = cartons.PaketFixt(r);
    if (got.file_end) break;
    if (!got.exists || !OuterCarton(PaketBuf)) continue;
    const std::int64_t cc = CubicCm(PaketBuf.box);
    if (cc <= 0 || PaketBuf.box.len <= 0 || PaketBuf.box.width <= 0 || PaketBuf.box.height <= 0) {
      continue;
    }
    const std::int32_t load = CartonMaxLoad(PaketBuf);
    outers.push_back({r, PaketBuf, cc, load > 0 ? load : kNoLoad});
  }
  std::stable_sort(outers.begin(), outers.end(), [](const Outer& a, const Outer& b) {
    return a.cc != b.cc ? a.cc > b.cc : a.rec < b.rec;
  });
  Splitter splitter(items, dense, max_parcels, ui, packer, grid, std::move(outers));
  return splitter.Run(parcels);
}

}  // namespace split_detail

std::vector<ParcelPlan> PlansOf(const SearchLog& log) {
  std::vector<ParcelPlan> plans;
  plans.reserve(log.parcels.size());
  for (const Parcel& p : log.parcels) {
    ParcelPlan plan;
    plan.rec = p.rec;
    plan.entry_counts.assign(kInPaketEntries - 1, 0);
    for (std::size_t i = 0; i < p.counts.size() && i < log.item_entries.size(); ++i) {
      const int entry = log.item_entries[i] - 1;
      if (entry >= 0 && entry < kInPaketEntries - 1) {
        plan.entry_counts[static_cast<std::size_t>(entry)] += p.counts[i];
      }
    }
    plans.push_back(std::move(plan));
  }
  return plans;
}

bool PackPlannedSplit(CartonSelect& cartons, SearchUi& ui, PackGrid& grid,
                      std::span<const ParcelPlan> plans, SearchLog* log) {
  using namespace split_detail;
  SearchLog own;
  SearchLog& out = log != nullptr ? *log : own;
  const SkickaRec before = SkickaBuf;
  auto refuse = [&] {
    SkickaBuf = before;
    out = SearchLog{};
    ClearPaketBuf();
    return false;
  };
  bool weighed = false;
  if (plans.empty() || !GatherItems(cartons, out, &weighed)) return refuse();
  // Each plan's counts per item of the list; together they must be the list.
  const std::size_t n = out.items.size();
  std::vector<std::vector<std::int32_t>> counts(plans.size(), std::vector<std::int32_t>(n, 0));
  std::vector<std::int64_t> entryTotal(kInPaketEntries - 1, 0);
  std::vector<bool> listed(kInPaketEntries - 1, false);
  for (std::size_t i = 0; i < n; ++i) {
    listed[static_cast<std::size_t>(out.item_entries[i] - 1)] = true;
  }
  for (std::size_t k = 0; k < plans.size(); ++k) {
    const ParcelPlan& plan = plans[k];
    if (plan.entry_counts.size() != static_cast<std::size_t>(kInPaketEntries - 1)) return refuse();
    std::int64_t inParcel = 0;
    for (std::size_t e = 0; e < plan.entry_counts.size(); ++e) {
      const std::int32_t c = plan.entry_counts[e];
      if (c < 0 || (c > 0 && !listed[e])) return refuse();
      entryTotal[e] += c;
      inParcel += c;
    }
    if (inParcel == 0) return refuse();
    for (std::size_t i = 0; i < n; ++i) {
      counts[k][i] = plan.entry_counts[static_cast<std::size_t>(out.item_entries[i] - 1)];
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (entryTotal[static_cast<std::size_t>(out.item_entries[i] - 1)] != out.items[i].antal) {
      return refuse();
    }
  }

  std::unique_ptr<Packer> packer;
  try {
    packer = std::make_unique<Packer>();
  } catch (const std::bad_alloc&) {
    return refuse();
  }
  ui.OpenCounter();
  const int count = static_cast<int>(plans.size());
  bool ok = true;
  // The last parcel is packed first and the first last, so that the grid
  // ends with the first parcel's packing without packing it twice.
  std::vector<Parcel> parcels(plans.size());
  for (int k = count - 1; k >= 0 && ok; --k) {
    const auto kk = static_cast<std::size_t>(k);
    ClearPaketBuf();
    if (!cartons.PaketFixt(plans[kk].rec).exists) {
      ok = false;
      break;
    }
    const PaketRec carton = PaketBuf;
    ParcelTry tried = PackParcel(out.items, counts[kk], plans[kk].rec, carton, out.dense, k + 1,
                                 count, *packer, grid, ui);
    ok = tried.ok;
    if (ok) parcels[kk] = std::move(tried.parcel);
  }
  ui.CloseCounter();
  if (!ok) return refuse();
  NumberCopies(parcels, n);
  for (const Parcel& p : parcels) {
    CartonVerdict v{p.rec, p.carton.pnamn, p.carton.box, Verdict::kChosen};
    v.placed = v.total = static_cast<std::int32_t>(p.placements.size());
    v.method = p.method;
    out.cartons.push_back(v);
  }
  out.parcels = std::move(parcels);
  SetShipmentOf(out.parcels, out.contents_g, out.unweighed, weighed);
  PaketBuf = out.parcels.front().carton;
  return true;
}

}  // namespace packing
