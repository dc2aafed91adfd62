// The two single-byte code pages of the system's files and texts, as tables of
// our own (no locale is consulted):
//  - Windows 1252: every text stored in records, settings and the catalog;
//  - DOS 850: the code page of texts that were written under DOS; eight
//    catalog texts still hold their Swedish letters in it.
// Texts inside the program are single-byte 1252 (Win1252String, base/win1252.h);
// UTF-8 is used only at the window and terminal boundary.
#pragma once

#include <string>
#include <string_view>

#include "base/win1252.h"

namespace platform {

char16_t Win1252ToUnicode(unsigned char b);
char16_t Dos850ToUnicode(unsigned char b);
// The byte that stands for `c`, or `fallback` when the code page has none.
char UnicodeToWin1252(char32_t c, char fallback = '?');
char UnicodeToDos850(char32_t c, char fallback = '?');

// UTF-8 decoding; a malformed byte reads as U+FFFD.
std::u32string DecodeUtf8(std::string_view s);
std::string EncodeUtf8(std::u32string_view s);

std::string Win1252ToUtf8(Win1252View s);
// A character 1252 has no byte for becomes `fallback`.
Win1252String Utf8ToWin1252(std::string_view utf8, char fallback = '?');
std::string Dos850ToUtf8(std::string_view s);

}  // namespace platform
