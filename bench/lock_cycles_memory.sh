#!/usr/bin/env bash
# Memory over repeated locks of the real application on a private Xvfb: the
# total PSS of the app and its WebKit processes after each of many lock and
# unlock cycles through the agent bridge, and the last reading against the
# second (lock_cycles_memory.py has the details).
#
#   bench/lock_cycles_memory.sh [build-dir]    (default: build/app-bench, RelWithDebInfo, GTK)
#
# Environment: CYCLES (default 30), LOCKED (seconds locked, default 4),
# SETTLE (seconds after each unlock, default 3), SCREEN (default 2560x1440),
# HUSH_JOBS (build jobs, default 4).
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${1:-$ROOT/build/app-bench}"

source "$ROOT/bench/app_build.sh"
app_build lock_cycles_memory Xvfb python3

exec python3 "$ROOT/bench/lock_cycles_memory.py" --app "$BUILD/src/hushcurtain_apex" \
  --cycles "${CYCLES:-30}" --locked "${LOCKED:-4}" --settle "${SETTLE:-3}" --screen "${SCREEN:-2560x1440}"
