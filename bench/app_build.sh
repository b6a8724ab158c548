# Sourced by the benchmarks that run the real application: checks the tools,
# builds hushcurtain_apex in "$BUILD" (RelWithDebInfo with the GTK backend
# unless the folder is configured already) and, with bare_webkit_build, the
# bare GTK 3 + WebKitGTK program at "$BUILD/bench/bare_webkit".
#
#   BUILD=... ; source "$ROOT/bench/app_build.sh"; app_build NAME TOOL...

app_build() {
  local name="$1"
  shift
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "$name: $tool is missing (scripts/setup installs it)" >&2; exit 1; }
  done
  if [ ! -f "$BUILD/build.ninja" ]; then
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHUSH_SANITIZE= \
      -DHUSH_BUILD_TESTS=OFF -DDESKAPP_GTK=ON >/dev/null
  fi
  cmake --build "$BUILD" -j "${HUSH_JOBS:-4}" --target hushcurtain_apex >/dev/null
}

# The bare program: one C file, no framework.
bare_webkit_build() {
  mkdir -p "$BUILD/bench"
  cc -O2 -Wall -Wextra -Werror -o "$BUILD/bench/bare_webkit" "$ROOT/bench/bare_webkit.c" \
    $(pkg-config --cflags --libs gtk+-3.0 webkit2gtk-4.1)
}
