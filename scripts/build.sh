#!/usr/bin/env bash
# Configures and builds into build/ (or $KILNMOTH_BUILD_DIR). Extra arguments go to cmake's configure.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${KILNMOTH_BUILD_DIR:-build}
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
cmake -S . -B "$build_dir" -DKILNMOTH_WERROR="$werror" "$@" >/dev/null
cmake --build "$build_dir" -j "$(nproc)"
