// bolviken-print: label sheets, giro forms and register lists from the
// command line, for batch printing and scripts, through the same printing
// code as the windows (report writer, label sheet printing, giro printing).
//
//   bolviken-print labels --data-dir DIR [--setting N] [--out FILE.pdf] [KEY...]
//   bolviken-print giro   --data-dir DIR --kind plusgiro|postgiro|bankgiro --key KEY
//                         [--copies N] [--setting N] [--out FILE.pdf]
//   bolviken-print list   --data-dir DIR --register paket|skicka|etikett|plusgiro|bankgiro
//                         [--setting N] [--out FILE.pdf]
//   bolviken-print packing --data-dir DIR --shipment N [--setting N] [--out FILE.pdf]
//
// The configuration file is read as the program reads it at start (and made
// when it is missing); nothing is written back. --setting N selects label
// setting N (labels, giro) or report setting N (list) for this run only. --out
// prints on the "PDF" printer into FILE instead of the setting's printer.
// Relative paths (DIR, FILE) are taken from the current folder, although the
// start changes into the program's data folder as the program does.
//
// labels: one job "etiketter" with the labels named by KEY (a label's first
// line cut to 30 characters, as the register lists it) in the order given,
// or every label in key order; each label takes the setting's copies of
// cells and the labels follow each other on the sheets.
// giro: the form stored under KEY (as the giro register lists it: the payee,
// and "_" and the littera when there is one) in the giro file of the kind,
// printed as the form dialog's "utskrift" prints it, N times (default 1,
// at most 99) in one job "giroblanketter". plusgiro and postgiro share one
// file; the kind chooses the form printed.
// list: the register's list as its register window prints it with every
// line selected (for the label register: the list of label names).
// packing: the packing slip of stored shipment N (its record number, as the
// register lists it) as the shipment dialog's "packsedel" prints it, on the
// selected report setting. A shipment stored split over several parcels
// ("kolli") prints its stored parcels, packed again as stored, one section
// each; otherwise (or when they no longer pack, which standard error says)
// the outer-carton search runs first on the data directory's cartons
// (nothing is stored) and may split it; when no carton fits, the slip says
// so and explains every carton.
//
// The tool never waits for a window: a label setting with fewer than one copy
// of each label, for which the windows ask, prints one, and standard error
// says so.
//
// Exit status: 0 printed; 1 a KEY or the shipment was not found (nothing
// printed); 2 any other failure, the reason (the engine's error number and
// text where it has one) on standard error. Standard error carries only the
// tool's own words: the toolkit's remarks on the offscreen platform (window
// hints it cannot honour, a missing runtime folder) are dropped.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QMainWindow>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/codepage.h"
#include "base/messages.h"
#include "base/text.h"
#include "config/konfig.h"
#include "config/printer_settings.h"
#include "giro/giro_file.h"
#include "giro/giro_print.h"
#include "giro/giro_register.h"
#include "isam/access.h"
#include "isam/engine.h"
#include "labels/label_file.h"
#include "labels/label_register.h"
#include "labels/label_sheet.h"
#include "packing/split.h"
#include "platform/printing/qt_printer.h"
#include "registers/carton_shipment_registers.h"
#include "registers/main_window.h"
#include "registers/pack_files.h"
#include "registers/packing_slip.h"
#include "registers/picture_window.h"
#include "report/writer.h"
#include "shell/frame.h"

namespace {

constexpr int kExitPrinted = 0;
constexpr int kExitNotFound = 1;
constexpr int kExitFailure = 2;

const char kUsage[] =
    "usage: bolviken-print labels --data-dir DIR [--setting N] [--out FILE.pdf] [KEY...]\n"
    "       bolviken-print giro   --data-dir DIR --kind plusgiro|postgiro|bankgiro --key KEY\n"
    "                             [--copies N] [--setting N] [--out FILE.pdf]\n"
    "       bolviken-print list   --data-dir DIR --register "
    "paket|skicka|etikett|plusgiro|bankgiro\n"
    "                             [--setting N] [--out FILE.pdf]\n"
    "       bolviken-print packing --data-dir DIR --shipment N [--setting N] [--out FILE.pdf]\n";

struct Failure {
  int code;
  std::string text;  // UTF-8
};

struct Args {
  std::string command;
  std::string data_dir;
  int setting = 0;
  std::string out;
  std::string reg;
  std::vector<std::string> keys;  // UTF-8
  std::string kind;
  std::optional<std::string> key;  // UTF-8
  int copies = 1;
  std::int32_t shipment = 0;
};

// The giro kind of a register or --kind name.
std::optional<giro::Tgirotyp> GiroKind(const std::string& name) {
  if (name == "plusgiro") return giro::plusgiro;
  if (name == "postgiro") return giro::postgiro;
  if (name == "bankgiro") return giro::bankgiro;
  return std::nullopt;
}

// A path of the command line made absolute against the current folder, before
// the start changes into the data folder.
std::string FromCurrentFolder(const std::string& path) {
  if (path.empty()) return path;
  return QFileInfo(QString::fromLocal8Bit(path.c_str()))
      .absoluteFilePath()
      .toLocal8Bit()
      .toStdString();
}

Args ParseArgs(int argc, char** argv) {
  Args a;
  a.command = argv[1];
  if (a.command != "labels" && a.command != "list" && a.command != "giro" && a.command != "packing")
    throw Failure{kExitFailure, "unknown command \"" + a.command + "\""};
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) throw Failure{kExitFailure, arg + " needs a value"};
      return argv[++i];
    };
    if (arg == "--data-dir") {
      a.data_dir = FromCurrentFolder(value());
    } else if (arg == "--setting") {
      const std::string v = value();
      const int n = std::atoi(v.c_str());
      if (v.size() > 2 || n < 1 || n > 10 || v.find_first_not_of("0123456789") != std::string::npos)
        throw Failure{kExitFailure, "--setting must be a number from 1 to 10, not \"" + v + "\""};
      a.setting = n;
    } else if (arg == "--out") {
      a.out = FromCurrentFolder(value());
    } else if (arg == "--register" && a.command == "list") {
      a.reg = value();
    } else if (arg == "--kind" && a.command == "giro") {
      a.kind = value();
    } else if (arg == "--key" && a.command == "giro") {
      a.key = value();
    } else if (arg == "--copies" && a.command == "giro") {
      const std::string v = value();
      const int n = std::atoi(v.c_str());
      if (v.size() > 2 || n < 1 || v.find_first_not_of("0123456789") != std::string::npos)
        throw Failure{kExitFailure, "--copies must be a number from 1 to 99, not \"" + v + "\""};
      a.copies = n;
    } else if (arg == "--shipment" && a.command == "packing") {
      const std::string v = value();
      const long n = std::atol(v.c_str());
      if (v.empty() || v.size() > 4 || n < 1 ||
          v.find_first_not_of("0123456789") != std::string::npos)
        throw Failure{kExitFailure,
                      "--shipment must be a number from 1 to 9999, not \"" + v + "\""};
      a.shipment = static_cast<std::int32_t>(n);
    } else if (arg.rfind("--", 0) == 0) {
      throw Failure{kExitFailure, "unknown option \"" + arg + "\""};
    } else if (a.command == "labels") {
      a.keys.push_back(arg);
    } else {
      throw Failure{kExitFailure, "unexpected argument \"" + arg + "\""};
    }
  }
  if (a.data_dir.empty()) throw Failure{kExitFailure, "--data-dir is required"};
  if (a.command == "list" && a.reg.empty()) throw Failure{kExitFailure, "--register is required"};
  if (a.command == "packing" && a.shipment == 0)
    throw Failure{kExitFailure, "--shipment is required"};
  if (a.command == "giro") {
    if (a.kind.empty()) throw Failure{kExitFailure, "--kind is required"};
    if (!GiroKind(a.kind)) throw Failure{kExitFailure, "unknown giro kind \"" + a.kind + "\""};
    if (!a.key) throw Failure{kExitFailure, "--key is required"};
  }
  return a;
}

// The engine's failure in its catalog's words. A register that another holder
// has open (the program, here or on another station) refuses the exclusive
// open with a general failure that the operating system calls a sharing
// violation: said in so many words.
std::string EngineError() {
  const std::string error = "error " + std::to_string(isam::IsamError) + " " +
                            platform::Win1252ToUtf8(shell::msgtext(isam::IsamError));
  if (isam::IsamError == isam::kGeneralFailure &&
      isam::IsamDosError == isam::fileio::kWinSharingViolation)
    return "the register is open in the program (here or on another station); close it there "
           "and try again (" +
           error + ")";
  return error;
}

// The configuration as the program reads it, the setting of this run, the
// data directory and the engine.
void SetUp(const Args& a, bool labelSetting) {
  config::ProgramIdent = std::string_view(registers::kProgramIdentText).substr(0, 10);
  config::InstallPrinterHooks();
  if (!config::KonfigInit(config::kPackProgram, true))
    throw Failure{kExitFailure, "memory is short"};
  if (a.setting != 0) {
    config::OpenKonfigFile();
    const bool read =
        labelSetting ? config::ReadEtikettInst(a.setting) : config::ReadRapportInst(a.setting);
    config::CloseKonfigFile();
    if (!read)
      throw Failure{kExitFailure, std::string(labelSetting ? "label" : "report") + " setting " +
                                      std::to_string(a.setting) + " cannot be read from " +
                                      config::KonfigFilePath() + " (the file is too short)"};
  }
  const QFileInfo dir(QString::fromLocal8Bit(a.data_dir.c_str()));
  if (!dir.isDir()) throw Failure{kExitFailure, "no data directory \"" + a.data_dir + "\""};
  const std::string path = dir.absoluteFilePath().toLocal8Bit().toStdString();
  if (path.size() >= sizeof config::Global.datadir)
    throw Failure{kExitFailure, "data directory name too long"};
  std::memset(config::Global.datadir, 0, sizeof config::Global.datadir);
  std::memcpy(config::Global.datadir, path.data(), path.size());
  if (!isam::InitBtree()) throw Failure{kExitFailure, "cannot start the engine: " + EngineError()};
}

// The label sheet printing asks for the copies of each label when the setting
// has fewer than one; a tool asks nothing and prints one.
void OneCopyAtLeast(const Args& a) {
  if (config::EtikettInst.antalkopior >= 1) return;
  const int n = a.setting != 0 ? a.setting : std::clamp<int>(config::Global.etikettnr, 1, 10);
  std::cerr << "bolviken-print: label setting " << n << " \""
            << platform::Win1252ToUtf8(config::Global.namn[n]) << "\" asks for "
            << config::EtikettInst.antalkopior << " copies of each label; 1 is printed\n";
  config::EtikettInst.antalkopior = 1;
}

// With --out the job goes to the "PDF" printer, into a folder of its own
// beside FILE, and is moved to FILE when it ends.
class PdfOut {
 public:
  PdfOut(const std::string& out, config::TSkrivarRec& skrivare) : out_(out) {
    if (out_.empty()) return;
    const QFileInfo file(QString::fromLocal8Bit(out_.c_str()));
    folder_ = std::make_unique<QTemporaryDir>(file.absolutePath() + "/.bolviken-print-XXXXXX");
    if (!folder_->isValid())
      throw Failure{kExitFailure, "cannot write into " + file.absolutePath().toStdString()};
    config::SetZText(skrivare.device, platform::QtPrinter::kPdfName);
    if (auto* qt = dynamic_cast<platform::QtPrinter*>(&platform::printer()))
      qt->SetPdfFolder(folder_->path().toStdString());
  }
  // Where the job went, for the report on standard output.
  std::string Finish() {
    const std::string written = platform::printer().WrittenFile();
    if (out_.empty()) return written.empty() ? "the printer" : written;
    if (written.empty()) throw Failure{kExitFailure, "no PDF file was written"};
    const QString target = QString::fromLocal8Bit(out_.c_str());
    QFile::remove(target);
    if (!QFile::rename(QString::fromStdString(written), target))
      throw Failure{kExitFailure, "cannot write " + out_};
    return out_;
  }

 private:
  std::string out_;
  std::unique_ptr<QTemporaryDir> folder_;
};

int PrintLabels(const Args& a) {
  SetUp(a, true);
  labels::OpenEtikettFile(false);
  if (!labels::EtikettOpen)
    throw Failure{kExitFailure,
                  "cannot open the label file " + labels::EtikettFileName() + ": " + EngineError()};
  std::vector<std::int32_t> recs;
  if (a.keys.empty()) {
    std::int32_t rc = 0;
    bool exst = false, end = false;
    labels::EtikettFixt(isam::ClearRtn, "", rc, exst, end);
    for (labels::EtikettFixt(isam::NextRtn, "", rc, exst, end); !end;
         labels::EtikettFixt(isam::NextRtn, "", rc, exst, end))
      if (exst) recs.push_back(rc);
  } else {
    for (const std::string& key : a.keys) {
      const std::int32_t rc = labels::FindEtikett(platform::Utf8ToWin1252(key).bytes());
      if (rc == 0) throw Failure{kExitNotFound, "no label \"" + key + "\""};
      recs.push_back(rc);
    }
  }
  PdfOut pdf(a.out, config::EtikettInst.skrivare);
  OneCopyAtLeast(a);
  int printed = 0;
  if (labels::EtikettStart("etiketter", nullptr)) {
    const int n = static_cast<int>(recs.size());
    for (int i = 0; i < n && !report::Aborted(); ++i) {
      std::int32_t rc = recs[i];
      bool exst = false, end = false;
      labels::EtikettFixt(isam::RcRtn, "", rc, exst, end);
      if (!exst) continue;
      report::ShowCount(i + 1, n);
      labels::EtikettPrint(labels::DrawLabel, labels::EtikettBuf.Etk.view(), "", 0);
      ++printed;
    }
    labels::EtikettStop();
  } else {
    labels::EtikettStop();
    throw Failure{kExitFailure,
                  "the label job could not start (no printer, or the label "
                  "setting cannot lay out a sheet)"};
  }
  const std::string where = pdf.Finish();
  std::cout << printed << " labels printed to " << where << "\n";
  return kExitPrinted;
}

void OpenGiro(giro::Tgirotyp kind) {
  giro::OpenGiroFile(kind, false);
  if (!giro::GiroOpen)
    throw Failure{kExitFailure,
                  "cannot open the giro file " + giro::GiroFileName(kind) + ": " + EngineError()};
}

int PrintGiro(const Args& a) {
  SetUp(a, true);
  const giro::Tgirotyp kind = *GiroKind(a.kind);
  OpenGiro(kind);
  std::int32_t rc = giro::FindGiro(platform::Utf8ToWin1252(*a.key).bytes());
  bool exst = false, end = false;
  if (rc != 0) giro::GiroFixt(isam::RcRtn, "", rc, exst, end);
  if (!exst) throw Failure{kExitNotFound, "no giro form \"" + *a.key + "\""};
  PdfOut pdf(a.out, config::EtikettInst.skrivare);
  OneCopyAtLeast(a);
  if (!giro::PrintGiroCopies(kind, a.copies, nullptr))
    throw Failure{kExitFailure,
                  "the giro job could not start (no printer, or the label "
                  "setting cannot lay out a sheet)"};
  const bool aborted = report::Aborted();
  const std::string where = pdf.Finish();
  std::cout << (aborted ? 0 : a.copies) << " giro forms printed to " << where << "\n";
  return kExitPrinted;
}

// The carton and shipment files of the data directory.
void OpenPack(const Args& a) {
  registers::PackKeys = isam::KeyDescriptions{};
  registers::PackKeys[1].KeyLength = 4;
  registers::OpenPackFiles(false);
  if (!registers::FilesOpen || registers::SkickaFB == nullptr)
    throw Failure{kExitFailure, "cannot open the carton and shipment files in " + a.data_dir +
                                    ": " + EngineError()};
}

int PrintList(const Args& a) {
  const std::optional<giro::Tgirotyp> kind = GiroKind(a.reg);
  if (a.reg != "paket" && a.reg != "skicka" && a.reg != "etikett" && !kind)
    throw Failure{kExitFailure, "unknown register \"" + a.reg + "\""};
  SetUp(a, false);
  // The job is named after the main window's caption, as in the program.
  QMainWindow main;
  main.setWindowTitle(QString::fromLatin1(registers::kProgramIdentText) +
                      QString::fromLatin1(shell::VersionText));
  std::unique_ptr<regform::TERegFormDlg> reg;
  if (kind) {
    OpenGiro(*kind);
    reg = std::make_unique<giro::TEGiroRegForm>(&main, *kind);
  } else if (a.reg == "etikett") {
    labels::OpenEtikettFile(false);
    if (!labels::EtikettOpen)
      throw Failure{kExitFailure, "cannot open the label file " + labels::EtikettFileName() + ": " +
                                      EngineError()};
    reg = std::make_unique<labels::TEEtikettRegForm>(&main);
  } else {
    OpenPack(a);
    if (a.reg == "paket")
      reg = std::make_unique<registers::TPaketRegForm>(&main);
    else
      reg = std::make_unique<registers::TSkickaRegForm>(&main);
  }
  PdfOut pdf(a.out, config::RapportInst.skrivare);
  // The register window's list print, every line selected; the label
  // register's own print makes label sheets, so its list is printed by the
  // base's list hooks here. The carton register prints its own columns (and
  // a carton's weights), as its window does.
  using Base = regform::TERegFormDlg;
  const bool own = a.reg == "paket";
  const int n = reg->LineCount();
  if (own) reg->ERegListBox->selectAll();  // its name column fits the selected names
  if (!(own ? reg->StartPrint() : reg->Base::StartPrint())) {
    reg->Base::StopPrint();
    throw Failure{kExitFailure, "no printer"};
  }
  for (int i = 0; i < n && !report::Aborted(); ++i) {
    std::int32_t rec = reg->LineRec(i).rec;
    bool exst = false, end = false;
    reg->FixtSelect(isam::RcRtn, reg->LineText(i).substr(0, 30), rec, exst, end);
    if (!exst) continue;
    if (own)
      reg->DoThePrint(i + 1, n);
    else
      reg->Base::DoThePrint(i + 1, n);
  }
  reg->Base::StopPrint();
  reg.reset();
  const std::string where = pdf.Finish();
  std::cout << n << " lines printed to " << where << "\n";
  return kExitPrinted;
}

int PrintPacking(const Args& a) {
  SetUp(a, false);
  OpenPack(a);
  std::int32_t rc = a.shipment;
  bool exst = false, end = false;
  registers::SkickaFixt(isam::RcRtn, "", rc, exst, end);
  if (!exst) throw Failure{kExitNotFound, "no shipment " + std::to_string(a.shipment)};
  const packing::SkickaRec stored = packing::SkickaBuf;
  bool listed = false;
  for (int e = 0; e < packing::kInPaketEntries - 1; ++e)
    listed = listed || (stored.pakets[e].prec > 0 && stored.pakets[e].antal > 0);
  if (!listed)
    throw Failure{kExitFailure,
                  "shipment " + std::to_string(a.shipment) + " lists no inner carton to pack"};
  // A stored split is packed again as stored; otherwise (or when it no
  // longer packs) the search runs as the shipment dialog runs it, without
  // its windows.
  auto grid = std::make_unique<packing::PackGrid>();
  registers::PaketFileSelect cartons;
  packing::NullSearchUi ui;
  packing::SearchLog log;
  bool found = false;
  bool replanned = false;
  if (const auto parcels = registers::StoredSplit(stored); !parcels.empty()) {
    replanned = packing::PackPlannedSplit(cartons, ui, *grid, registers::PlansOf(parcels), &log) &&
                log.parcels.size() == parcels.size();
    found = replanned;
  }
  if (!replanned) {
    if (packing::ParcelCount(stored) > 0)
      std::cerr << "the stored parcels of shipment " << a.shipment
                << " no longer pack: searched again\n";
    log = packing::SearchLog{};
    found = packing::SearchOuterCarton(cartons, ui, *grid, &log);
  }
  const registers::PackingOutcome outcome = registers::TakeOutcome(found, *grid, std::move(log));
  PdfOut pdf(a.out, config::RapportInst.skrivare);
  if (!registers::PrintPackingSlip(stored, outcome, nullptr))
    throw Failure{kExitFailure, "no printer"};
  const std::string where = pdf.Finish();
  std::cout << "packing slip of shipment " << a.shipment << " printed to " << where;
  if (!found) std::cout << " (no outer carton found)";
  if (!outcome.log.parcels.empty()) std::cout << " (" << outcome.log.parcels.size() << " parcels)";
  std::cout << "\n";
  return kExitPrinted;
}

// On the offscreen platform the toolkit remarks on window hints it cannot
// honour and on a missing runtime folder; such remarks are no business of the
// tool's standard error. Critical and fatal messages still reach it.
void QuietToolkit(QtMsgType type, const QMessageLogContext&, const QString& msg) {
  if (type == QtCriticalMsg || type == QtFatalMsg)
    std::cerr << msg.toLocal8Bit().toStdString() << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view first = argc > 1 ? argv[1] : "";
  if (first == "--help" || first == "-h") {
    std::cout << kUsage
              << "\n"
                 "labels  label sheets of the label register on the selected label setting:\n"
                 "        the labels named by KEY (a label's first line, as listed), or all\n"
                 "giro    the giro form stored under KEY (payee, and _ and the littera),\n"
                 "        --copies times, on the selected label setting\n"
                 "list    a register's list on the selected report setting\n"
                 "packing the packing slip of stored shipment N on the selected report\n"
                 "        setting, after an outer-carton search on the data directory\n"
                 "--setting N uses label or report setting N for this run only;\n"
                 "--out FILE.pdf prints on the \"PDF\" printer into FILE.\n"
                 "Exit status: 0 printed, 1 a KEY or the shipment was not found, 2 error.\n";
    return 0;
  }
  if (first == "--version") {
    std::cout << "bolviken-print " << BOLVIKEN_VERSION << "\n";
    return 0;
  }
  if (argc < 2) {
    std::cerr << kUsage;
    return kExitFailure;
  }
  // A command-line tool shows no windows: the progress window lives offscreen.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qgetenv("QT_QPA_PLATFORM") == "offscreen") qInstallMessageHandler(QuietToolkit);
  QApplication app(argc, argv);
  int rc = kExitFailure;
  try {
    const Args a = ParseArgs(argc, argv);
    rc = a.command == "labels"    ? PrintLabels(a)
         : a.command == "giro"    ? PrintGiro(a)
         : a.command == "packing" ? PrintPacking(a)
                                  : PrintList(a);
  } catch (const Failure& f) {
    std::cerr << "bolviken-print: " << f.text << "\n";
    if (f.code == kExitFailure && f.text.find("--") != std::string::npos) std::cerr << kUsage;
    rc = f.code;
  }
  labels::CloseEtikettFile();
  giro::CloseGiroFile();
  registers::ClosePackFiles();
  if (isam::IsamStarted()) isam::ExitIsam();
  return rc;
}
