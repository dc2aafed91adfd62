// The registers as spreadsheet files (see exchange/csv_table.h for the file
// form) and the import of cartons and shipments from such files. No Qt.
//
// Exported columns (every text UTF-8, numbers with a decimal comma):
//   kartonger    Nr; Namn; Längd (cm); Bredd (cm); Höjd (cm); Volym (l);
//                Vikt (g); Maxlast (kg); Ytterkartong; Denna sida upp
//                (weight and load empty when not known / no limit; the two
//                flags "ja" or "nej")
//   sändningar   Nr; Datum; Adress 1..4; Kartong nr; Kartong; Antal;
//                Ytterkartong nr; Ytterkartong; Inre volym (l); Luft (l)
//                one line per inner carton with a count above 0 (a shipment
//                without one has one line with those three columns empty),
//                the shipment's own columns repeated on each: the file can be
//                imported again as it stands, and a spreadsheet sums or
//                filters by carton without splitting cells
//   etiketter    Namn; Text; Bild     (Text with its line breaks, in quotes)
//   plusgiro, bankgiro
//                Mottagare; Littera; Till giro; Eget konto; Belopp (kr);
//                Referens; Meddelande; Betalare
// Records are written in record-number order (for cartons and shipments the
// order of their numbers).
//
// Import reads the carton and shipment columns above by name (any order, case
// and the unit in brackets do not matter; Nr, Volym and the outer carton's
// columns may be left out). A carton whose name and measurements are already
// in the register, or earlier in the file, is matched rather than added
// again. A shipment's lines are grouped by its Nr (no Nr: a line is a
// shipment of its own); its inner cartons are named by name, or by number
// where the name is empty or ambiguous. Every line that cannot be taken is
// refused with its line number and the reason, and refuses its whole
// shipment. Nothing is written until CommitImport, which stores every
// accepted record as one journal group: all of them, or none.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/csv_table.h"
#include "isam/access.h"
#include "packing/records.h"

namespace exchange {

enum class Register { kCartons, kShipments, kLabels, kPlusgiro, kBankgiro };

// "paket", "skicka", "etikett", "plusgiro" (also "postgiro") and "bankgiro".
std::optional<Register> RegisterByName(std::string_view name);
// The register's fileblock base name in a data directory: "paket", "skicka",
// "Etikett", "giroP", "giroB".
const char* FileBaseName(Register r);
// Record and key length of the register's fileblock.
int RecordLength(Register r);
int KeyLength(Register r);
// The file name an export is offered under: "kartonger.csv", "sandningar.csv" ...
const char* ExportFileName(Register r);
// The register as the clerk names it: "kartonger", "sändningar" ... (UTF-8)
const char* RegisterWord(Register r);

// Writes every live record of the open fileblock `fb` of register `r` as CSV
// into `out`. Shipments name their cartons through `paket` (may be null: the
// names are then empty). Answers false, with the engine's result state set,
// when a record cannot be read.
bool ExportCsv(Register r, isam::FileBlock* fb, isam::FileBlock* paket, std::string& out);

struct Refusal {
  int line = 0;
  std::string reason;  // Swedish, UTF-8
};

struct ImportPlan {
  Register reg = Register::kCartons;
  // The records to add, in file order, each with its first line and a short
  // description for the preview (UTF-8).
  std::vector<packing::PaketRec> cartons;
  std::vector<std::unique_ptr<packing::SkickaRec>> shipments;
  std::vector<int> lines;
  std::vector<std::string> preview;
  // Lines that name a carton the register (or the file above them) has.
  int matched = 0;
  std::vector<Refusal> refused;  // in line order
};

// Plans the import of `table` into register `r` (kCartons or kShipments).
// `paket` is the open carton file (null: no cartons), `target` the open file
// imported into (for its count of live records; null: empty). Answers false
// with `error` when the file as a whole cannot be taken (a column missing, a
// register that cannot be imported).
bool PlanImport(Register r, const CsvTable& table, isam::FileBlock* paket, isam::FileBlock* target,
                ImportPlan& plan, std::string& error);

// Stores every record of `plan` into `target` as one journal group. Answers
// false, with `error` and the engine's result state, when the engine refused;
// the group is then undone and the register is as before.
bool CommitImport(const ImportPlan& plan, isam::FileBlock* target, std::string& error);

}  // namespace exchange
