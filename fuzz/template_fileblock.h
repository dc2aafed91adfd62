// The sound fileblock that the journal target replays fuzzed journals onto,
// built the same way by the target and by the seed maker: two indexes (key
// length 6 without duplicates, key length 10 with), two levels of pages in
// each, and free chains of records and pages.
#pragma once

#include <string>

#include "isam/engine.h"

namespace fuzz {

inline isam::KeyDescriptions TemplateKeys() {
  isam::KeyDescriptions kd{};
  kd[1].KeyLength = 6;
  kd[2].KeyLength = 10;
  kd[2].AllowDuplicates = 1;
  return kd;
}

inline std::string TemplateKey1(int i) {
  std::string s = std::to_string(100000 + i * 7919 % 100000);
  return s.substr(s.size() - 6);
}
inline std::string TemplateKey2(int i) {
  return "grupp" + std::to_string(i % 13);
}

// Makes the template fileblock `base` (replacing any); answers success.
inline bool MakeTemplate(const std::string& base) {
  isam::MakeFileBlock(base, 40, 2, TemplateKeys());
  if (!isam::IsamSuccess) return false;
  isam::FileBlock* fb = nullptr;
  isam::OpenFileBlock(fb, base, false, false, true, false);
  if (!isam::IsamSuccess) return false;
  unsigned char rec[40] = {};
  bool ok = true;
  constexpr int kRecords = 800;
  for (int i = 0; i < kRecords && ok; ++i) {
    std::int32_t no = 0;
    isam::AddRec(fb, no, rec);
    ok = isam::IsamSuccess;
    if (ok) isam::AddKey(fb, 1, no, TemplateKey1(i));
    if (ok) isam::AddKey(fb, 2, no, TemplateKey2(i));
    ok = ok && isam::IsamSuccess;
  }
  // Every fifth record deleted with its keys: free slots and, after the
  // merges, free pages.
  for (int i = 0; i < kRecords && ok; i += 5) {
    isam::DeleteKey(fb, 1, i + 1, TemplateKey1(i));
    isam::DeleteKey(fb, 2, i + 1, TemplateKey2(i));
    isam::DeleteRec(fb, i + 1);
    ok = isam::IsamSuccess;
  }
  isam::CloseFileBlock(fb);
  return ok && isam::IsamSuccess;
}

}  // namespace fuzz
