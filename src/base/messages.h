// The message catalog, the shared status message and the message boxes.
//
// A message kind is 0..25599: kind / 100 chooses the form (0 status message in
// MyMsg, 1 question "??" Yes/No, 2 information "info" OK, 3 error "error"
// Abort/Retry/Ignore, others "error" OK); kind % 100 chooses, for MsgNr, a
// catalog text. Texts are Windows-1252; eight catalog texts keep their Swedish
// letters in the DOS code page and are converted when shown.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/short_string.h"

namespace shell {

using MyMsgStrng = ShortString<160>;
extern MyMsgStrng MyMsg;
extern MyMsgStrng LastShownMsg;

// The catalog text of `nr`, at most 100 characters, never empty.
std::string msgtext(std::int32_t nr);

int MsgBox(std::int32_t kind, std::string_view text);
int MsgBoxNoConv(std::int32_t kind, std::string_view text);
bool MsgNr(std::int32_t kind);

// The status-line refresh rule: when MyMsg differs from LastShownMsg, copy it
// into LastShownMsg, put it into `shown` and answer true.
bool TakeStatusMsg(std::string* shown);

}  // namespace shell
