/*
 * Turns the program's registers into CSV tables and brings cartons and shipments back in. Each
 * export walks the live records of a register file and writes one header row, then one row per
 * record (or, for shipments, per packed inner carton) through CsvWriter, using column names that
 * the importer's ColumnName reduces to its lookup keys. Importing has two steps: PlanImport checks
 * every row of a parsed table against the carton register and fills an ImportPlan with the records
 * to add, a preview line for each, and the rows refused with their reasons; CommitImport then
 * stores the planned records inside one journal group. Each register call reports through the
 * shared isam::IsamSuccess and isam::IsamError, so the code checks IsamSuccess after every call.
 */
#include "exchange/register_csv.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "base/codepage.h"
#include "base/dates.h"
#include "base/text.h"
#include "giro/giro_file.h"
#include "labels/label_file.h"
#include "registers/pack_files.h"

namespace exchange {

namespace {

using packing::PaketRec;
using packing::SkickaRec;

// Shipments list inner cartons by record number 1..998 only (the inner-carton
// grid never lists another).
constexpr std::int32_t kMaxInnerCartonRec = 998;
// Upper limit for each single side of a carton.
constexpr long long kMaxDimension = 100000;     // cm; DeriveBox guards the products
constexpr long long kMaxShipmentBoxes = 32767;  // npakets is 16-bit

// Register texts are Windows-1252; every exported text goes through this conversion to UTF-8.
std::string Utf8(Win1252View text) {
  return platform::Win1252ToUtf8(text);
}

// A register text field: CR LF (and lone CR) become LF, as spreadsheets keep
// line breaks inside a cell.
std::string CellText(std::string_view win) {
  // "a\r\nb" and "a\rb" both become "a\nb"; a lone LF stays as it is.
  std::string s;
  for (std::size_t i = 0; i < win.size(); ++i) {
    if (win[i] == '\r') {
      s += '\n';
      if (i + 1 < win.size() && win[i + 1] == '\n') ++i;
    } else {
      s += win[i];
    }
  }
  return Utf8(Win1252View(s));
}

std::string FieldOf(const char* field, std::size_t size) {
  return CellText(giro::FieldText(field, size));
}

// Visits records 1 to len-1 and calls `each` with the record number for those whose DataStatus is
// 0. `rec` is one buffer reused for every record, so the callback must read it before returning.
// The walk stops and answers false at the first failed read, leaving earlier callbacks already
// done.
template <typename Rec>
bool ForEachLive(isam::FileBlock* fb, Rec& rec, auto&& each) {
  const std::int32_t len = isam::FileLen(fb);
  if (!isam::IsamSuccess) return false;
  for (std::int32_t r = 1; r < len; ++r) {
    isam::GetRec(fb, r, &rec);
    if (!isam::IsamSuccess) return false;
    if (rec.DataStatus == 0) each(r);
  }
  return true;
}

// `ok` reports whether every record could be read; the rows written before a failure stay in `w`.
void ExportCartons(isam::FileBlock* fb, CsvWriter& w, bool& ok) {
  for (const char* h : {"Nr", "Namn", "Längd (cm)", "Bredd (cm)", "Höjd (cm)", "Volym (l)",
                        "Vikt (g)", "Maxlast (kg)", "Ytterkartong", "Denna sida upp"}) {
    w.Field(h);
  }
  w.EndRow();
  PaketRec p{};
  ok = ForEachLive(fb, p, [&](std::int32_t) {
    w.Field(Utf8(p.Lnr));
    w.Field(Utf8(p.pnamn));
    w.Whole(p.box.len);
    w.Whole(p.box.width);
    w.Whole(p.box.height);
    // The weight is whole grams; the maximum load is stored in grams and exported in kilograms, so
    // 12500 becomes "12,5".
    w.Decimal(p.box.volume, 3);
    // Not known and no limit are empty cells, not 0.
    if (p.vikt > 0) {
      w.Whole(p.vikt);
    } else {
      w.Empty();
    }
    if (p.maxlast > 0) {
      w.Decimal(p.maxlast / 1000.0, 3);
    } else {
      w.Empty();
    }
    // A carton may be an outer carton unless kFlagNotOuter is set, hence the inverted answer.
    w.Field((p.flaggor & packing::kFlagNotOuter) != 0 ? "nej" : "ja");
    w.Field((p.flaggor & packing::kFlagUpright) != 0 ? "ja" : "nej");
    w.EndRow();
  });
}

// Carton names by record number, read once for the shipment export.
std::map<std::int32_t, std::string> CartonNames(isam::FileBlock* paket) {
  std::map<std::int32_t, std::string> names;
  if (paket == nullptr) return names;
  PaketRec p{};
  ForEachLive(paket, p, [&](std::int32_t r) { names[r] = Utf8(p.pnamn); });
  // The walk's outcome is ignored and the status cleared so a carton read failure does not fail
  // the shipment export; names read before the failure are kept.
  isam::IsamSuccess = true;  // an unreadable carton leaves its name empty
  return names;
}

// Writes one row per inner carton whose record number and count are both above 0, repeating the
// shipment's Nr, date and addresses on each row so the importer can group them again by Nr. A
// shipment with no such carton still gets one row with empty carton cells.
void ExportShipments(isam::FileBlock* fb, isam::FileBlock* paket, CsvWriter& w, bool& ok) {
  for (const char* h :
       {"Nr", "Datum", "Adress 1", "Adress 2", "Adress 3", "Adress 4", "Kartong nr", "Kartong",
        "Antal", "Ytterkartong nr", "Ytterkartong", "Inre volym (l)", "Luft (l)"}) {
    w.Field(h);
  }
  w.EndRow();
  const std::map<std::int32_t, std::string> names = CartonNames(paket);
  auto name = [&](std::int32_t rec) {
    auto it = names.find(rec);
    return it == names.end() ? std::string() : it->second;
  };
  auto rec = std::make_unique<SkickaRec>();
  ok = ForEachLive(fb, *rec, [&](std::int32_t) {
    const SkickaRec& s = *rec;
    auto line = [&](const packing::InPaketItem* item) {
      w.Field(Utf8(s.Lnr));
      w.Field(Utf8(s.Date));
      for (const auto& a : s.adr) w.Field(Utf8(a));
      if (item != nullptr) {
        w.Field(shell::IntZero(item->prec, 4));
        w.Field(name(item->prec));
        w.Whole(item->antal);
      } else {
        w.Empty();
        w.Empty();
        w.Empty();
      }
      if (s.prec > 0) {
        w.Field(shell::IntZero(s.prec, 4));
        w.Field(name(s.prec));
      } else {
        w.Empty();
        w.Empty();
      }
      w.Decimal(s.innervolume, 3);
      w.Decimal(s.airvolume, 3);
      w.EndRow();
    };
    bool any = false;
    for (const packing::InPaketItem& item : s.pakets) {
      if (item.prec > 0 && item.antal > 0) {
        line(&item);
        any = true;
      }
    }
    if (!any) line(nullptr);
  });
}

void ExportLabels(isam::FileBlock* fb, CsvWriter& w, bool& ok) {
  for (const char* h : {"Namn", "Text", "Bild"}) w.Field(h);
  w.EndRow();
  labels::TEtikettRec e{};
  ok = ForEachLive(fb, e, [&](std::int32_t) {
    const std::string_view etk = e.Etk.view();
    w.Field(Utf8(Win1252View(labels::LabelKey(etk))));
    w.Field(CellText(etk));
    w.Field(Utf8(Win1252View(labels::PicturePath(etk))));
    w.EndRow();
  });
}

// The amount is written as a number when the whole stored text is a whole number; otherwise the
// stored text is kept as it is, so nothing is lost.
void ExportGiro(isam::FileBlock* fb, CsvWriter& w, bool& ok) {
  for (const char* h : {"Mottagare", "Littera", "Till giro", "Eget konto", "Belopp (kr)",
                        "Referens", "Meddelande", "Betalare"}) {
    w.Field(h);
  }
  w.EndRow();
  auto g = std::make_unique<giro::TGiroRec>();
  ok = ForEachLive(fb, *g, [&](std::int32_t) {
    w.Field(Utf8(g->Mottagare));
    w.Field(Utf8(g->Lnr));
    w.Field(Utf8(g->TillG));
    w.Field(Utf8(g->EgetKonto));
    long long kronor = 0;
    if (ParseWhole(g->AttBetala.view(), kronor)) {
      w.Whole(kronor);
    } else {
      w.Field(Utf8(g->AttBetala));
    }
    w.Field(Utf8(g->Referens));
    w.Field(FieldOf(g->gtxt, sizeof g->gtxt));
    w.Field(FieldOf(g->gadrtxt, sizeof g->gadrtxt));
    w.EndRow();
  });
}

// ---- import ----

std::string Lower(std::string_view utf8) {
  std::u32string u = platform::DecodeUtf8(utf8);
  for (char32_t& c : u) {
    if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) c += 32;
  }
  return platform::EncodeUtf8(u);
}

// A header cell as a column name: lower case, the unit in brackets and the
// blanks around dropped.
std::string ColumnName(std::string_view cell) {
  std::string s = Lower(cell);
  const std::size_t bracket = s.find('(');
  if (bracket != std::string::npos) s.erase(bracket);
  const std::size_t first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  s.erase(0, first);
  s.erase(s.find_last_not_of(" \t") + 1);
  return s;
}

class Columns {
 public:
  // emplace keeps the first column when two header cells reduce to the same name.
  explicit Columns(const std::vector<std::string>& header) {
    for (std::size_t i = 0; i < header.size(); ++i) {
      index_.emplace(ColumnName(header[i]), int(i));
    }
  }
  bool Has(const std::string& name) const { return index_.count(name) != 0; }
  // The cell of column `name` in `row`, empty when the column or cell is missing.
  std::string Cell(const CsvRow& row, const std::string& name) const {
    auto it = index_.find(name);
    if (it == index_.end() || std::size_t(it->second) >= row.fields.size()) return "";
    return row.fields[std::size_t(it->second)];
  }

 private:
  std::map<std::string, int> index_;
};

const std::string kLangd = "längd";
const std::string kHojd = "höjd";

// A text for a record field of `capacity` characters in Windows-1252, or the
// reason it cannot be one.
bool RecordText(const std::string& utf8, std::size_t capacity, const char* what, std::string& win,
                std::string& why) {
  const std::u32string u = platform::DecodeUtf8(utf8);
  win.clear();
  for (char32_t c : u) {
    if (c == U'\n' || c == U'\r') {
      why = std::string(what) + " har en radbrytning";
      return false;
    }
    if (c == 0xFFFD) {
      why = std::string(what) + " är inte giltig UTF-8-text";
      return false;
    }
    const char b = platform::UnicodeToWin1252(c, '\0');
    if (b == '\0') {
      why = std::string(what) + " har tecknet \"" + platform::EncodeUtf8(std::u32string(1, c)) +
            "\", som registret inte kan lagra";
      return false;
    }
    win += b;
  }
  if (win.size() > capacity) {
    why = std::string(what) + " är längre än " + std::to_string(capacity) + " tecken";
    return false;
  }
  return true;
}

// Only a positive whole number of cm up to kMaxDimension is accepted; "12,5" is answered as not
// whole cm rather than not a number, to say what is wrong.
bool Dimension(const std::string& cell, const char* what, char decimal, std::int32_t& out,
               std::string& why) {
  long long v = 0;
  if (cell.empty()) {
    why = std::string(what) + " saknas";
    return false;
  }
  if (!ParseWhole(cell, v)) {
    double d = 0;
    why = ParseDecimal(cell, decimal, d)
              ? std::string(what) + " \"" + cell + "\" är inte ett helt antal cm"
              : std::string(what) + " \"" + cell + "\" är inte ett tal";
    return false;
  }
  if (v <= 0) {
    why = std::string(what) + " måste vara större än 0";
    return false;
  }
  if (v > kMaxDimension) {
    why = std::string(what) + " \"" + cell + "\" är för stor";
    return false;
  }
  out = std::int32_t(v);
  return true;
}

// "ja"/"nej" (also 1/0, "x" and empty for the default) of a flag column.
bool YesNo(const std::string& cell, bool byDefault, const char* what, bool& out, std::string& why) {
  const std::string v = Lower(cell);
  if (v.empty()) {
    out = byDefault;
  } else if (v == "ja" || v == "j" || v == "1" || v == "x") {
    out = true;
  } else if (v == "nej" || v == "n" || v == "0") {
    out = false;
  } else {
    why = std::string(what) + " \"" + cell + "\" ska vara ja eller nej";
    return false;
  }
  return true;
}

// The optional weight columns of a carton: its weight in whole grams (empty:
// not known), its maximum load in kilograms (empty or 0: no limit), whether it
// may be an outer carton (default ja) and "denna sida upp" (default nej).
bool WeightColumns(const Columns& cols, const CsvRow& row, char decimal, PaketRec& p,
                   std::string& why) {
  const std::string weight = cols.Cell(row, "vikt");
  long long grams = 0;
  if (!weight.empty() && (!ParseWhole(weight, grams) || grams < 0 || grams > 1000000)) {
    why = "vikten \"" + weight + "\" ska vara hela gram, 0 till 1000000";
    return false;
  }
  const std::string load = cols.Cell(row, "maxlast");
  double kg = 0;
  if (!load.empty() && (!ParseDecimal(load, decimal, kg) || kg < 0 || kg > 1000000)) {
    why = "maxlasten \"" + load + "\" ska vara kilogram, 0 eller mer";
    return false;
  }
  bool outer = true, upright = false;
  if (!YesNo(cols.Cell(row, "ytterkartong"), true, "ytterkartong", outer, why) ||
      !YesNo(cols.Cell(row, "denna sida upp"), false, "denna sida upp", upright, why)) {
    return false;
  }
  p.vikt = std::int32_t(grams);
  p.maxlast = std::int32_t(std::llround(kg * 1000.0));
  p.flaggor =
      std::uint8_t((outer ? 0 : packing::kFlagNotOuter) | (upright ? packing::kFlagUpright : 0));
  return true;
}

// More fields than the header names (a "12,5" size in a ','-separated file,
// a separator left unquoted) shifts every column after it.
bool FieldCountOk(const CsvRow& row, const CsvTable& table, std::string& why) {
  if (row.fields.size() <= table.header.size()) return true;
  why = "raden har " + std::to_string(row.fields.size()) + " fält men rubriken " +
        std::to_string(table.header.size());
  return false;
}

std::string DimsText(const packing::BoxRec& b) {
  return std::to_string(b.len) + "×" + std::to_string(b.width) + "×" + std::to_string(b.height) +
         " cm";
}

// The live cartons of the carton file, read once.
struct CartonIndex {
  // Sorted by record number, which the shipment import relies on to fill its list in number order.
  std::map<std::int32_t, PaketRec> byRec;
  // A multimap, because the register can hold several cartons with one name.
  std::multimap<std::string, std::int32_t> byName;  // Windows-1252 names
};

bool ReadCartons(isam::FileBlock* paket, CartonIndex& idx) {
  // No carton file gives an empty index, not an error.
  if (paket == nullptr) return true;
  PaketRec p{};
  return ForEachLive(paket, p, [&](std::int32_t r) {
    idx.byRec[r] = p;
    idx.byName.emplace(p.pnamn.str(), r);
  });
}

// A failed count is taken as 0 live records.
std::int32_t LiveCount(isam::FileBlock* fb) {
  if (fb == nullptr) return 0;
  const std::int32_t n = isam::UsedRecs(fb);
  return isam::IsamSuccess ? n : 0;
}

// Each row runs through a chain of checks in which the first failure sets `why` and later checks
// are skipped. `room` starts as the free places in the register and only accepted rows use one. A
// row naming a carton with the same three sides, already in the register or earlier in the file,
// is counted as matched and not added. A known name with other sides is refused. Only a header
// missing a required column, or an unreadable register, fails the whole import.
bool PlanCartons(const CsvTable& table, isam::FileBlock* paket, ImportPlan& plan,
                 std::string& error) {
  const Columns cols(table.header);
  for (const std::string& need : {std::string("namn"), kLangd, std::string("bredd"), kHojd}) {
    if (!cols.Has(need)) {
      error = "rad 1: kolumnen \"" + need + "\" saknas (rubrikraden ska ha Namn, Längd, " +
              "Bredd och Höjd)";
      return false;
    }
  }
  CartonIndex idx;
  if (!ReadCartons(paket, idx)) {
    error = "kartongregistret kunde inte läsas (fel " + std::to_string(isam::IsamError) + ")";
    return false;
  }
  std::int32_t room = registers::kMaxLiveRecords - LiveCount(paket);
  std::map<std::string, packing::BoxRec> added;  // names added earlier in the file
  for (const CsvRow& row : table.rows) {
    std::string why;
    std::string name;
    PaketRec p{};
    bool ok = FieldCountOk(row, table, why);
    ok = ok && RecordText(cols.Cell(row, "namn"), 30, "namnet", name, why);
    // RecordText accepts an empty text, so a name of only blanks is refused here.
    if (ok && name.find_first_not_of(' ') == std::string::npos) {
      why = "namnet saknas";
      ok = false;
    }
    ok = ok && Dimension(cols.Cell(row, kLangd), "längden", table.dialect.decimal, p.box.len, why);
    ok = ok &&
         Dimension(cols.Cell(row, "bredd"), "bredden", table.dialect.decimal, p.box.width, why);
    ok = ok && Dimension(cols.Cell(row, kHojd), "höjden", table.dialect.decimal, p.box.height, why);
    // A false answer from DeriveBox is reported to the user as a volume that is too large.
    if (ok && !packing::DeriveBox(p.box)) {
      why = "måtten ger en för stor volym";
      ok = false;
    }
    ok = ok && WeightColumns(cols, row, table.dialect.decimal, p, why);
    if (ok) {
      // Matched by name: the same measurements are the same carton, others
      // would make two cartons of one name.
      const packing::BoxRec* same = nullptr;
      auto [from, to] = idx.byName.equal_range(name);
      for (auto it = from; it != to; ++it) {
        const packing::BoxRec& b = idx.byRec[it->second].box;
        if (b.len == p.box.len && b.width == p.box.width && b.height == p.box.height) same = &b;
      }
      auto earlier = added.find(name);
      if (same == nullptr && earlier != added.end()) {
        const packing::BoxRec& b = earlier->second;
        if (b.len == p.box.len && b.width == p.box.width && b.height == p.box.height) {
          same = &b;
        }
      }
      if (same != nullptr) {
        ++plan.matched;
        continue;
      }
      // The sides quoted in the refusal are those of the first register carton of that name, or
      // else those of the earlier row in the file.
      const packing::BoxRec* other = from != to
                                         ? &idx.byRec[from->second].box
                                         : (earlier != added.end() ? &earlier->second : nullptr);
      if (other != nullptr) {
        why = "kartongen \"" + Utf8(Win1252View(name)) + "\" finns redan med måtten " +
              DimsText(*other);
        ok = false;
      }
    }
    // Checked after matching, so a row that matches an existing carton needs no room.
    if (ok && room <= 0) {
      why = "kartongregistret är fullt (högst " + std::to_string(registers::kMaxLiveRecords) +
            " kartonger)";
      ok = false;
    }
    if (!ok) {
      plan.refused.push_back({row.line, why});
      continue;
    }
    --room;
    // The record's Lnr stays empty here; Store fills it from the number the register assigns.
    p.pnamn = name;
    added.emplace(name, p.box);
    plan.cartons.push_back(p);
    plan.lines.push_back(row.line);
    plan.preview.push_back(Utf8(Win1252View(name)) + ", " + DimsText(p.box));
  }
  return true;
}

// The carton a shipment line names: by name (the number choosing among cartons
// of one name), or by number when the name is empty.
bool FindCarton(const CartonIndex& idx, const std::string& nameCell, const std::string& nrCell,
                const char* what, std::int32_t& rec, std::string& why) {
  long long nr = 0;
  const bool hasNr = !nrCell.empty();
  if (hasNr && (!ParseWhole(nrCell, nr) || nr <= 0 || nr > 9999)) {
    why = std::string(what) + " nr \"" + nrCell + "\" är inte ett kartongnummer";
    return false;
  }
  if (nameCell.empty()) {
    if (!hasNr) {
      why = std::string(what) + " saknas";
      return false;
    }
    if (idx.byRec.count(std::int32_t(nr)) == 0) {
      why = std::string(what) + " nr " + nrCell + " finns inte i kartongregistret";
      return false;
    }
    rec = std::int32_t(nr);
    return true;
  }
  std::string name;
  if (!RecordText(nameCell, 30, what, name, why)) return false;
  auto [from, to] = idx.byName.equal_range(name);
  if (from == to) {
    why = std::string(what) + " \"" + nameCell + "\" finns inte i kartongregistret";
    return false;
  }
  if (std::next(from) == to) {
    rec = from->second;
    return true;
  }
  for (auto it = from; it != to; ++it) {
    if (hasNr && it->second == nr) {
      rec = it->second;
      return true;
    }
  }
  why = "flera kartonger heter \"" + nameCell + "\": ange kartongens nr";
  return false;
}

// `rec` is filled from the shipment's first line; `lines` lists every file line of the shipment,
// and `refused` holds those lines' own refusals.
struct ShipmentDraft {
  std::unique_ptr<SkickaRec> rec;
  std::map<std::int32_t, long long> counts;  // inner carton record -> count
  std::vector<int> lines;
  std::vector<Refusal> refused;
};

// The first pass groups rows into drafts by their Nr cell, in the order each Nr first appears. The
// first line of a draft sets its date, addresses, outer carton and volumes, and every line may add
// a count for one inner carton. The second pass refuses a whole draft when any of its lines failed
// or the register is full, and otherwise builds the complete inner-carton list. Errors in the
// header or in reading the carton register stop the whole import.
bool PlanShipments(const CsvTable& table, isam::FileBlock* paket, isam::FileBlock* target,
                   ImportPlan& plan, std::string& error) {
  const Columns cols(table.header);
  if (!cols.Has("kartong") && !cols.Has("kartong nr")) {
    error = "rad 1: kolumnen \"Kartong\" eller \"Kartong nr\" saknas";
    return false;
  }
  if (!cols.Has("antal")) {
    error = "rad 1: kolumnen \"Antal\" saknas";
    return false;
  }
  CartonIndex idx;
  if (!ReadCartons(paket, idx)) {
    error = "kartongregistret kunde inte läsas (fel " + std::to_string(isam::IsamError) + ")";
    return false;
  }
  // Shipments in the order of their first line; lines grouped by Nr.
  std::vector<ShipmentDraft> drafts;
  std::map<std::string, std::size_t> byNr;
  for (const CsvRow& row : table.rows) {
    const std::string nr = cols.Cell(row, "nr");
    std::size_t at = drafts.size();
    // An empty Nr is never looked up, so every row without one starts its own shipment.
    auto found = nr.empty() ? byNr.end() : byNr.find(nr);
    if (found != byNr.end()) {
      at = found->second;
    } else {
      drafts.emplace_back();
      drafts.back().rec = std::make_unique<SkickaRec>();
      if (!nr.empty()) byNr.emplace(nr, at);
    }
    ShipmentDraft& d = drafts[at];
    d.lines.push_back(row.line);
    SkickaRec& s = *d.rec;
    std::string why;
    bool ok = FieldCountOk(row, table, why);
    // A refused first line still leaves `s` partly filled, which does not matter because the whole
    // draft is refused.
    if (ok && d.lines.size() == 1) {
      std::string date;
      ok = RecordText(cols.Cell(row, "datum"), 10, "datumet", date, why);
      if (date.empty()) {
        shell::UpdateClock();  // a new shipment gets today's date, as in the dialog
        date = shell::DatePart(19);
      }
      s.Date = date;
      for (int i = 0; ok && i < 4; ++i) {
        std::string adr;
        const std::string col = "adress " + std::to_string(i + 1);
        ok = RecordText(cols.Cell(row, col), 30, ("adressrad " + std::to_string(i + 1)).c_str(),
                        adr, why);
        s.adr[i] = adr;
      }
      const std::string outerName = cols.Cell(row, "ytterkartong");
      const std::string outerNr = cols.Cell(row, "ytterkartong nr");
      if (ok && (!outerName.empty() || !outerNr.empty())) {
        ok = FindCarton(idx, outerName, outerNr, "ytterkartongen", s.prec, why);
        double v = 0;
        // The inner volume and air are taken only with an outer carton, and a cell that does not
        // parse is skipped without a refusal.
        if (ok && ParseDecimal(cols.Cell(row, "inre volym"), table.dialect.decimal, v)) {
          s.innervolume = v;
        }
        if (ok && ParseDecimal(cols.Cell(row, "luft"), table.dialect.decimal, v)) {
          s.airvolume = v;
        }
      }
    }
    const std::string countCell = cols.Cell(row, "antal");
    const std::string innerName = cols.Cell(row, "kartong");
    const std::string innerNr = cols.Cell(row, "kartong nr");
    // A line with no carton and no count adds nothing, so a shipment can be made of its first line
    // alone.
    if (ok && (!innerName.empty() || !innerNr.empty() || !countCell.empty())) {
      std::int32_t rec = 0;
      long long count = 0;
      ok = FindCarton(idx, innerName, innerNr, "kartongen", rec, why);
      if (ok && rec > kMaxInnerCartonRec) {
        why = "kartong nr " + std::to_string(rec) + " kan inte packas i en sändning (högst nr 998)";
        ok = false;
      }
      if (ok && !ParseWhole(countCell, count)) {
        why = "antalet \"" + countCell + "\" är inte ett helt tal";
        ok = false;
      }
      if (ok && count < 0) {
        why = "antalet måste vara 0 eller mer";
        ok = false;
      }
      if (ok) {
        // Counts for the same carton add up: lines "Liten 2" and "Liten 3" give 5.
        long long& c = d.counts[rec];
        c += count;
        long long total = 0;
        // The total across all cartons of the shipment is checked on each line against the 16-bit
        // box count.
        for (const auto& [r, n] : d.counts) total += n;
        if (total > kMaxShipmentBoxes) {
          why = "för många paket i sändningen (högst " + std::to_string(kMaxShipmentBoxes) + ")";
          ok = false;
        }
      }
    }
    if (!ok) d.refused.push_back({row.line, why});
  }
  // Room is used only by shipments that are accepted, in the order of their drafts.
  std::int32_t room = registers::kMaxLiveRecords - LiveCount(target);
  for (ShipmentDraft& d : drafts) {
    if (d.refused.empty() && room <= 0) {
      d.refused.push_back({d.lines.front(), "sändningsregistret är fullt (högst " +
                                                std::to_string(registers::kMaxLiveRecords) +
                                                " sändningar)"});
    }
    if (!d.refused.empty()) {
      // One bad line refuses its whole shipment: the other lines say why.
      for (int line : d.lines) {
        const bool own = std::any_of(d.refused.begin(), d.refused.end(),
                                     [&](const Refusal& r) { return r.line == line; });
        if (!own) {
          plan.refused.push_back({line, "sändningen har en felaktig rad (rad " +
                                            std::to_string(d.refused.front().line) + ")"});
        }
      }
      plan.refused.insert(plan.refused.end(), d.refused.begin(), d.refused.end());
      continue;
    }
    --room;
    SkickaRec& s = *d.rec;
    // The inner-carton list as the grid fills it: every carton 1..998 of the
    // register in number order, with its count (0 for those not named).
    int entry = 0;
    long long boxes = 0;
    double inner = 0;
    // Example: cartons 1, 2 and 5 in the register and counts {2: 3} give the entries (1,0), (2,3)
    // and (5,0), with 3 boxes. The list stops at number 998 or when kInPaketEntries entries are
    // filled. Every carton in `counts` came through FindCarton, so it is in byRec.
    for (const auto& [rec, p] : idx.byRec) {
      if (rec > kMaxInnerCartonRec || entry >= packing::kInPaketEntries) break;
      auto it = d.counts.find(rec);
      const long long n = it == d.counts.end() ? 0 : it->second;
      s.pakets[entry++] = packing::InPaketItem{rec, std::int32_t(n)};
      boxes += n;
      inner += double(n) * p.box.volume;
    }
    s.npakets = std::int16_t(boxes);
    // With an outer carton the volumes from the file are kept; without one, the inner volume is
    // the sum of count times carton volume.
    if (s.prec == 0) s.innervolume = inner;
    plan.preview.push_back(Utf8(Win1252View(s.adr[0].str())) + " (" + Utf8(s.Date) + "), " +
                           std::to_string(boxes) + " paket");
    plan.lines.push_back(d.lines.front());
    plan.shipments.push_back(std::move(d.rec));
  }
  // The second pass appends refusals draft by draft, so they are sorted by line; the stable sort
  // keeps the order of refusals on the same line.
  std::stable_sort(plan.refused.begin(), plan.refused.end(),
                   [](const Refusal& a, const Refusal& b) { return a.line < b.line; });
  return true;
}

// AddRec assigns the record number, the Lnr text is made from that number, then the record is
// written again and key 1 is added with that Lnr, so the order of these calls cannot change. The
// caller's record is modified.
template <typename Rec>
bool Store(isam::FileBlock* fb, Rec& rec) {
  std::int32_t dRec = 0;
  rec.DataStatus = 0;
  isam::AddRec(fb, dRec, &rec);
  if (!isam::IsamSuccess) return false;
  rec.Lnr = shell::IntZero(dRec, 4).substr(0, 4);
  isam::PutRec(fb, dRec, &rec);
  if (!isam::IsamSuccess) return false;
  isam::AddKey(fb, 1, dRec, rec.Lnr.view());
  return isam::IsamSuccess;
}

}  // namespace

std::optional<Register> RegisterByName(std::string_view name) {
  if (name == "paket") return Register::kCartons;
  if (name == "skicka") return Register::kShipments;
  if (name == "etikett") return Register::kLabels;
  // "postgiro" is taken as the same register as "plusgiro".
  if (name == "plusgiro" || name == "postgiro") return Register::kPlusgiro;
  if (name == "bankgiro") return Register::kBankgiro;
  return std::nullopt;
}

const char* FileBaseName(Register r) {
  switch (r) {
    case Register::kCartons:
      return "paket";
    case Register::kShipments:
      return "skicka";
    case Register::kLabels:
      return labels::kEtikettFileName;
    case Register::kPlusgiro:
      return "giroP";
    case Register::kBankgiro:
      return "giroB";
  }
  // Reached only for a value outside the enumeration.
  return "";
}

int RecordLength(Register r) {
  switch (r) {
    case Register::kCartons:
      return int(sizeof(PaketRec));
    case Register::kShipments:
      return int(sizeof(SkickaRec));
    case Register::kLabels:
      return labels::kEtikettRecLength;
    case Register::kPlusgiro:
    case Register::kBankgiro:
      return giro::kGiroRecLength;
  }
  return 0;
}

int KeyLength(Register r) {
  switch (r) {
    case Register::kCartons:
    case Register::kShipments:
      return 4;
    case Register::kLabels:
      return labels::kEtikettKeyLength;
    case Register::kPlusgiro:
    case Register::kBankgiro:
      return giro::kGiroKeyLength;
  }
  return 0;
}

const char* ExportFileName(Register r) {
  switch (r) {
    case Register::kCartons:
      return "kartonger.csv";
    case Register::kShipments:
      return "sandningar.csv";
    case Register::kLabels:
      return "etiketter.csv";
    case Register::kPlusgiro:
      return "plusgiro.csv";
    case Register::kBankgiro:
      return "bankgiro.csv";
  }
  return "";
}

const char* RegisterWord(Register r) {
  switch (r) {
    case Register::kCartons:
      return "kartonger";
    case Register::kShipments:
      return "sändningar";
    case Register::kLabels:
      return "etiketter";
    case Register::kPlusgiro:
      return "plusgiro/postgiro";
    case Register::kBankgiro:
      return "bankgiro";
  }
  return "";
}

// `out` is replaced only when every record was read; `paket` is read only for the shipment export,
// for carton names.
bool ExportCsv(Register r, isam::FileBlock* fb, isam::FileBlock* paket, std::string& out) {
  CsvWriter w;
  bool ok = false;
  switch (r) {
    case Register::kCartons:
      ExportCartons(fb, w, ok);
      break;
    case Register::kShipments:
      ExportShipments(fb, paket, w, ok);
      break;
    case Register::kLabels:
      ExportLabels(fb, w, ok);
      break;
    case Register::kPlusgiro:
    case Register::kBankgiro:
      ExportGiro(fb, w, ok);
      break;
  }
  if (ok) out = w.bytes();
  return ok;
}

// The plan is reset first, so a plan left from an earlier call never carries over; only cartons
// and shipments can be imported.
bool PlanImport(Register r, const CsvTable& table, isam::FileBlock* paket, isam::FileBlock* target,
                ImportPlan& plan, std::string& error) {
  plan = ImportPlan{};
  plan.reg = r;
  switch (r) {
    case Register::kCartons:
      return PlanCartons(table, paket, plan, error);
    case Register::kShipments:
      return PlanShipments(table, paket, target, plan, error);
    default:
      break;
  }
  error = std::string("registret ") + RegisterWord(r) + " kan inte importeras";
  return false;
}

bool CommitImport(const ImportPlan& plan, isam::FileBlock* target, std::string& error) {
  bool ok = true;
  {
    // One group: a failure (or a crash) undoes every record stored before it.
    isam::JournalCycle group(target);
    if (plan.reg == Register::kCartons) {
      // Each record is copied because Store writes DataStatus and Lnr into it, while the plan is
      // const.
      for (PaketRec p : plan.cartons) {
        if (!(ok = Store(target, p))) break;
      }
    } else {
      auto s = std::make_unique<SkickaRec>();
      for (const auto& rec : plan.shipments) {
        *s = *rec;
        if (!(ok = Store(target, *s))) break;
      }
    }
    if (ok) {
      // The group is ended only after every record was stored, and ending it can itself fail, so
      // its status is checked too.
      group.End();
      ok = isam::IsamSuccess;
    }
  }
  if (!ok) {
    error = "registret vägrade att lagra (fel " + std::to_string(isam::IsamError) +
            "); inget importerades";
  }
  return ok;
}

}  // namespace exchange
