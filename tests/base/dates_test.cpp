#include "base/dates.h"

#include <gtest/gtest.h>

#include "support/recording_host.h"
#include "support/temp_home.h"

namespace shell {
namespace {

using test_support::At;

TEST(ClockTest, ClockTextLayoutAndSeconds) {
  test_support::RecordingHost host;
  host.now = At(2024, 4, 8, 1, 13, 5, 9);
  EXPECT_EQ(UpdateClock(), 13 * 3600 + 5 * 60 + 9);
  EXPECT_EQ(NowText, "M\xE5ndag  2024-04-08 13:05:09");
  EXPECT_EQ(NowText.size(), 27u);
  EXPECT_EQ(NowSeconds, 47109);

  host.now = At(2024, 4, 14, 7, 0, 0, 1);  // a Sunday
  EXPECT_EQ(NowSecs(), 1);
  EXPECT_EQ(NowText.substr(0, 8), "S\xF6ndag  ");
  // Both weekday numberings read the table.
  EXPECT_STREQ(DayNames[0], DayNames[7]);
}

TEST(DatePartTest, EveryKind) {
  test_support::RecordingHost host;
  host.now = At(2024, 4, 8, 1, 13, 5, 9);
  UpdateClock();
  struct Case {
    int kind;
    const char* text;
  } cases[] = {
      {12, "2024-04"},
      {13, "240408"},
      {14, "M\xE5ndag  2024-04-08 13:05:09"},
      {17, "M\xE5ndag  240408"},
      {18, "2024-00"},
      {19, "2024-04-08"},
      {20, "13"},
      {21, "2024-04-08 13:05:09"},
      {22, "M\xE5ndag  "},
      {23, "2024-03"},
      {24, "2023-00"},
      {0, ""},
      {11, ""},
      {25, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DatePart(static_cast<std::uint8_t>(c.kind)), c.text) << c.kind;

  // The previous month of January is December of the year before.
  host.now = At(2025, 1, 15, 3, 8, 0, 0);
  UpdateClock();
  EXPECT_EQ(DatePart(23), "2024-12");
  EXPECT_EQ(DatePart(24), "2024-00");
  // DatePart reads the clock as last refreshed, it does not refresh it.
  host.now = At(2030, 6, 1, 6, 8, 0, 0);
  EXPECT_EQ(DatePart(19), "2025-01-15");
}

TEST(SecsTextTest, EveryForm) {
  struct Case {
    int form;
    std::int32_t secs;
    const char* text;
  } cases[] = {
      {4, 75, "001:15"},
      {4, 120, "002"},
      {4, 86399, "1439:59"},
      {1, 5025, "01:23"},
      {6, 5025, "01:23:45"},
      {6, 3600, "01:00"},
      {11, 90000, "01:00:00"},
      {16, 5025, "01.38"},
      {15, 5025, "1.38"},
      {1, -75, "-0:01"},
      {2, 0, "000000"},
      {3, 0, "0000"},
      {4, 0, "000"},
      {2, 61, "000001:01"},
      {3, 61, "0001:01"},
      {7, 0, "000000:00"},
      {8, 61, "0001:01"},
      {9, 61, "001:01"},
      {11, 5025, "01:23:45"},
      {12, 5025, ""},
      {13, 1, ""},
      {14, 1, ""},
      {17, 1, ""},
      {255, 1, ""},
      {4, -75, "-01:15"},
      {12, -75, ""},
      // A number wider than its form keeps its digits; the text is cut to 10.
      {2, 2147483647, "35791394:0"},
      // Forms no caller uses: 0 shows the time of day only at whole days;
      // 5 and 10 show days, hours, minutes, seconds cut to 10 characters.
      {0, 0, "00:00"},
      {0, 60, ""},
      {5, 90061, "01:01:01:0"},
      {5, 90060, "01:01"},
      {10, 90060, "01:01:01:0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SecsText(static_cast<std::uint8_t>(c.form), c.secs), c.text)
        << "form " << c.form << " secs " << c.secs;
  }
}

}  // namespace
}  // namespace shell
