#!/usr/bin/env bash
# The History page with a full history (200 sessions of 150 events) in
# headless chromium with the fake bridge, before and now in one run: tab
# click to paint, a card's click to the paint of its events, and the longest
# main-thread task while agents post snapshots with the page open.
#
#   bench/history_page.sh
#
# Environment: BEFORE (revision whose page is the "before"; default the
# parent of the commit that brought this benchmark; "none" measures only
# this tree), BENCH_ROUNDS, BENCH_SNAPSHOTS, BENCH_SNAPSHOT_GAP_MS,
# BENCH_CPU_SLOWDOWN (chromium's CPU throttling, for a slower web view).
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT/web"
[ -d node_modules ] || npm ci --no-audit --no-fund >/dev/null
npm run build >/dev/null
pages="now=$ROOT/web/dist"

if [ "${BEFORE:-}" != "none" ]; then
  if [ -z "${BEFORE:-}" ]; then
    first="$(git -C "$ROOT" log --diff-filter=A --format=%H -- web/tests/bench/historyPage.bench.test.ts | tail -1)"
    BEFORE="${first}^"
  fi
  before_rev="$(git -C "$ROOT" rev-parse --short "$BEFORE")"
  before_src="$ROOT/build/bench-history-before-$before_rev"
  if [ ! -f "$before_src/web/dist/index.html" ]; then
    rm -rf "$before_src"
    mkdir -p "$before_src"
    git -C "$ROOT" archive "$before_rev" web .gitignore | tar -x -C "$before_src"
    # A repository of its own, so that the style sheet's source scan skips
    # what .gitignore names (the linked node_modules) as it does here.
    git -C "$before_src" init -q
    ln -s "$ROOT/web/node_modules" "$before_src/web/node_modules"
    (cd "$before_src/web" && npx vite build >/dev/null)
  fi
  pages="before=$before_src/web/dist,$pages"
fi

HISTORY_BENCH_PAGES="$pages" npx vitest run --config tests/bench/vitest.bench.config.ts tests/bench/historyPage.bench.test.ts
