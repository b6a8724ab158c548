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

NAME=bridge_wrk
# shellcheck source=bench/bench_bridge_server.sh
source "$ROOT/bench/bench_bridge_server.sh"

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
