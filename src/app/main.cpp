// The packing program.
#include <cstdlib>

#include "registers/main_window.h"

int main(int argc, char* argv[]) {
  // Without a display the program runs on Qt's offscreen platform, where its
  // window exists unseen, rather than ending at once for want of a screen.
  // The choice must be made before the application object is built; a
  // platform named in QT_QPA_PLATFORM stays the user's choice.
  auto unset = [](const char* name) {
    const char* v = std::getenv(name);
    return v == nullptr || *v == '\0';
  };
  if (unset("DISPLAY") && unset("WAYLAND_DISPLAY") && unset("QT_QPA_PLATFORM"))
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  return registers::RunPackProgram(argc, argv);
}
