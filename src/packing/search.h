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
};

// A carton register held in memory: slot r (1-based) is carton record r;
// an empty slot or one whose DataStatus is nonzero is not live.
class CartonList : public CartonSelect {
 public:
  std::vector<std::optional<PaketRec>> records;

  // Puts `p` into slot `rec`, growing the list with empty slots; Lnr is set
  // to the record number as four digits.
  void Put(std::int32_t rec, PaketRec p);
  FixtAnswer PaketFixt(std::int32_t rec) override;
  std::int32_t FileLen() override { return static_cast<std::int32_t>(records.size()) + 1; }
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
};

// Most items and candidates a search holds.
constexpr int kMaxPackItems = 2000;
constexpr int kMaxCandidates = 2000;

// Runs the search over `cartons` for SkickaBuf, with `grid` for the trials.
// Answers true when a carton was found. The status message (shell::MyMsg) is
// "Packtiden= mmm[:ss]" on success, otherwise the not-found text, or the
// memory text when the lists cannot be had (SkickaBuf then untouched).
bool SearchOuterCarton(CartonSelect& cartons, SearchUi& ui, PackGrid& grid);

// A carton's volume in whole cubic centimetres (len x width x height), in
// 64-bit integers, saturating on damaged dimensions.
std::int64_t CubicCm(const BoxRec& box);

}  // namespace packing
