/*
 * Text helpers for Windows-1252 strings, plus the small process-wide state kept beside them. They
 * cover Swedish-aware case mapping, repair of DOS code page letters read as Windows-1252, padded
 * number formatting, a check-digit test, a short number parser, a saved-cursor stack and a memory
 * check that keeps low-water marks. The number formatters share one path: digits of the magnitude
 * first, then PadSign fills to the width and puts the sign in front, then Cut limits the result to
 * 32 characters.
 */
#include "base/text.h"

#include <charconv>
#include <cmath>

#include "base/codepage.h"
#include "platform/host.h"

namespace shell {

// The lowest free physical memory and free address space left over after a successful MemCheck; 0
// means no check has recorded a value yet.
std::atomic<std::uint64_t> MemLowPhysical{0};
std::atomic<std::uint64_t> MemLowAddressSpace{0};

namespace {

constexpr std::size_t kNumberWidth = 32;

// The count keeps growing past the stack size so that pushes and pops stay paired; only the first
// kCursorStackSize cursors are stored.
int g_cursor_count = 0;
int g_cursor_stack[kCursorStackSize] = {};

// The Windows readings of the twelve DOS letters Å Ä Ö å ä ö É é Ü ü Æ æ.
constexpr char16_t kDosLetterReadings[] = {0x008F, 0x017D, 0x2122, 0x2020, 0x201E, 0x201D,
                                           0x0090, 0x201A, 0x0161, 0x0081, 0x2019, 0x2018};

std::string Cut(std::string s, std::size_t n) {
  if (s.size() > n) s.resize(n);
  return s;
}

// Decimal digits of |x| with `decimals` decimals, rounded to the nearest and a
// half to even on the exact binary value, always with a point.
std::string FixedDigits(double x, int decimals) {
  // A fixed-format finite double with two decimals needs a few hundred characters at most, so 400
  // is enough; a failed conversion gives "0".
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::fixed, decimals);
  if (r.ec != std::errc()) return "0";
  return std::string(buf, r.ptr);
}

std::string FormatNumber(std::string digits, char fill, int w, bool negative) {
  return Cut(PadSign(digits, fill, w, negative), kNumberWidth);
}

}  // namespace

// Plain letters step down by 32. Accented a, e, i, o, u and y lose their marks, so 232 becomes
// 'E'. The listed letters keep them: 228 becomes 196.
unsigned char SweUpCase(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
  switch (c) {
    case 224:
    case 225:
    case 226:
      return 'A';
    case 232:
    case 234:
    case 235:
      return 'E';
    case 236:
    case 237:
    case 238:
    case 239:
      return 'I';
    case 242:
    case 243:
    case 244:
      return 'O';
    case 249:
    case 250:
    case 251:
      return 'U';
    case 255:
      return 'Y';
    // ä å æ ç é ñ ö ü keep their marks as capitals.
    case 228:
    case 229:
    case 230:
    case 231:
    case 233:
    case 241:
    case 246:
    case 252:
      return static_cast<unsigned char>(c - 32);
    default:
      return c;
  }
}

// Only A..Z and the eight marked capitals that SweUpCase produces are lowered; every other capital
// stays as it is.
unsigned char SweLowCase(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
  switch (c) {
    case 196:  // Ä
    case 197:  // Å
    case 198:  // Æ
    case 199:  // Ç
    case 201:  // É
    case 209:  // Ñ
    case 214:  // Ö
    case 220:  // Ü
      return static_cast<unsigned char>(c + 32);
    default:
      return c;
  }
}

std::string SweUpperStr(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(SweUpCase(static_cast<unsigned char>(c)));
  return out;
}

std::string SweLowerStr(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(SweLowCase(static_cast<unsigned char>(c)));
  return out;
}

// The text comes back unchanged unless it holds at least one of the twelve readings. Otherwise
// every character is turned back into its Windows-1252 byte and read in code page 850, and only
// the first 1024 characters are kept.
std::u16string DosToWin(std::u16string_view s) {
  bool dos = false;
  for (char16_t c : s) {
    for (char16_t d : kDosLetterReadings) dos = dos || c == d;
  }
  if (!dos) return std::u16string(s);
  std::u16string out;
  std::size_t n = std::min<std::size_t>(s.size(), 1024);
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    auto byte = static_cast<unsigned char>(platform::UnicodeToWin1252(s[i]));
    out += platform::Dos850ToUnicode(byte);
  }
  return out;
}

// Looks for six byte values only; any one of them is enough to start the conversion.
bool HasDosSwedishLetter(Win1252View win1252) {
  for (char c : win1252.bytes()) {
    switch (static_cast<unsigned char>(c)) {
      case 143:
      case 142:
      case 153:
      case 134:
      case 132:
      case 148:
        return true;
      default:
        break;
    }
  }
  return false;
}

// Widens each byte through Windows-1252, repairs the text with DosToWin, then narrows it back to
// one byte per character.
Win1252String DosToWin1252(Win1252View win1252) {
  std::u16string wide;
  wide.reserve(win1252.size());
  for (char c : win1252.bytes()) wide += platform::Win1252ToUnicode(static_cast<unsigned char>(c));
  std::string out;
  for (char16_t c : DosToWin(wide)) out += platform::UnicodeToWin1252(c);
  return Win1252String(std::move(out));
}

std::string CharStr(char c, int n) {
  return n <= 0 ? std::string() : std::string(n, c);
}

// Pads only up to 255 characters; a longer text is never cut.
std::string PadRight(std::string_view s, char fill, int width) {
  std::string out(s);
  if (width > 255) width = 255;
  if (static_cast<int>(out.size()) < width) out.append(width - out.size(), fill);
  return out;
}

// The sign takes the first pad position, so -42 at width 5 with '0' gives -0042. With no room to
// pad, '-' is prepended and the result grows.
std::string PadSign(std::string_view digits, char fill, int w, bool negative) {
  int k = w - static_cast<int>(digits.size());
  std::string pad = CharStr(fill, k);
  if (negative) {
    if (!pad.empty()) {
      pad[0] = '-';
    } else {
      pad = "-";
    }
  }
  return pad + std::string(digits);
}

std::string IntZero(std::int64_t n, int w) {
  // The magnitude is taken unsigned, so the lowest int64 value negates without overflow.
  // IntZero(-7, 3) gives -07.
  std::uint64_t mag = n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
  return FormatNumber(std::to_string(mag), '0', w, n < 0);
}

std::string IntRight(std::int64_t n, int w) {
  std::uint64_t mag = n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
  return FormatNumber(std::to_string(mag), ' ', w, n < 0);
}

std::string RealZero0(double x, int w) {
  // Rounding works on |x| and the sign comes from x; RealZero2(1.5, 6) gives 001.50.
  return FormatNumber(FixedDigits(x, 0), '0', w, x < 0);
}
std::string RealRight2(double x, int w) {
  return FormatNumber(FixedDigits(x, 2), ' ', w, x < 0);
}
std::string RealZero2(double x, int w) {
  return FormatNumber(FixedDigits(x, 2), '0', w, x < 0);
}

// Weights alternate 1 and 2 from the rightmost digit, a product above 9 loses 9, and non-digits
// are skipped. For "18", 8 + 2 = 10, which passes.
bool Mod10Ok(std::string_view s) {
  int sum = 0;
  int weight = 1;
  for (auto it = s.rbegin(); it != s.rend(); ++it) {
    if (*it < '0' || *it > '9') continue;
    int p = (*it - '0') * weight;
    sum += p > 9 ? p - 9 : p;
    weight = 3 - weight;
  }
  return sum % 10 == 0;
}

// Reads only the first five characters: leading spaces, a sign, then hex after $, x or 0x, or
// decimal otherwise. It stops at the first other character, so "$1F" gives 31, "  12345" gives 123
// and an empty text gives 0.
std::int32_t ParseLong(std::string_view text) {
  text = text.substr(0, 5);
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int base = 10;
  if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
    base = 16;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    int d = c >= '0' && c <= '9'                 ? c - '0'
            : base == 16 && c >= 'a' && c <= 'f' ? c - 'a' + 10
            : base == 16 && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
    if (d < 0) break;
    value = value * base + d;  // five characters cannot leave 64 bits
  }
  return static_cast<std::int32_t>(negative ? -value : value);
}

void ErrBeep() {
  platform::host().Tone(440, 100);
}

void PushCursor() {
  if (g_cursor_count < kCursorStackSize) g_cursor_stack[g_cursor_count] = platform::host().Cursor();
  ++g_cursor_count;
}

// Popping an empty stack does nothing; at a depth above the stack size, a pop only counts down.
void PopCursor() {
  if (g_cursor_count <= 0) return;
  --g_cursor_count;
  if (g_cursor_count < kCursorStackSize) platform::host().SetCursor(g_cursor_stack[g_cursor_count]);
}

int CursorStackDepth() {
  return g_cursor_count;
}

namespace {

// mark := v when the mark is not yet set (0) or higher.
void LowerMark(std::atomic<std::uint64_t>& mark, std::uint64_t v) {
  // compare_exchange_weak reloads `was` on failure, so the loop retries until the new value is
  // stored or the mark is already set at or below v.
  std::uint64_t was = mark.load(std::memory_order_relaxed);
  while ((was == 0 || was > v) && !mark.compare_exchange_weak(was, v, std::memory_order_relaxed)) {
  }
}

}  // namespace

// Fails unless the address space keeps 2048 bytes beyond `size`, and a failure leaves the marks
// alone. On success it records what would remain: size 1000 with 600 bytes of free physical memory
// records 0.
bool MemCheck(std::uint64_t size) {
  platform::MemoryStatus m = platform::host().Memory();
  if (m.free_address_space < size + 2048) return false;
  // Physical memory may be short of `size`; the mark then records 0.
  std::uint64_t f = m.free_physical > size ? m.free_physical - size : 0;
  LowerMark(MemLowPhysical, f);
  LowerMark(MemLowAddressSpace, m.free_address_space - size);
  return true;
}

}  // namespace shell
