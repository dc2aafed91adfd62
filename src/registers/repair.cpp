#include "registers/repair.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>

#include "base/messages.h"
#include "base/text.h"
#include "giro/giro_file.h"
#include "isam/checker.h"
#include "isam/file_io.h"
#include "labels/label_file.h"
#include "packing/records.h"
#include "registers/pack_files.h"

namespace registers {
namespace {

namespace fs = std::filesystem;
using isam::FileEntry;
namespace fileio = isam::fileio;

// A length-prefixed text whose length byte exceeds its field.
template <std::size_t N>
bool TextTooLong(const ShortString<N>& s) {
  return s.len > N;
}

// Sound for the running-number registers: live, `Lnr` the record number in
// 4 digits (the key the register gives it), texts within their fields.
std::string ReadPaket(const unsigned char* rec, std::int32_t recNo,
                      std::vector<std::string>* keys) {
  packing::PaketRec r;
  std::memcpy(&r, rec, sizeof r);
  if (r.Lnr.view() != shell::IntZero(recNo, 4)) return "l\xF6pnumret st\xE4mmer inte med posten";
  if (TextTooLong(r.Lnr) || TextTooLong(r.pnamn))
    return "en text \xE4r l\xE4ngre \xE4n sitt f\xE4lt";
  keys->assign(1, std::string(r.Lnr.view()));
  return "";
}

std::string ReadSkicka(const unsigned char* rec, std::int32_t recNo,
                       std::vector<std::string>* keys) {
  packing::SkickaRec r;
  std::memcpy(&r, rec, sizeof r);
  if (r.Lnr.view() != shell::IntZero(recNo, 4)) return "l\xF6pnumret st\xE4mmer inte med posten";
  bool tooLong = TextTooLong(r.Lnr) || TextTooLong(r.Date);
  for (const auto& a : r.adr) tooLong = tooLong || TextTooLong(a);
  if (tooLong) return "en text \xE4r l\xE4ngre \xE4n sitt f\xE4lt";
  if (r.npakets < 0 || r.npakets > packing::kInPaketEntries) return "antalet paket \xE4r orimligt";
  keys->assign(1, std::string(r.Lnr.view()));
  return "";
}

// Sound for the label register: the text within its field; the key is the
// one EtikettAdd gives it (the first line, "XXX" for an empty text).
std::string ReadEtikett(const unsigned char* rec, std::int32_t, std::vector<std::string>* keys) {
  labels::TEtikettRec r;
  std::memcpy(&r, rec, sizeof r);
  if (TextTooLong(r.Etk)) return "texten \xE4r l\xE4ngre \xE4n sitt f\xE4lt";
  keys->assign(1, labels::StoredKey(r.Etk.view()));
  return "";
}

// A zero-terminated field holds its zero within the field.
bool Terminated(const char* field, std::size_t size) {
  return std::memchr(field, 0, size) != nullptr;
}

// Sound for the giro registers: every text within its field; the key is the
// one GiroAdd gives it (payee and littera, "XXX" for an empty payee).
std::string ReadGiro(const unsigned char* rec, std::int32_t, std::vector<std::string>* keys) {
  giro::TGiroRec r;
  std::memcpy(&r, rec, sizeof r);
  const bool tooLong =
      TextTooLong(r.TillG) || TextTooLong(r.EgetKonto) || TextTooLong(r.AttBetala) ||
      TextTooLong(r.Mottagare) || TextTooLong(r.Referens) || TextTooLong(r.Lnr) ||
      !Terminated(r.gtxt, sizeof r.gtxt) || !Terminated(r.gadrtxt, sizeof r.gadrtxt);
  if (tooLong) return "en text \xE4r l\xE4ngre \xE4n sitt f\xE4lt";
  keys->assign(1, giro::StoredGiroKey(r.Mottagare.view(), r.Lnr.view()));
  return "";
}

// The weights and flags of a carton or a shipment: damage there is cleared
// to "not known" rather than costing the record.
std::string MendPaket(unsigned char* rec) {
  packing::PaketRec r;
  std::memcpy(&r, rec, sizeof r);
  std::string damage = packing::CartonDamage(r);
  if (packing::MendCarton(r)) std::memcpy(rec, &r, sizeof r);
  return damage;
}

std::string MendSkicka(unsigned char* rec) {
  packing::SkickaRec r;
  std::memcpy(&r, rec, sizeof r);
  std::string damage = packing::ShipmentDamage(r);
  if (packing::MendShipment(r)) std::memcpy(rec, &r, sizeof r);
  return damage;
}

// Sound for the parcel register: its key the one ReplaceParcels gives it (the
// shipment's number, "/", its number in three digits) and a carton named.
std::string ReadKolli(const unsigned char* rec, std::int32_t, std::vector<std::string>* keys) {
  KolliRec r;
  std::memcpy(&r, rec, sizeof r);
  if (TextTooLong(r.key)) return "en text \xE4r l\xE4ngre \xE4n sitt f\xE4lt";
  if (r.nr < 1 || r.nr > r.av || r.key.view().size() != kKolliKeyLength ||
      r.key.view() != KolliKey(r.key.view().substr(0, 4), r.nr))
    return "kollinumret st\xE4mmer inte med posten";
  keys->assign(1, std::string(r.key.view()));
  return "";
}

// One index of key length `length`, no duplicates.
isam::KeyDescriptions NameKeys(int length) {
  isam::KeyDescriptions kd{};
  kd[1].KeyLength = static_cast<std::uint8_t>(length);
  kd[1].AllowDuplicates = 0;
  return kd;
}

isam::KeyDescriptions LnrKeys() {
  isam::KeyDescriptions kd{};
  kd[1].KeyLength = 4;
  kd[1].AllowDuplicates = 0;
  return kd;
}

std::string Stamp(std::time_t now) {
  std::tm tm{};
  localtime_r(&now, &tm);
  char b[32];
  std::strftime(b, sizeof b, "%Y%m%d-%H%M%S", &tm);
  return b;
}

// A base name in `dir` that no file uses yet: stem, then stem-2, stem-3, ...
std::string FreeBase(const std::string& dir, const std::string& stem) {
  for (int n = 1;; ++n) {
    std::string base = n == 1 ? stem : stem + "-" + std::to_string(n);
    bool taken = false;
    for (const char* ext : {".DAT", ".IX", ".DIA"})
      taken = taken || fs::exists(dir + "/" + base + ext);
    if (!taken) return base;
  }
}

// Copies `from` to `to` and flushes the copy to disk.
bool CopyFlushed(const std::string& from, const std::string& to) {
  std::error_code ec;
  if (!fs::copy_file(from, to, fs::copy_options::none, ec)) return false;
  FileEntry f;
  if (!fileio::Open(f, to, fileio::OpenMode::kOpenExisting, false)) return false;
  bool ok = bool(fileio::Flush(f));
  return fileio::Close(f) && ok;
}

bool FlushFile(const std::string& path) {
  FileEntry f;
  if (!fileio::Open(f, path, fileio::OpenMode::kOpenExisting, false)) return false;
  bool ok = bool(fileio::Flush(f));
  return fileio::Close(f) && ok;
}

struct Held {
  FileEntry f[3];
  ~Held() {
    for (FileEntry& e : f) {
      if (e.open()) fileio::Close(e);
    }
  }
};

void Fail(RegisterRepairReport& r, std::int32_t error, const std::string& what) {
  r.error = error;
  r.mended.clear();  // the old files stay as they were: nothing was cleared
  r.errorText = what + ": " + shell::msgtext(error).bytes();
}

void RepairOne(const std::string& dir, const RepairRegister& reg, const std::string& stamp,
               RegisterRepairReport& rep) {
  rep.base = reg.base;
  const std::string name = dir + "/" + reg.base;
  const std::string files[3] = {name + ".DAT", name + ".IX", name + ".DIA"};
  if (reg.optional && !fs::exists(files[0]) && !fs::exists(files[1]) && !fs::exists(files[2])) {
    rep.absent = true;
    return;
  }
  if (reg.recLength > 65535) return Fail(rep, isam::kReorgRecordTooLong, "posterna");
  if (!fs::exists(files[0])) return Fail(rep, isam::kReorgFileMissing, "datafilen saknas");

  // 1. Held against every other holder while the files are copied and read.
  Held held;
  for (int i = 0; i < 3; ++i) {
    fileio::Status s = fileio::Open(held.f[i], files[i], fileio::OpenMode::kOpenExisting, true);
    if (!s && s.os == fileio::kWinSharingViolation) {
      return Fail(rep, isam::kGeneralFailure, "filerna anv\xE4nds av ett annat program");
    }
    if (!s && i == 0) return Fail(rep, isam::kReorgFileMissing, "datafilen kan inte l\xE4sas");
  }
  // The data file's length and header, before anything is copied.
  FileEntry& dat = held.f[0];
  std::int64_t size = 0;
  if (!fileio::Size(dat, &size)) return Fail(rep, isam::kRebuildFileMissing, "datafilen");
  unsigned char raw[isam::kDataHeaderSize] = {};
  std::int64_t got = 0;
  fileio::ReadSome(dat, 0, raw, sizeof raw, &got);
  isam::DataHeader h = isam::UnpackDataHeader(raw);
  // A header and a file length that agree on another record length are
  // another register's file under this name, not damage: read in this
  // register's slots it would be cut into nonsense and set aside piecemeal.
  if (got == sizeof raw && h.RecLength != reg.recLength && h.RecLength >= isam::kDataHeaderSize &&
      h.AllocatedRecs >= 0 && (std::int64_t(h.AllocatedRecs) + 1) * h.RecLength == size) {
    return Fail(rep, isam::kReorgFileMissing,
                "datafilen har postl\xE4ngden " + std::to_string(h.RecLength) + ", registret " +
                    std::to_string(reg.recLength));
  }
  rep.copy = FreeBase(dir, std::string(reg.base) + "-kopia-" + stamp);
  for (int i = 0; i < 3; ++i) {
    if (!held.f[i].open()) continue;
    const char* ext = i == 0 ? ".DAT" : i == 1 ? ".IX" : ".DIA";
    if (!CopyFlushed(files[i], dir + "/" + rep.copy + ext)) {
      return Fail(rep, isam::kGeneralFailure, "kopian kunde inte skrivas");
    }
  }
  if (held.f[2].open()) {
    std::int64_t journalSize = 0;
    rep.journalHeld = fileio::Size(held.f[2], &journalSize) && journalSize > 1;
  }

  // 2. Every slot of the data file.
  const std::int64_t fullSlots = size / reg.recLength;
  std::int64_t counted = fullSlots - 1;
  if (got == sizeof raw && h.RecLength == reg.recLength && h.AllocatedRecs >= 0) {
    counted = std::min<std::int64_t>(counted, h.AllocatedRecs);
  }
  struct Kept {
    std::string bytes;
    std::vector<std::string> keys;
  };
  std::map<std::int32_t, Kept> kept;
  std::vector<std::string> aside;
  std::vector<std::set<std::string>> taken(reg.nrOfKeys + 1);
  std::string rec(reg.recLength, '\0');
  auto setAside = [&](std::int32_t no, const std::string& why) {
    rep.setAside.push_back("post " + std::to_string(no) + ": " + why);
    aside.push_back(rec);
  };
  const std::int64_t lastSlot = size % reg.recLength ? fullSlots : fullSlots - 1;
  for (std::int64_t no = 1; no <= lastSlot && no <= 0x7FFFFFFF; ++no) {
    std::fill(rec.begin(), rec.end(), '\0');
    std::int64_t n = 0;
    if (!fileio::ReadSome(dat, no * reg.recLength, rec.data(), reg.recLength, &n)) {
      setAside(std::int32_t(no), "kan inte l\xE4sas");
      continue;
    }
    ++rep.slotsRead;
    auto* p = reinterpret_cast<const unsigned char*>(rec.data());
    if (isam::GetDword(p) != 0) {
      ++rep.deleted;
      continue;
    }
    if (n < reg.recLength) {
      setAside(std::int32_t(no), "posten \xE4r avklippt");
      continue;
    }
    if (no > counted) {
      setAside(std::int32_t(no), "ligger efter filhuvudets sista post");
      continue;
    }
    std::vector<std::string> keys;
    std::string why = reg.read(p, std::int32_t(no), &keys);
    if (why.empty() && int(keys.size()) != reg.nrOfKeys) why = "nycklarna saknas";
    for (int k = 1; why.empty() && k <= reg.nrOfKeys; ++k) {
      if (!reg.keys[k].AllowDuplicates && taken[k].count(keys[k - 1])) {
        why = "nyckeln \"" + keys[k - 1] + "\" finns redan";
      }
    }
    if (!why.empty()) {
      setAside(std::int32_t(no), why);
      continue;
    }
    for (int k = 1; k <= reg.nrOfKeys; ++k) taken[k].insert(keys[k - 1]);
    if (reg.mend) {
      const std::string damage = reg.mend(reinterpret_cast<unsigned char*>(rec.data()));
      if (!damage.empty()) {
        rep.mended.push_back("post " + std::to_string(no) + ": " + damage +
                             ", rensat till ok\xE4nt");
      }
    }
    kept[std::int32_t(no)] = {rec, std::move(keys)};
  }

  // 3. The new fileblock beside the old one, without a journal of its own:
  //    it has no reader until it takes the old names.
  const std::string fresh = dir + "/" + FreeBase(dir, std::string(reg.base) + "-ny-" + stamp);
  auto dropFresh = [&] {
    for (const char* ext : {".DAT", ".IX", ".DIA"}) fileio::Delete(fresh + ext);
  };
  isam::MakeFileBlock(fresh, reg.recLength, reg.nrOfKeys, reg.keys);
  if (!isam::IsamSuccess) return Fail(rep, isam::IsamError, "nya filer");
  isam::FileBlock* fb = nullptr;
  isam::OpenFileBlock(fb, fresh, false, false, false, false);
  if (!isam::IsamSuccess) {
    Fail(rep, isam::IsamError, "nya filer");
    return dropFresh();
  }
  std::int32_t top = kept.empty() ? 0 : kept.rbegin()->first;
  const std::string empty(reg.recLength, '\0');
  std::int32_t last = 0;
  bool ok = true;
  for (std::int32_t no = 1; ok && no <= top; ++no) {
    auto it = kept.find(no);
    isam::AddRec(fb, last, it != kept.end() ? it->second.bytes.data() : empty.data());
    ok = isam::IsamSuccess && last == no;
  }
  for (std::int32_t no = top; ok && no >= 1; --no) {
    if (kept.count(no)) continue;
    isam::DeleteRec(fb, no);  // the lowest free number is reused first
    ok = isam::IsamSuccess;
  }
  for (auto it = kept.begin(); ok && it != kept.end(); ++it) {
    for (int k = 1; ok && k <= reg.nrOfKeys; ++k) {
      isam::AddKey(fb, k, it->first, it->second.keys[k - 1]);
      ok = isam::IsamSuccess;
    }
  }
  std::int32_t error = ok ? 0 : isam::IsamError;
  isam::CloseFileBlock(fb);
  if (!error && !isam::IsamSuccess) error = isam::IsamError;
  if (!error) {
    isam::CheckReport check = isam::CheckFileBlock(fresh, true);
    if (!check.sound()) error = isam::kRebuildFileMissing;
  }
  for (const char* ext : {".DAT", ".IX"}) {
    if (!error && fs::exists(fresh + ext) && !FlushFile(fresh + ext)) error = isam::kGeneralFailure;
  }
  if (error) {
    Fail(rep, error, "nya filer");
    return dropFresh();
  }
  rep.rebuilt = std::int32_t(kept.size());

  // Records set aside: a fileblock without indexes, before the old names
  // change, so that a failure here leaves the old files in place.
  if (!aside.empty()) {
    rep.aside = FreeBase(dir, std::string(reg.base) + "-undan-" + stamp);
    const std::string an = dir + "/" + rep.aside;
    isam::MakeFileBlock(an, reg.recLength, 0, isam::KeyDescriptions{});
    isam::FileBlock* af = nullptr;
    if (isam::IsamSuccess) isam::OpenFileBlock(af, an, false, false, false, false);
    for (std::size_t i = 0; isam::IsamSuccess && i < aside.size(); ++i) {
      std::int32_t no = 0;
      isam::AddRec(af, no, aside[i].data());
    }
    std::int32_t e = isam::IsamSuccess ? 0 : isam::IsamError;
    if (af) isam::CloseFileBlock(af);
    if (!e && !isam::IsamSuccess) e = isam::IsamError;
    if (!e && !FlushFile(an + ".DAT")) e = isam::kGeneralFailure;
    if (e) {
      Fail(rep, e, "posterna som l\xE4ggs undan");
      return dropFresh();
    }
  }

  // 4. The old journal goes first: replayed onto the new files it would
  //    damage them. Then the new files take the old names.
  std::error_code ec;
  fs::remove(files[2], ec);
  if (fs::exists(fresh + ".IX")) fs::rename(fresh + ".IX", files[1], ec);
  if (!ec) fs::rename(fresh + ".DAT", files[0], ec);
  fileio::SyncDirectoryOf(files[0]);
  if (ec) return Fail(rep, isam::kGeneralFailure, "de nya filerna kunde inte ta de gamlas namn");
}

}  // namespace

const std::vector<RepairRegister>& PackRepairTable() {
  static const std::vector<RepairRegister> table = {
      {"paket", int(sizeof(packing::PaketRec)), 1, LnrKeys(), ReadPaket, false, MendPaket},
      {"skicka", int(sizeof(packing::SkickaRec)), 1, LnrKeys(), ReadSkicka, false, MendSkicka},
  };
  return table;
}

const std::vector<RepairRegister>& RegisterRepairTable() {
  static const std::vector<RepairRegister> table = [] {
    std::vector<RepairRegister> t = PackRepairTable();
    t.push_back({"kolli", int(sizeof(KolliRec)), 1, NameKeys(kKolliKeyLength), ReadKolli, true});
    t.push_back({labels::kEtikettFileName, labels::kEtikettRecLength, 1,
                 NameKeys(labels::kEtikettKeyLength), ReadEtikett, true});
    for (const char* base : {"giroP", "giroB"}) {
      t.push_back({base, giro::kGiroRecLength, 1, NameKeys(giro::kGiroKeyLength), ReadGiro, true});
    }
    return t;
  }();
  return table;
}

std::string RecordDamage(const RepairRegister& reg, const unsigned char* rec) {
  if (!reg.mend) return "";
  std::string copy(reinterpret_cast<const char*>(rec), std::size_t(reg.recLength));
  return reg.mend(reinterpret_cast<unsigned char*>(copy.data()));
}

bool RepairReport::ok() const {
  for (const auto& r : registers) {
    if (r.error) return false;
  }
  return true;
}

std::string RepairReport::Text() const {
  std::string s;
  for (const auto& r : registers) {
    s += r.base + ": ";
    if (r.absent) {
      s += "finns inte, inget att reparera\n";
      continue;
    }
    if (r.error) {
      s += "ej reparerad, " + r.errorText + "\n";
      if (r.copy.empty()) continue;
    } else {
      s += std::to_string(r.slotsRead) + " platser l\xE4sta, " + std::to_string(r.rebuilt) +
           " poster byggda, " + std::to_string(r.deleted) + " raderade, " +
           std::to_string(r.setAside.size()) + " lagda undan";
      // A repair that mended nothing reports as it always did.
      if (!r.mended.empty()) s += ", " + std::to_string(r.mended.size()) + " lagade";
      s += "\n";
    }
    if (r.journalHeld) s += "  journalen h\xF6ll en avbruten \xE4ndring\n";
    for (const auto& line : r.setAside) s += "  " + line + "\n";
    for (const auto& line : r.mended) s += "  " + line + "\n";
    if (!r.copy.empty()) s += "  kopia: " + r.copy + "\n";
    if (!r.aside.empty()) s += "  undan: " + r.aside + "\n";
  }
  return s;
}

RepairReport RepairRegisters(const std::string& dataDir, const std::vector<RepairRegister>& table,
                             std::time_t now) {
  RepairReport report;
  const std::string stamp = Stamp(now);
  std::string dir = dataDir;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  for (const RepairRegister& reg : table) {
    report.registers.emplace_back();
    RepairOne(dir, reg, stamp, report.registers.back());
  }
  return report;
}

}  // namespace registers
