// The clock text and date utilities.
//
// NowText (27 characters, 1-based positions):
//   1-8 weekday name padded to 8 | 9-12 year | 13 "-" | 14-15 month | 16 "-"
//   17-18 day | 19 " " | 20-21 hour | 22 ":" | 23-24 minute | 25 ":" | 26-27 second
// Texts are Windows-1252.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace shell {

// The clock as last read (UpdateClock), one per thread: the program reads it
// on its main thread, and a tool may time searches on several at once.
extern thread_local std::string NowText;
extern thread_local std::int32_t NowSeconds;
// Indexed 0..13: Sunday to Saturday twice, so both weekday numberings
// (0 = Sunday, and 1 = Monday .. 7 = Sunday) read it.
extern const std::array<const char*, 14> DayNames;

std::int32_t UpdateClock();
std::int32_t NowSecs();
std::string DatePart(std::uint8_t kind);
std::string SecsText(std::uint8_t form, std::int32_t secs);

}  // namespace shell
