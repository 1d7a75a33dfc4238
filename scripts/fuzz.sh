#!/usr/bin/env bash
# Builds every libFuzzer target in fuzz/ with clang into build-fuzz/ (or $KILNMOTH_FUZZ_BUILD_DIR)
# and runs each for FUZZ_SECONDS seconds (default 60), seeded from fuzz/corpus/<target>/ when that
# folder exists. New corpus entries go to a scratch folder; crash inputs are kept in
# <build dir>/fuzz-artifacts/. Exits non-zero when any target finds a fault.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh

build_dir=${KILNMOTH_FUZZ_BUILD_DIR:-build-fuzz}
seconds=${FUZZ_SECONDS:-60}

targets=()
for src in fuzz/*.cpp; do
  [ -e "$src" ] || continue
  targets+=("$(basename "$src" .cpp)")
done
if [ ${#targets[@]} -eq 0 ]; then
  echo "no fuzz targets in fuzz/"
  exit 0
fi

CC=clang CXX=clang++ cmake -S . -B "$build_dir" -DKILNMOTH_FUZZ=ON -DKILNMOTH_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build_dir" -j "$(nproc)" --target "${targets[@]}"

artifacts="$build_dir/fuzz-artifacts"
mkdir -p "$artifacts"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

failed=()
for t in "${targets[@]}"; do
  echo "== $t: ${seconds}s"
  mkdir -p "$scratch/$t"
  seeds=()
  [ -d "fuzz/corpus/$t" ] && seeds=("fuzz/corpus/$t")
  if ! "$build_dir/$t" "$scratch/$t" "${seeds[@]}" -max_total_time="$seconds" -max_len=8192 \
      -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 -artifact_prefix="$artifacts/$t-" \
      >"$scratch/$t.log" 2>&1; then
    failed+=("$t")
    tail -n 60 "$scratch/$t.log"
  fi
  grep -E '^stat::(number_of_executed_units|average_exec_per_sec)' "$scratch/$t.log" || true
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz targets with faults: ${failed[*]} (inputs in $artifacts)"
  exit 1
fi
echo "all fuzz targets ran ${seconds}s without a fault"
