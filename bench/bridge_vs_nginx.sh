#!/usr/bin/env bash
# GET /status of the agent bridge against nginx (one worker) serving the
# same JSON bytes from a file, on loopback, with the same wrk runs at 8 and
# 64 connections. Prints requests per second and p99 latency of both and
# the ratios bridge/nginx. nginx is installed here, for this benchmark
# only; the product never uses it.
#
#   bench/bridge_vs_nginx.sh [build-dir]     (default: build/bench-bridge, Release)
#
# Environment: DURATION (default 10s), THREADS (default 2), ROUNDS (default 3).
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${1:-$ROOT/build/bench-bridge}"
DURATION="${DURATION:-10s}"
ROUNDS="${ROUNDS:-3}"
THREADS="${THREADS:-2}"

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
if ! command -v nginx >/dev/null && [ ! -x /usr/sbin/nginx ]; then
  # Installed without starting the system's own nginx service.
  POLICY=/usr/sbin/policy-rc.d
  if [ ! -e "$POLICY" ]; then
    printf '#!/bin/sh\nexit 101\n' | $SUDO tee "$POLICY" >/dev/null
    $SUDO chmod +x "$POLICY"
  else
    POLICY=""
  fi
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends nginx-light
  if [ -n "$POLICY" ]; then $SUDO rm -f "$POLICY"; fi
fi
NGINX="$(command -v nginx || echo /usr/sbin/nginx)"
command -v wrk >/dev/null || { echo "bridge_vs_nginx: wrk is missing (scripts/setup installs it)" >&2; exit 1; }

NAME=bridge_vs_nginx
# shellcheck source=bench/bench_bridge_server.sh
source "$ROOT/bench/bench_bridge_server.sh"
cleanup() {
  [ -f "$WORK/nginx.pid" ] && kill "$(cat "$WORK/nginx.pid")" 2>/dev/null
  stop_bench_bridge
}
trap cleanup EXIT

# The same bytes from nginx.
curl -sf -H "X-Curtain-Token: $TOKEN" "http://127.0.0.1:$PORT/status" >"$WORK/status.json"
chmod 755 "$WORK" && chmod 644 "$WORK/status.json"  # nginx's workers run as another user
NGINX_PORT=$((PORT + 1))
while (echo >/dev/tcp/127.0.0.1/$NGINX_PORT) 2>/dev/null; do NGINX_PORT=$((NGINX_PORT + 1)); done
mkdir -p "$WORK/nginx"
cat >"$WORK/nginx.conf" <<CONF
worker_processes 1;
daemon on;
pid $WORK/nginx.pid;
error_log $WORK/nginx/error.log;
events { worker_connections 1024; }
http {
  access_log off;
  keepalive_requests 100000000;
  client_body_temp_path $WORK/nginx;
  proxy_temp_path $WORK/nginx;
  fastcgi_temp_path $WORK/nginx;
  uwsgi_temp_path $WORK/nginx;
  scgi_temp_path $WORK/nginx;
  server {
    listen 127.0.0.1:$NGINX_PORT;
    location = /status { default_type application/json; alias $WORK/status.json; }
  }
}
CONF
"$NGINX" -c "$WORK/nginx.conf" -p "$WORK/nginx" 2>/dev/null
for _ in $(seq 1 50); do curl -sf "http://127.0.0.1:$NGINX_PORT/status" >/dev/null && break; sleep 0.1; done
cmp -s <(curl -sf "http://127.0.0.1:$NGINX_PORT/status") "$WORK/status.json" ||
  { echo "bridge_vs_nginx: nginx does not serve the same bytes" >&2; exit 1; }

cat >"$WORK/token.lua" <<LUA
wrk.headers["X-Curtain-Token"] = "$TOKEN"
LUA

run() {  # name port connections -> "req/s p99(ms)"
  local out="$WORK/$1-$3.txt"
  wrk -t"$THREADS" -c"$3" -d"$DURATION" --latency -s "$WORK/token.lua" \
    "http://127.0.0.1:$2/status" >"$out"
  if grep -q "Non-2xx" "$out"; then echo "bridge_vs_nginx: $1 had non-2xx replies" >&2; exit 1; fi
  local rps p99
  rps=$(awk '/^Requests\/sec:/ {print $2}' "$out")
  p99=$(awk '$1 == "99%" {v=$2; if (v ~ /us$/) {sub(/us$/, "", v); v/=1000} else if (v ~ /ms$/) {sub(/ms$/, "", v)} else if (v ~ /s$/) {sub(/s$/, "", v); v*=1000}; print v}' "$out")
  echo "$rps $p99"
}

# The two servers take turns, ROUNDS times each, and the medians are
# compared, so that a passing load on a shared machine weighs on both alike.
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
echo "GET /status, $(wc -c <"$WORK/status.json") bytes, wrk -t$THREADS -d$DURATION, median of $ROUNDS rounds"
printf '%-6s %12s %10s %12s %10s %8s %8s\n' conns bridge-rps p99-ms nginx-rps p99-ms rps-x p99-x
for c in 8 64; do
  : >"$WORK/bridge-$c.all"
  : >"$WORK/nginx-$c.all"
  for _ in $(seq 1 "$ROUNDS"); do
    run bridge "$PORT" "$c" >>"$WORK/bridge-$c.all"
    run nginx "$NGINX_PORT" "$c" >>"$WORK/nginx-$c.all"
  done
  b_rps=$(cut -d' ' -f1 "$WORK/bridge-$c.all" | median)
  b_p99=$(cut -d' ' -f2 "$WORK/bridge-$c.all" | median)
  n_rps=$(cut -d' ' -f1 "$WORK/nginx-$c.all" | median)
  n_p99=$(cut -d' ' -f2 "$WORK/nginx-$c.all" | median)
  awk -v c="$c" -v br="$b_rps" -v bp="$b_p99" -v nr="$n_rps" -v np="$n_p99" \
    'BEGIN { printf "%-6s %12.0f %10.2f %12.0f %10.2f %8.2f %8.2f\n", c, br, bp, nr, np, br / nr, bp / np }'
done
