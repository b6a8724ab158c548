#!/usr/bin/env bash
# Lock benchmark of the real application on a private Xvfb: the time from
# the bridge's lock request to all shield windows mapped, and the memory of
# the application process and of its WebKit processes (app_lock_bench.py
# has the details).
#
#   bench/app_lock_bench.sh [build-dir]    (default: build/app-bench, RelWithDebInfo, GTK)
#
# Environment: CYCLES (default 10), SCREEN (default 1920x1080).
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${1:-$ROOT/build/app-bench}"

for tool in Xvfb python3; do
  command -v "$tool" >/dev/null || { echo "app_lock_bench: $tool is missing (scripts/setup installs it)" >&2; exit 1; }
done

if [ ! -f "$BUILD/build.ninja" ]; then
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHUSH_SANITIZE= \
    -DHUSH_BUILD_TESTS=OFF -DDESKAPP_GTK=ON >/dev/null
fi
cmake --build "$BUILD" --target hushcurtain_apex >/dev/null

exec python3 "$ROOT/bench/app_lock_bench.py" --app "$BUILD/src/hushcurtain_apex" \
  --cycles "${CYCLES:-10}" --screen "${SCREEN:-1920x1080}"
