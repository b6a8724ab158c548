#!/usr/bin/env bash
# Crowds at the local agent bridge over loopback (bench/bridge_crowd.py):
# 200 and 1000 token holders at once, and a token holder's latency under a
# flood of idle and slow-head connections.
#
#   bench/bridge_crowd.sh [build-dir]      (default: build/bridge-bench, Release)
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${1:-$ROOT/build/bridge-bench}"
NAME=bridge_crowd
# The server holds every connection of the crowds.
ulimit -n "$(ulimit -Hn)" 2>/dev/null || true
# shellcheck source=bench/bench_bridge_server.sh
source "$ROOT/bench/bench_bridge_server.sh"

python3 "$ROOT/bench/bridge_crowd.py" "$PORT" "$TOKEN"
