// The packing trial: do all inner cartons of a shipment fit into one outer
// carton when they are placed one by one, first fit, trying six orientations?
//
// The outer carton's inside is an 80 x 80 x 80 grid of cells (`PackGrid`).
// Each placed box occupies a block of cells holding its colour number 3..16;
// 0 is a free cell. The trial is greedy and never moves a box once placed.
//
// `Packer` owns the working state of the fast scan (a bit mask and the
// longest free run per grid row) so that a trial allocates nothing; one
// Packer serves every trial of a search. The grid itself belongs to the
// caller (the shipment dialog keeps it for the picture after the search).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "packing/records.h"

namespace packing {

// One box a trial placed: which inner carton (the item's 1-based index in the
// trial's item list) and which copy of it, how it lies (orientation v 1..6,
// see Orient) and the block of cells it fills: from cell (x, y, z) on, cx
// cells along the height axis x, cy along the length axis y and cz along the
// width axis z (the extents of its orientation, at least one cell each).
//
// `real` set: the box also has a place at its true size, in whole
// centimetres from the outer carton's inner corner at the start of each axis:
// from (at_len, at_width, at_height) on, size_len along the length axis,
// size_width along the width axis and size_height upward (its dimensions in
// its orientation). The trial itself leaves `real` clear; the search sets it
// for the packing it chooses (packing/realise.h, packing/dense.h), and only
// those places are sound: the cells round every box down.
struct PlacedBox {
  std::int16_t item = 0;
  std::int16_t copy = 0;
  std::uint8_t orientation = 0;
  std::uint8_t x = 0, y = 0, z = 0;
  std::uint8_t cx = 0, cy = 0, cz = 0;
  bool real = false;
  std::int32_t at_len = 0, at_width = 0, at_height = 0;
  std::int32_t size_len = 0, size_width = 0, size_height = 0;
  // The colour number its cells hold in the grid, 3..16.
  std::uint8_t colour() const { return static_cast<std::uint8_t>((copy + item) % 14 + 3); }
  friend bool operator==(const PlacedBox&, const PlacedBox&) = default;
};

// PackGrid, 512000 bytes: cell [x, y, z] (each 1..80) is byte
// (x-1)*6400 + (y-1)*80 + (z-1).
//   x  height axis, layer 1 the bottom; one cell spans outer height / 80 cm
//   y  length axis;                     one cell spans outer len / 80 cm
//   z  width axis;                      one cell spans outer width / 80 cm
// Value 0 free, 3..16 the colour number of the box occupying the cell.
constexpr int kGridSide = 80;
constexpr int kGridCells = kGridSide * kGridSide * kGridSide;
struct PackGrid {
  std::array<std::uint8_t, kGridCells> cells{};
  // Rows that may hold nonzero cells: row y of layer x is bit (y-1) % 64 of
  // used_rows[2*(x-1) + (y-1) / 64]. A trial clears only those and keeps the
  // set exact. Code that writes cells any other way calls MarkAllUsed(). A
  // new grid counts every row as used.
  std::array<std::uint64_t, 2 * kGridSide> used_rows;
  // What the last trial of Packer placed, box by box in the order placed:
  // the first `placed` entries of `placement_slots` (placements() gives
  // them); the slots are kept from trial to trial so that recording never
  // allocates once they are large enough. `unplaced_item`: the item
  // (1-based) whose copy found no place in any orientation (0 when every
  // copy found one, or the trial was aborted first). Every nonzero cell lies
  // in exactly one of the placed blocks. The plain oracle of the tests
  // records nothing and leaves `placed` and `unplaced_item` 0.
  std::vector<PlacedBox> placement_slots;
  std::size_t placed = 0;
  std::int16_t unplaced_item = 0;
  std::span<const PlacedBox> placements() const { return {placement_slots.data(), placed}; }

  PackGrid() { MarkAllUsed(); }
  void MarkAllUsed() { used_rows.fill(~std::uint64_t{0}); }
  static constexpr int Index(int x, int y, int z) {
    return (x - 1) * kGridSide * kGridSide + (y - 1) * kGridSide + (z - 1);
  }
  std::uint8_t at(int x, int y, int z) const { return cells[Index(x, y, z)]; }
};

// One inner carton of the search's item list (96 bytes, as the search's
// memory check counts it: 2000 items = 192000 bytes).
struct PackItem {
  IsamKeyStr namn;  // the inner carton's name
  BoxRec box;       // copy of the inner carton's dimensions
  std::int16_t antal = 0;
  // "denna sida upp": every copy stands on its base (len x width), its
  // height along the height axis, so only orientations 1 and 4 are tried.
  bool upright = false;
  // The weight of one copy in grams, 0 not known (the trials never read it).
  std::int32_t vikt = 0;
};
static_assert(sizeof(PackItem) == 96);

// Whether orientation v keeps the height of the box vertical (1 and 4).
constexpr bool KeepsHeightVertical(int v) {
  return v == 1 || v == 4;
}
// Whether an item may lie in orientation v.
inline bool Allowed(const PackItem& item, int v) {
  return !item.upright || KeepsHeightVertical(v);
}

// OrientOrder[l-1]: the orientation tried l-th, 1..6.
using OrientOrder = std::array<std::int16_t, 6>;

// The orientation orders of the search, row g-1 for order number g = 1..6.
extern const std::array<OrientOrder, 6> kOrientOrders;

// Which inner dimension lies along each outer axis in orientation v (1..6).
struct Placement {
  std::int32_t along_len;     // y
  std::int32_t along_width;   // z
  std::int32_t along_height;  // x
};
Placement Orient(const BoxRec& box, int v);

// Extent in cells along one axis: Trunc(dim / cell) in doubles, the cell being
// outer / 80.0 (33 cm in a 44 cm carton is Trunc(33 / 0.55) = 59 cells). The
// library is built without fused multiply-add so every build agrees.
// Answers 0..kHugeExtent: a quotient that is not a finite number below
// kHugeExtent (a zero or damaged outer dimension) answers kHugeExtent, and a
// cell size that is not positive also does, so such a box never fits.
constexpr std::int32_t kHugeExtent = 1000000;
std::int32_t CellExtent(std::int32_t dim, double cell);

// The block a box occupies along an axis: its extent, but at least one cell.
// A box smaller than a cell along an axis occupies the one cell it starts in
// there: the free test and the marking both include that start cell, so two
// such boxes never share a cell.
inline std::int32_t BlockCells(std::int32_t extent) {
  return extent < 1 ? 1 : extent;
}

// The trial's only view of the counter window: the numbered progress lines,
// the abort flag, and whether a line written now would reach the screen (the
// window repaints a few times a second; texts it would overwrite unseen need
// not be formatted at all).
class Progress {
 public:
  virtual ~Progress() = default;
  virtual void SetCounterLine(int line, std::string_view text) = 0;
  virtual bool CounterAborted() = 0;
  virtual bool RefreshDue() { return true; }
  // Whether this progress shows nothing and is never cancelled, so that the
  // calls it would get may be left out.
  virtual bool Quiet() const { return false; }
};

// A sink that shows nothing and is never aborted.
class NullProgress : public Progress {
 public:
  void SetCounterLine(int, std::string_view) override {}
  bool CounterAborted() override { return false; }
  bool RefreshDue() override { return false; }
  bool Quiet() const override { return true; }
};

// Writes the cells of grid.placements() into the grid, every other cell 0,
// as the trial that placed them with cells would have left them (each block
// in its colour), and sets used_rows to the rows drawn.
void DrawPlacements(PackGrid& grid);

class Packer {
 public:
  Packer();

  // One trial of `items` (the first n of the search's list) in `outer` with
  // order number g (1..6, shown in progress texts only) and orientation order
  // `order`. Zeroes `grid`, then places every copy of every item with antal
  // != 0 (a negative antal places one copy) and answers whether all found a
  // place; false also when the counter was aborted. `grid` keeps the
  // placements afterwards, cell by cell and as `grid.placements()`. While
  // the trial runs the grid is not yet all its own (what an earlier trial
  // left is cleared row by row as boxes go in, the rest at the end): read it
  // once the call has returned.
  //
  // Progress lines 3..9: 3 the outer carton and its cell sizes, 4 and 5 the
  // copy and orientation tried, 6 the start cell, 7 the block tested, 8 the
  // block marked, 9 "<esc> avbryt". Lines are formatted only when
  // `progress.RefreshDue()` says they would be seen (checked after every copy
  // and at the end): the lines then written are the latest texts of the trial
  // at that moment, as if every line had been written as it changed. The scan
  // reports one "utgångspunkt" (line 6) and one "upptaget?"
  // (line 7) per scan: the last free cell, and the last free cell where the
  // block stays inside the grid, that a cell-by-cell scan from the start layer
  // passes (the place found, when one is).
  bool PackTrial(std::span<const PackItem> items, int g, const OrientOrder& order,
                 const PaketRec& outer, PackGrid& grid, Progress& progress);

  // PackTrial in order kOrientOrders[g-1] (g 1..6), sharing work with the other order
  // that tries the same orientation first (1 and 5, 2 and 6, 3 and 4): the
  // two run alike until a copy is tried in a way they differ in, so the
  // earlier one keeps its state there and the later one starts from it. Its
  // course, result and placements are those of PackTrial. Only a quiet
  // progress (Progress::Quiet) lets the later order skip the calls of the
  // shared part; with any other, or once the items or the carton changed,
  // it runs whole. ForgetShared: a new set of trials begins.
  bool PackTrialShared(std::span<const PackItem> items, int g, const PaketRec& outer,
                       PackGrid& grid, Progress& progress);
  void ForgetShared();

  // Whether the trials write the grid's cells (the default). Without, a
  // trial records its placements only and leaves the cells and used_rows as
  // they were (DrawPlacements then writes them): a search that tries many
  // orders and cartons draws only the packing it keeps. The trial's course,
  // its placements and its progress lines are the same either way.
  void set_cells(bool cells) { cells_ = cells; }
  bool cells() const { return cells_; }

 private:
  using Mask = unsigned __int128;  // bit z-1 set: cell z of a row occupied

  struct Scan {
    int s = 1;                // start layer
    int a = 0, b = 0, c = 0;  // block cells along y, z, x
  };
  struct Pos {
    int x = 0, y = 0, z = 0;
  };

  void Reset(PackGrid& grid);
  // Zeroes the rows an earlier writer may have left something in (stale_)
  // and no box of this trial has gone into.
  void ClearStale(PackGrid& grid);
  // The first place in scan order at linear position begin or later
  // ((x-1)*6400 + (y-1)*80 + (z-1)) for a block of the scan's size.
  bool Find(const Scan& scan, int begin, Pos* found);
  // Find from the scan's start layer on, passing over the positions already
  // known to hold no place for a block of this size (`known`).
  struct Known {
    int a = 0, b = 0, c = 0;
    int hi = 0;             // positions 0..hi-1 hold no place
    bool has_last = false;  // hi - 1 is `last`, the place found last for this size
    Pos last;
  };
  bool FindKnown(const Scan& scan, Known& known, Pos* found);
  // Occupies the block from p: c layers, a rows and `width` cells along z,
  // each row's cells := the `width` bytes of `pattern`.
  void Mark(PackGrid& grid, const Pos& p, int a, int c, int width, const std::uint8_t* pattern);
  // Mark's two halves for layer x: the grid's cells (and used_rows), and
  // the occupancy and free runs of the trial's own rows.
  void MarkCells(PackGrid& grid, int x, int y0, int z0, int a, int width, Mask yrows,
                 const std::uint8_t* pattern, bool& haveImage);
  void UpdateRows(std::size_t layer, int y0, int a, Mask bits);
  // Recording the placements: StartRecord makes room in records_ for every
  // copy of `items` and points next_ at the first; Record writes the box of
  // copy k of item i, placed in orientation v at p; EndRecord copies the
  // records into the grid's slots and sets its count.
  void StartRecord(std::span<const PackItem> items, PackGrid& grid);
  void Record(int i, int k, int v, const Pos& p, const Scan& scan);
  void EndRecord(PackGrid& grid, std::span<const PackItem> items, bool allPlaced);
  bool LastFree(int s, int xmax, int ymax, int zmax, Pos* p) const;

  Mask& occ(int x, int y) { return occ_[(x - 1) * kGridSide + (y - 1)]; }
  const Mask& occ(int x, int y) const { return occ_[(x - 1) * kGridSide + (y - 1)]; }

  std::vector<Mask> occ_;                     // 6400 rows
  std::array<Mask, kGridSide> rowsWithFree_;  // per layer, bit y-1: row y has a free cell
  // The longest run of free cells in each row, in occ_'s order: layer by
  // layer, 80 bytes each, so that a scan tests a whole layer's rows at once.
  alignas(16) std::array<std::uint8_t, kGridCells / kGridSide> runs_;
  int occTop_ = 0;                         // layers above this have no bit set in occ_
  std::array<Mask, kGridSide> col_;        // Find's OR of a row over the block's layers
  std::array<Mask, kGridSide> rowStarts_;  // Find's start rows per layer (see there)
  // The grid's used_rows when the trial began, less the rows Mark wrote whole since.
  std::array<std::uint64_t, 2 * kGridSide> stale_;
  std::array<std::uint8_t, kGridSide> pattern_;   // the bytes of a row of a block being marked
  std::array<std::uint8_t, kGridSide> rowImage_;  // Mark's whole row: the pattern, zeros beside
  // The trial's own record of a placed box: the cell fields of PlacedBox in
  // 12 bytes, so that a run of copies along a row is written as words.
  // EndRecord turns them into the grid's PlacedBox slots.
  struct CellRecord {
    std::int16_t item = 0;
    std::int16_t copy = 0;
    std::uint8_t orientation = 0;
    std::uint8_t x = 0, y = 0, z = 0;
    std::uint8_t cx = 0, cy = 0, cz = 0;
  };
  // Where a trial stands: about to try position l of the orientation order
  // for copy k of item i, with what the item's scans learnt so far (`known`,
  // `start`), and whether every copy before found a place (`result`).
  struct Cursor {
    int i = 1, k = 1, l = 1;
    std::array<Known, 6> known{};
    int nknown = 0;
    int start = 0;
    bool result = true;
  };
  // A trial's state kept where another order (`order`) parts from it: the
  // rows of layers below occTop, the boxes placed, the cursor; for the items
  // and carton named.
  struct Fork {
    bool kept = false;
    const PackItem* items = nullptr;
    std::size_t count = 0;
    BoxRec box{};
    const OrientOrder* order = nullptr;
    std::vector<Mask> occ;
    std::vector<std::uint8_t> runs;
    std::array<Mask, kGridSide> rowsWithFree{};
    int occTop = 0;
    std::vector<CellRecord> records;
    Cursor at;
  };
  // The trial; with `keep`, its state is kept where keep->order parts from
  // it (or at its end); with `from`, it starts where `from` was kept.
  bool RunTrial(std::span<const PackItem> items, int g, const OrientOrder& order,
                const PaketRec& outer, PackGrid& grid, Progress& progress, Fork* keep,
                const Fork* from);
  void Keep(Fork& f, const Cursor& at) const;
  void Resume(const Fork& f);

  std::vector<CellRecord> records_;  // only grows
  bool cells_ = true;
  std::array<Fork, 3> forks_;   // kept by orders 1, 2, 3 for 5, 6, 4
  CellRecord* next_ = nullptr;  // the record for the next placed box
};

}  // namespace packing
