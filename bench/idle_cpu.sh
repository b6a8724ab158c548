#!/usr/bin/env bash
# CPU of the real application when nothing it draws can be seen (locked on
# the Black cover with the main window under the shields; unlocked with the
# main window closed), and of the bare GTK 3 + WebKitGTK program, on private
# X servers (idle_cpu.py has the details).
#
#   bench/idle_cpu.sh [build-dir]    (default: build/app-bench, RelWithDebInfo, GTK)
#
# Environment: SECONDS_MEASURED (default 20), SETTLE (default 8), SCREEN
# (default 1920x1080), COVERS (mode ids, comma-separated, each measured
# locked with the main window closed; default the covers the README names as
# free of cost), HUSH_JOBS (build jobs, default 4).
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${1:-$ROOT/build/app-bench}"

source "$ROOT/bench/app_build.sh"
app_build idle_cpu Xvfb python3 cc pkg-config
bare_webkit_build

exec python3 "$ROOT/bench/idle_cpu.py" --app "$BUILD/src/hushcurtain_apex" \
  --bare "$BUILD/bench/bare_webkit" --dist "$ROOT/web/dist" --seconds "${SECONDS_MEASURED:-20}" \
  --settle "${SETTLE:-8}" --screen "${SCREEN:-1920x1080}" \
  --covers "${COVERS-pure_blackout,frosted_mask,solid_color,custom_image,decoy_macos_update,decoy_win_update,decoy_win_bsod,decoy_kernel_build,shader_aurora}"
