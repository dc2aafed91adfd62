#include "base/text.h"

#include <gtest/gtest.h>

#include "support/recording_host.h"

namespace shell {
namespace {

constexpr char kAe[] = "\xE4";  // ä in Windows-1252

TEST(CaseTest, SwedishUpperAndLowerRules) {
  struct Case {
    const char* in;
    const char* upper;
    const char* lower;
  } cases[] = {
      {"abcxyz", "ABCXYZ", "abcxyz"},
      // å ä ö é keep their marks; è ü ÿ ñ ç as listed.
      {"\xE5\xE4\xF6\xE9\xE8\xFC\xFF\xF1\xE7",
       "\xC5\xC4\xD6\xC9"
       "E\xDCY\xD1\xC7",
       "\xE5\xE4\xF6\xE9\xE8\xFC\xFF\xF1\xE7"},
      // ã õ ø ý þ ð are not upper-cased.
      {"\xE3\xF5\xF8\xFD\xFE\xF0", "\xE3\xF5\xF8\xFD\xFE\xF0", "\xE3\xF5\xF8\xFD\xFE\xF0"},
      // Accented capitals stay as they are when lower-cased.
      {"\xC5\xC4\xD6\xC9\xC0\xC8", "\xC5\xC4\xD6\xC9\xC0\xC8", "\xE5\xE4\xF6\xE9\xC0\xC8"},
      {"\xE0\xE1\xE2\xEA\xEB\xEC\xED\xEE\xEF\xF2\xF3\xF4\xF9\xFA\xFB", "AAAEEIIIIOOOUUU",
       "\xE0\xE1\xE2\xEA\xEB\xEC\xED\xEE\xEF\xF2\xF3\xF4\xF9\xFA\xFB"},
      {"{|}~@[", "{|}~@[", "{|}~@["},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SweUpperStr(c.in), c.upper) << c.in;
    EXPECT_EQ(SweLowerStr(c.in), c.lower) << c.in;
  }
}

TEST(DosToWinTest, ConvertsOnlyTextsHoldingDosLetters) {
  // "på" written in DOS: byte 134 reads as U+2020 in Windows.
  EXPECT_EQ(DosToWin(u"p\u2020"), u"p\u00E5");
  // The twelve readings become the twelve letters.
  EXPECT_EQ(DosToWin(u"\u008F\u017D\u2122\u2020\u201E\u201D\u0090\u201A\u0161\u0081\u2019\u2018"),
            u"\u00C5\u00C4\u00D6\u00E5\u00E4\u00F6\u00C9\u00E9\u00DC\u00FC\u00C6\u00E6");
  // Other DOS bytes are converted along in a DOS text...
  EXPECT_EQ(DosToWin(u"\u2020\u00A0"), u"\u00E5\u00E1");
  // ...but a text without one of the twelve stays as it is.
  EXPECT_EQ(DosToWin(u"\u00A0abc\u00E5"), u"\u00A0abc\u00E5");
  // Only the first 1024 characters of a DOS text are kept.
  std::u16string longText(2000, u'a');
  longText[0] = u'\u2020';
  EXPECT_EQ(DosToWin(longText).size(), 1024u);
  // Windows-1252 convenience: byte 132 (DOS ä) becomes ä.
  EXPECT_EQ(DosToWin1252("v\x84g"_w1252).bytes(), std::string("v") + kAe + "g");
  EXPECT_TRUE(HasDosSwedishLetter("v\x84g"_w1252));
  EXPECT_FALSE(HasDosSwedishLetter(Win1252String(std::string("v") + kAe + "g")));
}

TEST(PadTest, CharStrAndPadRight) {
  EXPECT_EQ(CharStr('x', 3), "xxx");
  EXPECT_EQ(CharStr('x', 0), "");
  EXPECT_EQ(CharStr('x', -2), "");
  EXPECT_EQ(PadRight("ab", '.', 5), "ab...");
  EXPECT_EQ(PadRight("abcdef", '.', 3), "abcdef");
  EXPECT_EQ(PadRight("", ' ', 0), "");
  EXPECT_EQ(PadRight("a", '-', 300).size(), 255u);
}

TEST(NumberFormTest, IntegerForms) {
  struct Case {
    std::int64_t n;
    int w;
    const char* zero;
    const char* right;
  } cases[] = {
      {5, 3, "005", "  5"},
      {-5, 3, "-05", "- 5"},
      {-5, 1, "-5", "-5"},
      {-7, 4, "-007", "-  7"},
      {1234, 2, "1234", "1234"},
      {0, 0, "0", "0"},
      {0, 2, "00", " 0"},
      {-2147483648LL, 0, "-2147483648", "-2147483648"},
      // Cut to 32 characters: the first 32 of the padded field are kept.
      {7, 40, "00000000000000000000000000000000", "                                "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IntZero(c.n, c.w), c.zero) << c.n << "," << c.w;
    EXPECT_EQ(IntRight(c.n, c.w), c.right) << c.n << "," << c.w;
  }
}

TEST(NumberFormTest, RealFormsRoundHalfToEvenWithAPoint) {
  struct Case {
    double x;
    int w;
    const char* zero0;
    const char* right2;
    const char* zero2;
  } cases[] = {
      {3.14159, 8, "00000003", "    3.14", "00003.14"},
      {2.5, 0, "2", "2.50", "2.50"},    // half to even: 2
      {3.5, 0, "4", "3.50", "3.50"},    // half to even: 4
      {0.125, 0, "0", "0.12", "0.12"},  // exact half at two decimals goes to even
      {0.375, 0, "0", "0.38", "0.38"},
      {-1.5, 4, "-002", "-1.50", "-1.50"},
      {-0.004, 6, "-00000", "- 0.00", "-00.00"},
      {6.0, 4, "0006", "6.00", "6.00"},
      {1e40, 0, "10000000000000000303786028427003", "10000000000000000303786028427003",
       "10000000000000000303786028427003"},  // cut to 32 characters
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RealZero0(c.x, c.w), c.zero0) << c.x;
    EXPECT_EQ(RealRight2(c.x, c.w), c.right2) << c.x;
    EXPECT_EQ(RealZero2(c.x, c.w), c.zero2) << c.x;
  }
}

TEST(Mod10Test, LuhnOverDigitsOnly) {
  struct Case {
    const char* text;
    bool ok;
  } cases[] = {
      {"5555-5551", true},
      {"5555-5552", false},
      {"", true},
      {"abc-", true},
      {"0", true},
      {"18", true},
      {"91", true},
      {"4992739871", false},
      {"49927398716", true},
      {" 4 9 9 2 7 3 9 8 7 1 6 ", true},
  };
  for (const Case& c : cases) EXPECT_EQ(Mod10Ok(c.text), c.ok) << c.text;
}

TEST(ParseLongTest, NumberDialogReadingRule) {
  struct Case {
    const char* text;
    std::int32_t value;
  } cases[] = {
      {"12a", 12},      {"-3", -3},        {"", 0},      {"   7", 7},   {"+42", 42},
      {"$1F", 31},      {"x10", 16},       {"0x1f", 31}, {"0XFF", 255}, {"abc", 0},
      {"99999", 99999}, {"123456", 12345},  // only five characters are read
      {"-", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseLong(c.text), c.value) << c.text;
}

TEST(BeepTest, ErrBeepIsA440HzTenthOfASecond) {
  test_support::RecordingHost host;
  ErrBeep();
  ASSERT_EQ(host.tones.size(), 1u);
  EXPECT_EQ(host.tones[0], std::make_pair(440, 100));
}

TEST(CursorStackTest, RestoresInOrderAndCountsBeyondCapacity) {
  test_support::RecordingHost host;
  host.cursor = 7;
  PushCursor();
  host.SetCursor(platform::kCursorWait);
  PopCursor();
  EXPECT_EQ(host.cursor, 7);

  // 40 pushes: the last 7 store nothing and their pops restore nothing.
  for (int i = 0; i < 40; ++i) {
    host.cursor = i;
    PushCursor();
  }
  EXPECT_EQ(CursorStackDepth(), 40);
  host.cursor = 99;
  for (int i = 0; i < 7; ++i) PopCursor();
  EXPECT_EQ(host.cursor, 99);
  PopCursor();
  EXPECT_EQ(host.cursor, 32);
  while (CursorStackDepth() > 0) PopCursor();
  EXPECT_EQ(host.cursor, 0);
  PopCursor();  // an unmatched pop does nothing
  EXPECT_EQ(CursorStackDepth(), 0);
}

TEST(MemCheckTest, RefusesWithoutRoomAndKeepsLowWaterMarks) {
  test_support::RecordingHost host;
  MemLowPhysical = 0;
  MemLowAddressSpace = 0;
  platform::MemoryStatus m;
  m.free_physical = 100000;
  m.free_address_space = 50000;
  host.memory = m;

  EXPECT_FALSE(MemCheck(48000));  // 48000 + 2048 > 50000
  EXPECT_EQ(MemLowPhysical.load(), 0u);
  EXPECT_TRUE(MemCheck(40000));
  EXPECT_EQ(MemLowPhysical.load(), 60000u);
  EXPECT_EQ(MemLowAddressSpace.load(), 10000u);
  EXPECT_TRUE(MemCheck(1000));  // more left over: the marks stay
  EXPECT_EQ(MemLowPhysical.load(), 60000u);
  EXPECT_EQ(MemLowAddressSpace.load(), 10000u);
  EXPECT_TRUE(MemCheck(45000));
  EXPECT_EQ(MemLowPhysical.load(), 55000u);
  EXPECT_EQ(MemLowAddressSpace.load(), 5000u);
}

}  // namespace
}  // namespace shell
