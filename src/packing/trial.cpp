#include "packing/trial.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/text.h"

namespace packing {

const std::array<OrientOrder, 6> kOrientOrders = {{
    {1, 2, 3, 4, 5, 6},
    {2, 1, 3, 5, 4, 6},
    {3, 1, 2, 6, 4, 5},
    {3, 2, 1, 6, 5, 4},
    {1, 3, 2, 4, 6, 5},
    {2, 3, 1, 5, 6, 4},
}};

// v | along y (length) | along z (width) | along x (height)
// 1 |        L         |        W        |        H
// 2 |        L         |        H        |        W
// 3 |        H         |        L        |        W
// 4 |        W         |        L        |        H
// 5 |        W         |        H        |        L
// 6 |        H         |        W        |        L
// An orientation number outside 1..6 reads as 1.
Placement Orient(const BoxRec& box, int v) {
  const std::int32_t L = box.len, W = box.width, H = box.height;
  switch (v) {
    case 2:
      return {L, H, W};
    case 3:
      return {H, L, W};
    case 4:
      return {W, L, H};
    case 5:
      return {W, H, L};
    case 6:
      return {H, W, L};
    default:
      return {L, W, H};
  }
}

std::int32_t CellExtent(std::int32_t dim, double cell) {
  if (!(cell > 0.0)) return kHugeExtent;
  const double q = static_cast<double>(dim) / cell;
  if (!(q < kHugeExtent)) return kHugeExtent;
  if (q <= 0.0) return 0;
  return static_cast<std::int32_t>(std::trunc(q));
}

namespace {

using Mask = unsigned __int128;

constexpr Mask ComputeLowBits(int n) {
  return n <= 0 ? Mask{0} : n >= 128 ? ~Mask{0} : ((Mask{1} << n) - 1);
}
// LowBits(n): bits 0..n-1, by table (a variable 128-bit shift is a branchy
// sequence); n is 0..81 wherever it is used.
constexpr auto kLowBits = [] {
  std::array<Mask, 82> t{};
  for (int n = 0; n < 82; ++n) t[static_cast<std::size_t>(n)] = ComputeLowBits(n);
  return t;
}();
inline Mask LowBits(int n) {
  return kLowBits[static_cast<std::size_t>(n < 0 ? 0 : n > 81 ? 81 : n)];
}
constexpr Mask kRowAll = ComputeLowBits(kGridSide);

int LowestBit(Mask m) {  // m != 0
  const auto lo = static_cast<std::uint64_t>(m);
  return lo != 0 ? std::countr_zero(lo)
                 : 64 + std::countr_zero(static_cast<std::uint64_t>(m >> 64));
}
int HighestBit(Mask m) {  // m != 0
  const auto hi = static_cast<std::uint64_t>(m >> 64);
  return hi != 0 ? 127 - std::countl_zero(hi)
                 : 63 - std::countl_zero(static_cast<std::uint64_t>(m));
}

// Bit z set when bits z .. z+len-1 of `free` are all set. Bits at 80 and above
// are clear in `free`, so a run never reaches past cell 80.
Mask RunStarts(Mask free, int len) {
  int have = 1;
  while (have * 2 <= len) {
    free &= free >> have;
    have *= 2;
  }
  if (have < len) free &= free >> (len - have);
  return free;
}

// The longest run of set bits in `free` (bits 0..79).
int LongestRun(Mask free) {
  int best = 0;
  while (free != 0) {
    free >>= LowestBit(free);
    const int len = LowestBit(~free);  // ~free has every bit from 80 on set
    if (len > best) best = len;
    free >>= len;
  }
  return best;
}

// Bit y-1 set when runs[y-1] >= n (n 1..80), for the 80 rows of a layer.
Mask RowsWithRun(const std::uint8_t* runs, int n) {
#if defined(__SSE2__)
  // runs is 16-byte aligned; values 0..80 compare as signed bytes.
  const __m128i least = _mm_set1_epi8(static_cast<char>(n - 1));
  auto bits = [&](int i) {
    const __m128i v = _mm_load_si128(reinterpret_cast<const __m128i*>(runs + 16 * i));
    return static_cast<std::uint64_t>(
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpgt_epi8(v, least))));
  };
  const std::uint64_t low = bits(0) | bits(1) << 16 | bits(2) << 32 | bits(3) << 48;
  return Mask{low} | Mask{bits(4)} << 64;
#else
  std::uint64_t low = 0, high = 0;
  for (int y = 0; y < 64; ++y) low |= std::uint64_t{runs[y] >= n} << y;
  for (int y = 64; y < kGridSide; ++y) high |= std::uint64_t{runs[y] >= n} << (y - 64);
  return Mask{low} | Mask{high} << 64;
#endif
}

// n bytes := v, with word stores (n is 0..80).
void FillBytes(std::uint8_t* p, int n, std::uint8_t v) {
  if (n >= 8) {
    const std::uint64_t w = 0x0101010101010101ull * v;
    int i = 0;
    for (; i + 8 <= n; i += 8) std::memcpy(p + i, &w, 8);
    if (i < n) std::memcpy(p + n - 8, &w, 8);
  } else if (n >= 4) {
    const std::uint32_t w = 0x01010101u * v;
    std::memcpy(p, &w, 4);
    std::memcpy(p + n - 4, &w, 4);
  } else if (n >= 2) {
    const auto w = static_cast<std::uint16_t>(0x0101u * v);
    std::memcpy(p, &w, 2);
    std::memcpy(p + n - 2, &w, 2);
  } else if (n == 1) {
    *p = v;
  }
}

// rows[0..n-1] |= bits; answers whether every row held `first` before.
bool OrRows(Mask* rows, int n, Mask bits, Mask first) {
#if defined(__SSE2__)
  // Masks are 16-byte aligned.
  __m128i add, was;
  std::memcpy(&add, &bits, 16);
  std::memcpy(&was, &first, 16);
  __m128i diff = _mm_setzero_si128();
  auto* row = reinterpret_cast<__m128i*>(rows);
  for (int i = 0; i < n; ++i) {
    const __m128i old = _mm_load_si128(row + i);
    diff = _mm_or_si128(diff, _mm_xor_si128(old, was));
    _mm_store_si128(row + i, _mm_or_si128(old, add));
  }
  return _mm_movemask_epi8(_mm_cmpeq_epi8(diff, _mm_setzero_si128())) == 0xFFFF;
#else
  Mask diff = 0;
  for (int i = 0; i < n; ++i) {
    diff |= rows[i] ^ first;
    rows[i] |= bits;
  }
  return diff == 0;
#endif
}

// The first n bytes (1..80) of `rows` rows kGridSide apart := the first n
// bytes of `from`. The bytes are held in words (16-byte pieces from 16 on,
// the last overlapping the one before rather than run past n) and stored
// row after row.
template <int kPieces>
void FillRowsBy16(std::uint8_t* to, const std::uint8_t* from, int n, int rows) {
  struct Piece {
    std::uint8_t b[16];
  };
  Piece piece[kPieces];
  for (int i = 0; i + 1 < kPieces; ++i) std::memcpy(&piece[i], from + 16 * i, 16);
  const int lastAt = n - 16;
  std::memcpy(&piece[kPieces - 1], from + lastAt, 16);
  for (int r = 0; r < rows; ++r, to += kGridSide) {
    for (int i = 0; i + 1 < kPieces; ++i) std::memcpy(to + 16 * i, &piece[i], 16);
    std::memcpy(to + lastAt, &piece[kPieces - 1], 16);
  }
}
template <typename Word>
void FillRowsBy(std::uint8_t* to, const std::uint8_t* from, int n, int rows) {
  Word first, last;
  std::memcpy(&first, from, sizeof(Word));
  std::memcpy(&last, from + n - sizeof(Word), sizeof(Word));
  for (int r = 0; r < rows; ++r, to += kGridSide) {
    std::memcpy(to, &first, sizeof(Word));
    std::memcpy(to + n - sizeof(Word), &last, sizeof(Word));
  }
}
void FillRows(std::uint8_t* to, const std::uint8_t* from, int n, int rows) {
  switch ((n + 15) / 16) {
    case 5:
      return FillRowsBy16<5>(to, from, n, rows);
    case 4:
      return FillRowsBy16<4>(to, from, n, rows);
    case 3:
      return FillRowsBy16<3>(to, from, n, rows);
    case 2:
      return FillRowsBy16<2>(to, from, n, rows);
    default:
      if (n == 16) return FillRowsBy16<1>(to, from, n, rows);
      if (n >= 8) return FillRowsBy<std::uint64_t>(to, from, n, rows);
      if (n >= 4) return FillRowsBy<std::uint32_t>(to, from, n, rows);
      if (n >= 2) return FillRowsBy<std::uint16_t>(to, from, n, rows);
      for (int r = 0; r < rows; ++r, to += kGridSide) *to = *from;
  }
}

std::string Quoted(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 2);
  out += '"';
  out += s;
  out += '"';
  return out;
}

}  // namespace

Packer::Packer() : occ_(kGridSide * kGridSide) {
  runs_.fill(kGridSide);
}

void Packer::Reset(PackGrid& grid) {
  // The rows the grid may hold nonzero cells in are zeroed as the trial's
  // first box goes into each (Mark), the others at its end (ClearStale).
  // Without cells the grid's cells and used_rows stay as they are.
  if (cells_) {
    stale_ = grid.used_rows;
    grid.used_rows.fill(0);
  }
  std::fill(occ_.begin(), occ_.begin() + occTop_ * kGridSide, Mask{0});
  std::fill(runs_.begin(), runs_.begin() + occTop_ * kGridSide, std::uint8_t{kGridSide});
  occTop_ = 0;
  rowsWithFree_.fill(kRowAll);
}

void Packer::ClearStale(PackGrid& grid) {
  if (!cells_) return;
  for (std::size_t w = 0; w < stale_.size(); ++w) {
    const std::size_t firstRow = (w / 2) * kGridSide + (w % 2) * 64;
    for (std::uint64_t bits = stale_[w]; bits != 0; bits &= bits - 1) {
      const std::size_t row = firstRow + static_cast<std::size_t>(std::countr_zero(bits));
      if (row >= (w / 2 + 1) * kGridSide) break;  // bits past row 80 of a layer
      std::memset(&grid.cells[row * kGridSide], 0, kGridSide);
    }
  }
}

// The first position (x, y, z) in scan order (x, then y, then z) from
// `begin` where the block of c x a x b cells lies inside the grid and every
// cell of it is free (the start cell then is too).
//
// Start rows are passed over a layer at a time: the block needs, in every
// one of its c layers, a rows in a row each holding a run of b free cells
// (runs_). rowStarts_[x-1] holds the start rows y whose rows y..y+a-1 do so
// in layer x; a start layer's candidate rows are the AND of those of its c
// layers, and a layer with none rules out every start layer whose block
// includes it. For a candidate start row the block is free at z exactly
// when bits z..z+b-1 are clear in the OR of the block's rows; the OR of each
// row over the block's c layers (col_) is kept for the other start rows of
// the layer.
bool Packer::Find(const Scan& sc, int begin, Pos* found) {
  const int a = sc.a, b = sc.b, c = sc.c;
  if (a > kGridSide || b > kGridSide || c > kGridSide || begin >= kGridCells) return false;
  constexpr int kLayer = kGridSide * kGridSide;
  const int bx = begin / kLayer + 1, by = begin / kGridSide % kGridSide + 1;
  const Mask zfrom = ~LowBits(begin % kGridSide);  // in the row of `begin`
  const int xmax = kGridSide + 1 - c;
  const Mask zstarts = LowBits(kGridSide + 1 - b);  // start cells whose run stays inside
  int ready = bx - 1;                               // rowStarts_ holds layers bx..ready
  for (int x = bx; x <= xmax; ++x) {
    Mask rows = x == bx ? ~LowBits(by - 1) : ~Mask{0};
    for (int dx = 0; dx < c && rows != 0; ++dx) {
      const int lx = x + dx;
      for (; ready < lx; ++ready) {
        rowStarts_[static_cast<std::size_t>(ready)] =
            RunStarts(RowsWithRun(&runs_[static_cast<std::size_t>(ready * kGridSide)], b), a);
      }
      const Mask r = rowStarts_[static_cast<std::size_t>(lx - 1)];
      if (r == 0) x = lx;  // every start layer up to lx has lx in its block
      rows &= r;
    }
    const Mask* layer = &occ_[static_cast<std::size_t>((x - 1) * kGridSide)];
    Mask have = 0;  // bit y-1: col_[y-1] holds row y's OR for this layer
    while (rows != 0) {
      const int y = LowestBit(rows) + 1;
      rows &= rows - 1;
      const Mask zok = x == bx && y == by ? zfrom & zstarts : zstarts;
      Mask used = 0;
      for (int yy = y; yy < y + a && used != kRowAll; ++yy) {
        const Mask bit = Mask{1} << (yy - 1);
        if ((have & bit) == 0) {
          Mask v = 0;
          const Mask* col = layer + (yy - 1);
          for (int dx = 0; dx < c; ++dx, col += kGridSide) v |= *col;
          col_[static_cast<std::size_t>(yy - 1)] = v;
          have |= bit;
        }
        used |= col_[static_cast<std::size_t>(yy - 1)];
      }
      const Mask starts = RunStarts(~used & kRowAll, b) & zok;
      if (starts != 0) {
        *found = {x, y, LowestBit(starts) + 1};
        return true;
      }
    }
  }
  return false;
}

// Cells only ever fill during a trial, so a position that held no place for
// a block size holds none later in the trial either. `known.hi`: positions
// 0..hi-1 hold no place for this size. A scan from inside that range goes on
// from hi; a scan from beyond it searches as usual and learns nothing about
// the positions before its start.
//
// Right after a place p was found and marked for this size, the positions
// after p in its row up to p.z + b - 1 start inside p's block, so the first
// candidate is the cell just past the block: when its block is free it is
// the place, found without a scan (copies of one carton side by side).
bool Packer::FindKnown(const Scan& sc, Known& known, Pos* found) {
  constexpr int kEnd = kGridCells;
  const int from = (sc.s - 1) * kGridSide * kGridSide;
  if (from > known.hi) return Find(sc, from, found);
  bool ok = false;
  if (known.has_last && known.last.z + 2 * sc.b - 1 <= kGridSide) {
    const Pos next{known.last.x, known.last.y, known.last.z + sc.b};
    const Mask bits = LowBits(sc.b) << (next.z - 1);
    bool free = true;
    for (int x = next.x; x < next.x + sc.c && free; ++x) {
      const Mask* row = &occ(x, next.y);
      for (int dy = 0; dy < sc.a; ++dy) free = free && (row[dy] & bits) == 0;
    }
    if (free) {
      *found = next;
      ok = true;
    }
  }
  if (!ok) ok = Find(sc, known.hi, found);
  // The place found is marked at once, so it holds no place afterwards either.
  known.hi = ok ? PackGrid::Index(found->x, found->y, found->z) + 1 : kEnd;
  known.has_last = ok;
  if (ok) known.last = *found;
  return ok;
}

// The last free cell, in scan order, among layers s..xmax, rows 1..ymax and
// columns 1..zmax.
bool Packer::LastFree(int s, int xmax, int ymax, int zmax, Pos* p) const {
  if (xmax > kGridSide) xmax = kGridSide;
  const Mask ymask = LowBits(ymax), zmask = LowBits(zmax);
  for (int x = xmax; x >= s; --x) {
    Mask rows = rowsWithFree_[x - 1] & ymask;
    while (rows != 0) {
      const int yb = HighestBit(rows);
      rows &= ~(Mask{1} << yb);
      const Mask free = ~occ(x, yb + 1) & zmask;
      if (free != 0) {
        *p = {x, yb + 1, HighestBit(free) + 1};
        return true;
      }
    }
  }
  return false;
}

void Packer::Mark(PackGrid& grid, const Pos& p, int a, int c, int width,
                  const std::uint8_t* pattern) {
  const int x0 = p.x, y0 = p.y, z0 = p.z;
  const Mask bits = LowBits(width) << (z0 - 1);
  const Mask yrows = LowBits(a) << (y0 - 1);
  bool haveImage = false;
  for (int x = x0; x < x0 + c; ++x) {
    if (cells_) MarkCells(grid, x, y0, z0, a, width, yrows, pattern, haveImage);
    UpdateRows(static_cast<std::size_t>(x - 1), y0, a, bits);
  }
  if (x0 + c - 1 > occTop_) occTop_ = x0 + c - 1;
}

void Packer::MarkCells(PackGrid& grid, int x, int y0, int z0, int a, int width, Mask yrows,
                       const std::uint8_t* pattern, bool& haveImage) {
  std::uint8_t* const cells = grid.cells.data();
  const auto layer = static_cast<std::size_t>(x - 1);
  // A row an earlier trial wrote gets the whole row image (the block's
  // cells and zeros beside them) as this trial's first box goes into it;
  // ClearStale takes the rows no box goes into.
  {
    std::uint64_t& staleLow = stale_[2 * layer];
    std::uint64_t& staleHigh = stale_[2 * layer + 1];
    const Mask stale = (Mask{staleLow} | Mask{staleHigh} << 64) & yrows;
    if (stale == 0) {
      FillRows(cells + PackGrid::Index(x, y0, z0), pattern, width, a);
    } else {
      if (!haveImage) {
        rowImage_.fill(0);
        std::memcpy(&rowImage_[static_cast<std::size_t>(z0 - 1)], pattern,
                    static_cast<std::size_t>(width));
        haveImage = true;
      }
      if (stale == yrows) {
        FillRows(cells + PackGrid::Index(x, y0, 1), rowImage_.data(), kGridSide, a);
      } else {
        for (int y = y0; y < y0 + a; ++y) {
          if ((stale >> (y - 1) & 1) != 0) {
            FillRows(cells + PackGrid::Index(x, y, 1), rowImage_.data(), kGridSide, 1);
          } else {
            FillRows(cells + PackGrid::Index(x, y, z0), pattern, width, 1);
          }
        }
      }
      staleLow &= ~static_cast<std::uint64_t>(stale);
      staleHigh &= ~static_cast<std::uint64_t>(stale >> 64);
    }
  }
  grid.used_rows[2 * layer] |= static_cast<std::uint64_t>(yrows);
  grid.used_rows[2 * layer + 1] |= static_cast<std::uint64_t>(yrows >> 64);
}

void Packer::UpdateRows(std::size_t layer, int y0, int a, Mask bits) {
  // The block's cells were free: a row's old cells are its new ones less
  // the block's. The rows of a block mostly held the same cells before,
  // and then share their longest free run.
  {
    Mask* const row = &occ_[layer * kGridSide + static_cast<std::size_t>(y0 - 1)];
    std::uint8_t* const run = &runs_[layer * kGridSide + static_cast<std::size_t>(y0 - 1)];
    const Mask first = row[0];
    if (OrRows(row, a, bits, first)) {
      std::memset(run, LongestRun(~(first | bits) & kRowAll), static_cast<std::size_t>(a));
    } else {
      Mask last = first;
      auto longest = static_cast<std::uint8_t>(LongestRun(~(last | bits) & kRowAll));
      for (int dy = 0; dy < a; ++dy) {
        const Mask old = row[dy] & ~bits;
        if (old != last) {
          last = old;
          longest = static_cast<std::uint8_t>(LongestRun(~row[dy] & kRowAll));
        }
        run[dy] = longest;
      }
    }
    rowsWithFree_[layer] = RowsWithRun(&runs_[layer * kGridSide], 1);
  }
}

void DrawPlacements(PackGrid& grid) {
  for (std::size_t w = 0; w < grid.used_rows.size(); ++w) {
    const std::size_t firstRow = (w / 2) * kGridSide + (w % 2) * 64;
    for (std::uint64_t bits = grid.used_rows[w]; bits != 0; bits &= bits - 1) {
      const std::size_t row = firstRow + static_cast<std::size_t>(std::countr_zero(bits));
      if (row >= (w / 2 + 1) * kGridSide) break;  // bits past row 80 of a layer
      std::memset(&grid.cells[row * kGridSide], 0, kGridSide);
    }
  }
  grid.used_rows.fill(0);
  for (const PlacedBox& b : grid.placements()) {
    // Blocks from a trial lie inside the grid; anything else is not drawn.
    if (b.x < 1 || b.y < 1 || b.z < 1 || b.x + b.cx - 1 > kGridSide || b.y + b.cy - 1 > kGridSide ||
        b.z + b.cz - 1 > kGridSide) {
      continue;
    }
    for (int x = b.x; x < b.x + b.cx; ++x) {
      for (int y = b.y; y < b.y + b.cy; ++y) {
        std::memset(&grid.cells[static_cast<std::size_t>(PackGrid::Index(x, y, b.z))], b.colour(),
                    b.cz);
        const auto row = static_cast<std::size_t>(y - 1);
        grid.used_rows[2 * static_cast<std::size_t>(x - 1) + row / 64] |= std::uint64_t{1}
                                                                          << (row % 64);
      }
    }
  }
}

namespace {

// What the progress lines of a trial hold at this moment, kept as numbers and
// formatted only when the counter window would show them.
struct TrialLines {
  // line 3
  std::string_view outer_name;
  double ch = 0, cl = 0, cw = 0;
  // lines 4 and 5: the orientation tried last
  bool tried = false;
  int g = 0, l = 0, i = 0, k = 0, cnt = 0;
  std::string_view item_name;
  std::int32_t a = 0, b = 0, c = 0;
  // lines 6 and 7: the start cell and the block tested last
  bool has6 = false, has7 = false;
  int x6 = 0, y6 = 0, z6 = 0;
  int x7 = 0, y7 = 0, z7 = 0, x72 = 0, y72 = 0, z72 = 0;
  // line 8: the block marked last
  bool has8 = false;
  int x8 = 0, y8 = 0, z8 = 0, x82 = 0, y82 = 0, z82 = 0;
};

std::string R(std::int64_t v, int w) {
  return shell::IntRight(v, w);
}

void WriteLines(const TrialLines& t, Progress& progress) {
  progress.SetCounterLine(
      3, "Testar Paket " + Quoted(t.outer_name) + " h\xF6jd=" + shell::RealRight2(t.ch, 4) +
             " l\xE4ngd=" + shell::RealRight2(t.cl, 4) + " bredd=" + shell::RealRight2(t.cw, 4));
  if (t.tried) {
    progress.SetCounterLine(4, "GPass " + R(t.g, 1) + " [6]" + " LPass " + R(t.l, 1) + " [6]" +
                                   " Packar kartong " + R(t.i, 3) + " " + R(t.k, 3) + " [" +
                                   R(t.cnt, 3) + "]");
    progress.SetCounterLine(5, Quoted(t.item_name) + " antal=" + R(t.cnt, 4) + " Skala h\xF6jd=" +
                                   R(t.c, 4) + " l\xE4ngd=" + R(t.a, 4) + " bredd=" + R(t.b, 4));
  }
  if (t.has6) {
    progress.SetCounterLine(6, "utg\xE5ngspunkt " + R(t.x6, 2) + " [80] " + R(t.y6, 2) + " [80] " +
                                   R(t.z6, 2) + " [80]");
  }
  if (t.has7) {
    progress.SetCounterLine(7, "upptaget?    " + R(t.x7, 2) + "->" + R(t.x72, 2) + " " +
                                   R(t.y7, 2) + "->" + R(t.y72, 2) + " " + R(t.z7, 2) + "->" +
                                   R(t.z72, 2));
  }
  if (t.has8) {
    progress.SetCounterLine(8, "upptaget!    " + R(t.x82, 2) + "<-" + R(t.x8, 2) + " " +
                                   R(t.y82, 2) + "<-" + R(t.y8, 2) + " " + R(t.z82, 2) + "<-" +
                                   R(t.z8, 2));
  }
  progress.SetCounterLine(9, "<esc> avbryt");
}

}  // namespace

namespace {

// The copies of an item a trial places when all fit: a negative count places one.
int Copies(const PackItem& item) {
  return item.antal > 0 ? item.antal : item.antal < 0 ? 1 : 0;
}

}  // namespace

// Room for every box the trial can place (each fills at least one cell).
// The records only grow, and are written in Record, not cleared.
[[gnu::noinline]] void Packer::StartRecord(std::span<const PackItem> items, PackGrid& grid) {
  std::int64_t copies = 0;
  for (const PackItem& item : items) copies += Copies(item);
  const auto need = static_cast<std::size_t>(std::min<std::int64_t>(copies, kGridCells));
  if (records_.size() < need) records_.resize(need);
  grid.placed = 0;
  grid.unplaced_item = 0;
  next_ = records_.data();
}

inline void Packer::Record(int i, int k, int v, const Pos& p, const Scan& sc) {
  *next_++ = {static_cast<std::int16_t>(i),
              static_cast<std::int16_t>(k),
              static_cast<std::uint8_t>(v >= 1 && v <= 6 ? v : 1),
              static_cast<std::uint8_t>(p.x),
              static_cast<std::uint8_t>(p.y),
              static_cast<std::uint8_t>(p.z),
              static_cast<std::uint8_t>(sc.c),
              static_cast<std::uint8_t>(sc.a),
              static_cast<std::uint8_t>(sc.b)};
}

// The trial ends at the first copy that found no place: the one after the
// last recorded box, or the first copy of the first item with copies when
// none was placed.
[[gnu::noinline]] void Packer::EndRecord(PackGrid& grid, std::span<const PackItem> items,
                                         bool allPlaced) {
  const auto placed = static_cast<std::size_t>(next_ - records_.data());
  if (grid.placement_slots.size() < placed) grid.placement_slots.resize(placed);
  for (std::size_t n = 0; n < placed; ++n) {
    const CellRecord& r = records_[n];
    PlacedBox& box = grid.placement_slots[n];
    box = PlacedBox{};
    box.item = r.item;
    box.copy = r.copy;
    box.orientation = r.orientation;
    box.x = r.x;
    box.y = r.y;
    box.z = r.z;
    box.cx = r.cx;
    box.cy = r.cy;
    box.cz = r.cz;
  }
  grid.placed = placed;
  if (allPlaced) return;
  const auto done = grid.placements();
  int item = done.empty() ? 0 : done.back().item;
  if (done.empty() || done.back().copy >= Copies(items[static_cast<std::size_t>(item - 1)])) {
    do ++item;
    while (items[static_cast<std::size_t>(item - 1)].antal == 0);
  }
  grid.unplaced_item = static_cast<std::int16_t>(item);
}

bool Packer::PackTrial(std::span<const PackItem> items, int g, const OrientOrder& order,
                       const PaketRec& outer, PackGrid& grid, Progress& progress) {
  return RunTrial(items, g, order, outer, grid, progress, nullptr, nullptr);
}

namespace {

// The orders that run alike until they part: kFollower[g-1] is the later
// order that tries the same orientation first as order g (kOrientOrders),
// 0 for none, and kLeader the other way round. Only orders 1..3 lead, each
// keeping its state in forks_[g-1].
constexpr std::array<int, 6> kFollower = {5, 6, 4, 0, 0, 0};
constexpr std::array<int, 6> kLeader = {0, 0, 0, 3, 1, 2};
static_assert(std::ranges::all_of(kLeader, [](int g) { return g <= 3; }));

// The orientation tried at position l (1..6) of `order` for `item`, 0 where
// the item may not lie that way and the position is passed over.
int TriedAt(const PackItem& item, const OrientOrder& order, int l) {
  const int v = order[static_cast<std::size_t>(l - 1)];
  return Allowed(item, v) ? v : 0;
}

}  // namespace

void Packer::ForgetShared() {
  for (Fork& f : forks_) f.kept = false;
}

bool Packer::PackTrialShared(std::span<const PackItem> items, int g, const PaketRec& outer,
                             PackGrid& grid, Progress& progress) {
  const OrientOrder& order = kOrientOrders[static_cast<std::size_t>(g - 1)];
  if (!progress.Quiet()) {
    return RunTrial(items, g, order, outer, grid, progress, nullptr, nullptr);
  }
  const int lead = kLeader[static_cast<std::size_t>(g - 1)];
  if (lead != 0) {
    Fork& f = forks_[static_cast<std::size_t>(lead - 1)];
    const bool same = f.kept && f.items == items.data() && f.count == items.size() &&
                      f.box.len == outer.box.len && f.box.width == outer.box.width &&
                      f.box.height == outer.box.height;
    return RunTrial(items, g, order, outer, grid, progress, nullptr, same ? &f : nullptr);
  }
  Fork* out = nullptr;
  if (kFollower[static_cast<std::size_t>(g - 1)] != 0) {
    out = &forks_[static_cast<std::size_t>(g - 1)];
    out->kept = false;
    out->items = items.data();
    out->count = items.size();
    out->box = outer.box;
    out->order =
        &kOrientOrders[static_cast<std::size_t>(kFollower[static_cast<std::size_t>(g - 1)] - 1)];
  }
  return RunTrial(items, g, order, outer, grid, progress, out, nullptr);
}

void Packer::Keep(Fork& f, const Cursor& at) const {
  const auto rows = static_cast<std::size_t>(occTop_) * kGridSide;
  f.occ.assign(occ_.begin(), occ_.begin() + static_cast<std::ptrdiff_t>(rows));
  f.runs.assign(runs_.begin(), runs_.begin() + static_cast<std::ptrdiff_t>(rows));
  f.rowsWithFree = rowsWithFree_;
  f.occTop = occTop_;
  const CellRecord* const first = records_.data();
  f.records.assign(first, static_cast<const CellRecord*>(next_));
  f.at = at;
  f.kept = true;
}

void Packer::Resume(const Fork& f) {
  std::copy(f.occ.begin(), f.occ.end(), occ_.begin());
  std::copy(f.runs.begin(), f.runs.end(), runs_.begin());
  rowsWithFree_ = f.rowsWithFree;
  occTop_ = f.occTop;
  next_ = std::copy(f.records.begin(), f.records.end(), records_.data());
}

bool Packer::RunTrial(std::span<const PackItem> items, int g, const OrientOrder& order,
                      const PaketRec& outer, PackGrid& grid, Progress& progress, Fork* keep,
                      const Fork* from) {
  Reset(grid);
  const double cl = outer.box.len / 80.0;
  const double cw = outer.box.width / 80.0;
  const double ch = outer.box.height / 80.0;

  TrialLines lines;
  lines.outer_name = outer.pnamn.view();
  lines.ch = ch;
  lines.cl = cl;
  lines.cw = cw;
  bool unwritten = true;
  // Scans that found no place since the last place found: their lines 6 and 7
  // are worked out only when the lines are written (no mark comes between).
  std::array<Scan, 6> failed{};
  int nfailed = 0;

  auto write = [&] {
    for (int f = 0; f < nfailed; ++f) {
      const Scan& sc = failed[f];
      Pos p;
      if (LastFree(sc.s, kGridSide, kGridSide, kGridSide, &p)) {
        lines.has6 = true;
        lines.x6 = p.x, lines.y6 = p.y, lines.z6 = p.z;
      }
      if (sc.a <= kGridSide && sc.b <= kGridSide && sc.c <= kGridSide &&
          LastFree(sc.s, kGridSide + 1 - sc.c, kGridSide + 1 - sc.a, kGridSide + 1 - sc.b, &p)) {
        lines.has7 = true;
        lines.x7 = p.x, lines.y7 = p.y, lines.z7 = p.z;
        lines.x72 = p.x - 1 + sc.c, lines.y72 = p.y - 1 + sc.a, lines.z72 = p.z - 1 + sc.b;
      }
    }
    nfailed = 0;
    WriteLines(lines, progress);
    unwritten = false;
  };

  // Lines 6, 7 and 8 after a box was placed at p.
  auto placedLines = [&lines](const Pos& p, const Scan& sc) {
    lines.has6 = lines.has7 = lines.has8 = true;
    lines.x6 = lines.x7 = lines.x8 = p.x;
    lines.y6 = lines.y7 = lines.y8 = p.y;
    lines.z6 = lines.z7 = lines.z8 = p.z;
    lines.x72 = lines.x82 = p.x - 1 + sc.c;
    lines.y72 = lines.y82 = p.y - 1 + sc.a;
    lines.z72 = lines.z82 = p.z - 1 + sc.b;
  };

  StartRecord(items, grid);

  bool result = true;
  bool abort = false;
  // Resumed where another order parted from this one: its boxes so far, and
  // the item, copy and position in the orientation order to go on from.
  Cursor at;
  if (from != nullptr) {
    Resume(*from);
    at = from->at;
    result = at.result;
  }
  bool resuming = from != nullptr;
  const int n = static_cast<int>(items.size());
  for (int i = at.i; i <= n && result && !abort; ++i) {
    const PackItem& item = items[i - 1];
    const int cnt = item.antal;
    if (cnt == 0) continue;
    // The first position at which `keep`'s order tries otherwise for this
    // item (7: none): the state there is kept for it, once.
    int parts = 7;
    if (keep != nullptr && !keep->kept) {
      parts = 1;
      while (parts <= 6 && TriedAt(item, order, parts) == TriedAt(item, *keep->order, parts)) {
        ++parts;
      }
    }
    // The extents of the six orientations tried, in the order tried.
    std::array<std::array<std::int32_t, 3>, 6> extents;
    for (int l = 1; l <= 6; ++l) {
      const Placement d = Orient(item.box, order[static_cast<std::size_t>(l - 1)]);
      extents[static_cast<std::size_t>(l - 1)] = {CellExtent(d.along_len, cl),
                                                  CellExtent(d.along_width, cw),
                                                  CellExtent(d.along_height, ch)};
    }
    // An upright item is tried only in the orientations that keep its
    // height vertical; `firstL` is the first of them in this order.
    int firstL = 1;
    while (firstL < 6 && !Allowed(item, order[static_cast<std::size_t>(firstL - 1)])) ++firstL;
    // What earlier scans of this item learnt, per block size.
    std::array<Known, 6> known;
    int nknown = 0;
    int start = 0;
    int firstK = 1, firstPos = 1;
    if (resuming) {
      known = at.known;
      nknown = at.nknown;
      start = at.start;
      firstK = at.k;
      firstPos = at.l;
    }
    for (int k = firstK;; ++k) {
      bool placed = false;
      bool first = false;  // copy k lies in the orientation tried first
      Known* kn = nullptr;
      Pos p;
      Scan sc;
      for (int l = resuming ? firstPos : 1; l <= 6 && !placed; ++l) {
        resuming = false;
        if (l == parts && !keep->kept) {
          Keep(*keep, Cursor{i, k, l, known, nknown, start, true});
        }
        if (item.upright && !KeepsHeightVertical(order[static_cast<std::size_t>(l - 1)])) continue;
        const auto [a, b, c] = extents[static_cast<std::size_t>(l - 1)];
        lines.tried = true;
        lines.g = g, lines.l = l, lines.i = i, lines.k = k, lines.cnt = cnt;
        lines.item_name = item.namn.view();
        lines.a = a, lines.b = b, lines.c = c;
        unwritten = true;

        sc = Scan{start + 1, BlockCells(a), BlockCells(b), BlockCells(c)};
        kn = nullptr;
        for (int q = 0; q < nknown && kn == nullptr; ++q) {
          Known& e = known[static_cast<std::size_t>(q)];
          if (e.a == sc.a && e.b == sc.b && e.c == sc.c) kn = &e;
        }
        if (kn == nullptr) {
          kn = &known[static_cast<std::size_t>(nknown++)];
          *kn = Known{sc.a, sc.b, sc.c, 0, false, Pos{}};
        }
        if (FindKnown(sc, *kn, &p)) {
          Record(i, k, order[static_cast<std::size_t>(l - 1)], p, sc);
          placed = true;
          first = l == firstL;
          start = p.x - 1;
          nfailed = 0;
          placedLines(p, sc);
        } else {
          failed[nfailed++] = sc;
          start = 0;
        }
      }
      // A placed box is marked only after the polls (nothing in them reads
      // the cells while no scan has failed since), together with the copies
      // that follow it along the row.
      if (!placed) result = false;
      if (progress.RefreshDue()) write();
      abort = progress.CounterAborted();
      if (!placed) break;

      // When copy k lies in the orientation tried first, copy k + 1 tries
      // the same block size first, from copy k's layer, where no position
      // before the cell just past copy k's block holds a place (FindKnown):
      // when that block is free it is the place, and so on along the row.
      // The copies that go there one after another are placed without a
      // scan and polled one by one.
      const int next = p.z + sc.b;
      int done = 0;
      if (first && k < cnt && !abort && next + sc.b - 1 <= kGridSide) {
        Mask used = 0;
        for (int x = p.x; x < p.x + sc.c; ++x) {
          const Mask* row = &occ(x, p.y);
          for (int dy = 0; dy < sc.a; ++dy) used |= row[dy];
        }
        const Mask after = (~used & kRowAll) >> (next - 1);
        const int room = std::min(LowestBit(~after) / sc.b, cnt - k);  // ~after: bits 81-next..
        static_assert(sizeof(CellRecord) == 12 && offsetof(CellRecord, copy) < 8 &&
                      offsetof(CellRecord, z) < 8 && offsetof(CellRecord, cx) == 8);
        // Each record is copy k's with the copy number and z stepped on:
        // its bytes as two words, the first one stepped by adding the same
        // difference every time (no field of it overflows), so that no
        // record is read back from memory half written.
        const CellRecord& box = next_[-1];
        CellRecord step = box;
        step.copy = static_cast<std::int16_t>(step.copy + 1);
        step.z = static_cast<std::uint8_t>(step.z + sc.b);
        std::uint64_t head, headStep;
        std::uint32_t tail;
        std::memcpy(&head, &box, 8);
        std::memcpy(&headStep, &step, 8);
        std::memcpy(&tail, reinterpret_cast<const unsigned char*>(&box) + 8, 4);
        headStep -= head;
        auto* out = reinterpret_cast<unsigned char*>(next_);
        while (done < room && !abort) {
          ++done;
          head += headStep;
          std::memcpy(out, &head, 8);
          std::memcpy(out + 8, &tail, 4);
          out += sizeof(CellRecord);
          unwritten = true;
          if (progress.RefreshDue()) {
            lines.k = k + done;
            placedLines(Pos{p.x, p.y, p.z + done * sc.b}, sc);
            write();
          }
          abort = progress.CounterAborted();
        }
        next_ += done;
        // The row has no room for one more when the copies did not run out:
        // the cell past the last block is not worth a look for the next copy.
        kn->has_last = false;
        if (done > 0) {
          const Pos last{p.x, p.y, p.z + done * sc.b};
          lines.k = k + done;
          placedLines(last, sc);
          kn->hi = PackGrid::Index(last.x, last.y, last.z) + 1;
          kn->last = last;
        }
      }
      // Colour 3..16; the first copy of the first item gets 5.
      for (int j = 0; j <= done; ++j) {
        FillBytes(pattern_.data() + j * sc.b, sc.b,
                  static_cast<std::uint8_t>((k + j + i) % 14 + 3));
      }
      Mark(grid, p, sc.a, sc.c, (done + 1) * sc.b, pattern_.data());
      k += done;
      if (k >= cnt || abort) break;
    }
  }
  // Never parted: the other order runs just as this one did, to its end.
  if (keep != nullptr && !keep->kept && !abort) {
    Keep(*keep, Cursor{n + 1, 1, 1, {}, 0, 0, result});
  }
  if (unwritten && progress.RefreshDue()) write();
  EndRecord(grid, items, result);
  ClearStale(grid);
  return result && !abort;
}

}  // namespace packing
