#!/usr/bin/env bash
# Installs what is missing, builds Velmora and runs every test: once in a
# plain build, once under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/ensure-packages.sh build test
jobs="$(nproc)"
export QT_QPA_PLATFORM=offscreen

# Tests are turned on explicitly: tools/run.sh configures the same folder
# without them. A build that finds no test fails.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON \
  -DVELMORA_BENCHMARKS=ON >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure --no-tests=error -j"$jobs"

if [[ "${VELMORA_SKIP_SANITIZERS:-0}" != 1 ]]; then
  cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DVELMORA_SANITIZE=ON \
    -DBUILD_TESTING=ON -DVELMORA_BENCHMARKS=OFF >/dev/null
  cmake --build build-sanitize -j"$jobs"
  # Leaks are reported, but for those inside third-party libraries that the
  # suppression file names, each with its reason.
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
    LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp:print_suppressions=0" \
    UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-sanitize --output-on-failure --no-tests=error -j"$jobs"
fi
