// Fuzz target: a whole fileblock from bytes.
//
// Input: dword n1, dword n2, one flag byte, then n1 bytes of the data file
// (DAT), n2 bytes of the index file (IX) and the rest as the journal (DIA);
// without flag bit 0 there is no journal file. (Lengths past the end of the
// input take what is left.)
//
// The fileblock is checked, opened read-only and read, then opened in save
// mode (replaying a journal that holds entries), read, changed and closed.
// Beyond memory errors, hangs and leaks the target stops on:
//  - a read-only open, or any failed open, that changed one of the three files;
//  - a fileblock the checker calls sound (with a clean journal) that the
//    engine's own operations leave damaged;
//  - a NextKey walk that hands out more entries than the index's KeysStored.
#include <array>
#include <cstdint>

#include "fuzz/fileblock_ops.h"
#include "fuzz/fuzz_util.h"
#include "isam/checker.h"
#include "isam/engine.h"
#include "isam/file_io.h"

namespace {

bool Start() {
  static fuzz::QuietHost host;
  platform::SetHost(&host);
  isam::fault::SkipRealSync(true);
  return isam::InitIsam(0, 200) > 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool started = Start();
  if (!started) fuzz::Broken("engine start");
  fuzz::Input in(data, size);
  const std::uint32_t n1 = in.U32(), n2 = in.U32();
  const std::uint8_t flags = in.Byte();
  const std::string_view dat = in.Bytes(n1), ix = in.Bytes(n2), dia = in.Rest();

  const std::string base = fuzz::ScratchDir() + "/fb";
  const std::array<std::string, 3> files = {base + ".DAT", base + ".IX", base + ".DIA"};
  fuzz::WriteAll(files[0], dat);
  fuzz::WriteAll(files[1], ix);
  if (flags & 1)
    fuzz::WriteAll(files[2], dia);
  else
    std::remove(files[2].c_str());
  auto states = [&] {
    return std::array<fuzz::FileState, 3>{fuzz::StateOf(files[0]), fuzz::StateOf(files[1]),
                                          fuzz::StateOf(files[2])};
  };
  const auto given = states();

  const isam::CheckReport check = isam::CheckFileBlock(base, true);
  const bool cleanJournal = !given[2].exists || given[2].bytes.size() == 1;

  isam::FileBlock* fb = nullptr;
  isam::OpenFileBlock(fb, base, true, false, false, false);
  if (isam::IsamSuccess) {
    fuzz::Read(fb);
    isam::CloseFileBlock(fb);
  }
  if (states() != given) fuzz::Broken("a read-only open changed a file");

  isam::OpenFileBlock(fb, base, false, false, true, false);
  if (!isam::IsamSuccess) {
    if (states() != given) fuzz::Broken("a failed open changed a file");
    return 0;
  }
  fuzz::Read(fb);
  const bool changed = fuzz::Change(fb, 1 + (flags >> 1) % 70, flags);
  fuzz::Read(fb);
  isam::CloseFileBlock(fb);
  if (check.sound() && cleanJournal && changed && !isam::CheckFileBlock(base).sound()) {
    fuzz::Broken("the engine's operations damaged a sound fileblock");
  }
  return 0;
}
