#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer,
# checks the formatting and runs every test, each case on its own and each
# test program whole in shuffled order. Fails when no test ran.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-test"
"$root/scripts/deps.sh"

echo "== formatting"
mapfile -t sources < <(cd "$root" && git ls-files -co --exclude-standard -- '*.cpp' '*.h')
(cd "$root" && clang-format --dry-run -Werror "${sources[@]}")

echo "== build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBOLVIKEN_SANITIZE=ON \
  -DBOLVIKEN_WERROR=ON >/dev/null
cmake --build "$build"

echo "== tests"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure --no-tests=error -j2 --timeout 600

# ctest runs every case in a process of its own; run each test program once
# whole as well, in shuffled order, so that state one case leaves behind for
# another shows.
echo "== each test program whole, shuffled"
mkdir -p "$build/test-home"
# The seed is printed so that an order that fails can be run again.
seed=$((RANDOM % 99999 + 1))
echo "-- shuffle seed $seed"
while IFS= read -r -d '' exe; do
  echo "-- ${exe#"$build"/}"
  (cd "$(dirname "$exe")" && HOME="$build/test-home" LC_ALL=C.UTF-8 "$exe" --gtest_shuffle --gtest_random_seed="$seed" --gtest_brief=1)
done < <(find "$build/tests" -type f -name '*_tests' -perm -u+x -print0 | sort -z)

echo "== fuzzing (30 seconds per target; scripts/fuzz.sh runs them longer)"
"$root/scripts/fuzz.sh" all 30

echo "== threads (ThreadSanitizer; scripts/tsan.sh runs more orders)"
"$root/scripts/tsan.sh" 60
