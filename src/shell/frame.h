// Process-wide state of the application frame (no Qt).
#pragma once

#include <cstdint>

namespace shell {

// The window scale in percent (100..300). Every window scales itself by
// FormScale / 100 when it is created; 100 until the main window computes it.
extern std::int16_t FormScale;

// Fixed when the program is built: a version text of at most 5 characters and
// a build stamp of at most 7.
extern const char* const VersionText;
extern const char* const BuildStamp;

}  // namespace shell
