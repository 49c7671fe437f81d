#!/usr/bin/env bash
# Builds Trindle and runs every test; exits non-zero on any failure.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

trindle_install_packages "${trindle_packages[@]}" \
  libgtest-dev libbenchmark-dev libclang-rt-14-dev xvfb xdotool x11-utils imagemagick

jobs=$(nproc)

# Each stage, its build too, runs in a subshell under an X server of its own: the
# build's manifest helper and the tests load the bundle, the tests open editors,
# and a server that this script didn't start may go away mid-run.

# The main build: every test, the plug-in and the benchmarks.
(
  trindle_start_own_x_server
  main="$TRINDLE_ROOT/build/tests"
  trindle_build "$main" -DCMAKE_BUILD_TYPE=Release
  cd "$main" && ctest --output-on-failure -j "$jobs" -LE sanitize
)

# ThreadSanitizer: the tests that run threads against each other.
(
  trindle_start_own_x_server
  tsan="$TRINDLE_ROOT/build/tsan"
  trindle_build "$tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTRINDLE_SANITIZE=thread \
    -DTRINDLE_BUILD_BENCHMARKS=OFF -DTRINDLE_HOST_TESTS=OFF
  cd "$tsan" && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
    ctest --output-on-failure -j "$jobs" -L concurrency
)

# AddressSanitizer and UndefinedBehaviorSanitizer: the saved-state and parameter tests,
# values typed into the editor, the bundle hosted by hand, and a minute of fuzzing each
# for the state blob, expat's tree of a state against the framework's, the parameters'
# value texts and the bytes after a blob.
(
  trindle_start_own_x_server
  fuzz="$TRINDLE_ROOT/build/fuzz"
  trindle_build "$fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTRINDLE_SANITIZE=address,undefined \
    -DTRINDLE_FUZZ=ON -DTRINDLE_BUILD_BENCHMARKS=OFF -DTRINDLE_HOST_TESTS=OFF
  cd "$fuzz" && ctest --output-on-failure -j "$jobs" -L sanitize
)

echo "All tests passed."
