#!/usr/bin/env bash
# The three performance measurements in one run, each against its yardstick:
#   1. memory of the application against the bare WebKitGTK program, idle
#      and locked (memory_vs_bare.sh);
#   2. composing and writing the six-display snapshot, before the streaming
#      writer (built from the revision before it) and now (snapshot_bench);
#   3. GET /status of the bridge against nginx serving the same bytes, at 8
#      and 64 connections (bridge_vs_nginx.sh).
# Prints each report, then the ratios against their targets.
#
#   bench/side_by_side.sh
#
# Environment: BEFORE (revision for the "before" snapshot figures; default
# the parent of the commit that brought the streaming writer), SETTLE and
# DURATION (passed on), SKIP (space-separated: memory snapshot bridge).
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"
OUT="$(mktemp -d)"
trap 'rm -rf "$OUT"' EXIT
skipped() { [[ " ${SKIP:-} " == *" $1 "* ]]; }

# ---- 1. memory ----------------------------------------------------------------
if ! skipped memory; then
  if [ ! -f web/dist/index.html ]; then
    (cd web && { [ -d node_modules ] || npm ci --no-audit --no-fund; } && npm run build) >"$OUT/web.log" 2>&1 ||
      { cat "$OUT/web.log" >&2; exit 1; }
  fi
  echo "== memory: application against the bare program"
  bash bench/memory_vs_bare.sh | tee "$OUT/memory.txt"
fi

# ---- 2. snapshot --------------------------------------------------------------
snapshot_figure() {  # build-dir -> microseconds per compose-and-write
  "$1/bench/snapshot_bench" --benchmark_filter='BM_ComposeAndSerializeSnapshot$' \
    --benchmark_min_time=0.5 --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_format=csv 2>/dev/null |
    awk -F, '$1 ~ /_median"?$/ { t = $4; u = $5; gsub(/"/, "", u);
      if (u == "ns") t /= 1000; else if (u == "ms") t *= 1000; printf "%.1f\n", t }'
}
build_snapshot_bench() {  # source-dir build-dir
  if [ ! -f "$2/build.ninja" ]; then
    cmake -S "$1" -B "$2" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHUSH_SANITIZE= \
      -DHUSH_BUILD_BENCH=ON -DDESKAPP_GTK=OFF >/dev/null
  fi
  cmake --build "$2" -j "${HUSH_JOBS:-4}" --target snapshot_bench >/dev/null
}
if ! skipped snapshot; then
  echo "== snapshot: compose and write, six displays"
  if [ -z "${BEFORE:-}" ]; then
    first="$(git log --diff-filter=A --format=%H -- core/util/json_stream.h | tail -1)"
    BEFORE="${first}^"
  fi
  before_rev="$(git rev-parse --short "$BEFORE")"
  before_src="$ROOT/build/bench-before-$before_rev/src"
  if [ ! -d "$before_src" ]; then
    mkdir -p "$before_src"
    git archive "$before_rev" | tar -x -C "$before_src"
  fi
  build_snapshot_bench "$before_src" "$ROOT/build/bench-before-$before_rev/build"
  build_snapshot_bench "$ROOT" "$ROOT/build/bench-release"
  before_us="$(snapshot_figure "$ROOT/build/bench-before-$before_rev/build")"
  after_us="$(snapshot_figure "$ROOT/build/bench-release")"
  printf 'before (%s): %s us   now: %s us\n' "$before_rev" "$before_us" "$after_us" |
    tee "$OUT/snapshot.txt"
  "$ROOT/build/bench-release/bench/snapshot_bench" --benchmark_min_time=0.5 2>/dev/null
fi

# ---- 3. bridge ----------------------------------------------------------------
if ! skipped bridge; then
  echo "== bridge: GET /status against nginx"
  bash bench/bridge_vs_nginx.sh "$ROOT/build/bench-release" | tee "$OUT/bridge.txt"
fi

# ---- ratios -------------------------------------------------------------------
echo
echo "== ratios (target)"
if [ -f "$OUT/memory.txt" ]; then
  awk '$1 == "locked" && $2 == "ratio" { printf "memory locked PSS app/bare   %6.2f  (<= 1.10)\n", $4 }
       $1 == "locked" && $2 == "ratio" { printf "memory locked RSS app/bare   %6.2f\n", $3 }
       $1 == "idle" && $2 == "ratio" { printf "memory idle PSS app/bare     %6.2f\n", $4 }' \
    "$OUT/memory.txt"
fi
if [ -f "$OUT/snapshot.txt" ]; then
  awk -v b="$before_us" -v a="$after_us" \
    'BEGIN { printf "snapshot now                 %6.1f us (<= 50 us), %.2fx faster than before\n", a, b / a }'
fi
if [ -f "$OUT/bridge.txt" ]; then
  awk '$1 == "8" || $1 == "64" {
         printf "bridge/nginx %2s connections  rps %5.2f (>= 0.70)  p99 %5.2f (<= 2.00)\n", $1, $6, $7 }' \
    "$OUT/bridge.txt"
fi
