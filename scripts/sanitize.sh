#!/usr/bin/env bash
# Builds the tests with AddressSanitizer + UndefinedBehaviorSanitizer into build-asan/ and runs the unit
# suites (the platform suites drive GPU drivers and servers whose own leaks are not ours).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh
KILNMOTH_BUILD_DIR=build-asan bash scripts/build.sh -DKILNMOTH_SANITIZE=ON -DKILNMOTH_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=Debug
cd build-asan
LSAN_OPTIONS="suppressions=$PWD/../scripts/lsan-suppressions.txt" ASAN_OPTIONS=detect_leaks=1 \
  UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j "$(nproc)" -L unit
