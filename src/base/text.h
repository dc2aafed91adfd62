// Text and number utilities shared by the whole system: Swedish case rules,
// the DOS-letter conversion, fixed-width number forms, the modulus-10 check,
// the error beep, the screen-cursor stack and the memory check.
//
// Texts are single-byte Windows-1252; where a routine reads or makes letters
// beyond ASCII it says so with Win1252String/Win1252View. The number forms
// are ASCII, the same bytes in every encoding, and stay `std::string`; "wide"
// texts are UTF-16 (`std::u16string`). Number forms are at
// most 32 characters. Reals round to the nearest, a half to the even neighbour,
// and always use a point as decimal separator.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/win1252.h"

namespace shell {

unsigned char SweUpCase(unsigned char c);
unsigned char SweLowCase(unsigned char c);
std::string SweUpperStr(std::string_view s);
std::string SweLowerStr(std::string_view s);

// Text written in the DOS code page and read as Windows text, back to Windows
// letters: unchanged unless it holds one of the twelve DOS-letter readings.
std::u16string DosToWin(std::u16string_view s);
// Whether a Windows-1252 text holds one of the six DOS-coded Swedish letters
// Å Ä Ö å ä ö (bytes 143, 142, 153, 134, 132, 148).
bool HasDosSwedishLetter(Win1252View win1252);
// DosToWin on a Windows-1252 text, answered as Windows-1252.
Win1252String DosToWin1252(Win1252View win1252);

std::string CharStr(char c, int n);
std::string PadRight(std::string_view s, char fill, int width);

// Fills the digits `digits` of a number to width `w` with `fill`, putting the
// minus sign of a negative number at the left end of the field.
std::string PadSign(std::string_view digits, char fill, int w, bool negative);
std::string IntZero(std::int64_t n, int w);
std::string IntRight(std::int64_t n, int w);
std::string RealZero0(double x, int w);
std::string RealRight2(double x, int w);
std::string RealZero2(double x, int w);

bool Mod10Ok(std::string_view s);

// The reading rule of the number dialog: leading blanks skipped, a sign, "$",
// "x" or "0x" for hexadecimal, stop at the first non-digit; no digits give 0.
// Only the first 5 characters take part.
std::int32_t ParseLong(std::string_view text);

void ErrBeep();

// The screen-cursor stack, 33 entries deep; a push beyond that is counted
// and its pop restores nothing.
constexpr int kCursorStackSize = 33;
void PushCursor();
void PopCursor();
int CursorStackDepth();

// Whether `size` bytes more can be had, keeping the low-water marks of free
// physical memory and free address space (0 = not yet set). The marks are
// the process's: a tool may check on several threads at once.
bool MemCheck(std::uint64_t size);
extern std::atomic<std::uint64_t> MemLowPhysical;
extern std::atomic<std::uint64_t> MemLowAddressSpace;

}  // namespace shell
