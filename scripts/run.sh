#!/usr/bin/env bash
# Sets up every dependency, builds, and starts the tracker in the current directory.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup-deps.sh"
(cd "$root" && bash scripts/build.sh)
exec "$root/${KILNMOTH_BUILD_DIR:-build}/kilnmoth" "$@"
