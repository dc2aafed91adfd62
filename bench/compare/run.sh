#!/usr/bin/env bash
# Compares the outer-carton search with a general-purpose 3D bin-packing
# library from the npm registry (binpackingjs), used as a clerk's system would
# use it: the cartons by ascending volume, the first carton into which all
# items pack. The library is installed into a temporary folder at run time;
# nothing of it is kept.
#
#   bench/compare/run.sh [BUILD_DIR] [-- bench_pack_quality options]
#
# BUILD_DIR (default build-rel) must hold bench/packing/bench_pack_quality.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${1:-$root/build-rel}"
shift || true
[[ "${1:-}" == "--" ]] && shift
version="4.1.0"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

"$build/bench/packing/bench_pack_quality" --cases "$tmp/cases.json" "$@"
echo
(cd "$tmp" && npm install --silent --no-audit --no-fund --prefix "$tmp" "binpackingjs@$version" >/dev/null)
node "$here/compare.mjs" "$tmp/cases.json" "$tmp"
