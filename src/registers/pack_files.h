// The packing program's two registers, each a fileblock of the engine in the
// current data directory with one index (the 4-digit running number `Lnr`,
// no duplicates), and the record operations the register windows, the
// inner-carton grid and the outer-carton search use. All of them work on the
// current-record buffers PaketBuf and SkickaBuf.
//
//   carton file   "paket"   PaketRec   352 bytes   at most 1999 live records
//   shipment file "skicka"  SkickaRec 8680 bytes   at most 1999 live records
//
// The files are opened at start-up (never created then), closed and reopened
// when the data directory changes, and created on the user's confirmed
// command. No engine error of a record operation is shown: callers test
// isam::IsamSuccess and the answers below.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "isam/access.h"
#include "packing/records.h"
#include "packing/search.h"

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
// Opens the shipment file, then the carton file; with `create`, a register
// none of whose three files exists is created first. A register whose files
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

// A stored shipment named by its number and date.
struct ShipmentRef {
  std::string Lnr;
  std::string Date;
};

// Shipments hold their cartons by carton record number, and a deleted
// carton's number goes to the next new carton; so a carton that a shipment
// holds must stay. Fills `out` with every carton that a live shipment holds,
// as outer carton (`prec`) or as inner carton with a count other than 0, and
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
