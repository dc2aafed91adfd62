// The configuration file: one binary file per user with the general area, ten
// label settings and ten report settings (layouts in config/records.h), and
// the three areas of it that are in use, held in memory for the whole run.
//
// Ownership: `Global`, `EtikettInst` and `RapportInst` belong to this unit from
// `KonfigInit` to `KonfigExit`; other parts read them, and the settings dialog
// and the main window write into them. `EtikettInst` is the label setting
// numbered `Global.etikettnr`, `RapportInst` the report setting numbered
// `Global.rapportnr`.
//
// The file is never held open between operations: each read or write of an
// area opens it (`OpenKonfigFile`), transfers one area at its offset and
// closes it (`CloseKonfigFile`). A read or write error of an area is ignored:
// the area keeps what it held.
//
// Folders (UTF-8 paths of the operating system):
//   configuration: $XDG_CONFIG_HOME (else ~/.config) / ProgramIdent / ProgramIdent.P64
//   documents:     $XDG_DOCUMENTS_DIR, else the desktop's documents folder from
//                  $XDG_CONFIG_HOME/user-dirs.dirs (e.g. ~/Dokument), else
//                  ~/Documents; then / ProgramIdent / {text, data}
// `text` receives printed PDF files; `data` is the default data directory.
// Paths stored in the file are Windows-1252 like every stored text.
#pragma once

#include <cstdint>
#include <string>

#include "base/short_string.h"
#include "base/win1252.h"
#include "config/records.h"
#include "platform/font_info.h"

namespace config {

// The program number of a program of the family that shares the file, 0..30.
using Tappname = std::uint8_t;
constexpr Tappname kPackProgram = 22;

// The running program's identification (at most 10 characters): it names the
// configuration folder and file and the print job titles.
extern ShortString<10> ProgramIdent;

extern TGlobalRec Global;
extern TEtikettInstRec EtikettInst;
extern TRapportInstRec RapportInst;
// The printer-setting template that every default setting copies ("initdefprini"),
// and the printer that was current at start, restored at exit.
extern TSkrivarRec DefPrinterTemplate;
extern TSkrivarRec SavedDefaultPrinter;

// The printer steps of start and exit. The printer library installs the real
// ones (config/printer_settings.h); without them no printer is captured, the
// template stays zero and every report setting's printer counts as selected.
class PrinterHooks {
 public:
  virtual ~PrinterHooks() = default;
  virtual void GetThePrinter(TSkrivarRec& /*r*/) {}
  virtual bool GetDefDevMode(TSkrivarRec& /*r*/) { return false; }
  virtual bool SelectRapportPrinter() { return true; }
  virtual void SetDefDevMode(const TSkrivarRec& /*r*/) {}
};
// Installs `hooks` (nullptr: the no-printer hooks) and answers the previous ones.
PrinterHooks* SetPrinterHooks(PrinterHooks* hooks);

// Start: memory check, printer capture, folders, the file read or rebuilt,
// the report printer selected, and the change to the program's data
// directory. Without `useFile` the settings are the defaults, in memory only.
// The program installs the printer hooks (config::InstallPrinterHooks) before
// calling this. Answers false, after the box "Minnesbrist!!" and before
// touching anything else, when memory is short: the program then ends with
// exit code 8 without KonfigExit.
bool KonfigInit(Tappname program, bool useFile);
// Exit: writes the general area and the two selected settings, then restores
// the printer that was current at start.
void KonfigExit();

bool OpenKonfigFile();
void CloseKonfigFile();
// Move setting n (1..10) between memory and the open file. When the file is
// not open a read builds the defaults of n and a write does nothing. A number
// outside 1..10 transfers nothing. A read answers whether memory now holds
// setting n: false for a number outside 1..10 and for a file too short to
// hold the slot (memory then keeps what it held).
bool ReadEtikettInst(int n);
void WriteEtikettInst(int n);
bool ReadRapportInst(int n);
void WriteRapportInst(int n);

// Why changes of the settings cannot reach the file, for the clerk: the file
// can only be read (a write-protected file or medium), is missing, or cannot
// be made; empty when the last open for writing succeeded, or without the
// use-file flag. KonfigInit says it once, as a status message.
Win1252String KonfigNotSavedText();

void DefaultGlobal();
void DefaultEtikettInst(int n);
void DefaultRapportInst(int n);

// Changes the working directory to `path` (when not empty), reads the working
// directory back and writes it into `path` and into `Global.datadir`, without
// a trailing "/" except for the root itself. Answers 0, or the error code of
// the failed change (3 no such folder, 5 access denied).
int ChangeDataDir(TextField& path);

// Per-program slots: copy the program's slot value and data directory into
// `Global.programvarde` / `Global.datadir`, and back.
void LoadProgramSlots();
void StoreProgramSlots();

void ApplyFontRec(const TFontRec& r, platform::FontSpec& font);
void StoreFontRec(const platform::FontSpec& font, TFontRec& r);

// The program number given to KonfigInit, and the folders it laid out.
Tappname CurrentProgram();
bool UseKonfigFile();
std::string ConfigHome();           // UTF-8, "" when neither variable nor HOME is set
std::string DocumentsHome();        // UTF-8
std::string KonfigFilePath();       // UTF-8, set by KonfigInit
std::string ProgramDocumentsDir();  // documents / ProgramIdent
std::string TextDir();              // documents / ProgramIdent / text: printed PDF files
std::string DefaultDataDir();       // documents / ProgramIdent / data

}  // namespace config
