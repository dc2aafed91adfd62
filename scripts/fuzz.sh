#!/usr/bin/env bash
# Runs the libFuzzer targets of fuzz/ for a given time each.
#
#   scripts/fuzz.sh TARGET|all SECONDS [JOBS]
#
# Builds the clang build tree build-fuzz (the Qt-free libraries only, with
# AddressSanitizer and UndefinedBehaviorSanitizer), then fuzzes each target
# from its seeds in fuzz/corpus/TARGET, growing a working corpus in
# build-fuzz/corpus/TARGET (the repository keeps only the small seeds).
# Inputs that crash, hang or leak are written to build-fuzz/crashes/TARGET/;
# the script fails when any target found one. Add such an input to
# fuzz/corpus/TARGET/ as regress-NAME once it is mended: every test run
# replays it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-fuzz"
targets=(isam_fileblock isam_journal konfig_file pack_search)

if [ $# -lt 2 ]; then
  echo "usage: $0 TARGET|all SECONDS [JOBS]   (targets: ${targets[*]})" >&2
  exit 2
fi
which="$1"
seconds="$2"
jobs="${3:-1}"
[ "$which" = all ] || targets=("$which")

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBOLVIKEN_FUZZ=ON -DBOLVIKEN_WERROR=ON -DBOLVIKEN_TESTS=OFF -DBOLVIKEN_BENCH=OFF >/dev/null
cmake --build "$build" --target "${targets[@]/#/fuzz_}"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
failed=0
for t in "${targets[@]}"; do
  work="$build/corpus/$t"
  crashes="$build/crashes/$t"
  mkdir -p "$work" "$crashes"
  echo "== fuzzing $t for ${seconds}s"
  log="$build/fuzz-$t.log"
  parallel=()
  [ "$jobs" -gt 1 ] && parallel=(-fork="$jobs" -ignore_crashes=1)
  if ! nice "$build/fuzz/fuzz_$t" "$work" "$root/fuzz/corpus/$t" \
      -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
      -artifact_prefix="$crashes/" -print_final_stats=1 "${parallel[@]}" >"$log" 2>&1; then
    failed=1
    echo "!! $t found a fault; see $log and $crashes/" >&2
    grep -m5 -E "ERROR|invariant|runtime error|Test unit written" "$log" >&2 || true
  fi
  grep -E "stat::number_of_executed_units|stat::average_exec_per_sec" "$log" | sed 's/^/   /' || true
done
exit $failed
