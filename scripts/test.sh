#!/usr/bin/env bash
# Builds Trindle and runs every test; exits non-zero on any failure.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

trindle_install_packages "${trindle_packages[@]}" \
  libgtest-dev libbenchmark-dev libclang-rt-14-dev xvfb xauth xdotool x11-utils imagemagick

jobs=$(nproc)

# The main build: every test, the plug-in and the benchmarks.
main="$TRINDLE_ROOT/build/tests"
trindle_build "$main" -DCMAKE_BUILD_TYPE=Release
# Tests that open windows get their own X server.
(cd "$main" && xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j "$jobs" -LE sanitize)

# ThreadSanitizer: the tests that run threads against each other.
tsan="$TRINDLE_ROOT/build/tsan"
trindle_build "$tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTRINDLE_SANITIZE=thread \
  -DTRINDLE_BUILD_BENCHMARKS=OFF -DTRINDLE_HOST_TESTS=OFF
(cd "$tsan" && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  ctest --output-on-failure -j "$jobs" -L concurrency)

# AddressSanitizer and UndefinedBehaviorSanitizer: the saved-state tests, and a
# minute of fuzzing for the state blob and for the parameters' value texts.
fuzz="$TRINDLE_ROOT/build/fuzz"
trindle_build "$fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTRINDLE_SANITIZE=address,undefined \
  -DTRINDLE_FUZZ=ON -DTRINDLE_BUILD_BENCHMARKS=OFF -DTRINDLE_HOST_TESTS=OFF
(cd "$fuzz" && ctest --output-on-failure -j "$jobs" -L sanitize)

echo "All tests passed."
