#!/usr/bin/env bash
# Builds the tests with clang's AddressSanitizer + UndefinedBehaviorSanitizer into build-asan/ and runs
# the unit suites (the platform suites drive GPU drivers and servers whose own leaks are not ours).
# Clang, because its UndefinedBehaviorSanitizer also checks float-to-integer casts (a NaN or an
# out-of-range value cast to int), which GCC's leaves out.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh
# Warnings stay warnings here: the main build (scripts/build.sh under CI) holds them to errors, and
# this build is for what the code does when it runs.
CC=clang CXX=clang++ KILNMOTH_BUILD_DIR=build-asan bash scripts/build.sh -DKILNMOTH_SANITIZE=ON \
  -DKILNMOTH_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug -DKILNMOTH_WERROR=OFF
cd build-asan
LSAN_OPTIONS="suppressions=$PWD/../scripts/lsan-suppressions.txt" ASAN_OPTIONS=detect_leaks=1 \
  UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j "$(nproc)" -L unit
