#!/usr/bin/env bash
# Builds the benchmarks and prints what the audio path costs against its floor.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

trindle_install_packages "${trindle_packages[@]}" libbenchmark-dev
build="$TRINDLE_ROOT/build/bench"
trindle_build "$build" -DCMAKE_BUILD_TYPE=Release -DTRINDLE_BUILD_TESTS=OFF -DTRINDLE_HOST_TESTS=OFF
# Medians of short runs, interleaved at random, keep the ratios steady on a busy machine.
"$build/bench/TrindleBenchmarks" --benchmark_min_time=0.2 --benchmark_repetitions=15 \
  --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true "$@"
