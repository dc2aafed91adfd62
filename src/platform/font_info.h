// A canvas font as the system describes it: character set, colour, height,
// face name, pitch and style. The height is the one size that counts; the
// point size is derived from it at 96 pixels per inch:
//   height < 0: character height of -height pixels (points = -height x 72 / 96)
//   height > 0: cell height (character plus internal leading) of height pixels
//   height = 0: the platform's default size
// Setting a point size p stores height = -p x 96 / 72 (a negative p asks for a
// cell height), both rounded half away from zero like the platform's MulDiv.
// Texts are Windows-1252. No Qt here: the configuration file format uses it.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>

namespace platform {

// a x b / c rounded half away from zero; -1 when c is 0 or the result does not
// fit 32 bits, as the platform's MulDiv answers. Never -2^31, so the result can
// always be negated (a stored font size of any value gives a height).
inline std::int32_t MulDiv(std::int32_t a, std::int32_t b, std::int32_t c) {
  if (c == 0) return -1;
  std::int64_t p = static_cast<std::int64_t>(a) * b;
  bool neg = (p < 0) != (c < 0);
  // |p| <= 2^62 and |c| <= 2^31: the rounding sum fits an unsigned 64-bit value.
  std::uint64_t ap = p < 0 ? 0 - static_cast<std::uint64_t>(p) : static_cast<std::uint64_t>(p);
  std::uint64_t ac = c < 0 ? 0 - static_cast<std::uint64_t>(static_cast<std::int64_t>(c))
                           : static_cast<std::uint64_t>(c);
  std::uint64_t q = (ap * 2 + ac) / (2 * ac);
  if (q > static_cast<std::uint64_t>(INT32_MAX)) return -1;
  return neg ? -static_cast<std::int32_t>(q) : static_cast<std::int32_t>(q);
}

struct FontSpec {
  static constexpr std::int32_t kPixelsPerInch = 96;
  static constexpr std::uint8_t kStyleBold = 1;
  static constexpr std::uint8_t kStyleItalic = 2;
  static constexpr std::uint8_t kStyleUnderline = 4;
  static constexpr std::uint8_t kStyleStrikeOut = 8;

  std::uint8_t charset = 1;  // the platform's default character set
  std::int32_t color = 0;    // 0x00BBGGRR
  std::int32_t height = -13;
  std::string name = "Arial";
  std::uint8_t pitch = 0;  // 0 default, 1 variable, 2 fixed
  std::uint8_t style = 0;

  std::int32_t Size() const { return -MulDiv(height, 72, kPixelsPerInch); }
  void SetSize(std::int32_t points) { height = -MulDiv(points, kPixelsPerInch, 72); }

  friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

}  // namespace platform
