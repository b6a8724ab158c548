#!/usr/bin/env bash
# Memory of the real application against a bare GTK 3 + WebKitGTK program
# with the same windows (bench/bare_webkit.c, related views), idle and
# locked, on private X servers (memory_vs_bare.py has the details).
#
#   bench/memory_vs_bare.sh [build-dir]    (default: build/app-bench, RelWithDebInfo, GTK)
#
# Environment: SETTLE (seconds before each reading, default 10), ROUNDS (runs of
# each program, the medians reported; default 5), HUSH_JOBS (build jobs, default 4).
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${1:-$ROOT/build/app-bench}"

source "$ROOT/bench/app_build.sh"
app_build memory_vs_bare Xvfb python3 cc pkg-config
bare_webkit_build

exec python3 "$ROOT/bench/memory_vs_bare.py" --app "$BUILD/src/hushcurtain_apex" \
  --bare "$BUILD/bench/bare_webkit" --dist "$ROOT/web/dist" --settle "${SETTLE:-10}" --rounds "${ROUNDS:-5}"
