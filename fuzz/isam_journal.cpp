// Fuzz target: a sound fileblock with a fuzzed journal.
//
// Input: the whole journal file (DIA). The data and index files are the
// template fileblock (template_fileblock.h), built once per process and
// written anew for each input. The fileblock is opened in save mode, which
// replays the journal, then read and checked. Beyond memory errors, hangs and
// leaks the target stops when an open that failed changed one of the files.
#include <array>
#include <cstdint>

#include "fuzz/fileblock_ops.h"
#include "fuzz/fuzz_util.h"
#include "fuzz/template_fileblock.h"
#include "isam/checker.h"
#include "isam/engine.h"
#include "isam/file_io.h"

namespace {

struct Template {
  std::string dat, ix;
};

const Template& Start() {
  static fuzz::QuietHost host;
  platform::SetHost(&host);
  isam::fault::SkipRealSync(true);
  if (isam::InitIsam(0, 200) <= 0) fuzz::Broken("engine start");
  static Template t = [] {
    const std::string base = fuzz::ScratchDir() + "/template";
    if (!fuzz::MakeTemplate(base)) fuzz::Broken("template fileblock");
    return Template{fuzz::ReadAll(base + ".DAT"), fuzz::ReadAll(base + ".IX")};
  }();
  return t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Template& t = Start();
  const std::string base = fuzz::ScratchDir() + "/fb";
  const std::array<std::string, 3> files = {base + ".DAT", base + ".IX", base + ".DIA"};
  fuzz::WriteAll(files[0], t.dat);
  fuzz::WriteAll(files[1], t.ix);
  fuzz::WriteAll(files[2], std::string_view(reinterpret_cast<const char*>(data), size));
  auto states = [&] {
    return std::array<fuzz::FileState, 3>{fuzz::StateOf(files[0]), fuzz::StateOf(files[1]),
                                          fuzz::StateOf(files[2])};
  };
  const auto given = states();

  isam::FileBlock* fb = nullptr;
  isam::OpenFileBlock(fb, base, false, false, true, false);
  if (!isam::IsamSuccess) {
    if (states() != given) fuzz::Broken("a failed open changed a file");
    return 0;
  }
  fuzz::Read(fb);
  isam::CloseFileBlock(fb);
  isam::CheckFileBlock(base, true);
  return 0;
}
