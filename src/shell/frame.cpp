/*
 * Defines the shared window scale, starting at 100, and the build texts.
 */
#include "shell/frame.h"

namespace shell {

std::int16_t FormScale = 100;
const char* const VersionText = ".2024";
const char* const BuildStamp = " 240416";

}  // namespace shell
