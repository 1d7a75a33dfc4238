#!/usr/bin/env bash
# Sets up every dependency, builds, and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh
bash scripts/build.sh
cd "${KILNMOTH_BUILD_DIR:-build}"
ctest --output-on-failure -j "$(nproc)"
