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
#include "base/win1252.h"

namespace shell {

// The form of a message: the hundreds of its kind.
inline constexpr std::int32_t kStatus = 0;      // no box: the text becomes MyMsg
inline constexpr std::int32_t kQuestion = 100;  // "??", Yes and No
inline constexpr std::int32_t kInfo = 200;      // "info", OK with the exclamation icon
inline constexpr std::int32_t kError = 300;     // "error", Abort, Retry and Ignore
// The text MsgNr shows: the last two digits of its kind.
inline constexpr std::int32_t kClearMsg = 0;      // MyMsg emptied
inline constexpr std::int32_t kOwnText = 1;       // MyMsg as the caller filled it (so every
                                                  // value not listed here)
inline constexpr std::int32_t kNoDataFiles = 7;   // text 324
inline constexpr std::int32_t kFilesOpen = 31;    // text 325
inline constexpr std::int32_t kFilesClosed = 33;  // text 326
inline constexpr std::int32_t kClearMsgToo = 34;  // MyMsg emptied
inline constexpr std::int32_t kPrintDone = 36;    // text 329
inline constexpr std::int32_t kNoDatabase = 39;   // text 330

using MyMsgStrng = ShortString<160>;
// The message of the operation last run, one per thread (the packing search
// writes it, and a tool may search on several threads at once).
extern thread_local MyMsgStrng MyMsg;
extern MyMsgStrng LastShownMsg;

// The catalog text of `nr`, at most 100 characters, never empty.
Win1252String msgtext(std::int32_t nr);

int MsgBox(std::int32_t kind, Win1252View text);
int MsgBoxNoConv(std::int32_t kind, Win1252View text);
bool MsgNr(std::int32_t kind);

// The status-line refresh rule: when MyMsg differs from LastShownMsg, copy it
// into LastShownMsg, put it into `shown` and answer true.
bool TakeStatusMsg(Win1252String* shown);

}  // namespace shell
