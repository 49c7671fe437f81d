#!/usr/bin/env bash
# Renders the editor's pictures into Source/Assets: the skin first, then the mock-up,
# which is drawn over the skin as the rebuilt plug-in embeds it.
# The build tree defaults to build/artwork; set TRINDLE_ARTWORK_BUILD to use another.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

build="${TRINDLE_ARTWORK_BUILD:-$TRINDLE_ROOT/build/artwork}"
assets="$TRINDLE_ROOT/Source/Assets"
tool="$build/scripts/artwork/TrindleArtwork"

trindle_install_packages "${trindle_packages[@]}"

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
export CCACHE_BASEDIR="$TRINDLE_ROOT"
cmake -S "$TRINDLE_ROOT" -B "$build" -G Ninja "${launcher[@]}" -DCMAKE_BUILD_TYPE=Release >/dev/null

# Only the tool is built, so work in progress elsewhere can't stop a render.
cmake --build "$build" --target TrindleArtwork
"$tool" skin "$assets/Trindle Skin.png"

cmake --build "$build" --target TrindleArtwork
"$tool" mockup "$assets/Trindle Mockup.png"
