#!/usr/bin/env bash
# Fails when a tracked C++ file differs from .clang-format, and names each such file.
# Fix with: git ls-files '*.cpp' '*.h' | xargs clang-format -i
set -euo pipefail
cd "$(dirname "$0")/.."
formatter=${CLANG_FORMAT:-clang-format}
if ! command -v "$formatter" >/dev/null; then
  echo "check-format: $formatter not found (scripts/setup-deps.sh installs it)" >&2
  exit 1
fi
# One run over every file; each difference is reported as "path:line:col: error: ...".
report=$(git ls-files -z '*.cpp' '*.h' | xargs -0 "$formatter" --dry-run -Werror 2>&1 || true)
unformatted=$(printf '%s\n' "$report" | grep -oE '^[^: ]+\.(cpp|h):[0-9]+' | cut -d: -f1 | sort -u || true)
if [ -n "$unformatted" ]; then
  echo "check-format: not formatted with .clang-format:" >&2
  printf '  %s\n' $unformatted >&2
  exit 1
fi
if [ -n "$report" ]; then
  printf '%s\n' "$report" >&2
  exit 1
fi
