# Compile and link flags shared by every target of the project: warnings,
# floating-point contraction, and the sanitizers of the test and fuzz builds.
add_compile_options(-Wall -Wextra)
# Warnings are errors in the test command's own builds (scripts/test.sh and
# scripts/fuzz.sh turn BOLVIKEN_WERROR on); a plain build of the tree must not
# fail on what a newer compiler or another optimisation level warns about.
if(BOLVIKEN_WERROR)
  add_compile_options(-Werror)
endif()
# GCC 12 reports impossible overlaps inside std::string concatenation when it
# optimises (its bug 105329); the warning says nothing about our code.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-Wno-restrict)
endif()
# The packing trial computes cell extents in doubles exactly as written; no
# fused multiply-add may change a truncated result from one build to another.
add_compile_options(-ffp-contract=off)

# The fuzz build instruments every library for libFuzzer's coverage and checks
# it with both sanitizers; only the fuzz programs link the fuzzer's main().
# The engine's own invariant checks (ISAM_DEBUG_CHECK, plain asserts) stay on
# whatever the build type: a broken journal rule is a finding like a crash.
if(BOLVIKEN_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined -g -UNDEBUG)
  add_link_options(-fsanitize=address,undefined)
  foreach(config IN ITEMS RELEASE RELWITHDEBINFO MINSIZEREL)
    string(REPLACE "-DNDEBUG" "" CMAKE_CXX_FLAGS_${config} "${CMAKE_CXX_FLAGS_${config}}")
  endforeach()
endif()

if(BOLVIKEN_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
