/*
 * Converts text between the two single-byte code pages, Unicode code points and UTF-8. Each code
 * page is a 128-entry table of its upper half. Lookup reads a byte through that table, and
 * FromUnicode scans the table for a code point. AppendUtf8 and DecodeUtf8 handle the UTF-8 side.
 * Win1252ToUtf8 and Dos850ToUtf8 map byte by byte and append UTF-8, while Utf8ToWin1252 decodes
 * its whole input first and then maps each code point. Nothing is shared between calls but the
 * constant tables.
 */
#include "base/codepage.h"

#include <array>

namespace platform {

namespace {

// Upper halves (bytes 128..255) of the two code pages. Bytes below 128 are ASCII
// in both. The five bytes that 1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90,
// 0x9D) read as the C1 controls of the same value, as the Windows API reads them.
// clang-format off
constexpr std::array<char16_t, 128> kWin1252 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF,
    0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7,
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF,
    0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7,
    0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF,
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7,
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF,
    0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7,
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF,
};

// Indexed the same way as kWin1252: entry i holds the character of byte i + 128.
constexpr std::array<char16_t, 128> kDos850 = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,
};
// clang-format on

char16_t Lookup(const std::array<char16_t, 128>& table, unsigned char b) {
  return b < 128 ? static_cast<char16_t>(b) : table[b - 128];
}

// Code points below 128 pass unchanged. Otherwise a linear scan runs over all 128 entries, and the
// first equal entry gives its index + 128, so a code point found at index 4 comes back as byte
// 132. A code point in no entry, including U+FFFD, yields fallback.
char FromUnicode(const std::array<char16_t, 128>& table, char32_t c, char fallback) {
  if (c < 128) return static_cast<char>(c);
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (table[i] == c) return static_cast<char>(i + 128);
  }
  return fallback;
}

// Writes c as one to four UTF-8 bytes, the branch chosen by its magnitude; for U+20AC the
// three-byte branch gives 0xE2 0x82 0xAC.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

char16_t Win1252ToUnicode(unsigned char b) {
  return Lookup(kWin1252, b);
}
char16_t Dos850ToUnicode(unsigned char b) {
  return Lookup(kDos850, b);
}

char UnicodeToWin1252(char32_t c, char fallback) {
  return FromUnicode(kWin1252, c, fallback);
}
char UnicodeToDos850(char32_t c, char fallback) {
  return FromUnicode(kDos850, c, fallback);
}

std::u32string DecodeUtf8(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    // The sequence length comes from the lead byte's high bits: 110xxxxx has one continuation
    // byte, 1110xxxx two and 11110xxx three; a bare continuation byte or any other lead gets -1.
    int extra = b < 0x80           ? 0
                : (b >> 5) == 0x6  ? 1
                : (b >> 4) == 0xE  ? 2
                : (b >> 3) == 0x1E ? 3
                                   : -1;
    // All continuation bytes must fit before the end: with one byte left after it, a lead needing
    // two continuations is refused here.
    if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size()) {
      // A stray or truncated byte stands for itself as a replacement character.
      out += U'\uFFFD';
      ++i;
      continue;
    }
    // The mask keeps only the lead's payload bits; for 0xC3 0xA5 that is 0x03, and the loop then
    // gives (0x03 << 6) | 0x25 = U+00E5.
    char32_t c = extra == 0 ? b : b & (0x3F >> extra);
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      unsigned char cont = static_cast<unsigned char>(s[i + k]);
      if ((cont & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      c = (c << 6) | (cont & 0x3F);
    }
    // Only the lead byte is consumed, so the byte that broke the sequence is read again as a lead
    // of its own.
    if (!ok) {
      out += U'\uFFFD';
      ++i;
      continue;
    }
    out += c;
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

std::string EncodeUtf8(std::u32string_view s) {
  std::string out;
  // The reserve is only a lower bound; each non-ASCII character adds two to four bytes.
  out.reserve(s.size());
  for (char32_t c : s) AppendUtf8(out, c);
  return out;
}

std::string Win1252ToUtf8(Win1252View s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s.bytes()) AppendUtf8(out, Win1252ToUnicode(static_cast<unsigned char>(c)));
  return out;
}

// A malformed byte decodes to U+FFFD, which the 1252 table has no entry for, so it comes out as
// fallback.
Win1252String Utf8ToWin1252(std::string_view utf8, char fallback) {
  std::string out;
  for (char32_t c : DecodeUtf8(utf8)) out += UnicodeToWin1252(c, fallback);
  return Win1252String(std::move(out));
}

std::string Dos850ToUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) AppendUtf8(out, Dos850ToUnicode(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace platform
