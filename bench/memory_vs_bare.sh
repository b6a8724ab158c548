#!/usr/bin/env bash
# Memory of the real application against a bare GTK 3 + WebKitGTK program
# with the same windows (bench/bare_webkit.c, related views), idle and
# locked, on private X servers (memory_vs_bare.py has the details).
#
#   bench/memory_vs_bare.sh [build-dir]    (default: build/app-bench, RelWithDebInfo, GTK)
#
# Environment: SETTLE (seconds before each reading, default 5), ROUNDS (runs of
# each program, the medians reported; default 3), HUSH_JOBS (build jobs, default 4).
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${1:-$ROOT/build/app-bench}"

for tool in Xvfb python3 cc pkg-config; do
  command -v "$tool" >/dev/null || { echo "memory_vs_bare: $tool is missing (scripts/setup installs it)" >&2; exit 1; }
done

if [ ! -f "$BUILD/build.ninja" ]; then
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHUSH_SANITIZE= \
    -DHUSH_BUILD_TESTS=OFF -DDESKAPP_GTK=ON >/dev/null
fi
cmake --build "$BUILD" -j "${HUSH_JOBS:-4}" --target hushcurtain_apex >/dev/null

# The bare program: one C file, no framework.
mkdir -p "$BUILD/bench"
cc -O2 -Wall -Wextra -Werror -o "$BUILD/bench/bare_webkit" "$ROOT/bench/bare_webkit.c" \
  $(pkg-config --cflags --libs gtk+-3.0 webkit2gtk-4.1)

exec python3 "$ROOT/bench/memory_vs_bare.py" --app "$BUILD/src/hushcurtain_apex" \
  --bare "$BUILD/bench/bare_webkit" --dist "$ROOT/web/dist" --settle "${SETTLE:-5}" --rounds "${ROUNDS:-3}"
