#!/usr/bin/env bash
# Orders per second of `bolviken-pack batch` against a general-purpose 3D
# bin-packing library from the npm registry (binpackingjs), each in one
# process, on the same orders in one run; both packings checked, the total
# volume of the cartons each chose printed. The library is installed into a
# temporary folder at run time; nothing of it is kept.
#
#   bench/compare/batch.sh [BUILD_DIR] [-- bench_pack_quality options]
#
# BUILD_DIR (default build-rel, a Release build) must hold
# bench/packing/bench_pack_quality and tools/pack/bolviken-pack.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${1:-$root/build-rel}"
shift || true
[[ "${1:-}" == "--" ]] && shift
version="4.1.0"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

"$build/bench/packing/bench_pack_quality" --cases "$tmp/cases.json" "$@" >/dev/null
(cd "$tmp" && npm install --silent --no-audit --no-fund --prefix "$tmp" "binpackingjs@$version" >/dev/null)
node "$here/batch.mjs" "$tmp/cases.json" "$tmp" "$build/tools/pack/bolviken-pack"
