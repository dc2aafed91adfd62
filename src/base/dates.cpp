/*
 * Builds the clock text and cuts dates and times out of it. UpdateClock reads the host's local
 * time once, then writes the fixed-position text NowText and the seconds since midnight NowSeconds
 * for the calling thread. DatePart reads only positions of NowText, so it reports the time of that
 * thread's last UpdateClock or NowSecs call, and before the first one it reads from an empty text.
 * SecsText formats a given number of seconds and does not touch the clock.
 */
#include "base/dates.h"

#include "base/text.h"
#include "platform/host.h"

namespace shell {

// Each name is eight characters wide, which puts the year at position 9 of the clock text, where
// DatePart expects it.
const std::array<const char*, 14> DayNames = {
    "S\xF6ndag  ", "M\xE5ndag  ", "Tisdag  ", "Onsdag  ", "Torsdag ", "Fredag  ", "L\xF6rdag  ",
    "S\xF6ndag  ", "M\xE5ndag  ", "Tisdag  ", "Onsdag  ", "Torsdag ", "Fredag  ", "L\xF6rdag  ",
};

thread_local std::string NowText;
thread_local std::int32_t NowSeconds = 0;

std::int32_t UpdateClock() {
  platform::LocalTime t = platform::host().Now();
  // A weekday outside 0..13 falls back to entry 0 instead of reading past the table.
  int weekday = t.weekday >= 0 && t.weekday <= 13 ? t.weekday : 0;
  NowText = std::string(DayNames[weekday]) + IntZero(t.year, 4) + "-" + IntZero(t.month, 2) + "-" +
            IntZero(t.day, 2) + " " + IntZero(t.hour, 2) + ":" + IntZero(t.minute, 2) + ":" +
            IntZero(t.second, 2);
  // Only a year wider than four digits, which IntZero does not cut, can lengthen the text; this
  // caps it at 29 characters.
  if (NowText.size() > 29) NowText.resize(29);
  // Seconds since midnight: 13:05:09 gives 46800 + 300 + 9 = 47109.
  NowSeconds = t.hour * 3600 + t.minute * 60 + t.second;
  return NowSeconds;
}

std::int32_t NowSecs() {
  UpdateClock();
  return NowSeconds;
}

namespace {

// Positions `from`..`to` (1-based, inclusive) of the clock text; positions the
// text does not reach read as nothing.
std::string Pos(int from, int to) {
  // The check keeps substr from throwing when `from` lies past the end; substr itself shortens a
  // range that runs past the end.
  if (from > static_cast<int>(NowText.size())) return std::string();
  return NowText.substr(from - 1, to - from + 1);
}

// Non-digits are skipped, so an empty or unreached range reads as 0.
int Number(int from, int to) {
  int n = 0;
  for (char c : Pos(from, to)) {
    if (c >= '0' && c <= '9') n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace

// `kind` picks a piece of NowText; every unlisted kind gives an empty text.
std::string DatePart(std::uint8_t kind) {
  switch (kind) {
    case 12:
      return Pos(9, 15);
    case 13:
      return Pos(11, 12) + Pos(14, 15) + Pos(17, 18);
    case 14:
      return NowText;
    case 17:
      return Pos(1, 8) + Pos(11, 12) + Pos(14, 15) + Pos(17, 18);
    case 18:
      return Pos(9, 13) + "00";
    case 19:
      return Pos(9, 18);
    case 20:
      return Pos(20, 21);
    case 21:
      return Pos(9, 27);
    case 22:
      return Pos(1, 8);
    case 23: {
      int year = Number(9, 12);
      // January gives 0 here and rolls back to December of the year before.
      int month = Number(14, 15) - 1;
      if (month < 1) {
        month = 12;
        --year;
      }
      return IntZero(year, 4) + "-" + IntZero(month, 2);
    }
    case 24:
      // The year before, with month 00.
      return IntZero(Number(9, 12) - 1, 4) + "-00";
    default:
      return std::string();
  }
}

std::string SecsText(std::uint8_t form, std::int32_t secs) {
  bool negative = secs < 0;
  // The magnitude is taken in 64 bits, so negating the lowest 32-bit value cannot overflow.
  std::int64_t a = secs < 0 ? -static_cast<std::int64_t>(secs) : secs;
  std::int64_t m = a / 60;
  std::int64_t s = a % 60;
  // d is the minute within the day and h its hour. For example, 3725 seconds give m 62, s 5, d 62
  // and h 1, so form 1 reads 01:02, form 6 reads 01:02:05 and form 3 reads 0062:05.
  std::int64_t d = m % 1440;
  std::int64_t h = d / 60;
  auto hm = [&] { return IntZero(h, 2) + ":" + IntZero(d % 60, 2); };
  auto secIf = [&] { return s != 0 ? ":" + IntZero(s, 2) : std::string(); };
  std::string out;
  switch (form) {
    case 0:
      // Unused form: the time of day only at midnight.
      out = d == 0 ? hm() : std::string();
      break;
    case 1:
      out = hm();
      break;
    case 2:
      out = IntZero(m, 6) + secIf();
      break;
    case 3:
      out = IntZero(m, 4) + secIf();
      break;
    case 4:
      out = IntZero(m, 3) + secIf();
      break;
    case 5:
    case 10:
      // Unused forms: days, hours, minutes and seconds; form 5 without
      // seconds falls back to the time of day.
      if (form == 5 && s == 0) {
        out = hm();
      } else {
        out = IntZero(m / 1440, 2) + ":" + IntZero(h, 2) + ":" + IntZero(d % 60, 2) + ":" +
              IntZero(s, 2);
      }
      break;
    case 6:
      out = hm() + secIf();
      break;
    case 7:
      out = IntZero(m, 6) + ":" + IntZero(s, 2);
      break;
    case 8:
      out = IntZero(m, 4) + ":" + IntZero(s, 2);
      break;
    case 9:
      out = IntZero(m, 3) + ":" + IntZero(s, 2);
      break;
    case 11:
      out = hm() + ":" + IntZero(s, 2);
      break;
    case 15:
      // Hours of the day as a decimal: 62 minutes give 1.03.
      out = RealZero2(static_cast<double>(d) / 60.0, 4);
      break;
    case 16:
      out = RealZero2(static_cast<double>(d) / 60.0, 5);
      break;
    default:
      break;
  }
  // The result is cut to ten characters before the sign is placed. A negative value then has '-'
  // in place of its first character, which keeps the width.
  if (out.size() > 10) out.resize(10);
  if (negative && !out.empty()) out[0] = '-';
  return out;
}

}  // namespace shell
