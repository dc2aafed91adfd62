#include "registers/pack_files.h"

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

namespace {

using packing::PaketBuf;
using packing::SkickaBuf;

// Each file remembers its own open state, so that closing never leaves one of
// the two fileblocks open behind a failed open of the other (a fileblock left
// open would refuse the next open of the same files).
bool g_paket_open = false;
bool g_skicka_open = false;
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
  g_paket_open = g_skicka_open = FilesOpen = false;
  PaketFB = SkickaFB = nullptr;
  config::StoreProgramSlots();
}

void OpenPackFiles(bool create) {
  Open(Skicka(), "skicka", create, g_skicka_state);
  FilesOpen = g_skicka_open;
  ClearSkickaBuf();
  Open(Paket(), "paket", create, g_paket_state);
  FilesOpen = g_paket_open;
  packing::ClearPaketBuf();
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

void SkickaPut(std::int32_t dRec) {
  isam::PutRec(SkickaFB, dRec, &SkickaBuf);
}

void SkickaAdd(bool recs, std::int32_t& dRec) {
  Add(Skicka(), recs, dRec);
}

void SkickaDel(isam::FixtRtnTypes delRtn, std::string_view key, std::int32_t dRec, bool recs) {
  if (Del(Skicka(), delRtn, key, dRec, recs) == 0 || !recs) return;
  bool ok = isam::IsamSuccess;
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
  }
  return true;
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
