/*
 * Runs the export and import commands, each as one pass: parse the options, start the engine for
 * the command's span through Engine, and open fileblocks named from the data directory and the
 * register's base name. Export opens the register read-only, plus the carton register for
 * shipments, and writes the CSV to a file or standard output. Import reads and parses the CSV
 * before the engine starts, then plans the import against the open fileblocks and prints each
 * refused line. It commits only when the refusals and --skip-bad allow it, creating a register's
 * files only when something will be stored.
 */
#include "exchange_commands.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>

#include "base/codepage.h"
#include "base/messages.h"
#include "base/text.h"
#include "exchange/register_csv.h"
#include "isam/access.h"

namespace tool_isam {

namespace {

// These match the statuses in exchange_commands.h: 1 is only returned by an import with refused
// lines.
constexpr int kExitOk = 0;
constexpr int kExitRefused = 1;
constexpr int kExitError = 2;

struct Options {
  std::string dataDir;
  std::optional<exchange::Register> reg;
  std::string in;
  std::string out;
  bool skipBad = false;
};

int Fail(const std::string& why) {
  std::fprintf(stderr, "bolviken-isam: %s\n", why.c_str());
  return kExitError;
}

// Reads IsamError as it stands, so it is called right after the failing engine call; the catalog
// text goes from DOS code page through Windows-1252 to UTF-8.
std::string EngineText(const std::string& what) {
  const std::string text =
      platform::Win1252ToUtf8(shell::DosToWin1252(shell::msgtext(isam::IsamError)));
  return what + ": error " + std::to_string(isam::IsamError) + ": " + text;
}

// Parses the options; answers an exit status when they are wrong.
std::optional<int> Parse(const std::vector<std::string>& args, bool import, Options& o) {
  // Starts at 1 because args[0] is the command word itself.
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Consumes the next word by advancing i, so the loop does not see it again; past the end it
    // answers nullopt.
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= args.size()) return std::nullopt;
      return args[++i];
    };
    std::optional<std::string> v;
    // For export --skip-bad falls through to the unknown-option error.
    if (a == "--skip-bad" && import) {
      o.skipBad = true;
      continue;
    }
    // Only --in is accepted for import and only --out for export. A repeated option keeps its last
    // value.
    if (a != "--data-dir" && a != "--register" && a != (import ? "--in" : "--out")) {
      return Fail("unknown option " + a + " (bolviken-isam --help lists the commands)");
    }
    // For example, "--register" as the last word gives "--register needs a value".
    if (!(v = value())) return Fail(a + " needs a value");
    if (a == "--data-dir") o.dataDir = *v;
    if (a == "--in") o.in = *v;
    if (a == "--out") o.out = *v;
    if (a == "--register") {
      o.reg = exchange::RegisterByName(*v);
      if (!o.reg) return Fail("unknown register " + *v);
    }
  }
  if (o.dataDir.empty()) return Fail("--data-dir is missing");
  if (!o.reg) return Fail("--register is missing");
  if (import && o.in.empty()) return Fail("--in is missing");
  if (import && *o.reg != exchange::Register::kCartons &&
      *o.reg != exchange::Register::kShipments) {
    return Fail("only paket and skicka can be imported");
  }
  return std::nullopt;
}

std::string FileBlockName(const Options& o, exchange::Register r) {
  std::string dir = o.dataDir;
  // "data" becomes "data/" before the base name is appended. The directory is converted to
  // Windows-1252, the bytes the engine takes for names.
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return platform::Utf8ToWin1252(dir).bytes() + exchange::FileBaseName(r);
}

// The engine started and stopped around one command, every fileblock it
// opened closed (ExitIsam closes what is still open).
struct Engine {
  // ExitIsam runs only when InitBtree succeeded, so a failed start leaves nothing to stop.
  bool started = isam::InitBtree();
  ~Engine() {
    if (started) isam::ExitIsam();
  }
};

bool NoneOfTheFiles(const std::string& name) {
  isam::FileNames files;
  isam::BuildFileNames(name, &files);
  // The register counts as missing only when none of its data, index and journal files exists. If
  // any one exists, the import opens it instead of creating it.
  for (const std::string* f : {&files.data, &files.index, &files.journal}) {
    if (std::filesystem::exists(std::filesystem::path(*f))) return false;
  }
  return true;
}

}  // namespace

int RunExport(const std::vector<std::string>& args) {
  Options o;
  if (auto status = Parse(args, false, o)) return *status;
  Engine engine;
  if (!engine.started) return Fail(EngineText("engine start"));
  const std::string name = FileBlockName(o, *o.reg);
  isam::FileBlock* fb = nullptr;
  // Read-only: an export changes no file.
  isam::OpenFileBlock(fb, name, true, false, false, false);
  if (!isam::IsamSuccess) return Fail(EngineText("open " + name));
  isam::FileBlock* paket = nullptr;
  if (*o.reg == exchange::Register::kShipments) {
    isam::OpenFileBlock(paket, FileBlockName(o, exchange::Register::kCartons), true, false, false,
                        false);
    // Without the carton register the shipments are still exported.
    if (!isam::IsamSuccess) paket = nullptr;  // the carton names stay empty
  }
  std::string csv;
  if (!exchange::ExportCsv(*o.reg, fb, paket, csv)) return Fail(EngineText("read " + name));
  // An empty --out or "-" writes to standard output.
  if (o.out.empty() || o.out == "-") {
    std::fwrite(csv.data(), 1, csv.size(), stdout);
    return std::fflush(stdout) == 0 ? kExitOk : Fail("cannot write standard output");
  }
  std::ofstream f(o.out, std::ios::binary | std::ios::trunc);
  f.write(csv.data(), std::streamsize(csv.size()));
  f.close();
  // The stream is checked after close, so a failing final flush is reported too.
  if (!f) return Fail("cannot write " + o.out);
  return kExitOk;
}

int RunImport(const std::vector<std::string>& args) {
  Options o;
  if (auto status = Parse(args, true, o)) return *status;
  std::string bytes;
  if (o.in == "-") {
    bytes.assign(std::istreambuf_iterator<char>(std::cin), {});
  } else {
    std::ifstream f(o.in, std::ios::binary);
    if (!f) return Fail("cannot read " + o.in);
    bytes.assign(std::istreambuf_iterator<char>(f), {});
  }
  exchange::CsvTable table;
  std::string error;
  // A malformed file fails here, before any fileblock is opened.
  if (!exchange::ParseCsv(bytes, table, error)) return Fail(o.in + ": " + error);

  Engine engine;
  if (!engine.started) return Fail(EngineText("engine start"));
  const bool shipments = *o.reg == exchange::Register::kShipments;
  isam::FileBlock* paket = nullptr;
  const std::string paketName = FileBlockName(o, exchange::Register::kCartons);
  if (shipments) {
    // Shipments only name cartons: the carton file is read, never made.
    isam::OpenFileBlock(paket, paketName, true, false, false, false);
    if (!isam::IsamSuccess) return Fail(EngineText("open " + paketName));
  }
  isam::FileBlock* target = nullptr;
  const std::string name = FileBlockName(o, *o.reg);
  const int recLength = exchange::RecordLength(*o.reg);
  const int keyLength = exchange::KeyLength(*o.reg);
  // A register without files is made only when something is stored, so a
  // refused import leaves the directory as it was.
  const bool missing = NoneOfTheFiles(name);
  if (!missing && !isam::OpenRegisterFile(target, name, recLength, keyLength, false)) {
    return Fail(EngineText("open " + name));
  }
  exchange::ImportPlan plan;
  // Shipments get the carton fileblock as the first fileblock; cartons get the target itself,
  // which is null when its files are missing.
  if (!exchange::PlanImport(*o.reg, table, shipments ? paket : target, target, plan, error)) {
    return Fail(o.in + ": " + error);
  }
  for (const exchange::Refusal& r : plan.refused) {
    std::fprintf(stderr, "%s: rad %d: %s\n", o.in.c_str(), r.line, r.reason.c_str());
  }
  // Without --skip-bad, any refusal ends the import before anything is stored, with status 1.
  if (!plan.refused.empty() && !o.skipBad) {
    std::fprintf(stderr, "bolviken-isam: %zu rader v\u00e4grades; inget importerades\n",
                 plan.refused.size());
    return kExitRefused;
  }
  const bool anything = !plan.cartons.empty() || !plan.shipments.empty();
  // The files are created only now, once there is at least one carton or shipment to store.
  if (anything && missing && !isam::OpenRegisterFile(target, name, recLength, keyLength, true)) {
    return Fail(EngineText("create " + name));
  }
  if (anything && !exchange::CommitImport(plan, target, error)) return Fail(error);
  std::printf("%zu %s importerade, %d fanns redan, %zu rader v\u00e4grades\n",
              shipments ? plan.shipments.size() : plan.cartons.size(),
              exchange::RegisterWord(*o.reg), plan.matched, plan.refused.size());
  // With --skip-bad the accepted lines are stored, but refusals still give status 1.
  return plan.refused.empty() ? kExitOk : kExitRefused;
}

}  // namespace tool_isam
