# Sourced by the bridge benchmarks: builds the bridge test binary in
# Release, starts a test engine's bridge from it and sets PORT, TOKEN and
# WORK (a scratch folder). Stop it with stop_bench_bridge (set as the exit
# trap; a script that needs more cleanup calls it from its own trap).
#
#   BUILD=... NAME=... source bench/bench_bridge_server.sh

if [ ! -f "$BUILD/build.ninja" ]; then
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHUSH_SANITIZE= \
    -DDESKAPP_GTK=OFF >/dev/null
fi
cmake --build "$BUILD" -j "${HUSH_JOBS:-4}" --target curtain_bridge_tests >/dev/null

WORK="$(mktemp -d)"
SERVER_PID=""
stop_bench_bridge() {
  rm -f "$WORK/info"  # asks the server to stop
  if [ -n "$SERVER_PID" ]; then
    for _ in $(seq 1 50); do kill -0 "$SERVER_PID" 2>/dev/null || break; sleep 0.1; done
    kill "$SERVER_PID" 2>/dev/null || true
    wait "$SERVER_PID" 2>/dev/null || true
  fi
  rm -rf "$WORK"
}
trap stop_bench_bridge EXIT

HUSH_BRIDGE_BENCH_INFO="$WORK/info" "$BUILD/core/curtain_bridge_tests" \
  --gtest_also_run_disabled_tests --gtest_filter='BridgeTest.DISABLED_ServeForBenchmark' \
  >"$WORK/server.log" 2>&1 &
SERVER_PID=$!

for _ in $(seq 1 100); do [ -f "$WORK/info" ] && break; sleep 0.1; done
[ -f "$WORK/info" ] || { echo "$NAME: the bridge did not start" >&2; cat "$WORK/server.log" >&2; exit 1; }
read -r PORT TOKEN <"$WORK/info"
