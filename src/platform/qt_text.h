// Text at the window boundary: records and settings hold Windows-1252 bytes,
// Qt holds Unicode.
#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "base/win1252.h"

namespace platform {

QString FromWin(Win1252View win1252);
// A character 1252 has no byte for becomes '?'.
Win1252String ToWin(const QString& s);
QString FromUtf8(std::string_view utf8);

}  // namespace platform
