#!/usr/bin/env bash
# Builds the program (release) and starts it. Arguments are passed on (for
# example /NET). Without a display it runs on Qt's offscreen platform.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DBOLVIKEN_TESTS=OFF -DBOLVIKEN_BENCH=OFF >/dev/null
cmake --build "$root/build" --target bolviken
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found: starting on Qt's offscreen platform."
  export QT_QPA_PLATFORM=offscreen
fi
exec "$root/build/src/app/bolviken" "$@"
