// Register repair: each register's fileblock rebuilt from the record slots of its
// data file, for files whose index was lost or damaged, whose headers or
// free chain can no longer be trusted, or whose journal cannot be replayed.
//
// For every register of the table, in the data directory:
//  1. The three files are held with their exclusive locks (a register that
//     another holder has open is left alone, 10140), and copied aside as
//     BASE-kopia-YYYYMMDD-HHMMSS.DAT/.IX/.DIA. A missing data file, or one
//     whose header and length agree on another record length (another
//     register's file), is left alone (10410).
//  2. Every full record slot of the data file is read. A slot whose DataStatus
//     is not 0 is a deleted record. A live record is rebuilt when the
//     register's reader finds it sound and none of its keys on an index
//     without duplicates is taken already; otherwise it is set aside, as is a
//     cut-off last slot and a live slot beyond the header's record count.
//  3. A new fileblock with the register's record length and keys is written
//     beside the old one, every rebuilt record at its old record number (the
//     shipments refer to cartons by record number; the running number `Lnr`
//     is the record number), the slots between them deleted; the integrity
//     checker with references must call it sound. A rebuilt record whose
//     clearable fields are damaged (a carton's or a shipment's weights and
//     flags, see packing/records.h) is mended first: those fields are cleared
//     to "not known" and the record keeps its number, its key and every other
//     byte.
//  4. The old journal is deleted, the new index and data files take the old
//     names. Records set aside go into a fileblock without indexes,
//     BASE-undan-YYYYMMDD-HHMMSS, in the order they were found.
// A register none of whose three files is there is, when the table marks it
// optional (the label and giro registers are made the first time their
// window opens), reported as absent and is no failure.
// Nothing of the old files is changed before the new fileblock is checked.
// The engine must be started; the registers' own fileblocks must be closed.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "isam/engine.h"

namespace registers {

// One register of the table: its base name, record length and key
// descriptions, and the reader that finds a record's keys (index 1..) in its
// bytes, or answers why the record is not sound (Swedish, for the report).
struct RepairRegister {
  const char* base;
  int recLength;
  int nrOfKeys;
  isam::KeyDescriptions keys;
  // `rec` is recLength bytes of slot `recNo`; fills `keys` and answers "" when
  // the record is sound.
  std::function<std::string(const unsigned char* rec, std::int32_t recNo,
                            std::vector<std::string>* keys)>
      read;
  // No files at all is no failure: the register is made when first used.
  bool optional = false;
  // Clears, in a sound record's bytes, the fields whose damage costs only
  // their own value, and answers what was damaged (Swedish, "" when
  // nothing was). Empty for a register without such fields.
  std::function<std::string(unsigned char* rec)> mend = nullptr;
};

// What is damaged in record `rec` (recLength bytes) of `reg` that repair
// would clear (the answer of `reg.mend` on a copy); "" when nothing is or the
// register has no such fields. For checks that change nothing.
std::string RecordDamage(const RepairRegister& reg, const unsigned char* rec);

// The packing program's registers: cartons "paket" and shipments "skicka".
const std::vector<RepairRegister>& PackRepairTable();
// Every register of a data directory: the two of PackRepairTable, the
// parcels of split shipments "kolli" (optional: made with the first split),
// then the labels "Etikett" and the giro forms "giroP" and "giroB"
// (optional), each
// with the key its own file operations give a record (labels/label_file.h,
// giro/giro_file.h).
const std::vector<RepairRegister>& RegisterRepairTable();

struct RegisterRepairReport {
  std::string base;
  bool absent = false;                // an optional register with no files: nothing done
  std::int32_t error = 0;             // 0 repaired; else the engine's number
  std::string errorText;              // what failed, Swedish
  std::int32_t slotsRead = 0;         // record slots read
  std::int32_t rebuilt = 0;           // live records in the new fileblock
  std::int32_t deleted = 0;           // deleted slots
  std::vector<std::string> setAside;  // one line per record set aside
  std::vector<std::string> mended;    // one line per rebuilt record whose fields were cleared
  bool journalHeld = false;           // the old journal held an interrupted change
  std::string copy;                   // base name of the copies
  std::string aside;                  // base name of the set-aside fileblock, "" when none
};

struct RepairReport {
  std::vector<RegisterRepairReport> registers;
  bool ok() const;
  // The report as the user reads it, Windows-1252, one line each.
  std::string Text() const;
};

// Repairs every register of `table` in `dataDir` (a folder, without the
// trailing '/'); `now` stamps the names of the copies.
RepairReport RepairRegisters(const std::string& dataDir, const std::vector<RepairRegister>& table,
                             std::time_t now);

}  // namespace registers
