/*
 * Keeps zero-filled heap blocks behind opaque handles and records each one in a process-wide set,
 * so every helper can refuse a handle it did not hand out. GlobalAllocBlock adds a block to the
 * set, lock and unlock move its lock count up and down, and GlobalFreeBlock takes it out of the
 * set and deletes it. Every refusal goes through Report as an information box.
 */
#include "config/ememory.h"

#include <memory>
#include <new>
#include <string>
#include <unordered_set>

#include "base/messages.h"
#include "base/text.h"

namespace config {

// size keeps the requested n, so a block asked for with 0 bytes reports size 0 even though one
// byte is allocated.
struct GlobalBlock {
  std::unique_ptr<std::uint8_t[]> bytes;
  std::size_t size = 0;
  unsigned locks = 0;
};

namespace {

constexpr int kInvalidHandle = 6;
constexpr int kNotEnoughMemory = 8;
constexpr int kNotLocked = 158;

// Every live block, so that an unknown handle is refused instead of followed.
std::unordered_set<GlobalBlock*>& Live() {
  static std::unordered_set<GlobalBlock*> live;
  return live;
}

void Report(int code, const char* what, std::string_view label) {
  // Example: code 6, label "printerinit" gives "   6 globallock error printerinit".
  shell::MsgBox(shell::kInfo, Win1252String(shell::IntRight(code, 4) + what + std::string(label)));
}

bool Known(GlobalHandle h) {
  return h != nullptr && Live().count(h) != 0;
}

}  // namespace

GlobalHandle GlobalAllocBlock(std::size_t n, std::string_view label) {
  auto* b = new (std::nothrow) GlobalBlock;
  if (b != nullptr) {
    // A request for 0 bytes still allocates one byte, so the block always has an address; the
    // trailing () zero-fills the bytes.
    b->bytes.reset(new (std::nothrow) std::uint8_t[n == 0 ? 1 : n]());
    if (!b->bytes) {
      delete b;
      b = nullptr;
    }
  }
  if (b == nullptr) {
    Report(kNotEnoughMemory, " globalalloc error ", label);
    return nullptr;
  }
  b->size = n;
  Live().insert(b);
  return b;
}

std::uint8_t* GlobalLockBlock(GlobalHandle h, std::string_view label) {
  if (!Known(h)) {
    Report(kInvalidHandle, " globallock error ", label);
    return nullptr;
  }
  ++h->locks;
  return h->bytes.get();
}

bool GlobalUnlockBlock(GlobalHandle h, std::string_view label) {
  if (!Known(h)) {
    Report(kInvalidHandle, " globalunlock error ", label);
    return false;
  }
  if (h->locks == 0) {
    Report(kNotLocked, " globalunlock error ", label);
    return false;
  }
  --h->locks;
  return true;
}

std::size_t GlobalSizeBlock(GlobalHandle h, std::string_view label) {
  if (!Known(h)) {
    Report(kInvalidHandle, " globalsize error ", label);
    return 0;
  }
  return h->size;
}

unsigned GlobalFlagsBlock(GlobalHandle h, std::string_view label) {
  if (!Known(h)) {
    Report(kInvalidHandle, " globalflags error ", label);
    return 0;
  }
  // Example: a block locked twice answers 0x4002. A live block never answers 0, because kBlockLive
  // is always set.
  return kBlockLive | (h->locks & 0xFF);
}

void GlobalFreeBlock(GlobalHandle& h, std::string_view label) {
  if (h == nullptr) return;
  // An unknown handle is reported by the flags query and left alone; a live block answers at least
  // kBlockLive, so it is freed whatever its lock count.
  if (GlobalFlagsBlock(h, label) == 0) return;
  Live().erase(h);
  delete h;
  h = nullptr;
}

std::size_t GlobalBlocksLive() {
  return Live().size();
}

}  // namespace config
