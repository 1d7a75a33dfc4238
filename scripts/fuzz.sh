#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ and runs each one for a bounded time
# (FUZZ_SECONDS, default 60). Seeds come from fuzz/corpus/<name without _fuzz>/ when present, and a
# dictionary from fuzz/<name without _fuzz>.dict. New corpus entries stay in build-fuzz/, not the tree.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-60}
build_dir=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$build_dir" -DKILNMOTH_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=()
for src in fuzz/*.cpp; do
  [ -e "$src" ] || continue
  targets+=("$(basename "$src" .cpp)")
done
[ ${#targets[@]} -gt 0 ] || { echo "no fuzz targets"; exit 0; }
cmake --build "$build_dir" -j "$(nproc)" --target "${targets[@]}"
for name in "${targets[@]}"; do
  stem=${name%_fuzz}
  work="$build_dir/corpus/$stem"
  mkdir -p "$work"
  [ -d "fuzz/corpus/$stem" ] && cp -n "fuzz/corpus/$stem"/* "$work"/ 2>/dev/null || true
  args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1)
  [ -f "fuzz/$stem.dict" ] && args+=(-dict="fuzz/$stem.dict")
  echo "== $name for ${seconds}s"
  "$build_dir/$name" "${args[@]}" -artifact_prefix="$build_dir/$name-" "$work"
done
