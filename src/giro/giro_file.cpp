#include "giro/giro_file.h"

#include <cstring>

#include "base/messages.h"
#include "config/konfig.h"

namespace giro {

TGiroRec GiroBuf{};
isam::FileBlock* GiroFB = nullptr;
bool GiroOpen = false;

namespace {

// The list line's giro number column: TillG filled with dots to this width.
constexpr std::size_t kListGiroWidth = 16;

void ClearBuf() {
  std::memset(&GiroBuf, 0, sizeof GiroBuf);
}

std::string BufKey() {
  return GiroKey(GiroBuf.Mottagare.view(), GiroBuf.Lnr.view());
}

}  // namespace

std::string_view FieldText(const char* field, std::size_t size) {
  return {field, strnlen(field, size)};
}

void SetFieldText(char* field, std::size_t size, std::string_view text) {
  const std::size_t n = std::min(text.size(), size - 1);
  std::memset(field, 0, size);
  if (n > 0) std::memcpy(field, text.data(), n);
}

std::string GiroKey(std::string_view mottagare, std::string_view lnr) {
  std::string key(mottagare);
  if (!lnr.empty()) key += "_" + std::string(lnr);
  return key.substr(0, kGiroKeyLength);
}

std::string StoredGiroKey(std::string_view mottagare, std::string_view lnr) {
  return GiroKey(mottagare.empty() ? std::string_view(kEmptyPayee) : mottagare, lnr);
}

std::string GiroListLine(const TGiroRec& r) {
  std::string line(r.TillG.view());
  if (line.size() < kListGiroWidth) line.append(kListGiroWidth - line.size(), '.');
  line += ' ';
  line += r.Mottagare.view();
  if (!r.Lnr.empty()) line += "_" + r.Lnr.str();
  return line;
}

char GiroFileLetter(Tgirotyp kind) {
  return kind <= postgiro1 ? 'P' : 'B';
}

std::string GiroFileName(Tgirotyp kind) {
  const config::TGlobalRec& g = config::Global;
  std::string dir(g.datadir, strnlen(g.datadir, sizeof g.datadir));
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return (dir + "giro" + GiroFileLetter(kind)).substr(0, 255);
}

void OpenGiroFile(Tgirotyp kind, bool create) {
  if (GiroOpen) CloseGiroFile();
  ClearBuf();
  const std::string name = GiroFileName(kind);
  GiroOpen = isam::OpenRegisterFile(GiroFB, name, kGiroRecLength, kGiroKeyLength, create);
}

void CloseGiroFile() {
  if (GiroOpen) isam::CloseFileBlock(GiroFB);
  GiroOpen = false;
  GiroFB = nullptr;
}

void GiroFixt(isam::FixtRtnTypes rtn, std::string_view key, std::int32_t& rc, bool& exst,
              bool& fileEnd) {
  isam::FixtRecord(GiroFB, rtn, key.substr(0, kGiroKeyLength), rc, exst, fileEnd, GiroBuf);
}

void GiroPut(std::int32_t dRec) {
  isam::PutRec(GiroFB, dRec, &GiroBuf);
}

void GiroAdd(bool recs, std::int32_t& dRec) {
  // The record and its key go to the files together or not at all.
  isam::JournalCycle cycle(GiroFB);
  if (recs) {
    GiroBuf.DataStatus = 0;
    std::memset(GiroBuf.reserv, 0, sizeof GiroBuf.reserv);
    isam::AddRec(GiroFB, dRec, &GiroBuf);
    if (!isam::IsamSuccess) return;
  }
  if (GiroBuf.Mottagare.empty()) GiroBuf.Mottagare = kEmptyPayee;
  isam::PutRec(GiroFB, dRec, &GiroBuf);
  if (!isam::IsamSuccess) return;
  isam::AddKey(GiroFB, 1, dRec, BufKey());
  // A new form whose key the index refuses (a duplicate) would be stored
  // where no list shows it: its record is given back, the failure kept.
  if (recs && !isam::IsamSuccess) {
    const std::int32_t error = isam::IsamError;
    isam::DeleteRec(GiroFB, dRec);
    isam::IsamSuccess = false;
    isam::IsamError = error;
  }
}

void GiroDel(isam::FixtRtnTypes delRtn, std::string_view key, std::int32_t dRec, bool recs) {
  if (delRtn == isam::FindRtn) {
    isam::FindKey(GiroFB, 1, dRec, key.substr(0, kGiroKeyLength));
    if (!isam::IsamSuccess) dRec = 0;
  }
  if (dRec <= 0 || dRec >= isam::FileLen(GiroFB)) {
    isam::IsamSuccess = false;
    return;
  }
  isam::GetRec(GiroFB, dRec, &GiroBuf);
  // A slot that is already free is left alone: deleting it again would put
  // it into the free chain twice.
  if (!isam::IsamSuccess || GiroBuf.DataStatus != 0) {
    isam::IsamSuccess = false;
    return;
  }
  {
    isam::JournalCycle cycle(GiroFB);  // the key and the record go together
    isam::DeleteKey(GiroFB, 1, dRec, BufKey());
    if (!recs) return;
    isam::DeleteRec(GiroFB, dRec);
  }
  const bool ok = isam::IsamSuccess;
  // The "_" stands there also without a littera.
  shell::MyMsg = ("Girot \"" + GiroBuf.Mottagare.str() + "_" + GiroBuf.Lnr.str() + "\", raderad...")
                     .substr(0, 160);
  shell::MsgNr(1);
  isam::IsamSuccess = ok;
}

bool GiroFull() {
  ClearBuf();
  return isam::UsedRecs(GiroFB) > kMaxGiron - 1;
}

std::int32_t FindGiro(std::string_view key) {
  std::int32_t rc = 0;
  isam::FindKey(GiroFB, 1, rc, key.substr(0, kGiroKeyLength));
  return isam::IsamSuccess ? rc : 0;
}

}  // namespace giro
