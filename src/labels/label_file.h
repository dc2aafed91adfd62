// The label register's record and file: `TEtikettRec`, the one current label
// `EtikettBuf`, the fileblock "Etikett" in the current data directory and the
// record operations of the label register window. No Qt.
//
// TEtikettRec, 248 bytes, stored byte for byte:
//   offset  size  field
//        0     4  DataStatus  0 in a live record (the engine's free-chain link otherwise)
//        4   241  Etk         length byte + at most 240 characters, Windows-1252
//      245     3  filler      written as 0
//
// The label text: lines separated by CR LF, as a multi-line edit gives them.
// Its first line (the text before the first CR LF, or the whole text) names
// the label:
//   - the index key and the list line are the first line cut to 30 characters;
//   - a picture label has one of two forms. The dialog writes the named form:
//     the label's name on the first line and "BITMAP" directly followed by
//     the picture's absolute path on the second ("Logga\r\nBITMAP/bilder/a.png"),
//     so that pictures of one folder differ by their names. Earlier versions
//     wrote the whole text as "BITMAP" and the path; such a label (any label
//     whose first line, upper-cased with SweUpperStr, contains "BITMAP") is
//     still a picture label, its path the rest of the first line after that
//     "BITMAP" in the case as typed, and keeps its key. The named form is
//     looked for first: a second line that begins with "BITMAP/" exactly.
//
// The file: record length 248, one index of key length 30 without
// duplicates, at most 299 live labels. It is open only while the label
// register window is open (or a print tool job runs). No engine error of a
// record operation is shown here: callers test isam::IsamSuccess.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/short_string.h"
#include "isam/access.h"

namespace labels {

using TEtikett = ShortString<240>;

struct TEtikettRec {
  std::int32_t DataStatus;
  TEtikett Etk;
  std::uint8_t filler[3];
};
static_assert(sizeof(TEtikettRec) == 248);
static_assert(offsetof(TEtikettRec, Etk) == 4 && offsetof(TEtikettRec, filler) == 245);

constexpr int kEtikettRecLength = 248;
constexpr int kEtikettKeyLength = 30;
constexpr int kMaxEtiketter = 299;
// The base name of the label file in the data directory.
constexpr const char* kEtikettFileName = "Etikett";
// What an empty label is stored as.
constexpr const char* kEmptyLabelText = "XXX";

extern TEtikettRec EtikettBuf;
extern isam::FileBlock* EtikettFB;
// Whether the label fileblock is open.
extern bool EtikettOpen;

// The first line of a label text: up to the first CR LF (a lone LF or CR
// also ends it), or the whole text.
std::string_view FirstLine(std::string_view etk);
// The index key and list line of a label text: its first line cut to 30.
std::string LabelKey(std::string_view etk);
// The key a label text is stored under: an empty text is stored as "XXX".
std::string StoredKey(std::string_view etk);
bool IsPictureLabel(std::string_view etk);
// The picture path of a picture label (empty for a text label).
std::string PicturePath(std::string_view etk);
// The text of a named picture label: `name`, CR LF, "BITMAP" and `path`
// (Windows-1252), the name cut to what the 240 characters leave. Empty when
// the path leaves no room for a name of one character.
std::string PictureLabelText(std::string_view name, std::string_view path);

// The fileblock name of the label file: the current data directory, "/" and "Etikett".
std::string EtikettFileName();

// EtikettBuf cleared; the label file opened, and with `create` made first
// when it does not exist (existing files are never replaced). A file of
// another record length is refused as a damaged header (error 10011). The
// open flag follows IsamSuccess.
void OpenEtikettFile(bool create = true);
void CloseEtikettFile();

// The register hooks over the label file (see the label register window).
void EtikettFixt(isam::FixtRtnTypes rtn, std::string_view key, std::int32_t& rc, bool& exst,
                 bool& fileEnd);
void EtikettPut(std::int32_t dRec);
// Stores EtikettBuf (new when `recs`), "XXX" for an empty text, and adds its
// key. A key the index refuses (another label has it) stores nothing: a new
// record is given back, a changed one keeps its old text and key (read back
// into EtikettBuf); IsamSuccess stays false with the index's error.
void EtikettAdd(bool recs, std::int32_t& dRec);
// Removes the key of record dRec (found by key with FindRtn), and with
// `recs` the record itself, leaving "Etikett "<name>", raderad..." in MyMsg.
void EtikettDel(isam::FixtRtnTypes delRtn, std::string_view key, std::int32_t dRec, bool recs);
// EtikettBuf cleared; true when the file holds 299 labels or more.
bool EtikettFull();
// The record number stored under `key` in the index, 0 when none.
std::int32_t FindEtikett(std::string_view key);

}  // namespace labels
