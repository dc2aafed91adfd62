// bolviken-isam: a command-line front end over the engine's access layer, for
// administrators and tests. NAME is a fileblock name as the program uses it
// (data directory, '/', base name, no extension).
//
//   check NAME [--refs]        integrity report; exit 0 only when sound
//   dump NAME                  data header, free chain, key headers; for the
//                              carton and shipment registers each live record
//   keys NAME [INDEX]          every entry in key order: record number TAB key
//   find NAME INDEX KEY        the record number; exit 1 when not found
//   recover NAME               open (replaying a holding journal) and close
//   create NAME RECLEN KEYLEN[:dup]...
//   add NAME KEY...            zero record (DataStatus 0), keys to indexes 1, 2, ...;
//                              a refused key takes the record back out
//   delete NAME REC KEY...     those keys from indexes 1, 2, ..., then the record
//   script NAME                the commands above without NAME, one a line from
//                              standard input, on one open fileblock
//   export, import             a register to and from a spreadsheet file
//                              (exchange_commands.h)
//
// Keys are UTF-8 on the command line and stored as Windows-1252. Errors print
// the engine's error number and the catalog text and exit with 2.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "base/codepage.h"
#include "base/messages.h"
#include "base/text.h"
#include "exchange_commands.h"
#include "isam/access.h"
#include "isam/checker.h"
#include "isam/format.h"
#include "packing/records.h"
#include "registers/repair.h"

namespace {

using namespace isam;

constexpr int kExitOk = 0;
constexpr int kExitNo = 1;  // not found, or not sound
constexpr int kExitError = 2;

struct Failure {
  int code;
};

std::string Utf8(Win1252View win) {
  return platform::Win1252ToUtf8(win);
}
// Keys go to the engine as its bytes.
std::string Win(std::string_view utf8) {
  return platform::Utf8ToWin1252(utf8).bytes();
}

// A fileblock that another holder has open (the program, here or on another
// station) refuses the exclusive open with a general failure that the
// operating system calls a sharing violation: said in so many words.
[[noreturn]] void EngineFailure(const std::string& what) {
  std::string text = Utf8(shell::DosToWin1252(shell::msgtext(IsamError)));
  if (IsamError == kGeneralFailure && IsamDosError == fileio::kWinSharingViolation) {
    std::fprintf(stderr,
                 "%s: the register is open in the program (here or on another station); close "
                 "it there and try again (error %d: %s)\n",
                 what.c_str(), int(IsamError), text.c_str());
  } else {
    std::fprintf(stderr, "%s: error %d: %s\n", what.c_str(), int(IsamError), text.c_str());
  }
  throw Failure{kExitError};
}

[[noreturn]] void Usage(const std::string& why) {
  std::fprintf(stderr, "bolviken-isam: %s (bolviken-isam --help lists the commands)\n",
               why.c_str());
  throw Failure{kExitError};
}

int Number(const std::string& s, const char* what) {
  try {
    std::size_t used = 0;
    long v = std::stol(s, &used);
    if (used == s.size() && v >= -2147483647L && v <= 2147483647L) return int(v);
  } catch (const std::exception&) {
  }
  Usage(std::string("not a number for ") + what + ": " + s);
}

void Ensure(const std::string& what) {
  if (!IsamSuccess) EngineFailure(what);
}

// The carton or shipment register that fileblock `name` holds, or nullptr:
// known by its base name ("paket", "skicka", or a copy or set-aside
// fileblock that repair names after them, "paket-kopia-...") and by the
// record length of its data file, so that no other file's records are read
// as cartons.
const registers::RepairRegister* PackRegister(const std::string& name, int recLength) {
  std::string data = name.substr(0, name.find(';'));
  const std::size_t slash = data.find_last_of('/');
  if (slash != std::string::npos) data.erase(0, slash + 1);
  for (const registers::RepairRegister& reg : registers::PackRepairTable()) {
    const std::string base = reg.base;
    const bool named = data == base || data.rfind(base + "-", 0) == 0;
    if (named && reg.recLength == recLength) return &reg;
  }
  return nullptr;
}

// The damaged weights and flags of a carton or shipment register's live
// records, read from its data file as the checker reads the rest: one
// error each, which repair clears.
void CheckPackRecords(const std::string& name, CheckReport* report) {
  FileNames names;
  if (!BuildFileNames(name, &names)) return;
  std::ifstream in(names.data, std::ios::binary);
  unsigned char raw[kDataHeaderSize] = {};
  if (!in.read(reinterpret_cast<char*>(raw), sizeof raw)) return;
  const DataHeader h = UnpackDataHeader(raw);
  const registers::RepairRegister* reg = PackRegister(name, h.RecLength);
  if (!reg) return;
  std::string rec(std::size_t(h.RecLength), '\0');
  for (std::int32_t no = 1; no <= h.AllocatedRecs; ++no) {
    in.seekg(std::streamoff(no) * h.RecLength);
    if (!in.read(rec.data(), h.RecLength)) break;  // the checker reports the file's length
    auto* p = reinterpret_cast<const unsigned char*>(rec.data());
    if (GetDword(p) != 0) continue;  // a deleted record
    const std::string damage = registers::RecordDamage(*reg, p);
    if (damage.empty()) continue;
    report->findings.push_back({true, "DAT", 0, no, 0, Utf8(Win1252View(damage))});
  }
}

// The text of a fixed field, as UTF-8.
template <std::size_t N>
std::string Text(const ShortString<N>& s) {
  return Utf8(Win1252View(s.view()));
}

// A carton's or a shipment's own fields, one line for each live record.
void DumpPackRecord(const registers::RepairRegister& reg, std::int32_t no, const char* bytes) {
  if (std::string_view(reg.base) == "paket") {
    packing::PaketRec p;
    std::memcpy(&p, bytes, sizeof p);
    std::string flags;
    auto flag = [&flags](const std::string& what) {
      flags += (flags.empty() ? " (" : ", ") + what;
    };
    if (p.flaggor & packing::kFlagNotOuter) flag("ej ytterkartong");
    if (p.flaggor & packing::kFlagUpright) flag("denna sida upp");
    if (p.flaggor & ~packing::kKnownCartonFlags) flag("ok\xC3\xA4nda bitar");
    if (!flags.empty()) flags += ")";
    std::printf(
        "carton %d: Lnr %s, pnamn \"%s\", %d x %d x %d cm, vikt %d g, maxlast %d g, flaggor "
        "%d%s\n",
        no, Text(p.Lnr).c_str(), Text(p.pnamn).c_str(), p.box.len, p.box.width, p.box.height,
        p.vikt, p.maxlast, p.flaggor, flags.c_str());
    return;
  }
  packing::SkickaRec s;
  std::memcpy(&s, bytes, sizeof s);
  std::printf(
      "shipment %d: Lnr %s, Date \"%s\", npakets %d, prec %d, packning %d, innervikt %d g, "
      "bruttovikt %d g, utanvikt %d\n",
      no, Text(s.Lnr).c_str(), Text(s.Date).c_str(), s.npakets, s.prec, s.packning, s.innervikt,
      s.bruttovikt, s.utanvikt);
}

// Splits a script line into words; "double quotes" keep blanks in a key.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> out;
  std::string cur;
  bool quoted = false, any = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (!quoted && (c == ' ' || c == '\t')) {
      if (any) out.push_back(cur);
      cur.clear();
      any = false;
    } else {
      cur += c;
      any = true;
    }
  }
  if (any) out.push_back(cur);
  return out;
}

class Tool {
 public:
  explicit Tool(std::string name) : name_(std::move(name)) {}
  ~Tool() {
    if (fb_) CloseFileBlock(fb_);
  }

  void OpenForWork() {
    if (fb_) return;
    OpenFileBlock(fb_, name_);
    Ensure("open " + name_);
  }
  // Reading commands open read-only, so that they change no file.
  void OpenForReading() {
    if (fb_) return;
    OpenFileBlock(fb_, name_, true, false, false, false);
    Ensure("open " + name_);
  }
  void Close() {
    if (!fb_) return;
    CloseFileBlock(fb_);
    Ensure("close " + name_);
  }

  int Run(const std::string& cmd, const std::vector<std::string>& a) {
    if (cmd == "dump") return Dump();
    if (cmd == "keys") return Keys(a.empty() ? 1 : Number(a[0], "INDEX"));
    if (cmd == "find") {
      if (a.size() != 2) Usage("find takes INDEX KEY");
      return Find(Number(a[0], "INDEX"), a[1]);
    }
    if (cmd == "add") return Add(a);
    if (cmd == "delete") {
      if (a.empty()) Usage("delete takes REC KEY...");
      return Delete(Number(a[0], "REC"), {a.begin() + 1, a.end()});
    }
    if (cmd == "check") return Check(!a.empty() && a[0] == "--refs");
    Usage("unknown command " + cmd);
  }

  int Dump() {
    OpenForReading();
    const Descriptor& d = fb_->desc[0];
    std::printf(
        "data: RecLength %d, NrOfKeys %d, AllocatedRecs %d, FreeRecs %d, FirstFreeRec %d, "
        "UsedRecs %d, FileLen %d\n",
        d.Length, fb_->NrOfKeys, d.Allocated, d.FreeCount, d.FirstFree, UsedRecs(fb_),
        FileLen(fb_));
    std::printf("free records:");
    std::string rec(d.Length, '\0');
    std::int32_t r = d.FirstFree;
    for (int n = 0; r != -1 && n <= d.FreeCount; ++n) {
      std::printf(" %d", r);
      GetRec(fb_, r, rec.data());
      if (!IsamSuccess) break;
      r = GetDword(reinterpret_cast<const unsigned char*>(rec.data()));
    }
    std::printf("\n");
    for (int k = 1; k <= fb_->NrOfKeys; ++k) {
      const Descriptor& x = fb_->desc[k];
      std::printf(
          "index %d: KeyLength %d, AllowDuplicates %d, PageLength %d, PageKeys %d, RootPage %d, "
          "AllocatedPages %d, FreePages %d, FirstFreePage %d, KeysStored %d\n",
          k, x.KeyLength, x.AllowDuplicates, x.Length, x.PageKeys, x.RootPage, x.Allocated,
          x.FreeCount, x.FirstFree, x.KeysStored);
    }
    if (const registers::RepairRegister* reg = PackRegister(name_, d.Length)) {
      for (std::int32_t no = 1; no <= d.Allocated; ++no) {
        GetRec(fb_, no, rec.data());
        if (!IsamSuccess) EngineFailure("record " + std::to_string(no));
        if (GetDword(reinterpret_cast<const unsigned char*>(rec.data())) != 0) continue;
        DumpPackRecord(*reg, no, rec.data());
      }
    }
    return kExitOk;
  }

  int Keys(int index) {
    OpenForReading();
    ClearKey(fb_, index);
    Ensure("keys");
    std::int32_t ref = 0;
    IsamKeyStr key;
    for (;;) {
      NextKey(fb_, index, ref, key);
      if (!IsamSuccess) break;
      std::printf("%d\t%s\n", ref, Utf8(key).c_str());
    }
    if (IsamError != kNoNextKey) EngineFailure("keys");
    return kExitOk;
  }

  int Find(int index, const std::string& key) {
    OpenForReading();
    std::int32_t ref = 0;
    FindKey(fb_, index, ref, Win(key));
    if (!IsamSuccess && IsamError == kKeyNotFound) {
      std::printf("not found\n");
      return kExitNo;
    }
    Ensure("find");
    std::printf("%d\n", ref);
    return kExitOk;
  }

  int Add(const std::vector<std::string>& keys) {
    OpenForWork();
    if (int(keys.size()) > fb_->NrOfKeys) Usage("more keys than indexes");
    std::string rec(fb_->desc[0].Length, '\0');  // DataStatus 0: a live record
    std::int32_t no = 0;
    // The record and its keys reach the files together or not at all.
    JournalCycle cycle(fb_);
    AddRec(fb_, no, rec.data());
    Ensure("add record");
    for (std::size_t i = 0; i < keys.size(); ++i) {
      AddKey(fb_, int(i + 1), no, Win(keys[i]));
      if (IsamSuccess) continue;
      // A refused key takes the record and the keys added so far back out.
      std::int32_t error = IsamError, dosError = IsamDosError;
      for (std::size_t j = 0; j < i; ++j) DeleteKey(fb_, int(j + 1), no, Win(keys[j]));
      DeleteRec(fb_, no);
      IsamSuccess = false;
      IsamError = error;
      IsamDosError = dosError;
      EngineFailure("add key " + std::to_string(i + 1));
    }
    cycle.End();
    Ensure("store");
    std::printf("%d\n", no);
    return kExitOk;
  }

  int Delete(std::int32_t rec, const std::vector<std::string>& keys) {
    OpenForWork();
    if (int(keys.size()) > fb_->NrOfKeys) Usage("more keys than indexes");
    JournalCycle cycle(fb_);
    for (std::size_t i = 0; i < keys.size(); ++i) {
      DeleteKey(fb_, int(i + 1), rec, Win(keys[i]));
      Ensure("delete key " + std::to_string(i + 1));
    }
    DeleteRec(fb_, rec);
    Ensure("delete record");
    cycle.End();
    Ensure("delete");
    return kExitOk;
  }

  int Check(bool refs) {
    CheckReport r = CheckFileBlock(name_, refs);
    CheckPackRecords(name_, &r);
    std::fputs(r.Text().c_str(), stdout);
    return r.sound() ? kExitOk : kExitNo;
  }

 private:
  std::string name_;
  FileBlock* fb_ = nullptr;
};

const char kHelp[] =
    "usage: bolviken-isam COMMAND NAME [ARGUMENTS]\n"
    "A register's fileblock NAME is its data directory, / and its base name\n"
    "(e.g. ~/Documents/BolvikenW6/data/paket for paket.DAT, .IX and .DIA).\n"
    "\n"
    "  check NAME [--refs]             integrity report (0 sound, 1 damaged); of a\n"
    "                                  carton or shipment register also damaged\n"
    "                                  weights and flags, which repair clears\n"
    "  dump NAME                       data header, free chain, key headers; of a\n"
    "                                  carton or shipment register every live record\n"
    "                                  with its weights and flags\n"
    "  keys NAME [INDEX]               the entries of an index in key order\n"
    "  find NAME INDEX KEY             the record number of KEY (1: not found)\n"
    "  recover NAME                    replay a journal left by a crash\n"
    "  create NAME RECLEN KEYLEN[:dup]...  a new fileblock\n"
    "  add NAME KEY...                 a zero record with its keys\n"
    "  delete NAME REC KEY...          remove the keys, then the record\n"
    "  script NAME                     run add/delete/find/keys/dump/check lines\n"
    "                                  from standard input on one fileblock\n"
    "  export --data-dir DIR --register paket|skicka|etikett|plusgiro|bankgiro [--out FILE]\n"
    "                                  the register as a spreadsheet file (CSV: UTF-8,\n"
    "                                  ';' between fields, decimal comma)\n"
    "  import --data-dir DIR --register paket|skicka --in FILE [--skip-bad]\n"
    "                                  cartons or shipments from such a file (or one\n"
    "                                  with ',' and a decimal point); the register's\n"
    "                                  files are made when none exist. Every accepted\n"
    "                                  line or none is stored: with refused lines\n"
    "                                  nothing, unless --skip-bad (exit status 1)\n"
    "  --help, --version               this text; the version\n"
    "\n"
    "Exit status: 0 done, 1 not found or damaged, 2 error.\n";

int Main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
    std::fputs(kHelp, stdout);
    return kExitOk;
  }
  if (!args.empty() && args[0] == "--version") {
    std::printf("bolviken-isam %s\n", BOLVIKEN_VERSION);
    return kExitOk;
  }
  if (!args.empty() && args[0] == "export") return tool_isam::RunExport(args);
  if (!args.empty() && args[0] == "import") return tool_isam::RunImport(args);
  if (args.size() < 2) Usage("a command and a fileblock name are needed");
  const std::string cmd = args[0];
  const std::string name = args[1];
  std::vector<std::string> rest(args.begin() + 2, args.end());

  if (cmd == "check") {
    Tool t(name);
    return t.Check(!rest.empty() && rest[0] == "--refs");
  }
  if (!InitBtree()) throw Failure{kExitError};
  struct Stop {
    ~Stop() { ExitIsam(); }
  } stop;

  if (cmd == "create") {
    if (rest.empty()) Usage("create takes RECLEN KEYLEN[:dup]...");
    int recLength = Number(rest[0], "RECLEN");
    KeyDescriptions kd{};
    int n = 0;
    for (std::size_t i = 1; i < rest.size(); ++i) {
      std::string s = rest[i];
      bool dup = false;
      if (auto colon = s.find(':'); colon != std::string::npos) {
        if (s.substr(colon + 1) != "dup") Usage("a key is KEYLEN or KEYLEN:dup");
        dup = true;
        s.resize(colon);
      }
      if (++n > kMaxNrOfKeys) Usage("at most 100 indexes");
      kd[n].KeyLength = static_cast<std::uint8_t>(std::clamp(Number(s, "KEYLEN"), 0, 255));
      kd[n].AllowDuplicates = dup;
    }
    CreateFileBlock(name, recLength, n, kd);
    Ensure("create " + name);
    return kExitOk;
  }
  if (cmd == "recover") {
    FileNames names;
    BuildFileNames(name, &names);
    std::FILE* j = std::fopen(names.journal.c_str(), "rb");
    long size = -1;
    if (j) {
      std::fseek(j, 0, SEEK_END);
      size = std::ftell(j);
      std::fclose(j);
    }
    Tool t(name);
    t.OpenForWork();
    t.Close();
    std::printf(size > 1 ? "journal replayed\n" : "journal clean\n");
    return kExitOk;
  }
  Tool t(name);
  if (cmd == "script") {
    t.OpenForWork();
    std::string line;
    int lineNo = 0, status = kExitOk;
    while (std::getline(std::cin, line)) {
      ++lineNo;
      std::vector<std::string> w = Words(line);
      if (w.empty() || w[0][0] == '#') continue;
      std::vector<std::string> a(w.begin() + 1, w.end());
      try {
        if (t.Run(w[0], a) == kExitNo) status = kExitNo;
      } catch (const Failure&) {
        std::fprintf(stderr, "line %d: %s\n", lineNo, line.c_str());
        throw;
      }
    }
    return status;
  }
  return t.Run(cmd, rest);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Main(argc, argv);
  } catch (const Failure& f) {
    return f.code;
  }
}
