// Global memory blocks: the buffers that carry device modes and device names
// to the printer object. They are plain allocations here, kept behind the six
// small helpers of the original frame so that every caller names itself.
//
// Each helper takes the caller's label ("printerinit", "getdefdevmode", ...).
// When an operation fails it shows an information box (kind 201) made of the
// error code right-aligned in 4 characters, the operation's text
// (" globalalloc error ", " globallock error ", ...) and the label.
// Error codes: 6 an empty or unknown handle, 8 not enough memory, 158 an unlock
// of a block that is not locked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace config {

struct GlobalBlock;
using GlobalHandle = GlobalBlock*;

// Flags of a live block: its lock count in the low byte, and kBlockLive.
constexpr unsigned kBlockLive = 0x4000;

// A zero-filled block of n bytes; nullptr on failure.
GlobalHandle GlobalAllocBlock(std::size_t n, std::string_view label);
// The block's address (and one lock more); nullptr on failure.
std::uint8_t* GlobalLockBlock(GlobalHandle h, std::string_view label);
// One lock less; false on failure.
bool GlobalUnlockBlock(GlobalHandle h, std::string_view label);
// The block's size in bytes; 0 on failure.
std::size_t GlobalSizeBlock(GlobalHandle h, std::string_view label);
// The block's flags; 0 on failure.
unsigned GlobalFlagsBlock(GlobalHandle h, std::string_view label);
// Frees the block when its flags query answers a value other than 0, and
// then empties `h`.
void GlobalFreeBlock(GlobalHandle& h, std::string_view label);

// Live blocks, for tests that look for leaks.
std::size_t GlobalBlocksLive();

}  // namespace config
