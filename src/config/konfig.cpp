/*
 * Loads, defaults and saves the program's settings file: one global record followed by ten
 * label-setting areas and ten report-setting areas at fixed offsets, each read and written in
 * place with pread/pwrite through one file descriptor. KonfigInit creates the config and documents
 * folders, checks the file's exact size and reads the global record and the two selected slots;
 * otherwise it rebuilds the whole file from defaults. KonfigExit reopens the file, writes back the
 * global record and the current slots, and restores the saved default printer. The file
 * descriptor, the file path fixed by KonfigInit, the program slot and the last open error are
 * shared by all of these calls.
 */
#include "config/konfig.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "base/codepage.h"
#include "base/messages.h"
#include "base/text.h"
#include "config/maker.h"
#include "platform/devmode.h"

namespace config {

// Names both the config subfolder and the file inside it (ident/ident.P64), and the folder under
// the documents home.
ShortString<10> ProgramIdent("krfdata");
TGlobalRec Global;
TEtikettInstRec EtikettInst;
TRapportInstRec RapportInst;
TSkrivarRec DefPrinterTemplate;
TSkrivarRec SavedDefaultPrinter;

namespace {

// Free memory that start-up insists on.
constexpr std::uint64_t kStartMemory = 97472;

PrinterHooks g_no_printer;
// Never null: SetPrinterHooks puts g_no_printer back when it is handed nullptr.
PrinterHooks* g_hooks = &g_no_printer;

Tappname g_program = kPackProgram;
bool g_use_file = true;
// -1 while no file is open; every read and write helper checks it first.
int g_fd = -1;
// The error of the last attempt to open (or make) the file for writing; 0
// when it could be opened for writing.
int g_write_errno = 0;
std::string g_file_path;
// Empty until KonfigInit fills it, so DefaultGlobal called earlier stores an empty data folder.
std::string g_default_datadir;  // Windows-1252, as stored

// An empty first part gives the second alone, so a missing home folder yields a relative path:
// Join("", "krfdata") is "krfdata".
std::string Join(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  return a + "/" + b;
}

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

bool DirExists(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakeDirs(const std::string& p) {
  std::error_code ec;
  std::filesystem::create_directories(p, ec);
  // Success is judged by whether the folder exists afterwards, so a folder made at the same moment
  // by someone else still counts.
  return DirExists(p);
}

Win1252String Quoted(Win1252View s) {
  return "\""_w1252 + s + "\""_w1252;
}

// The platform error codes the system reports for a failed change of folder.
int ChdirErrorCode(int err) {
  // Other errno values pass through unchanged as the answer.
  switch (err) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return 3;
    case EACCES:
    case EPERM:
      return 5;
    default:
      return err;
  }
}

// One area of the open file, transferred whole or not at all: answers
// whether it was read. A file shorter than the area's end fails like a file
// that cannot be read.
bool ReadArea(std::size_t offset, void* area, std::size_t size) {
  if (g_fd < 0) return false;
  // Reading into a temporary buffer means a short or failed read leaves the caller's area
  // untouched.
  std::vector<unsigned char> buf(size);
  ssize_t got = ::pread(g_fd, buf.data(), size, static_cast<off_t>(offset));
  if (got != static_cast<ssize_t>(size)) return false;
  std::memcpy(area, buf.data(), size);
  return true;
}

void WriteArea(std::size_t offset, const void* area, std::size_t size) {
  // Write results are not checked here; the only write problem ever told to the user is the open
  // error kept in g_write_errno.
  if (g_fd < 0) return;
  (void)!::pwrite(g_fd, area, size, static_cast<off_t>(offset));
}

std::size_t EtikettOffset(int n) {
  // Slots are numbered from 1. Example: n = 3 gives kEtikettBase + 2 * sizeof(TEtikettInstRec).
  // Callers check ValidSlot before using it.
  return kEtikettBase + (n - 1) * sizeof(TEtikettInstRec);
}
std::size_t RapportOffset(int n) {
  return kRapportBase + (n - 1) * sizeof(TRapportInstRec);
}
bool ValidSlot(int n) {
  return n >= 1 && n <= 10;
}

std::string TwoDigits(int n) {
  return shell::IntZero(n, 2);
}

void SetFont(TFontRec& f, const char* name, std::int32_t height, std::int32_t size,
             std::uint8_t style, std::uint8_t pitch) {
  // The whole record is zeroed first, so every byte later written to the file is defined.
  std::memset(&f, 0, sizeof f);
  f.charset = 1;
  f.color = 0;
  f.height = height;
  f.size = size;
  f.name = name;
  f.pitch = pitch;
  f.style = style;
}

void SetMargins(TSkrivarRec& s, std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) {
  using namespace platform;
  // Four 32-bit values at consecutive offsets, in the order left, top, right, bottom.
  PutI32(s.pagesetup, pagesetup::kMargin + 0, l);
  PutI32(s.pagesetup, pagesetup::kMargin + 4, t);
  PutI32(s.pagesetup, pagesetup::kMargin + 8, r);
  PutI32(s.pagesetup, pagesetup::kMargin + 12, b);
}

}  // namespace

PrinterHooks* SetPrinterHooks(PrinterHooks* hooks) {
  // Answers nullptr when the built-in object was in place, so passing the answer back restores the
  // earlier state exactly.
  PrinterHooks* prev = g_hooks == &g_no_printer ? nullptr : g_hooks;
  g_hooks = hooks ? hooks : &g_no_printer;
  return prev;
}

Tappname CurrentProgram() {
  return g_program;
}
bool UseKonfigFile() {
  return g_use_file;
}

std::string ConfigHome() {
  std::string h = Env("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is ignored, as the XDG base-directory rules require; without HOME
  // the answer is empty.
  if (!h.empty() && h[0] == '/') return h;
  std::string home = Env("HOME");
  return home.empty() ? std::string() : home + "/.config";
}

// The desktop's documents folder as xdg-user-dirs records it in
// $XDG_CONFIG_HOME/user-dirs.dirs, a shell fragment of lines such as
//   XDG_DOCUMENTS_DIR="$HOME/Dokument"
// The value is quoted and either starts with $HOME or is an absolute path;
// anything else is ignored, as the desktop's own readers ignore it.
static std::string UserDirsDocuments(const std::string& configHome, const std::string& home) {
  if (configHome.empty()) return {};
  std::FILE* f = std::fopen(Join(configHome, "user-dirs.dirs").c_str(), "r");
  if (f == nullptr) return {};
  std::string found;
  char line[4096];
  constexpr std::string_view kKey = "XDG_DOCUMENTS_DIR=\"";
  while (std::fgets(line, sizeof line, f) != nullptr) {
    std::string_view l(line);
    while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.remove_suffix(1);
    // A line must start with the key and end in the closing quote. Example:
    // XDG_DOCUMENTS_DIR="$HOME/Dokument" leaves v = $HOME/Dokument.
    if (l.substr(0, kKey.size()) != kKey || l.size() < kKey.size() + 1 || l.back() != '"') continue;
    std::string value;
    std::string_view v = l.substr(kKey.size(), l.size() - kKey.size() - 1);
    for (std::size_t i = 0; i < v.size(); ++i) {
      // A backslash keeps the next character as it is; a lone backslash at the end is kept itself.
      if (v[i] == '\\' && i + 1 < v.size()) ++i;
      value += v[i];
    }
    if (value.rfind("$HOME", 0) == 0) {
      // A $HOME value without a known home is skipped, and an earlier match stays in found.
      if (home.empty()) continue;
      // Example: home /home/a and value $HOME/Dokument give /home/a/Dokument.
      value = home + value.substr(5);
    }
    if (!value.empty() && value[0] == '/') found = value;  // the last line counts
  }
  std::fclose(f);
  while (found.size() > 1 && found.back() == '/') found.pop_back();
  // Trailing slashes are trimmed down to one character, so "/" survives as the root.
  return found;
}

std::string DocumentsHome() {
  // Tried in order: an absolute XDG_DOCUMENTS_DIR, the user-dirs.dirs entry, $HOME/Documents, and
  // finally an empty answer.
  std::string d = Env("XDG_DOCUMENTS_DIR");
  if (!d.empty() && d[0] == '/') return d;
  std::string home = Env("HOME");
  std::string desktop = UserDirsDocuments(ConfigHome(), home);
  if (!desktop.empty()) return desktop;
  return home.empty() ? std::string() : home + "/Documents";
}

std::string KonfigFilePath() {
  // After KonfigInit the path it fixed is used; before that the same path is derived again from
  // the environment.
  if (!g_file_path.empty()) return g_file_path;
  std::string ident = ProgramIdent.str();
  return Join(Join(ConfigHome(), platform::Win1252ToUtf8(Win1252View(ident))),
              platform::Win1252ToUtf8(Win1252View(ident)) + ".P64");
}

std::string ProgramDocumentsDir() {
  return Join(DocumentsHome(), platform::Win1252ToUtf8(ProgramIdent));
}
std::string TextDir() {
  return Join(ProgramDocumentsDir(), "text");
}
std::string DefaultDataDir() {
  return Join(ProgramDocumentsDir(), "data");
}

bool OpenKonfigFile() {
  if (!g_use_file) return false;
  CloseKonfigFile();
  std::string path = KonfigFilePath();
  g_fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  // The read-write error is kept even when the read-only open below succeeds, so the settings
  // still load while the failure to save them is remembered.
  g_write_errno = g_fd < 0 ? errno : 0;
  // A file the user may only read still gives its settings; writes then fail
  // and are ignored like any other write error (KonfigNotSavedText says why).
  if (g_fd < 0) g_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (g_fd < 0) return false;
  struct stat st;
  // A directory or other non-regular file at the path counts as no file.
  if (::fstat(g_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    CloseKonfigFile();
    return false;
  }
  return true;
}

void CloseKonfigFile() {
  if (g_fd >= 0) ::close(g_fd);
  g_fd = -1;
}

bool ReadEtikettInst(int n) {
  if (!ValidSlot(n)) return false;
  // With no file open the slot answers its defaults and true; with a file open a short file
  // answers false and leaves EtikettInst as it was.
  if (g_fd < 0) {
    DefaultEtikettInst(n);
    return true;
  }
  return ReadArea(EtikettOffset(n), &EtikettInst, sizeof EtikettInst);
}

void WriteEtikettInst(int n) {
  if (!ValidSlot(n)) return;
  WriteArea(EtikettOffset(n), &EtikettInst, sizeof EtikettInst);
}

bool ReadRapportInst(int n) {
  if (!ValidSlot(n)) return false;
  if (g_fd < 0) {
    DefaultRapportInst(n);
    return true;
  }
  return ReadArea(RapportOffset(n), &RapportInst, sizeof RapportInst);
}

void WriteRapportInst(int n) {
  if (!ValidSlot(n)) return;
  WriteArea(RapportOffset(n), &RapportInst, sizeof RapportInst);
}

void DefaultGlobal() {
  TGlobalRec& g = Global;
  std::memset(&g, 0, sizeof g);
  g.etikettnr = 1;
  g.rapportnr = 1;
  SetZText(g.syspath, "c:\\windows\\command\\system32");
  SetZText(g.filmask, "*.*");
  g.datornamn = "kvistdator.DatorID.ejdef";
  SetZText(g.datadir, g_default_datadir);
  g.flagga = 1;
  // The per-program data folder is only set for a valid program slot.
  if (g_program < kProgramSlots) SetZText(g.programdatadir[g_program], g_default_datadir);
  g.namn[0] = "Kommunikationsinst\xE4llning default";
  for (int n = 1; n <= 10; ++n) {
    // Example: n = 3 gives "Etikettinställning03 default" in namn[3] and "Utskriftsinställning03
    // default" in rapportnamn[2]; namn[0] belongs to the communication setting.
    g.namn[n] = "Etikettinst\xE4llning" + TwoDigits(n) + " default";
    g.rapportnamn[n - 1] = "Utskriftsinst\xE4llning" + TwoDigits(n) + " default";
  }
  g.forstasida = 1;
  g.zoom = 1;
}

void DefaultEtikettInst(int n) {
  if (!ValidSlot(n)) return;
  struct Row {
    const char* name;
    std::int32_t left;
    std::uint16_t height, rowpitch, colpitch, width;
    std::int32_t top;
    std::uint16_t off16, across, rows;
    std::uint8_t laser;
  };
  // Row n - 1 belongs to slot n; the fields follow the order of Row, from name to the laser byte.
  static const Row kRows[10] = {
      {"Laser 3x8", -50, 320, 360, 703, 600, -20, 30, 3, 8, 1},
      {"Laser 6x8", 0, 370, 370, 349, 348, 0, 30, 6, 8, 1},
      {"Laser 2x8", -30, 300, 356, 1060, 900, -10, 30, 2, 8, 1},
      {"L\xF6pande 2x12 I", -50, 230, 254, 1040, 900, 0, 0, 2, 11, 0},
      {"L\xF6pande 2x12 II", -100, 230, 254, 930, 750, 0, 0, 2, 11, 0},
      {"L\xF6pande 3x12", -100, 200, 254, 918, 800, 0, 0, 3, 11, 0},
      {"L\xF6pande 1x8", 80, 300, 380, 1810, 1790, -30, 0, 1, 8, 0},
      {"L\xF6pande 1x12 I", 190, 240, 254, 1800, 1750, -40, 0, 1, 12, 0},
      {"L\xF6pande 1x12 II", 70, 220, 254, 1910, 1850, -30, 0, 1, 12, 0},
      {"Giroblanketter", 25, 1018, 1018, 1850, 1850, 10, 0, 1, 1, 0},
  };
  TEtikettInstRec& e = EtikettInst;
  std::memset(&e, 0, sizeof e);
  // Starts from the template that KonfigInit fills through GetDefDevMode; before that the template
  // is all zeros.
  e.skrivare = DefPrinterTemplate;
  SetMargins(e.skrivare, 0, 0, 0, 0);
  e.skrivare.columns = 1;
  SetFont(e.skrivare.stor, "Courier New", 16, 16, 1, 0);
  SetFont(e.skrivare.mellan, "Courier New", 12, 12, 1, 0);
  SetFont(e.skrivare.liten, "Courier New", 10, 10, 1, 0);
  e.unused24 = 10;
  e.unused28 = 10;
  e.unused32 = 0;
  e.antalkopior = 1;

  const Row& r = kRows[n - 1];
  e.vanstermarg = r.left;
  e.etiketthojd = r.height;
  e.raddelning = r.rowpitch;
  e.kolumndelning = r.colpitch;
  e.etikettbredd = r.width;
  e.topmarginal = r.top;
  e.unused16 = r.off16;
  e.antalkolumn = r.across;
  e.antalrader = r.rows;
  e.unused9644 = r.laser;

  std::uint8_t* dm = e.skrivare.devmode;
  // Slots 4 to 9 get paper size code 40 and slot 10 gets code 27 in landscape (orientation 2);
  // slots 4 and 5 also switch to printer fonts with pitch 2.
  if (n >= 4 && n <= 9) platform::PutI16(dm, platform::devmode::kPaperSize, 40);
  if (n == 4 || n == 5) {
    SetFont(e.skrivare.stor, "Courier 5cpi", 16, 15, 1, 2);
    SetFont(e.skrivare.mellan, "Courier 10cpi", 12, 15, 1, 2);
    SetFont(e.skrivare.liten, "Courier 17cpi", 10, 15, 0, 2);
  }
  if (n == 10) {
    platform::PutI16(dm, platform::devmode::kPaperSize, 27);
    platform::PutI16(dm, platform::devmode::kOrientation, 2);
    e.skrivare.stor.size = 16;
    e.skrivare.mellan.size = 14;
    e.skrivare.liten.size = 12;
  }
  // Replaces the name that DefaultGlobal gave slot n with the row's name.
  Global.namn[n] = r.name;
}

void DefaultRapportInst(int n) {
  if (!ValidSlot(n)) return;
  // Each literal is split after \xE5 so that the following "e" is not read as one more hex digit
  // of the escape.
  static const char* const kNames[10] = {
      "arial.st\xE5"
      "ende",
      "arial.liggande",
      "Courier.st\xE5"
      "ende",
      "Courier.liggande",
      "Arial.st\xE5"
      "ende",
      "Arial.liggande",
      "Proprinter.A3.40,36,16",
      "Krafsen",
      "Krafsen",
      "Krafsen"};
  TRapportInstRec& r = RapportInst;
  std::memset(&r, 0, sizeof r);
  r.flags[1] = 1;
  r.skrivare = DefPrinterTemplate;
  SetMargins(r.skrivare, 500, 500, 100, 0);
  r.bilder[0].active = 1;
  r.bilder[0].divisor = 6;
  r.bilder[1].divisor = 4;
  for (int i = 2; i < 5; ++i) r.bilder[i].divisor = 5;
  SetFont(r.skrivare.stor, "Arial", 14, 14, 1, 0);
  SetFont(r.skrivare.mellan, "Arial", 11, 11, 1, 0);
  SetFont(r.skrivare.liten, "Arial", 8, 8, 1, 0);
  r.fottext = MakerFooter();
  r.unused0 = 0;
  r.skrivare.columns = 1;

  // Slots 2, 4 and 6 are landscape (orientation 2); all the others are portrait (orientation 1).
  bool landscape = n == 2 || n == 4 || n == 6;
  platform::PutI16(r.skrivare.devmode, platform::devmode::kOrientation, landscape ? 2 : 1);
  if (n == 3 || n == 4) {
    SetFont(r.skrivare.stor, "Courier New", 14, 16, 1, 0);
    // Slot 3 gets Courier sizes 16/12/8 and slot 4 gets 16/14/10.
    SetFont(r.skrivare.mellan, "Courier New", 11, n == 3 ? 12 : 14, 1, 0);
    SetFont(r.skrivare.liten, "Courier New", 8, n == 3 ? 8 : 10, 1, 0);
  }
  Global.rapportnamn[n - 1] = kNames[n - 1];
}

int ChangeDataDir(TextField& path) {
  int code = 0;
  std::string before;
  {
    std::error_code ec;
    // The starting folder is kept so that a result too long for the field can be undone.
    before = std::filesystem::current_path(ec).string();
  }
  std::string want = ZText(path);
  // An empty field skips the chdir, so the current folder is stored instead.
  if (!want.empty()) {
    std::string os = platform::Win1252ToUtf8(Win1252View(want));
    if (::chdir(os.c_str()) != 0) code = ChdirErrorCode(errno);
  }
  std::error_code ec;
  std::string cwd = std::filesystem::current_path(ec).string();
  // A chdir error code takes precedence over the current_path error.
  if (ec) return code ? code : ChdirErrorCode(ec.value());
  std::string stored = platform::Utf8ToWin1252(cwd).bytes();
  // A trailing slash is dropped, except on the root "/".
  if (stored.size() > 1 && stored.back() == '/') stored.pop_back();
  // A folder whose name does not fit the field would be stored cut, naming
  // another folder: refuse it and stay where we were.
  if (stored.size() >= kTextField) {
    if (!before.empty()) (void)!::chdir(before.c_str());
    return 3;
  }
  SetZText(path, stored);
  SetZText(Global.datadir, stored);
  // A failed chdir still rewrites the field with the folder actually entered. Example: a missing
  // folder answers 3 and stores the current folder in both path and Global.datadir.
  return code;
}

void LoadProgramSlots() {
  if (g_program >= kProgramSlots) return;
  Global.programvarde = Global.programvarden[g_program];
  // The whole field, kTextField bytes, is copied; StoreProgramSlots copies in the opposite
  // direction.
  std::memcpy(Global.datadir, Global.programdatadir[g_program], kTextField);
}

void StoreProgramSlots() {
  if (g_program >= kProgramSlots) return;
  Global.programvarden[g_program] = Global.programvarde;
  std::memcpy(Global.programdatadir[g_program], Global.datadir, kTextField);
}

void ApplyFontRec(const TFontRec& r, platform::FontSpec& font) {
  font.charset = r.charset;
  font.color = r.color;
  font.SetSize(r.size);
  // The height is set after the size and so decides the final size; a height
  // of 0 leaves the size in charge.
  if (r.height != 0) font.height = r.height;
  font.name = r.name.str();
  font.pitch = r.pitch;
  font.style = r.style;
}

void StoreFontRec(const platform::FontSpec& font, TFontRec& r) {
  r.charset = font.charset;
  r.color = font.color;
  // Both size and height are stored, so ApplyFontRec gets the same font back through its height.
  r.size = font.Size();
  r.height = font.height;
  r.name = font.name;
  r.pitch = font.pitch;
  r.style = font.style;
}

bool KonfigInit(Tappname program, bool useFile) {
  // Refused before any state changes, so a failed start leaves every global untouched.
  if (!shell::MemCheck(kStartMemory)) {
    shell::MsgBox(shell::kInfo, "Minnesbrist!!"_w1252);
    return false;
  }
  g_program = program;
  g_use_file = useFile;

  std::memset(&SavedDefaultPrinter, 0, sizeof SavedDefaultPrinter);
  std::memset(&DefPrinterTemplate, 0, sizeof DefPrinterTemplate);
  // Both records are zeroed first, so hooks that fill nothing leave zeros; SavedDefaultPrinter is
  // handed back at KonfigExit.
  g_hooks->GetThePrinter(SavedDefaultPrinter);
  g_hooks->GetDefDevMode(DefPrinterTemplate);

  // Folders.
  std::string ident = platform::Win1252ToUtf8(ProgramIdent);
  std::string h = ConfigHome();
  // A config folder that cannot be made is only told to the user; the open below then fails and
  // the defaults are used.
  if (!h.empty() && !DirExists(Join(h, ident)) && !MakeDirs(Join(h, ident))) {
    shell::MsgBox(shell::kInfo,
                  "kan inte skapa path "_w1252 + Quoted(platform::Utf8ToWin1252(h)) + " "_w1252);
  }
  // Fixed here; KonfigFilePath answers this path from now on.
  g_file_path = Join(Join(h, ident), ident + ".P64");
  std::string d = DocumentsHome();
  if (!d.empty() && !DirExists(Join(d, ident))) MakeDirs(Join(d, ident));
  std::string b = Join(d, ident);
  if (!b.empty()) {
    if (!DirExists(b + "/text")) MakeDirs(b + "/text");
    if (!DirExists(b + "/data")) MakeDirs(b + "/data");
  }
  // Without a documents home, b is the bare ident, so the data folder becomes the relative
  // ident/data.
  g_default_datadir = platform::Utf8ToWin1252(Join(b, "data")).bytes();

  bool usable = false;
  if (useFile && OpenKonfigFile()) {
    struct stat st;
    // Any size other than kKonfigFileSize is treated as a version conflict, and the file is
    // rebuilt below.
    if (::fstat(g_fd, &st) == 0 && static_cast<std::uint64_t>(st.st_size) == kKonfigFileSize) {
      usable = true;
    } else {
      CloseKonfigFile();
      shell::MsgBox(shell::kInfo, "Versionskonflikt av konfigurationsfilen "_w1252 +
                                      Quoted(platform::Utf8ToWin1252(g_file_path)) +
                                      " Nollst\xE4ller. "_w1252);
    }
    if (usable) {
      // The read results are not checked; a stored slot number outside 1..10 leaves that record as
      // it was.
      ReadArea(0, &Global, sizeof Global);
      ReadEtikettInst(Global.etikettnr);
      ReadRapportInst(Global.rapportnr);
      CloseKonfigFile();
      // When the report printer cannot be selected, the file is rebuilt from defaults as well.
      usable = g_hooks->SelectRapportPrinter();
    }
  }

  if (!usable) {
    CloseKonfigFile();
    // Without the use-file flag the defaults live in memory only: a file that
    // is not in use is not destroyed either.
    if (useFile) {
      // O_TRUNC empties an existing file before the defaults are written.
      g_fd = ::open(g_file_path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      g_write_errno = g_fd < 0 ? errno : 0;
    }
    DefaultGlobal();
    // The global record reaches the file before namn[0] and the slot names are replaced below, so
    // at this point the file holds the DefaultGlobal names and memory holds the new ones.
    WriteArea(0, &Global, sizeof Global);
    Global.namn[0] = "Com3:96,n,8,1";
    for (int n = 1; n <= 10; ++n) {
      DefaultEtikettInst(n);
      // With no file open the write does nothing, and the defaults are only computed.
      WriteEtikettInst(n);
    }
    for (int n = 1; n <= 10; ++n) {
      DefaultRapportInst(n);
      WriteRapportInst(n);
    }
    CloseKonfigFile();
    // Leaves slot 1 of each kind in memory, matching etikettnr = rapportnr = 1 from DefaultGlobal.
    DefaultEtikettInst(1);
    DefaultRapportInst(1);
  }

  // Said once, at start: every later write would fail without a word.
  if (const Win1252String why = KonfigNotSavedText(); !why.empty())
    shell::MsgBox(shell::kStatus, why);

  if (g_program < kProgramSlots) {
    TextField& slot = Global.programdatadir[g_program];
    std::string want = ZText(slot);
    // ChangeDataDir rewrites the slot with the folder actually entered, so want keeps the
    // requested text for the message. Example: code 3 appears as 003.
    int code = ChangeDataDir(slot);
    if (code != 0) {
      shell::MsgBox(shell::kStatus, "Kan ej byta till biblioteket "_w1252 +
                                        Quoted(Win1252View(want)) + " "_w1252 +
                                        Win1252String(shell::IntZero(code, 3)));
    }
  }
  return true;
}

Win1252String KonfigNotSavedText() {
  // Empty when the file is not in use or when it could be opened for writing.
  if (!g_use_file || g_write_errno == 0) return {};
  const Win1252String file = "filen "_w1252 + Quoted(platform::Utf8ToWin1252(g_file_path));
  Win1252String why;
  struct stat st;
  // Existence tells a read-only file apart from one that cannot be created.
  const bool exists = ::stat(g_file_path.c_str(), &st) == 0;
  switch (g_write_errno) {
    case EROFS:
      why = file + " ligger p\xE5 en skrivskyddad enhet"_w1252;
      break;
    case ENOSPC:
    case EDQUOT:
      why = "disken \xE4r full"_w1252;
      break;
    case EACCES:
    case EPERM:
      why = file + (exists ? " \xE4r skrivskyddad"_w1252 : " kan inte skapas"_w1252);
      break;
    default:
      why = file + (exists ? " kan inte skrivas (fel "_w1252 : " kan inte skapas (fel "_w1252) +
            Win1252String(std::to_string(g_write_errno)) + ")"_w1252;
      break;
  }
  return "inst\xE4llningarna kan inte sparas: "_w1252 + why;
}

void KonfigExit() {
  // Only the currently selected label slot and report slot are written back; if the open fails
  // nothing is saved, but the printer is still restored.
  if (g_use_file && OpenKonfigFile()) {
    WriteArea(0, &Global, sizeof Global);
    WriteEtikettInst(Global.etikettnr);
    WriteRapportInst(Global.rapportnr);
    CloseKonfigFile();
  }
  g_hooks->SetDefDevMode(SavedDefaultPrinter);
}

}  // namespace config
