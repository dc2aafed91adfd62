#include "registers/pack_files.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <utility>

#include "base/dates.h"
#include "base/messages.h"
#include "base/text.h"
#include "config/konfig.h"

namespace registers {

bool FilesOpen = false;
bool EngineStarted = false;
isam::FileBlock* PaketFB = nullptr;
isam::FileBlock* SkickaFB = nullptr;
isam::KeyDescriptions PackKeys{};
isam::FileBlock* KolliFB = nullptr;
std::optional<std::vector<KolliRec>> SkickaParcels;

namespace {

using packing::PaketBuf;
using packing::SkickaBuf;

// Each file remembers its own open state, so that closing never leaves one of
// the two fileblocks open behind a failed open of the other (a fileblock left
// open would refuse the next open of the same files).
bool g_paket_open = false;
bool g_skicka_open = false;
bool g_kolli_open = false;
// What the last open found, per register (Open fills them).
PackFileState g_skicka_state{"skicka"};
PackFileState g_paket_state{"paket"};

// One register: its fileblock, open flag and record buffer.
template <typename Rec>
struct PackFile {
  isam::FileBlock*& fb;
  bool& open;
  Rec& buf;
};

PackFile<packing::PaketRec> Paket() {
  return {PaketFB, g_paket_open, PaketBuf};
}
PackFile<packing::SkickaRec> Skicka() {
  return {SkickaFB, g_skicka_open, SkickaBuf};
}

// Opens the parcel file, creating it with `create` when none of its files
// is there.
bool OpenKolli(bool create) {
  if (g_kolli_open) return true;
  g_kolli_open = isam::OpenRegisterFile(KolliFB, PackFileName("kolli"), sizeof(KolliRec),
                                        kKolliKeyLength, create);
  return g_kolli_open;
}

void CloseKolli() {
  if (g_kolli_open) isam::CloseFileBlock(KolliFB);
  g_kolli_open = false;
  KolliFB = nullptr;
}

// Deletes the parcel records of shipment `lnr` (within the caller's journal
// group); false when a step failed.
bool DeleteParcelRecords(std::string_view lnr) {
  auto rec = std::make_unique<KolliRec>();
  for (int nr = 1; nr <= kMaxStoredParcels; ++nr) {
    const std::string key = KolliKey(lnr, nr);
    std::int32_t rc = 0;
    isam::FindKey(KolliFB, 1, rc, key);
    if (!isam::IsamSuccess) break;  // no parcel of that number: the end
    isam::GetRec(KolliFB, rc, rec.get());
    if (!isam::IsamSuccess) return false;
    isam::DeleteKey(KolliFB, 1, rc, key);
    if (!isam::IsamSuccess) return false;
    // A key whose slot is already free (damage) loses only its key.
    if (rec->DataStatus == 0) {
      isam::DeleteRec(KolliFB, rc);
      if (!isam::IsamSuccess) return false;
    }
  }
  isam::IsamSuccess = true;
  return true;
}

// Stores the parcels that wait for the shipment in SkickaBuf (SkickaParcels)
// under its number, and sets its count; the wait ends either way. A split
// that cannot be stored leaves the shipment a single carton (kolli 0), so
// that it never names parcels that are not there.
void StorePendingParcels() {
  if (!SkickaParcels) return;
  std::vector<KolliRec> parcels = std::move(*SkickaParcels);
  SkickaParcels.reset();
  const bool ok = ReplaceParcels(SkickaBuf.Lnr.view(), parcels);
  SkickaBuf.kolli = ok ? static_cast<std::int16_t>(parcels.size()) : 0;
}

std::string KeyOf(std::string_view key) {
  return std::string(key.substr(0, 30));
}

// Leaves the status message that the buffer of `record` cannot be had; the
// caller gives up.
void BufferShortage(const char* record) {
  shell::MyMsg = std::string("Minnet slut vid allokering av \"") + record + "\"";
  shell::MsgBox(shell::kStatus, shell::MyMsg);
}

template <typename Rec>
void Open(PackFile<Rec> f, const char* base, bool create, PackFileState& state) {
  std::string name = PackFileName(base);
  if (f.open) isam::CloseFileBlock(f.fb);
  f.open = false;
  state = PackFileState{base};
  state.existed = PackFileExists(base);
  isam::OpenFileBlock(f.fb, name);
  f.open = isam::IsamSuccess;
  // Every read of the register fills its record buffer with RecLength bytes:
  // a file of another record length (a foreign or damaged file under the
  // register's name) is refused as a damaged header.
  if (f.open && f.fb->desc[0].Length != std::int32_t(sizeof(Rec))) {
    isam::CloseFileBlock(f.fb);
    f.open = false;
    isam::IsamSuccess = false;
    isam::IsamError = isam::kDamagedHeader;
  }
  // Creating would replace the files that are there: a register that
  // exists but does not open is left for the repair.
  if (create && !f.open && !state.existed) {
    isam::CreateFileBlock(name, sizeof(Rec), 1, PackKeys);
    if (isam::IsamSuccess) {
      isam::OpenFileBlock(f.fb, name);
      f.open = isam::IsamSuccess;
      state.created = f.open;
    }
  }
  state.open = f.open;
  state.error = f.open ? 0 : isam::IsamError;
}

template <typename Rec>
void Close(PackFile<Rec> f) {
  if (f.open) isam::CloseFileBlock(f.fb);
  f.open = false;
  f.fb = nullptr;
}

template <typename Rec>
void Fixt(PackFile<Rec> f, isam::FixtRtnTypes rtn, std::string_view key, std::int32_t& rc,
          bool& exst, bool& fileEnd) {
  isam::FixtRecord(f.fb, rtn, KeyOf(key), rc, exst, fileEnd, f.buf);
}

template <typename Rec>
void Add(PackFile<Rec> f, bool recs, std::int32_t& dRec) {
  if (recs && isam::UsedRecs(f.fb) >= kMaxLiveRecords) {
    isam::IsamSuccess = false;
    dRec = 0;
    shell::MyMsg =
        "Maxantalet [" + shell::IntRight(kMaxLiveRecords + 1, 4) + "] uppn\xE5tt. Kan ej addera!";
    shell::MsgNr(shell::kStatus + shell::kOwnText);
    return;
  }
  // The record and its key go to the files together or not at all.
  isam::JournalCycle cycle(f.fb);
  if (recs) {
    f.buf.DataStatus = 0;
    isam::AddRec(f.fb, dRec, &f.buf);
    if (!isam::IsamSuccess) return;
    f.buf.Lnr = shell::IntZero(dRec, 4).substr(0, 4);
  }
  isam::PutRec(f.fb, dRec, &f.buf);
  if (!isam::IsamSuccess) return;
  isam::AddKey(f.fb, 1, dRec, f.buf.Lnr.view());
}

// Removes the record's key, and with `recs` the record itself; answers the
// record number removed, 0 when nothing was.
template <typename Rec>
std::int32_t Del(PackFile<Rec> f, isam::FixtRtnTypes delRtn, std::string_view key,
                 std::int32_t dRec, bool recs) {
  std::int32_t rc = dRec;
  if (delRtn == isam::FindRtn) {
    isam::FindKey(f.fb, 1, rc, KeyOf(key));
    if (!isam::IsamSuccess) rc = 0;
  }
  if (rc <= 0 || rc >= isam::FileLen(f.fb)) {
    isam::IsamSuccess = false;
    return 0;
  }
  isam::GetRec(f.fb, rc, &f.buf);
  // A slot that is already free is left alone: deleting it again would put it
  // into the free chain twice.
  if (!isam::IsamSuccess || f.buf.DataStatus != 0) {
    isam::IsamSuccess = false;
    return 0;
  }
  {
    isam::JournalCycle cycle(f.fb);  // the key and the record go together
    isam::DeleteKey(f.fb, 1, rc, f.buf.Lnr.view());
    if (recs) isam::DeleteRec(f.fb, rc);
  }
  return rc;
}

}  // namespace

std::string PackFileName(std::string_view base) {
  const config::TGlobalRec& g = config::Global;
  std::string dir(g.datadir, strnlen(g.datadir, sizeof g.datadir));
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return (dir + std::string(base)).substr(0, 255);
}

bool PackInit() {
  config::LoadProgramSlots();
  EngineStarted = isam::InitBtree();
  if (!EngineStarted) {
    shell::MyMsg = shell::msgtext(isam::IsamError);
    shell::MsgNr(shell::kInfo + shell::kOwnText);
  }
  for (auto [size, record] : {std::pair<std::size_t, const char*>{sizeof SkickaBuf, "SkickaRec"},
                              {sizeof PaketBuf, "PaketRec"}}) {
    if (!shell::MemCheck(size)) {
      BufferShortage(record);
      return false;
    }
  }
  std::memset(&SkickaBuf, 0, sizeof SkickaBuf);
  packing::ClearPaketBuf();
  PackKeys = isam::KeyDescriptions{};
  PackKeys[1].KeyLength = 4;
  PackKeys[1].AllowDuplicates = 0;
  return true;
}

void PackExit() {
  packing::ClearPaketBuf();
  std::memset(&SkickaBuf, 0, sizeof SkickaBuf);
  if (EngineStarted) isam::ExitIsam();
  EngineStarted = false;
  // The engine closed every fileblock still open.
  g_paket_open = g_skicka_open = g_kolli_open = FilesOpen = false;
  PaketFB = SkickaFB = KolliFB = nullptr;
  SkickaParcels.reset();
  config::StoreProgramSlots();
}

void OpenPackFiles(bool create) {
  Open(Skicka(), "skicka", create, g_skicka_state);
  FilesOpen = g_skicka_open;
  ClearSkickaBuf();
  Open(Paket(), "paket", create, g_paket_state);
  FilesOpen = g_paket_open;
  packing::ClearPaketBuf();
  // The parcel file is made with the first split stored, so it may be
  // missing; its open leaves the result state as the carton file's open
  // left it.
  const bool success = isam::IsamSuccess;
  const auto error = isam::IsamError;
  const auto dosError = isam::IsamDosError;
  CloseKolli();
  OpenKolli(false);
  isam::IsamSuccess = success;
  isam::IsamError = error;
  isam::IsamDosError = dosError;
  SkickaParcels.reset();
}

std::array<PackFileState, 2> PackFilesState() {
  return {g_skicka_state, g_paket_state};
}

bool PackFileExists(std::string_view base) {
  isam::FileNames files;
  if (!isam::BuildFileNames(PackFileName(base), &files)) return false;
  std::error_code ec;
  for (const std::string* f : {&files.data, &files.index, &files.journal}) {
    if (std::filesystem::exists(*f, ec)) return true;
  }
  return false;
}

void ClosePackFiles() {
  CloseKolli();
  SkickaParcels.reset();
  Close(Paket());
  Close(Skicka());
  FilesOpen = false;
}

void ClearSkickaBuf() {
  std::memset(&SkickaBuf, 0, sizeof SkickaBuf);
  SkickaBuf.Date = shell::DatePart(19);
  SkickaBuf.prec = 0;
}

void PaketFixt(isam::FixtRtnTypes rtn, std::string_view key, std::int32_t& rc, bool& exst,
               bool& fileEnd) {
  Fixt(Paket(), rtn, key, rc, exst, fileEnd);
}

void PaketPut(std::int32_t dRec) {
  isam::PutRec(PaketFB, dRec, &PaketBuf);
}

void PaketAdd(bool recs, std::int32_t& dRec) {
  Add(Paket(), recs, dRec);
}

void PaketDel(isam::FixtRtnTypes delRtn, std::string_view key, std::int32_t dRec, bool recs) {
  if (Del(Paket(), delRtn, key, dRec, recs) == 0 || !recs) return;
  bool ok = isam::IsamSuccess;
  shell::MyMsg = "Kartong \"" + PaketBuf.pnamn.str() + "\", raderad...";
  shell::MsgNr(shell::kStatus + shell::kOwnText);
  isam::IsamSuccess = ok;
}

bool PaketFull() {
  packing::ClearPaketBuf();
  return isam::UsedRecs(PaketFB) > kMaxLiveRecords - 1;
}

void SkickaFixt(isam::FixtRtnTypes rtn, std::string_view key, std::int32_t& rc, bool& exst,
                bool& fileEnd) {
  Fixt(Skicka(), rtn, key, rc, exst, fileEnd);
}

// A shipment with parcels waiting: they go to the parcel file first, then
// the shipment names them.
void SkickaPut(std::int32_t dRec) {
  StorePendingParcels();
  isam::PutRec(SkickaFB, dRec, &SkickaBuf);
}

void SkickaAdd(bool recs, std::int32_t& dRec) {
  if (!recs || !SkickaParcels) {
    StorePendingParcels();
    Add(Skicka(), recs, dRec);
    return;
  }
  // A new shipment gets its number from the store, so its parcels follow
  // it. Until they are there it names parcels that cannot be read, which
  // reads as a split to be searched again, never as a wrong single carton.
  SkickaBuf.kolli = static_cast<std::int16_t>(SkickaParcels->size());
  Add(Skicka(), recs, dRec);
  if (!isam::IsamSuccess) {
    SkickaParcels.reset();
    return;
  }
  const std::int16_t named = SkickaBuf.kolli;
  StorePendingParcels();
  if (SkickaBuf.kolli != named) isam::PutRec(SkickaFB, dRec, &SkickaBuf);
}

void SkickaDel(isam::FixtRtnTypes delRtn, std::string_view key, std::int32_t dRec, bool recs) {
  if (Del(Skicka(), delRtn, key, dRec, recs) == 0 || !recs) return;
  bool ok = isam::IsamSuccess;
  // Its parcels go after it: parcels left by a crash in between belong to
  // a shipment that is no more, and a new shipment of that number replaces
  // them before it names any.
  if (g_kolli_open && packing::ParcelCount(SkickaBuf) > 0) {
    isam::JournalCycle cycle(KolliFB);
    DeleteParcelRecords(SkickaBuf.Lnr.view());
  }
  shell::MyMsg = "S\xE4ndningen \"" + SkickaBuf.Date.str() + "\", raderad...";
  shell::MsgNr(shell::kStatus + shell::kOwnText);
  isam::IsamSuccess = ok;
}

bool SkickaFull() {
  ClearSkickaBuf();
  return isam::UsedRecs(SkickaFB) > kMaxLiveRecords - 1;
}

bool CartonsInUse(std::map<std::int32_t, ShipmentRef>& out) {
  out.clear();
  if (!g_skicka_open) return false;
  auto rec = std::make_unique<packing::SkickaRec>();
  const std::int32_t len = isam::FileLen(SkickaFB);
  if (!isam::IsamSuccess) return false;
  for (std::int32_t r = 1; r < len; ++r) {
    isam::GetRec(SkickaFB, r, rec.get());
    if (!isam::IsamSuccess) return false;
    if (rec->DataStatus != 0) continue;  // a free slot
    const ShipmentRef ref{rec->Lnr.str(), rec->Date.str()};
    // emplace keeps the first shipment found for a carton.
    if (rec->prec > 0) out.emplace(rec->prec, ref);
    for (const packing::InPaketItem& item : rec->pakets) {
      if (item.prec > 0 && item.antal != 0) out.emplace(item.prec, ref);
    }
    if (packing::ParcelCount(*rec) > 0) {
      std::vector<KolliRec> parcels;
      if (!ReadParcels(rec->Lnr.view(), parcels)) return false;
      for (const KolliRec& k : parcels) {
        if (k.prec > 0) out.emplace(k.prec, ref);
      }
    }
  }
  return true;
}

std::string KolliKey(std::string_view lnr, int nr) {
  return std::string(lnr.substr(0, 4)) + "/" + shell::IntZero(nr, 3);
}

std::vector<KolliRec> KolliOf(const packing::SkickaRec& s, const packing::SearchLog& log) {
  std::vector<KolliRec> out;
  if (log.parcels.empty() || log.parcels.size() > std::size_t{kMaxStoredParcels}) return out;
  const std::vector<packing::ParcelPlan> plans = packing::PlansOf(log);
  out.resize(plans.size());
  for (std::size_t k = 0; k < plans.size(); ++k) {
    KolliRec& r = out[k];
    std::memset(&r, 0, sizeof r);
    const packing::Parcel& p = log.parcels[k];
    r.prec = plans[k].rec;
    r.innervolume = p.innervolume;
    r.airvolume = p.airvolume;
    auto clamp32 = [](std::int64_t v) {
      return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, 0, INT32_MAX));
    };
    r.innervikt = clamp32(p.contents_g);
    r.bruttovikt = clamp32(p.gross_g);
    r.utanvikt = static_cast<std::int16_t>(std::clamp<std::int64_t>(p.unweighed, 0, INT16_MAX));
    std::int64_t antal = 0;
    for (std::size_t e = 0; e < plans[k].entry_counts.size() && e < packing::kInPaketEntries - 1;
         ++e) {
      const std::int32_t n = plans[k].entry_counts[e];
      if (n == 0) continue;
      r.pakets[e].prec = s.pakets[e].prec;
      r.pakets[e].antal = n;
      antal += n;
    }
    r.antal = clamp32(antal);
  }
  return out;
}

std::vector<packing::ParcelPlan> PlansOf(std::span<const KolliRec> parcels) {
  std::vector<packing::ParcelPlan> plans;
  plans.reserve(parcels.size());
  for (const KolliRec& r : parcels) {
    packing::ParcelPlan plan;
    plan.rec = r.prec;
    plan.entry_counts.assign(packing::kInPaketEntries - 1, 0);
    for (std::size_t e = 0; e + 1 < packing::kInPaketEntries; ++e)
      plan.entry_counts[e] = r.pakets[e].antal;
    plans.push_back(std::move(plan));
  }
  return plans;
}

bool ReadParcels(std::string_view lnr, std::vector<KolliRec>& out) {
  out.clear();
  if (!g_kolli_open) return false;
  for (int nr = 1; nr <= kMaxStoredParcels; ++nr) {
    const std::string key = KolliKey(lnr, nr);
    std::int32_t rc = 0;
    isam::FindKey(KolliFB, 1, rc, key);
    if (!isam::IsamSuccess) break;
    KolliRec& r = out.emplace_back();
    isam::GetRec(KolliFB, rc, &r);
    if (!isam::IsamSuccess) {
      out.clear();
      return false;
    }
  }
  isam::IsamSuccess = true;
  return true;
}

bool StoredParcelsMatch(const packing::SkickaRec& s, std::span<const KolliRec> parcels) {
  const int n = packing::ParcelCount(s);
  if (n == 0 || static_cast<int>(parcels.size()) != n) return false;
  std::vector<std::int64_t> sum(packing::kInPaketEntries - 1, 0);
  for (std::size_t k = 0; k < parcels.size(); ++k) {
    const KolliRec& r = parcels[k];
    if (r.DataStatus != 0 || r.nr != static_cast<int>(k + 1) || r.av != n || r.prec <= 0)
      return false;
    for (std::size_t e = 0; e + 1 < packing::kInPaketEntries; ++e) {
      const packing::InPaketItem& item = r.pakets[e];
      if (item.antal == 0) continue;
      if (item.antal < 0 || item.prec != s.pakets[e].prec) return false;
      sum[e] += item.antal;
    }
  }
  for (std::size_t e = 0; e + 1 < packing::kInPaketEntries; ++e) {
    const std::int64_t want = s.pakets[e].prec > 0 ? std::max(0, s.pakets[e].antal) : 0;
    if (sum[e] != want) return false;
  }
  return true;
}

std::vector<KolliRec> StoredSplit(const packing::SkickaRec& s) {
  std::vector<KolliRec> parcels;
  if (packing::ParcelCount(s) == 0 || !ReadParcels(s.Lnr.view(), parcels) ||
      !StoredParcelsMatch(s, parcels)) {
    parcels.clear();
  }
  return parcels;
}

bool ReplaceParcels(std::string_view lnr, std::span<KolliRec> parcels) {
  if (parcels.size() > std::size_t{kMaxStoredParcels}) return false;
  if (!g_kolli_open && !OpenKolli(!parcels.empty())) {
    // No parcel file and none to store: nothing stands to be replaced.
    if (parcels.empty() && !PackFileExists("kolli")) {
      isam::IsamSuccess = true;
      return true;
    }
    return false;
  }
  isam::JournalCycle cycle(KolliFB);
  if (!DeleteParcelRecords(lnr)) return false;
  for (std::size_t k = 0; k < parcels.size(); ++k) {
    KolliRec& r = parcels[k];
    r.DataStatus = 0;
    r.key = KolliKey(lnr, static_cast<int>(k + 1));
    r.nr = static_cast<std::int16_t>(k + 1);
    r.av = static_cast<std::int16_t>(parcels.size());
    std::int32_t rc = 0;
    isam::AddRec(KolliFB, rc, &r);
    if (!isam::IsamSuccess) return false;
    isam::AddKey(KolliFB, 1, rc, r.key.view());
    if (!isam::IsamSuccess) return false;
  }
  cycle.End();
  return isam::IsamSuccess;
}

packing::FixtAnswer PaketFileSelect::PaketFixt(std::int32_t rec) {
  bool exst = false;
  bool fileEnd = false;
  registers::PaketFixt(isam::RcRtn, "", rec, exst, fileEnd);
  return {exst, fileEnd};
}

std::int32_t PaketFileSelect::FileLen() {
  return isam::FileLen(PaketFB);
}

}  // namespace registers
