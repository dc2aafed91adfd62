/*
 * Snapshots program-wide state when a GlobalState is built and puts it back when it is destroyed,
 * so one test's changes cannot reach the next. The covered state is the ISAM status, the message
 * globals, the scale, the clock text, the configuration records, the printer hooks, the packing
 * buffers and the working directory. The constructor copies each value into a heap-held Saved
 * record. The destructor first stops any engine that started during the test, then writes the
 * copies back.
 */
#include "support/global_state.h"

#include <filesystem>
#include <string>

#include "base/dates.h"
#include "base/messages.h"
#include "config/konfig.h"
#include "isam/access.h"
#include "isam/engine.h"
#include "isam/file_io.h"
#include "packing/records.h"
#include "shell/frame.h"

namespace test_support {

struct GlobalState::Saved {
  bool isam_success = false;
  std::int32_t isam_error = 0, isam_dos_error = 0;
  bool engine_started = false;
  shell::MyMsgStrng my_msg, last_shown;
  std::int16_t form_scale = 100;
  std::string now_text;
  std::int32_t now_seconds = 0;
  ShortString<10> program_ident;
  config::TGlobalRec global;
  config::TEtikettInstRec etikett;
  config::TRapportInstRec rapport;
  config::TSkrivarRec def_printer, saved_printer;
  config::PrinterHooks* hooks = nullptr;
  packing::PaketRec paket;
  packing::SkickaRec skicka;
  std::filesystem::path cwd;
};

GlobalState::GlobalState() : saved_(std::make_unique<Saved>()) {
  Saved& s = *saved_;
  s.isam_success = isam::IsamSuccess;
  s.isam_error = isam::IsamError;
  s.isam_dos_error = isam::IsamDosError;
  s.engine_started = isam::IsamStarted();
  s.my_msg = shell::MyMsg;
  s.last_shown = shell::LastShownMsg;
  s.form_scale = shell::FormScale;
  s.now_text = shell::NowText;
  s.now_seconds = shell::NowSeconds;
  s.program_ident = config::ProgramIdent;
  s.global = config::Global;
  s.etikett = config::EtikettInst;
  s.rapport = config::RapportInst;
  s.def_printer = config::DefPrinterTemplate;
  s.saved_printer = config::SavedDefaultPrinter;
  // SetPrinterHooks returns the hooks it replaces. Setting null and then putting the returned
  // hooks straight back reads the current hooks while leaving them installed.
  s.hooks = config::SetPrinterHooks(nullptr);
  config::SetPrinterHooks(s.hooks);
  s.paket = packing::PaketBuf;
  s.skicka = packing::SkickaBuf;
  std::error_code ec;
  // The error_code overload does not throw. On failure it returns an empty path, and the
  // destructor then skips restoring the working directory.
  s.cwd = std::filesystem::current_path(ec);
}

GlobalState::~GlobalState() {
  const Saved& s = *saved_;
  // An engine this test started goes as a dead process's would: its
  // fileblocks' files are closed (their locks released), nothing is written.
  if (!s.engine_started && isam::IsamStarted()) isam::fault::SimulateRestart();
  // The ISAM command line is cleared rather than restored, because the snapshot does not hold it.
  isam::SetCommandLine({});
  isam::IsamSuccess = s.isam_success;
  isam::IsamError = s.isam_error;
  isam::IsamDosError = s.isam_dos_error;
  shell::MyMsg = s.my_msg;
  shell::LastShownMsg = s.last_shown;
  shell::FormScale = s.form_scale;
  shell::NowText = s.now_text;
  shell::NowSeconds = s.now_seconds;
  config::ProgramIdent = s.program_ident;
  config::Global = s.global;
  config::EtikettInst = s.etikett;
  config::RapportInst = s.rapport;
  config::DefPrinterTemplate = s.def_printer;
  config::SavedDefaultPrinter = s.saved_printer;
  config::SetPrinterHooks(s.hooks);
  packing::PaketBuf = s.paket;
  packing::SkickaBuf = s.skicka;
  std::error_code ec;
  // An empty cwd means the snapshot failed to read the directory, so no change is attempted, and
  // any error from restoring is ignored through ec.
  if (!s.cwd.empty()) std::filesystem::current_path(s.cwd, ec);
}

}  // namespace test_support
