// What the fileblock targets do with a fileblock that opened: every index
// walked with NextKey (as a register list walks it), found and searched by
// the keys the walk gave and by keys of their own, records read; in save mode
// also records and keys added and deleted, as the register windows do (each
// record with its keys in one journal cycle).
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_util.h"
#include "isam/access.h"
#include "isam/engine.h"

namespace fuzz {

// Keys of every kind the key order knows: ASCII, the Swedish letters, the
// 0x80..0x9F block that sorts by its UTF-16 values, an empty key, the longest.
inline const std::vector<std::string>& SampleKeys() {
  static const std::vector<std::string> keys = {
      "", "A", "0001", "\xC5sa", "\x80\x9F", "zzzzzzzzzzzzzzzzzzzzzzzzzzzzzz", "m\xF6te", "\xFF"};
  return keys;
}

// A walk of index k from its start; answers the entries seen (at most `limit`,
// so that the walk ends whatever the engine does). A walk that hands out more
// entries than the index holds breaks the engine's bound on a damaged tree.
inline std::vector<std::pair<std::int32_t, IsamKeyStr>> Walk(isam::FileBlock* fb, int k,
                                                             std::size_t limit) {
  std::vector<std::pair<std::int32_t, IsamKeyStr>> seen;
  isam::ClearKey(fb, k);
  std::int32_t ref = 0;
  IsamKeyStr key("");
  while (seen.size() < limit) {
    isam::NextKey(fb, k, ref, key);
    if (!isam::IsamSuccess) break;
    seen.emplace_back(ref, key);
  }
  if (std::int64_t(seen.size()) > fb->desc[k].KeysStored) {
    Broken("a walk handed out more entries than KeysStored");
  }
  return seen;
}

inline void Read(isam::FileBlock* fb) {
  const std::int32_t recLength = fb->desc[0].Length;
  if (recLength <= 0 || recLength > (1 << 20)) return;
  std::vector<unsigned char> rec(static_cast<std::size_t>(recLength));
  const std::int32_t last = isam::FileLen(fb) - 1;
  for (std::int32_t r : {1, 2, last, last + 1}) isam::GetRec(fb, r, rec.data());
  isam::UsedRecs(fb);

  for (int k = 1; k <= fb->NrOfKeys; ++k) {
    const std::size_t limit =
        std::size_t(std::clamp<std::int64_t>(fb->desc[k].KeysStored, 0, 4000)) + 2;
    auto seen = Walk(fb, k, limit);
    // Each entry found again by its key, and searched from just below it.
    for (std::size_t i = 0; i < seen.size(); i += 1 + seen.size() / 8) {
      std::int32_t ref = 0;
      isam::FindKey(fb, k, ref, seen[i].second.view());
      IsamKeyStr key = seen[i].second;
      isam::SearchKey(fb, k, ref, key);
      // The cursor goes on from what SearchKey left.
      isam::NextKey(fb, k, ref, key);
      if (isam::IsamSuccess && ref >= 1 && ref <= last) isam::GetRec(fb, ref, rec.data());
    }
    for (const std::string& s : SampleKeys()) {
      std::int32_t ref = 0;
      isam::FindKey(fb, k, ref, s);
      IsamKeyStr key(s);
      isam::SearchKey(fb, k, ref, key);
    }
  }
}

// Adds `count` zero records with one key each in every index (a record and
// its keys as one group), deletes one key of each index that a walk found,
// then takes the first new record out again with its keys (one group).
// Answers whether every step succeeded.
inline bool Change(isam::FileBlock* fb, int count, std::uint8_t salt) {
  const std::int32_t recLength = fb->desc[0].Length;
  if (recLength <= 0 || recLength > (1 << 20)) return false;
  std::vector<unsigned char> rec(static_cast<std::size_t>(recLength), 0);
  bool ok = true;
  std::vector<std::int32_t> added;
  std::vector<std::vector<std::string>> keys(fb->NrOfKeys + 1);
  for (int i = 0; i < count; ++i) {
    isam::JournalCycle cycle(fb);
    std::int32_t no = 0;
    isam::AddRec(fb, no, rec.data());
    if (!isam::IsamSuccess) {
      ok = false;
      continue;
    }
    added.push_back(no);
    for (int k = 1; k <= fb->NrOfKeys; ++k) {
      const auto& samples = SampleKeys();
      std::string key = samples[(i + k + salt) % samples.size()];
      key.resize(std::min<std::size_t>(key.size(), fb->desc[k].KeyLength));
      isam::AddKey(fb, k, no, key);
      keys[k].push_back(key);
      if (!isam::IsamSuccess && isam::IsamError != isam::kDuplicateKey) ok = false;
    }
    cycle.End();
    if (!isam::IsamSuccess && isam::IsamError != isam::kDuplicateKey) ok = false;
  }
  for (int k = 1; k <= fb->NrOfKeys; ++k) {
    auto seen = Walk(fb, k, 1 + salt % 4);
    if (seen.empty()) continue;
    isam::DeleteKey(fb, k, seen.back().first, seen.back().second.view());
    if (!isam::IsamSuccess && isam::IsamError != isam::kDeleteKeyNotFound) ok = false;
  }
  if (!added.empty()) {
    isam::JournalCycle cycle(fb);
    for (int k = 1; k <= fb->NrOfKeys; ++k) isam::DeleteKey(fb, k, added[0], keys[k][0]);
    isam::DeleteRec(fb, added[0]);
    cycle.End();
    if (!isam::IsamSuccess) ok = false;
  }
  return ok;
}

}  // namespace fuzz
