#!/usr/bin/env bash
# Runs the engine's model test with its full count: a million mixed operations
# (or the count given) against the in-memory model, with I/O errors, power
# losses and restarts, in the sanitizer build. The test command runs the same
# program with a short count.
#
#   scripts/model.sh [OPERATIONS [SEED]]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-test"
ops="${1:-1000000}"
seed="${2:-20240611}"
"$root/scripts/deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBOLVIKEN_SANITIZE=ON >/dev/null
cmake --build "$build" --target isam_model_run
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
echo "== $ops operations, seed $seed"
start=$(date +%s)
BOLVIKEN_MODEL_OPS="$ops" BOLVIKEN_MODEL_SEED="$seed" "$build/tests/isam/isam_model_run"
echo "== $(($(date +%s) - start)) s"
