#!/usr/bin/env bash
# Median frame time of each cover scene at 1512 x 982 in headless chromium
# (software WebGL2). Builds the page first. BENCH_SCENES=a,b picks scenes,
# BENCH_SECONDS sets the time measured per scene (default 4).
set -euo pipefail
cd "$(dirname "$0")/../web"
npm run build >/dev/null
npx vitest run --config tests/bench/vitest.bench.config.ts
