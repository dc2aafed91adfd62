// Fuzz target: the configuration file, of any length.
//
// Input: the whole file. It is read by the start-up path (`KonfigInit`: the
// size check, the general area, the selected label and report settings, the
// change to the stored data directory), every setting is then read through
// the accessors the program uses (fonts applied to a canvas font and stored
// back, text fields, per-program slots, each of the ten settings moved
// between file and memory), and the file is written back by `KonfigExit`.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "config/konfig.h"
#include "fuzz/fuzz_util.h"
#include "platform/devmode.h"

namespace {

std::string g_home;

bool Start() {
  static fuzz::QuietHost host;
  platform::SetHost(&host);
  g_home = fuzz::ScratchDir() + "/home";
  std::filesystem::create_directories(g_home + "/config/BolvikenW6");
  ::setenv("HOME", g_home.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (g_home + "/config").c_str(), 1);
  ::setenv("XDG_DOCUMENTS_DIR", (g_home + "/docs").c_str(), 1);
  config::ProgramIdent = "BolvikenW6";
  return true;
}

// Everything the program reads out of one printer setting.
void Use(const config::TSkrivarRec& s) {
  for (const config::TFontRec* r : {&s.stor, &s.mellan, &s.liten}) {
    platform::FontSpec f;
    config::ApplyFontRec(*r, f);
    (void)f.Size();
    config::TFontRec back{};
    config::StoreFontRec(f, back);
    f.SetSize(f.Size() / 2);  // the report writer's half-size font codes
  }
  (void)platform::GetI16(s.devmode, platform::devmode::kOrientation);
  (void)platform::GetI16(s.devmode, platform::devmode::kPaperSize);
  (void)platform::GetU16(s.devmode, platform::devmode::kDriverExtra);
  (void)platform::GetI32(s.pagesetup, platform::pagesetup::kMargin);
  (void)platform::GetU32(s.pagesetup, platform::pagesetup::kFlags);
  (void)config::ZText(s.driver);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool started = Start();
  (void)started;
  const auto cwd = std::filesystem::current_path();
  fuzz::WriteAll(g_home + "/config/BolvikenW6/BolvikenW6.P64",
                 std::string_view(reinterpret_cast<const char*>(data), size));

  config::KonfigInit(config::kPackProgram, true);
  const config::TGlobalRec& g = config::Global;
  (void)config::ZText(g.datadir);
  (void)config::ZText(g.syspath);
  for (const auto& name : g.namn) (void)name.view();
  for (const auto& name : g.rapportnamn) (void)name.view();
  Use(config::EtikettInst.skrivare);
  Use(config::RapportInst.skrivare);
  (void)config::RapportInst.fottext.view();
  for (const auto& b : config::RapportInst.bilder) (void)config::ZText(b.path);
  config::LoadProgramSlots();
  config::StoreProgramSlots();
  if (config::OpenKonfigFile()) {
    for (int n = 0; n <= 11; ++n) {
      config::ReadEtikettInst(n);
      Use(config::EtikettInst.skrivare);
      config::ReadRapportInst(n);
      Use(config::RapportInst.skrivare);
    }
    config::CloseKonfigFile();
  }
  config::KonfigExit();
  std::filesystem::current_path(cwd);
  return 0;
}
