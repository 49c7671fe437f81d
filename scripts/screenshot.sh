#!/usr/bin/env bash
# Renders docs/screenshot.png for the README: the real editor, at rest with nothing hovered,
# opened in a window of its own X server (Xvfb) and captured from the screen at 800 x 500.
# Usage: scripts/screenshot.sh [build-dir]   (default: build/screenshot)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

trindle_install_packages "${trindle_packages[@]}" libgtest-dev xvfb xdotool imagemagick

dir="${1:-$TRINDLE_ROOT/build/screenshot}"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
export CCACHE_BASEDIR="$TRINDLE_ROOT"

# Only the capture tool is built; it lives with the real-input tests and shares their window code.
cmake -S "$TRINDLE_ROOT" -B "$dir" -G Ninja "${launcher[@]}" -DCMAKE_BUILD_TYPE=Release \
  -DTRINDLE_BUILD_BENCHMARKS=OFF -DTRINDLE_HOST_TESTS=OFF >/dev/null
cmake --build "$dir" --target TrindleScreenshot

mkdir -p "$TRINDLE_ROOT/docs"
"$dir/tests/gui/TrindleScreenshot" "$TRINDLE_ROOT/docs/screenshot.png"
