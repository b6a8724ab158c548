#!/usr/bin/env bash
# Load test of the local agent bridge over loopback with wrk: GET /status and
# POST /agent, keep-alive, several connections. Prints wrk's report for each
# and a summary of requests per second and latency percentiles.
#
#   bench/bridge_wrk.sh [build-dir]        (default: build/bridge-bench, Release)
#
# Environment: DURATION (default 10s), CONNECTIONS (default 8), THREADS (default 2).
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${1:-$ROOT/build/bridge-bench}"
DURATION="${DURATION:-10s}"
CONNECTIONS="${CONNECTIONS:-8}"
THREADS="${THREADS:-2}"

command -v wrk >/dev/null || { echo "bridge_wrk: wrk is missing (scripts/setup installs it)" >&2; exit 1; }

if [ ! -f "$BUILD/build.ninja" ]; then
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$BUILD" --target curtain_bridge_tests >/dev/null

WORK="$(mktemp -d)"
SERVER_PID=""
cleanup() {
  rm -f "$WORK/info"  # asks the server to stop
  if [ -n "$SERVER_PID" ]; then
    for _ in $(seq 1 50); do kill -0 "$SERVER_PID" 2>/dev/null || break; sleep 0.1; done
    kill "$SERVER_PID" 2>/dev/null || true
    wait "$SERVER_PID" 2>/dev/null || true
  fi
  rm -rf "$WORK"
}
trap cleanup EXIT

HUSH_BRIDGE_BENCH_INFO="$WORK/info" "$BUILD/core/curtain_bridge_tests" \
  --gtest_also_run_disabled_tests --gtest_filter='BridgeTest.DISABLED_ServeForBenchmark' \
  >"$WORK/server.log" 2>&1 &
SERVER_PID=$!

for _ in $(seq 1 100); do [ -f "$WORK/info" ] && break; sleep 0.1; done
[ -f "$WORK/info" ] || { echo "bridge_wrk: the bridge did not start" >&2; cat "$WORK/server.log" >&2; exit 1; }
read -r PORT TOKEN <"$WORK/info"

cat >"$WORK/status.lua" <<LUA
wrk.method = "GET"
wrk.headers["X-Curtain-Token"] = "$TOKEN"
LUA
cat >"$WORK/agent.lua" <<LUA
wrk.method = "POST"
wrk.headers["X-Curtain-Token"] = "$TOKEN"
wrk.headers["Content-Type"] = "application/json"
wrk.body = '{"agentName":"bench","task":"load test","progressPct":50,"log":"tick"}'
LUA

run() {  # name path script
  local out="$WORK/$1.txt"
  echo "== $1: wrk -t$THREADS -c$CONNECTIONS -d$DURATION --latency http://127.0.0.1:$PORT$2"
  wrk -t"$THREADS" -c"$CONNECTIONS" -d"$DURATION" --latency -s "$3" "http://127.0.0.1:$PORT$2" | tee "$out"
  if grep -q "Non-2xx" "$out"; then echo "bridge_wrk: $1 had non-2xx replies" >&2; exit 1; fi
}
run status /status "$WORK/status.lua"
run agent /agent "$WORK/agent.lua"

echo
echo "summary (connections $CONNECTIONS, threads $THREADS, $DURATION each)"
printf '%-8s %12s %9s %9s %9s %9s\n' endpoint req/s p50 p75 p90 p99
for name in status agent; do
  out="$WORK/$name.txt"
  rps=$(awk '/^Requests\/sec:/ {print $2}' "$out")
  pct() { awk -v p="$1" '$1 == p {print $2}' "$out"; }
  printf '%-8s %12s %9s %9s %9s %9s\n' "$name" "$rps" "$(pct 50%)" "$(pct 75%)" "$(pct 90%)" "$(pct 99%)"
done
