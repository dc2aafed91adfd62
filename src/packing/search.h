// The outer-carton search: for the shipment in SkickaBuf, the carton of least
// volume in the carton register, among those at least as large as the inner
// cartons together, in which a packing trial succeeds.
//
// The search knows neither the carton file nor the counter window: it is
// handed the carton file's select operation (`CartonSelect`) and the shipment
// dialog's side of the progress (`SearchUi`: the counter window's lines and
// abort flag, and the dialog's status line). It writes npakets, innervolume,
// prec and airvolume of SkickaBuf, leaves the carton found (or a cleared
// buffer) in PaketBuf and the last trial's placement in the grid. A list
// entry whose count is below 0 (a damaged or old file) counts as 0.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "packing/records.h"
#include "packing/trial.h"

namespace packing {

// What the carton file's select operation answers for one record number.
struct FixtAnswer {
  bool exists = false;    // the record exists and is live; PaketBuf holds it
  bool file_end = false;  // the record number is 0 or beyond the last slot
};

class CartonSelect {
 public:
  virtual ~CartonSelect() = default;
  // PaketFixt(RcRtn, empty key, rec): reads carton `rec` into PaketBuf.
  virtual FixtAnswer PaketFixt(std::int32_t rec) = 0;
  // Record slots + 1 (slot 0 is the file's header).
  virtual std::int32_t FileLen() = 0;
  // The weight in grams of one copy of the shipment's list entry `entry`
  // (0..998) when the caller gives it one of its own (`bolviken-pack
  // --item NR*COUNT@GRAMS`); nothing: the carton's own weight.
  virtual std::optional<std::int32_t> EntryWeight(int /*entry*/) { return std::nullopt; }
};

// A carton register held in memory: slot r (1-based) is carton record r;
// an empty slot or one whose DataStatus is nonzero is not live.
class CartonList : public CartonSelect {
 public:
  std::vector<std::optional<PaketRec>> records;
  // Index e: the weight of one copy of list entry e, when given.
  std::vector<std::optional<std::int32_t>> entry_weights;

  // Puts `p` into slot `rec`, growing the list with empty slots; Lnr is set
  // to the record number as four digits.
  void Put(std::int32_t rec, PaketRec p);
  FixtAnswer PaketFixt(std::int32_t rec) override;
  std::int32_t FileLen() override { return static_cast<std::int32_t>(records.size()) + 1; }
  std::optional<std::int32_t> EntryWeight(int entry) override {
    const auto e = static_cast<std::size_t>(entry);
    return entry >= 0 && e < entry_weights.size() ? entry_weights[e] : std::nullopt;
  }
};

class SearchUi : public Progress {
 public:
  // The cancellable counter window of 10 lines with an empty caption, owned
  // by the shipment dialog; the search opens it once and closes it once.
  virtual void OpenCounter() = 0;
  virtual void CloseCounter() = 0;
  // Shows the status message in the shipment dialog's status line.
  virtual void ShowStatus(std::string_view msg) = 0;
};

// A search without a window: no counter, no status line, never cancelled.
class NullSearchUi : public SearchUi {
 public:
  void OpenCounter() override {}
  void CloseCounter() override {}
  void ShowStatus(std::string_view) override {}
  void SetCounterLine(int, std::string_view) override {}
  bool CounterAborted() override { return false; }
  bool RefreshDue() override { return false; }
  bool Quiet() const override { return true; }
};

// Which way of packing found the chosen carton's packing: the grid trial
// (its arrangement laid out at real size, packing/realise.h) or the dense
// packer (packing/dense.h).
enum class PackMethod : std::uint8_t { kGrid, kDense };

// Why the search passed over a carton, or that it chose it.
enum class Verdict : std::uint8_t {
  kTooSmall,  // its volume is below the inner cartons' together: never tried
  kNoFit,     // no trial placed every box (the best placed `placed` of `total`)
  kAborted,   // the trials were cancelled before one succeeded
  kChosen,    // the carton found
  kNotOuter,  // not an outer carton (a product box): never tried
  kTooHeavy,  // its maximum load is below the contents' weight: never tried
};

// One carton of the search's account: its record number, name, dimensions
// and why it was not, or was, the carton.
struct CartonVerdict {
  std::int32_t rec = 0;
  IsamKeyStr pnamn;
  BoxRec box{};
  Verdict verdict = Verdict::kTooSmall;
  // kNoFit, kAborted, kChosen: the boxes the best of its trials (the one that
  // placed most, the first of equals) placed, of `total`; kNoFit also the
  // inner carton (1-based index into SearchLog::items) whose box that trial
  // could not place.
  std::int32_t placed = 0;
  std::int32_t total = 0;
  std::int16_t unplaced_item = 0;
  // kChosen: the way its packing was found.
  PackMethod method = PackMethod::kGrid;
  // Trials that placed every box in the grid but whose arrangement could not
  // be laid out at real size with every box standing (each then counts as
  // placing the boxes that could, in the order placed).
  std::int16_t refused = 0;
  // kTooHeavy: its maximum load, grams.
  std::int32_t maxlast = 0;
};

// One parcel of a split shipment (packing/split.h). Item numbers are those of the search's item
// list (SearchLog::items, 1-based in PlacedBox::item).
struct Parcel {
  std::int32_t rec = 0;  // the outer carton's record number
  PaketRec carton{};     // the outer carton as read
  // counts[i]: the copies of SearchLog::items[i] that go into this parcel.
  std::vector<std::int32_t> counts;
  // Where each of its boxes goes, at real size (PlacedBox::real). `copy`
  // numbers the copies of an item over the whole shipment (1..antal), so
  // each copy number of each item is in exactly one parcel.
  std::vector<PlacedBox> placements;
  PackMethod method = PackMethod::kGrid;
  double innervolume = 0.0;     // litres, its boxes together
  double airvolume = 0.0;       // litres, the carton's volume less innervolume
  std::int64_t contents_g = 0;  // known weights of its boxes
  std::int64_t gross_g = 0;     // contents_g plus the carton's own weight
  std::int64_t unweighed = 0;   // its cartons (boxes and the outer) without weight
};

// What a search leaves for the picture window, the packing slip and
// `bolviken-pack --explain`, beside SkickaBuf, PaketBuf and the grid:
//  - items: the search's item list; `item_recs` the carton record number of
//    each, `item_entries` its position in the shipment's list (1..999).
//    PlacedBox::item of the grid's placements indexes them (1-based).
//  - dense: whether the dense packer took part (the shipment's setting).
//  - cartons: every carton tried or passed over before the one chosen, by
//    ascending volume (the search's order), and the chosen one last; every
//    live carton of the register when none was chosen. Empty when the
//    shipment lists no inner carton (nothing was looked for).
//  - contents_g: the known weights of the boxes together (each item's vikt
//    times its count), `unweighed` the boxes whose weight is not known.
struct SearchLog {
  std::vector<PackItem> items;
  std::vector<std::int32_t> item_recs;
  std::vector<std::int16_t> item_entries;
  std::vector<CartonVerdict> cartons;
  bool dense = false;
  std::int32_t total = 0;  // boxes to place: the items' counts together
  std::int64_t contents_g = 0;
  std::int64_t unweighed = 0;
  // When no single carton held the shipment and the search split it: the
  // parcels in order (the first one's carton is SkickaBuf.prec, PaketBuf and
  // the grid's packing). Empty for a single carton or none.
  std::vector<Parcel> parcels;
};

// The reason of a verdict as the clerk reads it (Windows-1252): "för liten
// volym"; "7 av 9 paket fick plats, "Sko" fick ej plats"; "packprovet
// avbröts, 3 av 9 paket fick plats"; "vald, alla 9 paket fick plats" (and
// ", tät packning" when the dense packer found the packing); "inte
// ytterkartong"; "för tung: 23,4 kg > 15,0 kg" (the contents' weight rounded
// up, the load rounded down, so that they never read alike).
std::string VerdictText(const SearchLog& log, const CartonVerdict& v);

// Most items and candidates a search holds.
constexpr int kMaxPackItems = 2000;
constexpr int kMaxCandidates = 2000;

// Runs the search over `cartons` for SkickaBuf, with `grid` for the trials.
// Answers true when a carton was found. The status message (shell::MyMsg) is
// "Packtiden= mmm[:ss]" on success (followed by " (tät packning)" when the
// dense packer found the packing), otherwise the not-found text, or the
// memory text when the lists cannot be had (SkickaBuf then untouched).
//
// Only cartons that may be outer cartons (OuterCarton) and whose maximum
// load, if they have one, is at least the known weight of the contents are
// candidates; the others are passed over and the log names them with the
// reason. Upright inner cartons are tried only standing (PackItem::upright).
// The weights go into SkickaBuf (innervikt, bruttovikt, utanvikt; all 0 when
// no carton of the shipment has a weight).
//
// Candidates are tried smallest first. In each, the grid trial runs in up to
// six orientation orders; a trial that places every box counts only when its
// arrangement can be laid out at real size with every box standing
// (RealisePlacements), and otherwise as a trial that failed. When no order
// gives a sound packing and the shipment asks for it (DensePacking), the
// dense packer tries the same carton. The first carton with a sound packing
// is chosen; the grid then holds that packing (the dense packer's drawn into
// the cells) and its placements carry the real places. Progress lines of the
// grid trials are those of the trial; the dense packer writes line 3
// ("... TätPack ...") and line 4.
// With `log`, also keeps the account of the search there (its old content is
// replaced); the search's course and results are the same either way.
//
// With `threads` above 1 (kAllCores: as many as the machine has cores) the
// candidates' trials run ahead on that many worker threads while this thread
// commits their outcomes in the candidates' order: the carton chosen, the
// grid and its placements, SkickaBuf, PaketBuf, the log, the status and
// every call the counter window gets (each line, each abort poll, each
// refresh question, in order) are those of the search on one thread given
// the same answers by the window. The window, PaketBuf, SkickaBuf and
// `cartons` are used on this thread only. A cancel stops the workers at the
// first poll this thread passes on to the window that answers it.
constexpr int kAllCores = 0;
constexpr int kMaxSearchThreads = 64;
//
// When no single carton holds the shipment and `max_parcels` is not 1, the
// search splits it over at most `max_parcels` parcels (kNoParcelCap: as many
// as it takes; packing/split.h), answers true with the split in
// log->parcels, and SkickaBuf holds the first parcel's carton in prec, the
// parcels' outer volumes together less the inner volume in airvolume and
// their gross weights together in bruttovikt.
constexpr int kNoParcelCap = 0;
bool SearchOuterCarton(CartonSelect& cartons, SearchUi& ui, PackGrid& grid,
                       SearchLog* log = nullptr, int threads = kAllCores,
                       int max_parcels = kNoParcelCap);

// One carton tried as the search tries a candidate: the grid trial in up to
// six orientation orders, each that places every box checked at real size,
// then, where none holds and `dense` is set, the dense packer. Writes line 3
// as "Testar Paket pos [count] ..." and the trials' lines through
// `progress`, and leaves the packing found in `grid`, its cells and its
// placements with their real places; when none holds, the last trial's
// placements only (its cells are drawn by DrawPlacements). `verdict` is filled as the search's log
// keeps it (total = the copies of `items` together). Items whose antal is 0
// place nothing, so a parcel of a split packs the shipment's whole item list
// with its own counts and its placements index that list.
struct CartonTry {
  bool ok = false;         // a sound packing was found
  bool cancelled = false;  // the trials saw the cancel
  CartonVerdict verdict;
};
CartonTry TryCarton(std::span<const PackItem> items, std::int32_t rec, const PaketRec& carton,
                    bool dense, int pos, int count, Packer& packer, PackGrid& grid,
                    Progress& progress);

// Weighs shipment `s` as the search does: innervikt from its list's cartons
// (each carton's weight times its count), bruttovikt with the outer carton
// `s.prec` when it exists, utanvikt the cartons without weight; all 0 when no
// carton of it has a weight. Reads the cartons through `cartons` (so
// PaketBuf changes).
void WeighShipment(CartonSelect& cartons, SkickaRec& s);

// A carton's volume in whole cubic centimetres (len x width x height), in
// 64-bit integers, saturating on damaged dimensions.
std::int64_t CubicCm(const BoxRec& box);

}  // namespace packing
