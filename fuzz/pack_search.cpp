// Fuzz target: packing records read from the registers, through the search.
//
// Input: one byte n (1 + n mod 8 cartons), that many carton records
// (PaketRec, 352 bytes each, as stored), then one shipment record
// (SkickaRec, 8680 bytes; a shorter input is padded with zero bytes). The
// records are stored byte for byte into a new carton file and shipment file
// of the program's own registers; the shipment is then read back through the
// shipment file's select operation and its outer carton searched among the
// cartons read through the carton file's, as the shipment dialog does it.
// Names, counts, record numbers and dimensions come in at their extremes.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>

#include "config/konfig.h"
#include "fuzz/fuzz_util.h"
#include "isam/access.h"
#include "isam/file_io.h"
#include "packing/records.h"
#include "packing/search.h"
#include "registers/pack_files.h"

namespace {

bool Start() {
  static fuzz::QuietHost host;
  platform::SetHost(&host);
  isam::fault::SkipRealSync(true);
  const std::string dir = fuzz::ScratchDir() + "/data";
  std::filesystem::create_directories(dir);
  std::memset(config::Global.datadir, 0, sizeof config::Global.datadir);
  std::memcpy(config::Global.datadir, dir.data(), dir.size());
  registers::PackKeys = isam::KeyDescriptions{};
  registers::PackKeys[1].KeyLength = 4;
  return isam::InitBtree();
}

template <typename Rec>
Rec FromBytes(std::string_view bytes) {
  Rec r;
  std::memset(&r, 0, sizeof r);
  std::memcpy(&r, bytes.data(), std::min(bytes.size(), sizeof r));
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool started = Start();
  if (!started) fuzz::Broken("engine start");
  fuzz::Input in(data, size);
  const int cartons = 1 + in.Byte() % 8;

  // New registers for every input.
  for (const char* file :
       {"paket.DAT", "paket.IX", "paket.DIA", "skicka.DAT", "skicka.IX", "skicka.DIA"}) {
    std::remove(registers::PackFileName(file).c_str());
  }
  registers::OpenPackFiles(true);
  if (!registers::FilesOpen || registers::SkickaFB == nullptr) fuzz::Broken("register files");

  for (int i = 0; i < cartons; ++i) {
    auto p = FromBytes<packing::PaketRec>(in.Bytes(sizeof(packing::PaketRec)));
    std::int32_t no = 0;
    isam::AddRec(registers::PaketFB, no, &p);
    isam::AddKey(registers::PaketFB, 1, no, p.Lnr.view());
  }
  auto s = FromBytes<packing::SkickaRec>(in.Rest());
  std::int32_t rc = 0;
  isam::AddRec(registers::SkickaFB, rc, &s);

  bool exists = false, fileEnd = false;
  registers::SkickaFixt(isam::RcRtn, "", rc, exists, fileEnd);
  if (exists) {
    static auto grid = std::make_unique<packing::PackGrid>();
    registers::PaketFileSelect select;
    packing::NullSearchUi ui;
    packing::SearchOuterCarton(select, ui, *grid);
  }
  registers::ClosePackFiles();
  return 0;
}
