#!/usr/bin/env bash
# Builds the Debian package of the program and its command-line tools from a
# release build (build-package/) and leaves bolviken_<version>_<arch>.deb in
# the repository's top folder. Install it with
#   sudo apt-get install ./bolviken_*.deb
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-package"
"$root/scripts/deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DBOLVIKEN_TESTS=OFF -DBOLVIKEN_BENCH=OFF >/dev/null
cmake --build "$build" --target bolviken bolviken-isam bolviken-pack bolviken-print
(cd "$build" && cpack -G DEB >/dev/null)
deb="$(ls -t "$build"/bolviken_*.deb | head -n 1)"
cp "$deb" "$root/"
echo "$root/$(basename "$deb")"
