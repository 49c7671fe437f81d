#!/usr/bin/env bash
# Builds Trindle and installs Trindle.vst3 into ~/.vst3.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

trindle_install_packages "${trindle_packages[@]}"
build="$TRINDLE_ROOT/build/release"
trindle_build "$build" -DCMAKE_BUILD_TYPE=Release -DTRINDLE_BUILD_TESTS=OFF -DTRINDLE_BUILD_BENCHMARKS=OFF

mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/Trindle.vst3"
cp -r "$build/Trindle_artefacts/Release/VST3/Trindle.vst3" "$HOME/.vst3/"
echo "Installed $HOME/.vst3/Trindle.vst3"
