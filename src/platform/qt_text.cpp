/*
 * Converts text between Windows-1252 byte strings and Qt's Unicode strings, one character at a
 * time.
 */
#include "platform/qt_text.h"

#include <QList>

#include "base/codepage.h"

namespace platform {

QString FromWin(Win1252View win1252) {
  QString out;
  out.reserve(static_cast<qsizetype>(win1252.size()));
  for (char c : win1252.bytes()) out += QChar(Win1252ToUnicode(static_cast<unsigned char>(c)));
  return out;
}

Win1252String ToWin(const QString& s) {
  std::string out;
  out.reserve(static_cast<std::size_t>(s.size()));
  // The string is walked as UCS-4, so a character outside the Basic Multilingual Plane counts as
  // one character and gives one byte, not two.
  for (char32_t c : s.toUcs4()) out += UnicodeToWin1252(c);
  return Win1252String(std::move(out));
}

QString FromUtf8(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace platform
