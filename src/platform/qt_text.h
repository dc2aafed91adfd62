// Text at the window boundary: records and settings hold Windows-1252 bytes,
// Qt holds Unicode.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace platform {

QString FromWin(std::string_view win1252);
std::string ToWin(const QString& s);
QString FromUtf8(std::string_view utf8);

}  // namespace platform
