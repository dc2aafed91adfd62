// The giro register's record and files: `Tgirotyp`, `TGiroRec`, the one
// current form `GiroBuf`, the fileblocks "giroP" and "giroB" in the current
// data directory, the key and list line of a form and the record operations
// of the giro register window. No Qt.
//
// TGiroRec, 1708 bytes, little-endian, stored byte for byte:
//   offset  size  field      meaning
//        0     4  DataStatus 0 in a live record (the engine's free-chain link otherwise)
//        4  1186  gtxt       the message, zero-terminated, at most 1185 characters, CR LF lines
//     1190   317  gadrtxt    the payer's name and address, zero-terminated, at most 316, CR LF
//     1507    31  TillG      the receiver's giro number, length byte + 30 characters
//     1538    31  EgetKonto  the payer's own account number
//     1569    31  AttBetala  the amount in whole kronor, decimal digits ("0" for none)
//     1600    31  Mottagare  the payee
//     1631    31  Referens   a reference (printed on the post giro form only)
//     1662     3  Lnr        littera: length byte + 2 characters
//     1665    43  reserv     written as 0
// Texts are Windows-1252.
//
// Files: one fileblock per giro group, the data directory, "/giro" and "P"
// (plus giro, post giro and postgiro1) or "B" (bank giro and bankgiro1), so
// the plus giro and post giro registers show the same forms. Record length
// 1708; index 1 with key length 30, no duplicates; at most 199 live forms.
// The key is Mottagare, and with a nonempty Lnr "_" and Lnr, cut to 30; an
// empty Mottagare is stored as "XXX". A fileblock is open only while its
// register window is open (or a print tool job runs). No engine error of a
// record operation is shown here: callers test isam::IsamSuccess.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/short_string.h"
#include "isam/access.h"

namespace giro {

// The giro kind, stored as one byte. Registers are opened for plusgiro,
// postgiro and bankgiro; postgiro1 and bankgiro1 only choose a file letter.
enum Tgirotyp : std::uint8_t {
  plusgiro = 0,
  postgiro = 1,
  postgiro1 = 2,
  bankgiro = 3,
  bankgiro1 = 4
};

using MottagareStrng = ShortString<30>;
using Strng_2 = ShortString<2>;

constexpr std::size_t kGtxtSize = 1186;    // at most 1185 characters and the zero
constexpr std::size_t kGadrtxtSize = 317;  // at most 316 characters and the zero

struct TGiroRec {
  std::int32_t DataStatus;
  char gtxt[kGtxtSize];
  char gadrtxt[kGadrtxtSize];
  MottagareStrng TillG;
  MottagareStrng EgetKonto;
  MottagareStrng AttBetala;
  MottagareStrng Mottagare;
  MottagareStrng Referens;
  Strng_2 Lnr;
  std::uint8_t reserv[43];
};
static_assert(sizeof(TGiroRec) == 1708);
static_assert(offsetof(TGiroRec, gtxt) == 4 && offsetof(TGiroRec, gadrtxt) == 1190);
static_assert(offsetof(TGiroRec, TillG) == 1507 && offsetof(TGiroRec, EgetKonto) == 1538);
static_assert(offsetof(TGiroRec, AttBetala) == 1569 && offsetof(TGiroRec, Mottagare) == 1600);
static_assert(offsetof(TGiroRec, Referens) == 1631 && offsetof(TGiroRec, Lnr) == 1662);
static_assert(offsetof(TGiroRec, reserv) == 1665);

constexpr int kGiroRecLength = 1708;
constexpr int kGiroKeyLength = 30;
constexpr int kMaxGiron = 199;
// What an empty payee is stored as.
constexpr const char* kEmptyPayee = "XXX";

extern TGiroRec GiroBuf;
extern isam::FileBlock* GiroFB;
// Whether a giro fileblock is open.
extern bool GiroOpen;

// The text of a zero-terminated field (up to its first zero, or the whole field).
std::string_view FieldText(const char* field, std::size_t size);
// Stores `text` cut to size - 1 characters and zero-fills the rest of the field.
void SetFieldText(char* field, std::size_t size, std::string_view text);

// The key of a payee and littera: the payee, and "_" and the littera when
// the littera is not empty, cut to 30 characters.
std::string GiroKey(std::string_view mottagare, std::string_view lnr);
// The key a payee and littera are stored under: an empty payee as "XXX".
std::string StoredGiroKey(std::string_view mottagare, std::string_view lnr);
// The list and print line: TillG filled with "." to 16 characters, a blank,
// Mottagare, and "_" and Lnr when Lnr is not empty.
std::string GiroListLine(const TGiroRec& r);

// The file letter of a kind: "P" for 0 to 2, "B" for 3 and 4.
char GiroFileLetter(Tgirotyp kind);
// The fileblock name: the current data directory, "/giro" and the letter.
std::string GiroFileName(Tgirotyp kind);

// GiroBuf cleared; the fileblock of `kind` opened, and with `create` made
// first when none of its three files exists (existing files are never
// replaced). A file of another record length is refused as a damaged
// header (error 10011). The open flag follows IsamSuccess.
void OpenGiroFile(Tgirotyp kind, bool create = true);
void CloseGiroFile();

// The register hooks over the open giro file (see the giro register window).
void GiroFixt(isam::FixtRtnTypes rtn, std::string_view key, std::int32_t& rc, bool& exst,
              bool& file_end);
void GiroPut(std::int32_t dRec);
// Stores GiroBuf (new when `recs`), an empty payee as "XXX", and adds its
// key. A new form whose key is refused is not kept (IsamSuccess false).
void GiroAdd(bool recs, std::int32_t& dRec);
// Removes the key of record dRec (found by key with FindRtn), and with `recs`
// the record itself, leaving `Girot "<payee>_<littera>", raderad...` in MyMsg.
void GiroDel(isam::FixtRtnTypes delRtn, std::string_view key, std::int32_t dRec, bool recs);
// GiroBuf cleared (a new form starts empty); true when 199 forms or more are stored.
bool GiroFull();
// The record number stored under `key` in the index, 0 when none.
std::int32_t FindGiro(std::string_view key);

}  // namespace giro
