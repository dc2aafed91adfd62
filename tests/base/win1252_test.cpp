#include "base/win1252.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <type_traits>

#include "base/codepage.h"
#include "base/messages.h"
#include "base/short_string.h"

namespace {

// The encodings are kept apart by the compiler: UTF-8 (or any unmarked bytes)
// handed where Windows-1252 is expected does not compile, nor the reverse.
static_assert(!std::is_convertible_v<std::string, Win1252View>);
static_assert(!std::is_convertible_v<std::string_view, Win1252View>);
static_assert(!std::is_convertible_v<const char*, Win1252View>);
static_assert(!std::is_convertible_v<std::string, Win1252String>);
static_assert(!std::is_convertible_v<const char*, Win1252String>);
static_assert(!std::is_convertible_v<Win1252String, std::string>);
static_assert(!std::is_convertible_v<Win1252String, std::string_view>);
static_assert(!std::is_convertible_v<Win1252View, std::string_view>);
// A record field is 1252 by definition and passes as it is.
static_assert(std::is_convertible_v<ShortString<30>, Win1252View>);
static_assert(std::is_convertible_v<Win1252String, Win1252View>);

template <class T>
concept ShownAsUtf8 = requires(T text) {
  platform::Win1252ToUtf8(text);
};
template <class T>
concept ShownInABox = requires(T text) {
  shell::MsgBox(shell::kInfo, text);
};
template <class T>
concept TakesTheStatus = requires(T* text) {
  shell::TakeStatusMsg(text);
};

static_assert(!ShownAsUtf8<std::string>);
static_assert(ShownAsUtf8<ShortString<30>>);
static_assert(ShownAsUtf8<Win1252String>);
static_assert(!ShownInABox<std::string>);
static_assert(!ShownInABox<const char*>);
static_assert(ShownInABox<Win1252String>);
static_assert(!TakesTheStatus<std::string>);
// What the UTF-8 side reads in comes back typed, never as a plain string.
static_assert(std::is_same_v<decltype(platform::Utf8ToWin1252("")), Win1252String>);
static_assert(std::is_same_v<decltype(shell::msgtext(0)), Win1252String>);

TEST(Win1252Test, FixedFieldEndsAtItsFirstNulOrItsSize) {
  const char terminated[8] = {'L', 'a', 'g', 'e', 'r', '\0', 'x', 'y'};
  const char full[4] = {'\xC5', 'r', 'e', '\xE5'};
  const char empty[3] = {};
  EXPECT_EQ(Win1252View::Field(terminated).bytes(), "Lager");
  EXPECT_EQ(Win1252View::Field(full).bytes(), "\xC5re\xE5");
  EXPECT_TRUE(Win1252View::Field(empty).empty());
}

TEST(Win1252Test, ShortStringsTakeAndGiveTypedText) {
  ShortString<5> field{};
  field = "\xC5ker"_w1252 + " ut"_w1252;  // cut to the field, as any text
  EXPECT_EQ(field.view(), "\xC5ker ");
  const Win1252String copy(field);
  EXPECT_EQ(copy.bytes(), "\xC5ker ");
  EXPECT_EQ(platform::Win1252ToUtf8(field), "\xC3\x85ker ");
}

}  // namespace
