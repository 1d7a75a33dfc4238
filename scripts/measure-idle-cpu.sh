#!/usr/bin/env bash
# Measures the tracker's CPU use while idle: starts it under Xvfb in a fresh temporary folder,
# dismisses the splash with a key, then reads the process's CPU time over a window (20 s by default)
# and prints the share of one core, in total and per thread.
# Usage: scripts/measure-idle-cpu.sh [seconds]   (after a build; needs Xvfb and xdotool)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
binary="$root/${KILNMOTH_BUILD_DIR:-build}/kilnmoth"
seconds=${1:-20}
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

exec {fd}<> <(:)
Xvfb -displayfd "$fd" -screen 0 1400x900x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
read -r -u "$fd" display_number
export DISPLAY=":$display_number"

(cd "$work" && exec "$binary") >"$work/kilnmoth.log" 2>&1 &
app=$!
pids+=("$app")
for _ in $(seq 100); do
  xdotool search --name '^Kilnmoth v' >/dev/null 2>&1 && break
  sleep 0.2
done
sleep 1
xdotool key space   # the splash animates until the first input
sleep 2

ticks_per_s=$(getconf CLK_TCK)
snapshot() {
  for t in /proc/"$app"/task/*; do
    printf '%s %s %s\n' "$(basename "$t")" "$(tr ' ' '_' <"$t/comm")" "$(awk '{print $14 + $15}' "$t/stat")"
  done | sort
}
snapshot >"$work/before"
sleep "$seconds"
snapshot >"$work/after"

join "$work/before" "$work/after" | awk -v s="$seconds" -v hz="$ticks_per_s" '
  { d = $5 - $3; total += d; if (d > 0) printf "  %-18s %5.2f %%\n", $2, 100 * d / hz / s }
  END { printf "idle CPU over %d s: %.2f %% of one core\n", s, 100 * total / hz / s }'
kill -TERM "$app"
wait "$app" || true
