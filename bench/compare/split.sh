#!/usr/bin/env bash
# Compares the split of orders that no single carton holds with a
# general-purpose 3D bin-packing library's multi-bin packing (binpackingjs),
# on the oversize orders of the quality benchmark. The library is installed
# into a temporary folder at run time; nothing of it is kept.
#
#   bench/compare/split.sh [BUILD_DIR] [-- bench_pack_quality options]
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

"$build/bench/packing/bench_pack_quality" --split-cases "$tmp/split.json" "$@" |
  sed -n '/^oversize orders/,$p'
echo
(cd "$tmp" && npm install --silent --no-audit --no-fund --prefix "$tmp" "binpackingjs@$version" >/dev/null)
node "$here/split.mjs" "$tmp/split.json" "$tmp"
