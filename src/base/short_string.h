// ShortString<N>: the length-prefixed single-byte text of the system's records
// and settings.
//
//   offset 0      length byte L (0..N)
//   offset 1..N   characters, Windows code page 1252; bytes past L are not significant
//
// sizeof(ShortString<N>) == N + 1 and alignment 1, so it sits in stored records
// byte for byte. A text longer than N is cut to N when assigned. A damaged
// length byte (> N) reads as N characters: nothing reads past the field.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

#include "base/win1252.h"

template <std::size_t N>
struct ShortString {
  static_assert(N >= 1 && N <= 255, "a short string holds 1 to 255 characters");
  static constexpr std::size_t kCapacity = N;

  // No member initialisers: the type stays trivial, so records holding it can
  // be cleared and copied byte for byte. `ShortString<N> s{}` is empty.
  std::uint8_t len;
  char data[N];

  ShortString() = default;
  // A text made from scratch has no stale bytes after its characters.
  ShortString(std::string_view s) : len(0), data{} { assign(s); }     // NOLINT: implicit
  ShortString(Win1252View s) : len(0), data{} { assign(s.bytes()); }  // NOLINT: implicit
  ShortString& operator=(std::string_view s) {
    assign(s);
    return *this;
  }
  ShortString& operator=(Win1252View s) {
    assign(s.bytes());
    return *this;
  }
  // Between fields of other sizes: cut to N like any text.
  template <std::size_t M>
  ShortString& operator=(const ShortString<M>& s) {
    assign(s.view());
    return *this;
  }

  // Like the original's string assignment, only the length and the first L
  // characters are written; the bytes after them keep what they held.
  void assign(std::string_view s) {
    std::size_t n = std::min(s.size(), N);
    len = static_cast<std::uint8_t>(n);
    if (n > 0) std::memcpy(data, s.data(), n);
  }
  std::size_t size() const { return std::min<std::size_t>(len, N); }
  bool empty() const { return size() == 0; }
  std::string_view view() const { return {data, size()}; }
  std::string str() const { return std::string(view()); }
  operator std::string_view() const { return view(); }  // NOLINT

  friend bool operator==(const ShortString& a, const ShortString& b) {
    return a.view() == b.view();
  }
  friend bool operator==(const ShortString& a, std::string_view b) { return a.view() == b; }
};

// An index key text of at most 30 characters.
using IsamKeyStr = ShortString<30>;
static_assert(sizeof(IsamKeyStr) == 31 && alignof(IsamKeyStr) == 1);
static_assert(std::is_trivial_v<IsamKeyStr>);
