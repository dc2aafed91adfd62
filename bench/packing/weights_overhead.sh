#!/usr/bin/env bash
# The packing trial and the outer-carton search without weights, loads or
# rules, now against the code before cartons had them: builds
# bench_weights_overhead (Release) from this tree and from the code before
# weights (found by git, see below), runs the two alternately ROUNDS times and
# prints, per workload, the median time of each and their ratio (now /
# before; 1.00 is no change). Both must answer alike in every round.
#
#   bench/packing/weights_overhead.sh [BUILD_DIR] [ROUNDS] [SECONDS]
#
# BUILD_DIR is this tree's Release build (build-rel by default; configured
# when missing); ROUNDS 15, SECONDS per workload and run 0.3. The code before
# weights is unpacked into a temporary folder (git archive) and built there;
# nothing of the repository changes.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(git -C "$here" rev-parse --show-toplevel)
build=${1:-$repo/build-rel}
rounds=${2:-15}
seconds=${3:-0.3}

# The code before weights: the first commit that made the trial keep upright
# boxes standing, and on this branch's first-parent line the commit that
# brought it in (itself, or the merge of its branch); the commit before that
# one on the line holds everything else that was there then.
first=$(git -C "$repo" log --reverse --format=%H -G KeepsHeightVertical -- src/packing/trial.cpp |
  head -n 1)
if [ -z "$first" ]; then
  echo "weights_overhead.sh: no commit of src/packing/trial.cpp brings upright boxes" >&2
  exit 2
fi
brought=""
for c in $(git -C "$repo" rev-list --first-parent HEAD); do
  git -C "$repo" merge-base --is-ancestor "$first" "$c" || break
  brought=$c
done
base=$(git -C "$repo" rev-parse "$brought^1")

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
trap 'exit 130' INT TERM

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

echo "before weights: $(git -C "$repo" log -1 --format='%h %s' "$base")"
mkdir "$tmp/before"
git -C "$repo" archive "$base" | tar -x -C "$tmp/before"
# The benchmark is this tree's, built there against the old library.
cp "$here/bench_weights_overhead.cpp" "$here/bench_boxes.h" "$tmp/before/bench/packing/"
cat >>"$tmp/before/bench/packing/CMakeLists.txt" <<'CMAKE'
add_executable(bench_weights_overhead bench_weights_overhead.cpp)
target_link_libraries(bench_weights_overhead PRIVATE bolviken_packing)
CMAKE
cmake -S "$tmp/before" -B "$tmp/build" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" \
  >"$tmp/configure-before.log" || { cat "$tmp/configure-before.log" >&2; exit 2; }
cmake --build "$tmp/build" --target bench_weights_overhead >"$tmp/build-before.log" ||
  { tail -n 30 "$tmp/build-before.log" >&2; exit 2; }

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" \
    >"$tmp/configure-now.log" || { cat "$tmp/configure-now.log" >&2; exit 2; }
fi
if ! grep -q '^CMAKE_BUILD_TYPE:STRING=Release$' "$build/CMakeCache.txt"; then
  echo "weights_overhead.sh: $build is not a Release build" >&2
  exit 2
fi
cmake --build "$build" --target bench_weights_overhead >"$tmp/build-now.log" ||
  { tail -n 30 "$tmp/build-now.log" >&2; exit 2; }

before="$tmp/build/bench/packing/bench_weights_overhead"
now="$build/bench/packing/bench_weights_overhead"
# Alternately, the order swapped every round, so both see the same load.
for ((r = 1; r <= rounds; ++r)); do
  if ((r % 2)); then order=(before now); else order=(now before); fi
  for side in "${order[@]}"; do
    if [ "$side" = before ]; then bin=$before; else bin=$now; fi
    "$bin" "$seconds" | sed "s/^/$r $side /" >>"$tmp/results"
  done
done

# Per workload: the median of each side, their ratio, and the spread of the
# ratios of the two runs of one round (first and third quartile), which
# shows how much the machine's load moves the figure.
awk -v rounds="$rounds" '
  function sorted(list, a,   n, i, j, t) {
    n = split(list, a, " ")
    for (i = 2; i <= n; ++i) for (j = i; j > 1 && a[j - 1] + 0 > a[j] + 0; --j) {
      t = a[j]; a[j] = a[j - 1]; a[j - 1] = t
    }
    return n
  }
  function median(list,   a, n) {
    n = sorted(list, a)
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  function quartile(list, q,   a, n) {
    n = sorted(list, a)
    return a[int(q * (n - 1)) + 1]
  }
  {
    round = $1; side = $2; name = $3
    if (!(name in seen)) { seen[name] = 1; names[++count] = name }
    times[side, name] = times[side, name] " " $4
    at[round, side, name] = $4
    if ((name in answer) && answer[name] != $6) differ[name] = 1
    answer[name] = $6
  }
  END {
    printf "%-22s %12s %12s %10s  %s\n", "workload", "before us", "now us", "now/before",
      "per round (quartiles)"
    bad = 0
    for (i = 1; i <= count; ++i) {
      name = names[i]
      ratios = ""
      for (r = 1; r <= rounds; ++r) ratios = ratios " " at[r, "now", name] / at[r, "before", name]
      b = median(times["before", name]); n = median(times["now", name])
      printf "%-22s %12.1f %12.1f %10.3f  %.3f-%.3f%s\n", name, b, n, n / b,
        quartile(ratios, 0.25), quartile(ratios, 0.75), (name in differ) ? "  ANSWERS DIFFER" : ""
      if (name in differ) bad = 1
    }
    printf "(medians of %d runs each, thread CPU time; every run of both answered alike: %s)\n",
      rounds, bad ? "no" : "yes"
    exit bad
  }' "$tmp/results"
