// isam::Error: the engine's error numbers, each named once. IsamError holds
// one of them after a failed operation; the message catalog's engine section
// gives their texts under the same names.
//
// The numbers are shared with the files, the message catalog and the users'
// reports of earlier installations and never change. Several numbers have a
// catalog text and no path of this system that produces them; they are named
// after their text so that the catalog writes each number once. This header
// depends on nothing, so that the catalog can use it without the engine.
#pragma once

#include <cstdint>

namespace isam {

enum Error : std::int32_t {
  // Operating-system failures of the file primitives, mapped by class.
  kPathNotFound = 9900,
  kTooManyOpenFiles = 9901,
  kDirectoryFull = 9902,  // catalog only
  kFileNotFound = 9903,
  kInvalidHandle = 9904,
  kReadTooLong = 9905,   // catalog only
  kWriteTooLong = 9906,  // catalog only
  kInvalidAccessCode = 9908,

  // Start, page buffers and undone operations.
  kTooFewBuffers = 10000,    // fewer than 8 page buffers could be had
  kAddRecUndone = 10001,     // the journal undid a failed AddRec
  kDeleteRecUndone = 10002,  // ... a failed DeleteRec
  kAddKeyUndone = 10003,     // ... a failed AddKey
  kDeleteKeyUndone = 10004,  // ... a failed DeleteKey

  // Making and opening fileblocks.
  // The index file cannot be opened, or the data file carries the update mark.
  kIndexOpenFailed = 10010,
  // Damage that no run of the engine writes, found where it is read: a data or
  // key header whose counts or links contradict each other or the file's
  // length (found at open) ...
  kDamagedHeader = 10011,
  // ... and an index page or tree shape that no B-tree has: a page number
  // outside the index, an item count above PageKeys, an inner page without
  // items, a tree deeper than MaxHeight.
  kDamagedPage = 10012,
  kRecLengthTooSmall = 10020,
  kOpenNoMemory = 10030,
  kMakeNoMemoryUnused = 10040,  // catalog only; MakeFileBlock reports kMakeNoMemory
  kMakeTooManyKeys = 10050,
  kMakeKeyLength = 10055,  // key length 0 or above 30
  kOpenTooManyKeys = 10060,
  kReadOnlyChange = 10065,  // a changing operation on a read-only fileblock
  kShortRead = 10070,
  kShortWrite = 10075,
  kCloseNotOpen = 10080,
  kMakeNoMemory = 10090,
  kOpenListNoMemory = 10100,
  kBadPageLength = 10120,  // key header: PageLength not whole items, or too short for row 0
  kBadKeyLength = 10121,   // key header: a key length outside 1..30
  kBadPageKeys = 10122,    // key header: PageKeys outside 2..62
  kKeyTooLong = 10125,     // key longer than the index's key length
  kPutRecZero = 10130,
  kRecordOutOfRange = 10135,
  kGeneralFailure = 10140,  // any other operating-system failure
  kBadOpeningMode = 10150,  // catalog only
  kCloseFailed = 10160,     // a step of CloseFileBlock failed
  kIndexOutOfRange = 10164,

  // Parameter checks of the catalog's key operations (catalog only).
  kUsedKeysParameter = 10168,
  kSearchKeyAndRefParameter = 10169,
  // The catalog's text for this number is FindKeyAndRef's parameter check;
  // the engine reports a damaged record or page free chain with it.
  kDamagedFreeChain = 10170,
  kClearKeyParameter = 10171,
  kNextKeyParameter = 10172,
  kPrevKeyParameter = 10173,
  kFindKeyParameter = 10174,
  kSearchKeyParameter = 10175,
  kKeyExistsParameter = 10176,
  kNextDiffKeyParameter = 10177,
  kAddKeyParameter = 10178,
  kDeleteKeyParameter = 10179,

  kRecoveryFailed = 10180,           // the replay of the journal failed
  kExtendHandlesDosVersion = 10190,  // catalog only
  kExtendHandlesNoMemory = 10191,    // catalog only
  kExtendHandlesFailed = 10192,      // raising the file-handle limit failed
  kPutRecZeroUnused = 10193,         // catalog only; PutRec reports kPutRecZero
  kUndeleteNotDeleted = 10194,       // catalog only

  // Searches and walks that find nothing (class "not found": 10200..10299).
  kKeyNotFound = 10200,
  kRecordLocked = 10205,  // catalog only
  kNoKeyAtOrAbove = 10210,
  kDeleteKeyNotFound = 10220,
  kDuplicateKey = 10230,
  kNextDiffKeyNotFound = 10240,  // catalog only
  kPrevDiffKeyNotFound = 10245,  // catalog only
  kNoNextKey = 10250,
  kNextKeySequence = 10255,        // catalog only
  kNoPrevKey = 10260,              // catalog only
  kPrevKeySequence = 10265,        // catalog only
  kFindKeyAndRefNotFound = 10270,  // catalog only

  // Lock mode and lock service.
  kBadLockMode = 10310,
  kLockStopFailed = 10315,
  kCloseUnlockFailed = 10322,    // catalog only
  kLockFileBlockFailed = 10330,  // catalog only

  // Rebuilding and reorganising a register's files.
  kRebuildFileMissing = 10400,
  kRebuildNoMemory = 10401,       // catalog only
  kRebuildRecordTooLong = 10402,  // catalog only
  kReorgFileMissing = 10410,
  kReorgNoMemory = 10411,  // catalog only
  kReorgRecordTooLong = 10412,

  // Journal of a read-only fileblock, handles and engine state.
  kReadOnlyRecovery = 10430,  // a read-only fileblock would need its journal replayed
  kReadOnlyJournal = 10440,   // a read-only fileblock whose journal is not clean
  kNotOpen = 10445,           // the handle is not an open fileblock
  kAlreadyStarted = 10450,
  kBuffersAsked = 10451,  // InitIsam asked for fewer than 8 buffers
  kNotStarted = 10455,
};

// Numbers of the network lock service and of shared access that no path of
// this system produces (every fileblock is opened without network sharing);
// only their class, "access refused or locked", is known and kept.
inline constexpr std::int32_t kUnproducedAccessRefusals[] = {10110, 10306, 10332, 10335, 10355,
                                                             10360, 10390, 10397, 10399};

// Ranges of IsamErrorClass: failed but undone, and not found.
inline constexpr std::int32_t kUndoneFirst = 10001, kUndoneLast = 10009;
inline constexpr std::int32_t kNotFoundFirst = 10200, kNotFoundLast = 10299;

// The catalog's engine range: its texts carry the prefix "Btree: ". The
// number kIoResult + n reports input/output result n.
inline constexpr std::int32_t kEngineFirst = 9500;
inline constexpr std::int32_t kEngineLast = 10499;
inline constexpr std::int32_t kIoResult = 9500;

}  // namespace isam
