#include "labels/label_file.h"

#include <cstring>
#include <optional>

#include "base/messages.h"
#include "base/text.h"
#include "config/konfig.h"

namespace labels {

TEtikettRec EtikettBuf{};
isam::FileBlock* EtikettFB = nullptr;
bool EtikettOpen = false;

namespace {

void ClearBuf() {
  std::memset(&EtikettBuf, 0, sizeof EtikettBuf);
}

}  // namespace

std::string_view FirstLine(std::string_view etk) {
  return etk.substr(0, etk.find_first_of("\r\n"));
}

std::string LabelKey(std::string_view etk) {
  return std::string(FirstLine(etk).substr(0, kEtikettKeyLength));
}

std::string StoredKey(std::string_view etk) {
  return LabelKey(etk.empty() ? std::string_view(kEmptyLabelText) : etk);
}

namespace {

constexpr std::string_view kBitmap = "BITMAP";

// The second line of a label text (empty when there is none).
std::string_view SecondLine(std::string_view etk) {
  const std::size_t end = FirstLine(etk).size();
  if (end == etk.size()) return {};
  std::size_t from = end + 1;
  if (etk[end] == '\r' && from < etk.size() && etk[from] == '\n') ++from;
  return FirstLine(etk.substr(from));
}

// Where the path of a picture label is: the rest of the named form's second
// line, or of the first line of a label of earlier versions; nullopt for a
// text label.
std::optional<std::string_view> PathPart(std::string_view etk) {
  const std::string_view second = SecondLine(etk);
  if (second.size() > kBitmap.size() && second.starts_with(kBitmap) &&
      second[kBitmap.size()] == '/')
    return second.substr(kBitmap.size());
  const std::string_view first = FirstLine(etk);
  const std::size_t at = shell::SweUpperStr(first).find(kBitmap);
  if (at == std::string::npos) return std::nullopt;
  return first.substr(at + kBitmap.size());
}

}  // namespace

bool IsPictureLabel(std::string_view etk) {
  return PathPart(etk).has_value();
}

std::string PicturePath(std::string_view etk) {
  return std::string(PathPart(etk).value_or(std::string_view()));
}

std::string PictureLabelText(std::string_view name, std::string_view path) {
  const std::size_t fixed = 2 + kBitmap.size() + path.size();
  if (fixed + 1 > TEtikett::kCapacity) return {};
  return std::string(name.substr(0, TEtikett::kCapacity - fixed)) + "\r\n" + std::string(kBitmap) +
         std::string(path);
}

std::string EtikettFileName() {
  const config::TGlobalRec& g = config::Global;
  std::string dir(g.datadir, strnlen(g.datadir, sizeof g.datadir));
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return (dir + kEtikettFileName).substr(0, 255);
}

void OpenEtikettFile(bool create) {
  ClearBuf();
  if (EtikettOpen) CloseEtikettFile();
  const std::string name = EtikettFileName();
  EtikettOpen =
      isam::OpenRegisterFile(EtikettFB, name, kEtikettRecLength, kEtikettKeyLength, create);
}

void CloseEtikettFile() {
  if (EtikettOpen) isam::CloseFileBlock(EtikettFB);
  EtikettOpen = false;
  EtikettFB = nullptr;
}

void EtikettFixt(isam::FixtRtnTypes rtn, std::string_view key, std::int32_t& rc, bool& exst,
                 bool& fileEnd) {
  isam::FixtRecord(EtikettFB, rtn, key.substr(0, kEtikettKeyLength), rc, exst, fileEnd, EtikettBuf);
}

void EtikettPut(std::int32_t dRec) {
  isam::PutRec(EtikettFB, dRec, &EtikettBuf);
}

void EtikettAdd(bool recs, std::int32_t& dRec) {
  // The record and its key go to the files together or not at all.
  isam::JournalCycle cycle(EtikettFB);
  if (recs) {
    EtikettBuf.DataStatus = 0;
    isam::AddRec(EtikettFB, dRec, &EtikettBuf);
    if (!isam::IsamSuccess) return;
  }
  // A changed label's record as it stands, to put back when its new key is
  // refused (the register took its old key out before the dialog).
  TEtikettRec before{};
  if (!recs) {
    isam::GetRec(EtikettFB, dRec, &before);
    if (!isam::IsamSuccess) return;
  }
  if (EtikettBuf.Etk.empty()) EtikettBuf.Etk = kEmptyLabelText;
  std::memset(EtikettBuf.filler, 0, sizeof EtikettBuf.filler);
  isam::PutRec(EtikettFB, dRec, &EtikettBuf);
  if (!isam::IsamSuccess) return;
  isam::AddKey(EtikettFB, 1, dRec, LabelKey(EtikettBuf.Etk.view()));
  if (isam::IsamSuccess) return;
  // A record whose key the index refuses (a duplicate) would be stored where
  // no list shows it: a new one is given back, a changed one put back as it
  // was, with its old key. The refusal stays reported.
  const std::int32_t error = isam::IsamError;
  if (recs) {
    isam::DeleteRec(EtikettFB, dRec);
  } else {
    EtikettBuf = before;
    isam::PutRec(EtikettFB, dRec, &EtikettBuf);
    if (isam::IsamSuccess) isam::AddKey(EtikettFB, 1, dRec, LabelKey(EtikettBuf.Etk.view()));
  }
  isam::IsamSuccess = false;
  isam::IsamError = error;
}

void EtikettDel(isam::FixtRtnTypes delRtn, std::string_view key, std::int32_t dRec, bool recs) {
  if (delRtn == isam::FindRtn) {
    isam::FindKey(EtikettFB, 1, dRec, key.substr(0, kEtikettKeyLength));
    if (!isam::IsamSuccess) dRec = 0;
  }
  if (dRec <= 0 || dRec >= isam::FileLen(EtikettFB)) {
    isam::IsamSuccess = false;
    return;
  }
  isam::GetRec(EtikettFB, dRec, &EtikettBuf);
  // A slot that is already free is left alone: deleting it again would put
  // it into the free chain twice.
  if (!isam::IsamSuccess || EtikettBuf.DataStatus != 0) {
    isam::IsamSuccess = false;
    return;
  }
  {
    isam::JournalCycle cycle(EtikettFB);  // the key and the record go together
    isam::DeleteKey(EtikettFB, 1, dRec, LabelKey(EtikettBuf.Etk.view()));
    if (!recs) return;
    isam::DeleteRec(EtikettFB, dRec);
  }
  const bool ok = isam::IsamSuccess;
  // The status line names the label by its first line, as the list shows it.
  shell::MyMsg = ("Etikett \"" + LabelKey(EtikettBuf.Etk.view()) + "\", raderad...").substr(0, 160);
  shell::MsgNr(1);
  isam::IsamSuccess = ok;
}

bool EtikettFull() {
  ClearBuf();
  return isam::UsedRecs(EtikettFB) >= kMaxEtiketter;
}

std::int32_t FindEtikett(std::string_view key) {
  std::int32_t rc = 0;
  isam::FindKey(EtikettFB, 1, rc, key.substr(0, kEtikettKeyLength));
  return isam::IsamSuccess ? rc : 0;
}

}  // namespace labels
