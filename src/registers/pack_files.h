// The packing program's two registers, each a fileblock of the engine in the
// current data directory with one index (the 4-digit running number `Lnr`,
// no duplicates), and the record operations the register windows, the
// inner-carton grid and the outer-carton search use. All of them work on the
// current-record buffers PaketBuf and SkickaBuf.
//
//   carton file   "paket"   PaketRec   352 bytes   at most 1999 live records
//   shipment file "skicka"  SkickaRec 8680 bytes   at most 1999 live records
//   parcel file   "kolli"   KolliRec  8256 bytes   the parcels of split shipments
//
// The files are opened at start-up (never created then), closed and reopened
// when the data directory changes, and created on the user's confirmed
// command. No engine error of a record operation is shown: callers test
// isam::IsamSuccess and the answers below.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "isam/access.h"
#include "packing/records.h"
#include "packing/search.h"
#include "packing/split.h"

namespace registers {

constexpr int kMaxLiveRecords = 1999;

// True when the carton file (the last one opened) is open.
extern bool FilesOpen;
// True when the engine start succeeded.
extern bool EngineStarted;
extern isam::FileBlock* PaketFB;
extern isam::FileBlock* SkickaFB;
extern isam::KeyDescriptions PackKeys;

// Fileblock name of a register in the current data directory.
std::string PackFileName(std::string_view base);

// Start-up: per-program slots into the general area, engine start (an
// information box on failure), the record buffers and the key descriptions.
// Answers false, with a status message in MyMsg, when memory for the buffers
// is short: the program then ends with exit code 8 (PackExit still stops the
// engine).
bool PackInit();
// Exit: buffers released, engine stopped when it started, slots written back.
void PackExit();
// Opens the shipment file, then the carton file, then the parcel file; with
// `create`, a register none of whose three files exists is created first
// (the parcel file is not: it is made when the first split is stored). A register whose files
// are there but cannot be opened (a lost or damaged index, a damaged header)
// is never created over: its records stay for the repair.
void OpenPackFiles(bool create);
// How the last OpenPackFiles left one register.
struct PackFileState {
  const char* base = "";   // "skicka" or "paket"
  bool existed = false;    // a file of its fileblock was there before the open
  bool created = false;    // the open made it
  bool open = false;       // open now
  std::int32_t error = 0;  // the engine's error number when it could not be opened
};
// The shipment register, then the carton register, as the last OpenPackFiles
// left them (both not open, nothing existed, before the first).
std::array<PackFileState, 2> PackFilesState();
// Whether any of the three files of the register `base` is in the data directory.
bool PackFileExists(std::string_view base);
void ClosePackFiles();
// SkickaBuf cleared, with the date of the clock as last refreshed.
void ClearSkickaBuf();

// The register hooks over each file (see the register window).
void PaketFixt(isam::FixtRtnTypes rtn, std::string_view key, std::int32_t& rc, bool& exst,
               bool& fileEnd);
void PaketPut(std::int32_t dRec);
void PaketAdd(bool recs, std::int32_t& dRec);
void PaketDel(isam::FixtRtnTypes delRtn, std::string_view key, std::int32_t dRec, bool recs);
bool PaketFull();

void SkickaFixt(isam::FixtRtnTypes rtn, std::string_view key, std::int32_t& rc, bool& exst,
                bool& fileEnd);
void SkickaPut(std::int32_t dRec);
void SkickaAdd(bool recs, std::int32_t& dRec);
void SkickaDel(isam::FixtRtnTypes delRtn, std::string_view key, std::int32_t dRec, bool recs);
bool SkickaFull();

// KolliRec, 8256 bytes: one parcel of a split shipment (SkickaRec::kolli > 0),
// in the register "kolli", index 1 on `key` (8 characters, no duplicates).
//
// | offset | size | field         | type        | unit | meaning                                  |
// |--------|------|---------------|-------------|------|------------------------------------------|
// |      0 |    4 | `DataStatus`  | Integer     |      | 0 live; a free slot holds its free link  |
// |      4 |    9 | `key`         | String[8]   |      | the shipment's Lnr, "/", the parcel's    |
// |        |      |               |             |      | number in 3 digits: "0012/001"           |
// |     13 |    3 | (padding)     |             |      | zero                                     |
// |     16 |    2 | `nr`          | SmallInt    |      | the parcel's number, 1..`av`             |
// |     18 |    2 | `av`          | SmallInt    |      | the shipment's parcels when stored       |
// |     20 |    4 | `prec`        | Integer     |      | the outer carton's record number         |
// |     24 |    8 | `innervolume` | Real        | L    | its boxes' volume together               |
// |     32 |    8 | `airvolume`   | Real        | L    | the carton's volume less innervolume     |
// |     40 |    4 | `innervikt`   | Integer     | gram | the known weights of its boxes           |
// |     44 |    4 | `bruttovikt`  | Integer     | gram | innervikt plus the carton's own weight   |
// |     48 |    2 | `utanvikt`    | SmallInt    | pkts | its cartons (boxes, outer) without weight|
// |     50 |    2 | (padding)     |             |      | zero                                     |
// |     52 |    4 | `antal`       | Integer     | pkts | its boxes, the counts of `pakets`        |
// |     56 | 8000 | `pakets`      | InPaketItem |      | entry i: the shipment's entry i (its     |
// |        |      |               | × 1000      |      | carton in prec) and the copies of it in  |
// |        |      |               |             |      | this parcel (antal); 0/0 unused          |
// |   8056 |  200 | `reserv`      |             |      | reserved, zero                           |
//
// The plans (carton, entry counts) are what the program reads back to pack
// a stored split again; the volumes and weights are there for readers that
// do not pack (the address labels, the tools) and are written from the
// search's account. A shipment's parcels are replaced as one journal group
// before the shipment itself is stored; so after a crash between the two
// the shipment is the old or new one whole, and parcels that do not add up
// to its list (StoredParcelsMatch) are not used: the program searches again.
struct KolliRec {
  std::int32_t DataStatus;
  ShortString<8> key;
  std::uint8_t pad1[3];
  std::int16_t nr;
  std::int16_t av;
  std::int32_t prec;
  double innervolume;
  double airvolume;
  std::int32_t innervikt;
  std::int32_t bruttovikt;
  std::int16_t utanvikt;
  std::uint8_t pad2[2];
  std::int32_t antal;
  packing::InPaketArr pakets;
  std::uint8_t reserv[200];
};
static_assert(sizeof(KolliRec) == 8256);
static_assert(offsetof(KolliRec, key) == 4 && offsetof(KolliRec, nr) == 16 &&
              offsetof(KolliRec, av) == 18 && offsetof(KolliRec, prec) == 20 &&
              offsetof(KolliRec, innervolume) == 24 && offsetof(KolliRec, airvolume) == 32 &&
              offsetof(KolliRec, innervikt) == 40 && offsetof(KolliRec, bruttovikt) == 44 &&
              offsetof(KolliRec, utanvikt) == 48 && offsetof(KolliRec, antal) == 52 &&
              offsetof(KolliRec, pakets) == 56 && offsetof(KolliRec, reserv) == 8056);

constexpr int kKolliKeyLength = 8;
// Most parcels a stored split holds (the key's three digits).
constexpr int kMaxStoredParcels = 999;

extern isam::FileBlock* KolliFB;

// The key of parcel `nr` of shipment `lnr`: "0012/001".
std::string KolliKey(std::string_view lnr, int nr);

// The parcel records of a split found by the search for shipment `s`
// (log.parcels in order, their counts mapped to the list's entries); empty
// when the log holds no split or more than kMaxStoredParcels parcels.
std::vector<KolliRec> KolliOf(const packing::SkickaRec& s, const packing::SearchLog& log);
// The stored plans as the search packs them again.
std::vector<packing::ParcelPlan> PlansOf(std::span<const KolliRec> parcels);

// Reads the parcels of shipment `lnr` in order, 001 up to the first missing
// one; false (and `out` empty) when the parcel file is not open or a read
// fails.
bool ReadParcels(std::string_view lnr, std::vector<KolliRec>& out);
// Whether `parcels` are the whole split of `s`: as many as s.kolli, numbered
// 1..kolli of kolli, each entry naming the shipment's carton of that entry,
// and per entry the copies together the shipment's count.
bool StoredParcelsMatch(const packing::SkickaRec& s, std::span<const KolliRec> parcels);
// The stored split of `s` when it is whole (read and matching), else empty.
std::vector<KolliRec> StoredSplit(const packing::SkickaRec& s);
// Replaces the parcels of shipment `lnr` by `parcels` (their keys and
// numbers set here) in one journal group on the parcel file, which is
// created when it is missing and `parcels` is not empty. False with the
// engine's result when it could not be done; the group is then undone.
bool ReplaceParcels(std::string_view lnr, std::span<KolliRec> parcels);

// The parcels to store with SkickaBuf at its next store (SkickaAdd,
// SkickaPut): nullopt leaves the stored ones alone; a list replaces them
// (empty: the shipment has none now). The shipment dialog sets it when its
// search changed the shipment's outer carton, and clears it on cancel; the
// store takes it. With a list, SkickaBuf.kolli is set to its size.
extern std::optional<std::vector<KolliRec>> SkickaParcels;

// A stored shipment named by its number and date.
struct ShipmentRef {
  std::string Lnr;
  std::string Date;
};

// Shipments hold their cartons by carton record number, and a deleted
// carton's number goes to the next new carton; so a carton that a shipment
// holds must stay. Fills `out` with every carton that a live shipment holds,
// as outer carton (`prec`, and each stored parcel's carton) or as inner
// carton with a count other than 0, and
// the first such shipment in number order. Reads the shipment file into a
// buffer of its own (SkickaBuf is left alone); false when the file is not open
// or cannot be read to its end.
bool CartonsInUse(std::map<std::int32_t, ShipmentRef>& out);

// The carton file as the outer-carton search reads it: PaketFixt with RcRtn
// and the file's FileLen.
class PaketFileSelect : public packing::CartonSelect {
 public:
  packing::FixtAnswer PaketFixt(std::int32_t rec) override;
  std::int32_t FileLen() override;
};

}  // namespace registers
