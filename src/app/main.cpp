// The packing program.
#include "registers/main_window.h"

int main(int argc, char* argv[]) {
  return registers::RunPackProgram(argc, argv);
}
