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

// a x b / c rounded half away from zero; 0 when c is 0.
inline std::int32_t MulDiv(std::int32_t a, std::int32_t b, std::int32_t c) {
  if (c == 0) return 0;
  std::int64_t p = static_cast<std::int64_t>(a) * b;
  bool neg = (p < 0) != (c < 0);
  std::int64_t q =
      (std::llabs(p) * 2 + std::llabs(c)) / (2 * std::llabs(static_cast<std::int64_t>(c)));
  return static_cast<std::int32_t>(neg ? -q : q);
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
