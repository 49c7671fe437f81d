#!/usr/bin/env bash
# Builds the benchmarks and prints what the audio path costs against its floor.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

trindle_install_packages "${trindle_packages[@]}" libbenchmark-dev
build="$TRINDLE_ROOT/build/bench"
trindle_build "$build" -DCMAKE_BUILD_TYPE=Release -DTRINDLE_BUILD_TESTS=OFF -DTRINDLE_HOST_TESTS=OFF
"$build/bench/TrindleBenchmarks" --benchmark_min_time=0.5 "$@"
