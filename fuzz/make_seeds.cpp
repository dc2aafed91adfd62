// bolviken-fuzz-seeds DIR: writes the seed inputs of the four fuzz targets
// into DIR/<target>/, made with the program's own engine, configuration and
// register code (so that the seeds are files the program itself writes):
//   isam_fileblock  fileblocks with and without indexes, with free chains, and
//                   one whose journal holds an operation cut by a power loss
//   isam_journal    journals of the template fileblock left holding by power
//                   losses at points of AddRec, DeleteRec, AddKey and DeleteKey,
//                   and of a register store and a register delete as one cycle
//   konfig_file     the configuration file a first start writes, and a short one
//   pack_search     cartons and a shipment whose outer carton is found or not
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "config/konfig.h"
#include "fuzz/fuzz_util.h"
#include "fuzz/template_fileblock.h"
#include "isam/access.h"
#include "isam/engine.h"
#include "isam/file_io.h"
#include "packing/records.h"

namespace fs = std::filesystem;

namespace {

std::string g_out;

void Put(const std::string& target, const std::string& name, const std::string& bytes) {
  fs::create_directories(g_out + "/" + target);
  fuzz::WriteAll(g_out + "/" + target + "/seed-" + name, bytes);
}

std::string Dword(std::uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = char(v >> (8 * i));
  return s;
}

// The fileblock target's input for the fileblock `base`.
std::string Container(const std::string& base, bool withJournal) {
  std::string dat = fuzz::ReadAll(base + ".DAT"), ix = fuzz::ReadAll(base + ".IX");
  std::string s = Dword(std::uint32_t(dat.size())) + Dword(std::uint32_t(ix.size()));
  s += char(withJournal ? 1 | (20 << 1) : 0);
  return s + dat + ix + (withJournal ? fuzz::ReadAll(base + ".DIA") : std::string());
}

void Restart() {
  isam::fault::SimulateRestart();
  isam::fault::SkipRealSync(true);
  isam::InitIsam(0, 200);
}

bool Open(isam::FileBlock*& fb, const std::string& base) {
  isam::OpenFileBlock(fb, base, false, false, true, false);
  return isam::IsamSuccess;
}

void FileblockSeeds(const std::string& work) {
  const std::string base = work + "/small";
  isam::KeyDescriptions kd{};
  kd[1].KeyLength = 4;
  kd[2].KeyLength = 30;
  kd[2].AllowDuplicates = 1;
  isam::MakeFileBlock(base, 24, 2, kd);
  isam::FileBlock* fb = nullptr;
  if (!Open(fb, base)) return;
  unsigned char rec[24] = {};
  for (int i = 1; i <= 150; ++i) {
    std::int32_t no = 0;
    isam::AddRec(fb, no, rec);
    char k1[8];
    std::snprintf(k1, sizeof k1, "%04d", i * 37 % 10000);
    isam::AddKey(fb, 1, no, k1);
    isam::AddKey(fb, 2, no, std::string(1 + i % 29, char('a' + i % 26)));
  }
  for (int i = 1; i <= 150; i += 9) {
    char k1[8];
    std::snprintf(k1, sizeof k1, "%04d", i * 37 % 10000);
    isam::DeleteKey(fb, 1, i, k1);
    isam::DeleteKey(fb, 2, i, std::string(1 + i % 29, char('a' + i % 26)));
    isam::DeleteRec(fb, i);
  }
  isam::CloseFileBlock(fb);
  Put("isam_fileblock", "two-indexes", Container(base, true));
  Put("isam_fileblock", "no-journal", Container(base, false));

  // The same fileblock with a key insertion cut by a power loss.
  isam::fault::PowerLossAt(3, isam::fault::Loss::kKeepWritten);
  if (Open(fb, base)) {
    std::int32_t no = 0;
    isam::AddRec(fb, no, rec);
    isam::AddKey(fb, 1, 200, "zz");
  }
  Restart();
  Put("isam_fileblock", "held-journal", Container(base, true));

  const std::string plain = work + "/plain";
  isam::MakeFileBlock(plain, 30, 0, kd);
  if (Open(fb, plain)) {
    unsigned char r[30] = {};
    for (int i = 0; i < 4; ++i) {
      std::int32_t no = 0;
      isam::AddRec(fb, no, r);
    }
    isam::DeleteRec(fb, 2);
    isam::CloseFileBlock(fb);
  }
  Put("isam_fileblock", "no-index", Container(plain, true));
}

void JournalSeeds(const std::string& work) {
  const std::string base = work + "/template";
  if (!fuzz::MakeTemplate(base)) return;
  const std::string dat = fuzz::ReadAll(base + ".DAT"), ix = fuzz::ReadAll(base + ".IX");
  struct Op {
    const char* name;
    int point;
  };
  // Power losses late in each operation, when the journal holds its images.
  for (Op op : {Op{"addrec", 2}, Op{"deleterec", 2}, Op{"addkey-split", 6}, Op{"deletekey", 4},
                Op{"store-group", 2}, Op{"delete-group", 2}}) {
    fuzz::WriteAll(base + ".DAT", dat);
    fuzz::WriteAll(base + ".IX", ix);
    fuzz::WriteAll(base + ".DIA", std::string(1, '\0'));
    isam::FileBlock* fb = nullptr;
    if (!Open(fb, base)) return;
    isam::fault::PowerLossAt(op.point, isam::fault::Loss::kKeepWritten);
    unsigned char rec[40] = {};
    std::int32_t no = 0;
    if (op.name == std::string("addrec")) isam::AddRec(fb, no, rec);
    if (op.name == std::string("deleterec")) isam::DeleteRec(fb, 7);
    if (op.name == std::string("addkey-split")) {
      for (int i = 0; i < 40 && !isam::fault::Crashed(); ++i)
        isam::AddKey(fb, 1, 3, "0" + std::to_string(10000 + i));
    }
    if (op.name == std::string("deletekey")) isam::DeleteKey(fb, 1, 2, fuzz::TemplateKey1(1));
    if (op.name == std::string("store-group")) {
      isam::JournalCycle cycle(fb);
      isam::AddRec(fb, no, rec);
      isam::PutRec(fb, no, rec);
      isam::AddKey(fb, 1, no, "A00001");
      isam::AddKey(fb, 2, no, "grupp1");
    }
    if (op.name == std::string("delete-group")) {
      isam::JournalCycle cycle(fb);
      isam::DeleteKey(fb, 1, 2, fuzz::TemplateKey1(1));
      isam::DeleteKey(fb, 2, 2, fuzz::TemplateKey2(1));
      isam::DeleteRec(fb, 2);
    }
    Restart();
    Put("isam_journal", op.name, fuzz::ReadAll(base + ".DIA"));
  }
  Put("isam_journal", "clean", std::string(1, '\0'));
}

void KonfigSeeds(const std::string& work) {
  ::setenv("HOME", work.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (work + "/config").c_str(), 1);
  ::setenv("XDG_DOCUMENTS_DIR", (work + "/docs").c_str(), 1);
  config::ProgramIdent = "BolvikenW6";
  const auto cwd = fs::current_path();
  config::KonfigInit(config::kPackProgram, true);
  config::KonfigExit();
  fs::current_path(cwd);
  const std::string file = fuzz::ReadAll(work + "/config/BolvikenW6/BolvikenW6.P64");
  Put("konfig_file", "first-start", file);
  Put("konfig_file", "short", file.substr(0, 60352));
}

void PackSeeds() {
  struct Carton {
    const char* name;
    int l, w, h;
  };
  auto carton = [](const Carton& c) {
    packing::PaketRec p;
    std::memset(&p, 0, sizeof p);
    p.pnamn = c.name;
    p.box.len = c.l;
    p.box.width = c.w;
    p.box.height = c.h;
    packing::DeriveBox(p.box);
    return std::string(reinterpret_cast<const char*>(&p), sizeof p);
  };
  auto shipment = [](std::initializer_list<std::pair<int, int>> items) {
    packing::SkickaRec s;
    std::memset(&s, 0, sizeof s);
    s.Date = "2024-05-01";
    s.adr[0] = "Anna Svensson";
    int e = 0;
    for (auto [rec, count] : items) s.pakets[e++] = {rec, count};
    return std::string(reinterpret_cast<const char*>(&s), sizeof s);
  };
  const Carton small{"liten", 10, 10, 10}, mid{"mellan", 30, 20, 20}, big{"stor", 60, 40, 40};
  Put("pack_search", "found",
      std::string(1, 2) + carton(small) + carton(mid) + carton(big) + shipment({{1, 6}}));
  Put("pack_search", "not-found",
      std::string(1, 1) + carton(small) + carton(mid) + shipment({{2, 3}, {1, 1}}));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 2;
  }
  g_out = argv[1];
  static fuzz::QuietHost host;
  platform::SetHost(&host);
  const std::string work = fuzz::ScratchDir();
  Restart();
  FileblockSeeds(work);
  JournalSeeds(work);
  KonfigSeeds(work);
  PackSeeds();
  isam::ExitIsam();
  return 0;
}
