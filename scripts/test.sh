#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer,
# checks the formatting and runs every test. Fails when no test ran.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-test"
"$root/scripts/deps.sh"

echo "== formatting"
mapfile -t sources < <(cd "$root" && git ls-files -co --exclude-standard -- '*.cpp' '*.h')
(cd "$root" && clang-format --dry-run -Werror "${sources[@]}")

echo "== build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBOLVIKEN_SANITIZE=ON >/dev/null
cmake --build "$build"

echo "== tests"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure --no-tests=error -j2 --timeout 600

echo "== fuzzing (30 seconds per target; scripts/fuzz.sh runs them longer)"
"$root/scripts/fuzz.sh" all 30
