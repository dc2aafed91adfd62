// Win1252String and Win1252View: text in the Windows code page 1252, the
// encoding of every record, setting, catalog text and engine message.
//
// Inside the program three encodings travel as bytes: Windows-1252 (records,
// settings, the catalog, the engine), UTF-8 (Qt, the terminal, file names) and
// UTF-8 escapes toward the host. These types keep the first apart from the
// others: a std::string, std::string_view or const char* never becomes 1252
// text by itself, so UTF-8 handed where 1252 is expected (or the reverse) does
// not compile. Raw bytes become 1252 text only by an explicit construction or
// the `_w1252` literal; conversion happens at the window and tool boundary
// (platform::FromWin, platform::ToWin, platform::Win1252ToUtf8,
// platform::Utf8ToWin1252).
//
// A ShortString field of a record is 1252 by definition and converts to
// Win1252View without ceremony. Digits, signs and other ASCII are the same
// bytes in both encodings; the number forms of base/text.h stay std::string.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

template <std::size_t N>
struct ShortString;

class Win1252String;

// A non-owning view of Windows-1252 bytes.
class Win1252View {
 public:
  static constexpr std::size_t npos = std::string_view::npos;

  constexpr Win1252View() = default;
  constexpr explicit Win1252View(std::string_view bytes) : bytes_(bytes) {}
  template <std::size_t N>
  constexpr Win1252View(const ShortString<N>& s) : bytes_(s.view()) {}  // NOLINT: 1252 field
  Win1252View(const Win1252String& s);                                  // NOLINT: same encoding

  // A fixed char field of a record, up to its first NUL.
  template <std::size_t N>
  static Win1252View Field(const char (&field)[N]) {
    std::size_t n = 0;
    while (n < N && field[n] != '\0') ++n;
    return Win1252View(std::string_view(field, n));
  }

  constexpr std::string_view bytes() const { return bytes_; }
  constexpr std::size_t size() const { return bytes_.size(); }
  constexpr bool empty() const { return bytes_.empty(); }
  constexpr Win1252View substr(std::size_t pos, std::size_t n = npos) const {
    return Win1252View(bytes_.substr(pos, n));
  }
  constexpr std::size_t find(std::string_view what, std::size_t pos = 0) const {
    return bytes_.find(what, pos);
  }

  friend constexpr bool operator==(Win1252View a, Win1252View b) { return a.bytes_ == b.bytes_; }

 private:
  std::string_view bytes_;
};

// Owned Windows-1252 bytes.
class Win1252String {
 public:
  static constexpr std::size_t npos = std::string::npos;

  Win1252String() = default;
  explicit Win1252String(std::string bytes) : bytes_(std::move(bytes)) {}
  Win1252String(Win1252View v) : bytes_(v.bytes()) {}  // NOLINT: same encoding

  const std::string& bytes() const& { return bytes_; }
  std::string& bytes() & { return bytes_; }
  std::string bytes() && { return std::move(bytes_); }
  Win1252View view() const { return Win1252View(std::string_view(bytes_)); }
  std::size_t size() const { return bytes_.size(); }
  bool empty() const { return bytes_.empty(); }
  void resize(std::size_t n) { bytes_.resize(n); }
  Win1252String substr(std::size_t pos, std::size_t n = npos) const {
    return Win1252String(bytes_.substr(pos, n));
  }
  std::size_t find(std::string_view what, std::size_t pos = 0) const {
    return bytes_.find(what, pos);
  }

  Win1252String& operator+=(Win1252View v) {
    bytes_ += v.bytes();
    return *this;
  }
  friend bool operator==(const Win1252String& a, const Win1252String& b) {
    return a.bytes_ == b.bytes_;
  }
  friend bool operator==(const Win1252String& a, Win1252View b) { return a.view() == b; }

 private:
  std::string bytes_;
};

inline Win1252View::Win1252View(const Win1252String& s) : bytes_(s.bytes()) {}

inline Win1252String operator+(Win1252String a, Win1252View b) {
  a += b;
  return a;
}
inline Win1252String operator+(Win1252View a, Win1252View b) {
  return Win1252String(a) += b;
}

// "Kan ej finna"_w1252: a literal whose bytes are Windows-1252 (Swedish letters
// written as \xE4, \xF6, \xE5 ...).
inline Win1252String operator""_w1252(const char* s, std::size_t n) {
  return Win1252String(std::string(s, n));
}
