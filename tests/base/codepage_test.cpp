/*
 * Checks the platform maps between single bytes (Windows-1252, DOS 850) and Unicode, and the UTF-8
 * converters built on them. Listed cases pin single readings, and a sweep over all 256 bytes
 * proves both maps reversible. The UTF-8 cases cover Swedish text, malformed input and a character
 * beyond 16 bits.
 */
#include "base/codepage.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(CodePageTest, Windows1252ReadsLikeTheOriginalPlatform) {
  struct Case {
    unsigned char byte;
    char16_t unicode;
  } cases[] = {
      {0x41, u'A'},      {0x80, u'\u20AC'}, {0x81, u'\u0081'}, {0x8D, u'\u008D'},
      {0x8F, u'\u008F'}, {0x90, u'\u0090'}, {0x9D, u'\u009D'}, {0x84, u'\u201E'},
      {0x99, u'\u2122'}, {0xC5, u'\u00C5'}, {0xE5, u'\u00E5'}, {0xFF, u'\u00FF'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Win1252ToUnicode(c.byte), c.unicode) << int(c.byte);
    // The byte-returning side gives a char, which may be signed; casting to unsigned char keeps
    // bytes above 0x7F equal to c.byte.
    EXPECT_EQ(static_cast<unsigned char>(UnicodeToWin1252(c.unicode)), c.byte) << int(c.byte);
  }
  // Every byte survives the round trip through Unicode.
  for (int b = 0; b < 256; ++b) {
    auto byte = static_cast<unsigned char>(b);
    EXPECT_EQ(static_cast<unsigned char>(UnicodeToWin1252(Win1252ToUnicode(byte))), byte);
    EXPECT_EQ(static_cast<unsigned char>(UnicodeToDos850(Dos850ToUnicode(byte))), byte);
  }
  // A character outside the table becomes '?', not its low byte.
  EXPECT_EQ(UnicodeToWin1252(U'\u4E2D'), '?');
}

TEST(CodePageTest, Dos850SwedishLetters) {
  struct Case {
    unsigned char byte;
    char16_t unicode;
  } cases[] = {{143, u'\u00C5'}, {142, u'\u00C4'}, {153, u'\u00D6'}, {134, u'\u00E5'},
               {132, u'\u00E4'}, {148, u'\u00F6'}, {144, u'\u00C9'}, {130, u'\u00E9'},
               {154, u'\u00DC'}, {129, u'\u00FC'}, {146, u'\u00C6'}, {145, u'\u00E6'}};
  for (const Case& c : cases) EXPECT_EQ(Dos850ToUnicode(c.byte), c.unicode) << int(c.byte);
}

TEST(CodePageTest, Utf8Boundary) {
  EXPECT_EQ(Win1252ToUtf8("R\xE4ksm\xF6rg\xE5s \x80"_w1252),
            "R\xC3\xA4ksm\xC3\xB6rg\xC3\xA5s \xE2\x82\xAC");
  EXPECT_EQ(Utf8ToWin1252("R\xC3\xA4ksm\xC3\xB6rg\xC3\xA5s \xE2\x82\xAC").bytes(),
            "R\xE4ksm\xF6rg\xE5s \x80");
  // Malformed UTF-8 (a stray continuation byte, a cut sequence) never reads past the text.
  EXPECT_EQ(Utf8ToWin1252("a\x80"
                          "b\xC3")
                .bytes(),
            "a?b?");
  // A four-byte sequence decodes to one char32_t code point above U+FFFF, which no single char16_t
  // could hold.
  EXPECT_EQ(DecodeUtf8("\xF0\x9F\x98\x80"), U"\U0001F600");
  EXPECT_EQ(EncodeUtf8(U"\U0001F600\u00E5"), "\xF0\x9F\x98\x80\xC3\xA5");
  EXPECT_EQ(Dos850ToUtf8("\x86"), "\xC3\xA5");
}

}  // namespace
}  // namespace platform
