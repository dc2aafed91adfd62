#!/usr/bin/env bash
# Builds bolviken-pack with ThreadSanitizer and runs its batch, whose orders
# are answered on several threads at once (and each search's trials on worker
# threads), over generated orders: one thread, two and four must give the
# same answers byte for byte, and any data race ends the run.
#
#   scripts/tsan.sh [ORDERS]      (default 60 orders)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-tsan"
orders="${1:-60}"
"$root/scripts/deps.sh"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBOLVIKEN_TESTS=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=thread" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" >/dev/null
cmake --build "$build" --target bolviken-pack

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
# 40 cartons from 20 to 80 cm a side, and orders of one to four boxes of
# their own (5 to 30 cm, some upright), a few copies each or, in every fifth
# order, up to 30 (those the carton register often cannot hold in one:
# split); one line is not JSON.
awk -v n="$orders" -v dir="$tmp" 'BEGIN {
  srand(7)
  for (c = 1; c <= 40; c++) {
    printf "%d;K%d;%d;%d;%d\n", c, c, 20 + int(rand() * 61), 20 + int(rand() * 61),
      20 + int(rand() * 61) > (dir "/cartons.txt")
  }
  for (o = 1; o <= n; o++) {
    if (o == 7) { print "not json" > (dir "/orders.jsonl"); continue }
    line = "{\"id\": " o ", \"items\": ["
    kinds = 1 + int(rand() * 4)
    for (k = 1; k <= kinds; k++) {
      line = line (k > 1 ? ", " : "") sprintf("{\"l\": %d, \"w\": %d, \"h\": %d, \"count\": %d%s}",
        5 + int(rand() * 26), 5 + int(rand() * 26), 5 + int(rand() * 26),
        1 + int(rand() * (o % 5 == 0 ? 30 : 4)), rand() < 0.2 ? ", \"upright\": true" : "")
    }
    print line "]}" > (dir "/orders.jsonl")
  }
}'
export TSAN_OPTIONS="halt_on_error=1 exitcode=66"
for threads in 1 2 4; do
  status=0
  "$build/tools/pack/bolviken-pack" batch --threads "$threads" --cartons "$tmp/cartons.txt" \
    --in "$tmp/orders.jsonl" --out "$tmp/answers-$threads.jsonl" || status=$?
  # 1: the line that is not JSON got its error answer.
  if [[ $status -ne 1 ]]; then
    echo "tsan: batch --threads $threads ended with status $status" >&2
    exit 1
  fi
done
cmp "$tmp/answers-1.jsonl" "$tmp/answers-2.jsonl"
cmp "$tmp/answers-1.jsonl" "$tmp/answers-4.jsonl"
split=$(grep -c "\"parcels\"" "$tmp/answers-1.jsonl" || true)
echo "tsan: $(wc -l <"$tmp/answers-1.jsonl") answers ($split split) alike on 1, 2 and 4 threads, no data race"
