#!/usr/bin/env bash
# Takes pictures of the screens: starts the real program under Xvfb (software rendering) in a fresh
# temporary folder, visits each screen and overlay with real key presses and writes one PNG for each.
# Usage: scripts/screenshots.sh [WIDTHxHEIGHT] [OUT_DIR]   (after a build)
#   defaults: 1280x800 into docs/screenshots/; other sizes go to docs/screenshots/WIDTHxHEIGHT/.
# Needs Xvfb, xdotool, xwd and netpbm (scripts/setup-deps.sh installs them).
#
# To add a screen: append to the tour at the bottom. `keys` presses keys as xdotool names them
# (shift+Right hops to the next screen on the map, x+Right steps the selected instrument, z is EDIT),
# `shot NAME` waits for the next frame and writes NAME.png.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
binary="$root/${KILNMOTH_BUILD_DIR:-build}/kilnmoth"
size=${1:-1280x800}
width=${size%x*}
height=${size#*x}
default_out="$root/docs/screenshots"
[ "$size" != 1280x800 ] && default_out="$root/docs/screenshots/$size"
out=${2:-$default_out}
mkdir -p "$out"
for tool in Xvfb xdotool xwd xwdtopnm pnmtopng; do
  command -v "$tool" >/dev/null || { echo "screenshots: $tool is missing (scripts/setup-deps.sh)" >&2; exit 1; }
done
[ -x "$binary" ] || { echo "screenshots: no program at $binary (build first)" >&2; exit 1; }

work=$(mktemp -d)
pids=()
cleanup() {
  # The program saves on SIGTERM: let it finish before its folder goes.
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

exec {fd}<> <(:)
Xvfb -displayfd "$fd" -screen 0 "$((width + 16))x$((height + 16))x24" -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
read -r -u "$fd" display_number
export DISPLAY=":$display_number"

# The audio goes nowhere, at the speed of real time so that playback moves as it would.
(cd "$work" && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null exec "$binary") >"$work/kilnmoth.log" 2>&1 &
app=$!
pids+=("$app")
window=""
for _ in $(seq 150); do
  window=$(xdotool search --name '^Kilnmoth v' 2>/dev/null | head -n 1) && [ -n "$window" ] && break
  kill -0 "$app" 2>/dev/null || { cat "$work/kilnmoth.log" >&2; exit 1; }
  sleep 0.2
done
[ -n "$window" ] || { echo "screenshots: no window appeared" >&2; cat "$work/kilnmoth.log" >&2; exit 1; }
xdotool windowmove "$window" 0 0 windowsize "$window" "$width" "$height"
xdotool windowfocus --sync "$window" 2>/dev/null || true
sleep 1

keys() { xdotool key --clearmodifiers --delay 80 "$@"; }
shot() {
  sleep "${2:-0.6}"  # a few frames: the redraw after the last key has landed
  xwd -silent -root | xwdtopnm 2>/dev/null | pnmcut 0 0 "$width" "$height" | pnmtopng >"$out/$1.png"
  echo "$out/$1.png"
}

# ---- The tour. The demo song starts on the Song screen with the cursor on track 1, row 00. ----
shot splash 1.2                  # still animating: the outline draws itself, the title types in
keys space                       # the first key only dismisses the splash
keys space; shot song 2          # playing: playheads and meters
keys shift+Right; shot chain 1   # the chain under the song cursor
keys shift+Right; shot phrase 1  # its first phrase
keys space                       # stop
keys shift+Right; shot instrument_sampler   # instrument 00 samples a drum loop in sixteen slices
keys Right Right; shot instrument_fm        # instrument 02: four-operator FM
keys Right Right Right p m m; shot instrument_midi_out  # instrument 05 with notes out and in
# Instrument 10 is a default instrument: its engine byte 06 turns it into a drum kit. Left and Right
# select the instrument here, so pads are picked by SHIFT+P (the next pad) or by the SELECTED PAD row.
keys Right Right Right Right Right Right Right Right Right Right Right 0 6 Down
keys shift+p shift+p shift+p shift+p p; shot instrument_drum 0.12  # struck pads still flash
keys Down Down z; shot sample_browser  # MODEL / SLOT opens the selected pad's sample folder
keys Escape shift+Right                # the instrument's own table
keys 0 c Right 7 0 Right 0 1 Right 4 0 Down Left Left f 4 Right 0 2 Right 2 0; shot table
# Playing from here on, so meters, peaks and playheads move.
keys space shift+Left shift+Down; shot modulators  # the instrument's two envelopes and two LFOs
keys shift+Left; shot track_fx                     # the active track's insert rack
keys shift+Down; shot global_fx                    # send buses and master limiter with their peaks
keys shift+Up shift+Left Down Down Right Right z; shot mixer  # T03 muted: empty fader, live meter
keys shift+Right
xdotool keydown shift; shot screen_map; xdotool keyup shift  # the map while SHIFT is held
keys space shift+Up; shot project                  # stopped: project settings and actions
keys shift+Left; shot mapping                      # controls of the active controller profile
# SAVE PROJECT is the 19th key row: EDIT waits for its new key, P is refused (AUDITION holds it), F2
# is taken; OPT+EDIT puts S back.
keys Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down z
shot mapping_waiting_for_key
keys p; shot mapping_key_refused
keys F2; shot mapping_key_rebound
keys x+z Up Up Up Up Up Up Up Up Up Up Up Up Up Up Up Up Up Up Up
keys shift+Right shift+Right; shot theme           # the palette editor
# A light palette, typed row by row (R, G, B): background, panel, beat rows, texts, cursor, accent, scope.
keys f 4 Right f 2 Right e c Down Left Left  e 6 Right e 4 Right d c Down Left Left \
     d a Right d 8 Right d 0 Down Left Left  1 c Right 2 0 Right 2 c Down Left Left \
     6 c Right 7 0 Right 7 c Down Left Left  0 0 Right 8 c Right b 4 Down Left Left \
     c 8 Right 6 4 Right 0 0 Down Left Left  1 0 Right 9 0 Right 5 0
keys shift+Left shift+Down shift+Right shift+Right space; shot light_theme 1.5  # a phrase playing in it
keys space shift+Left shift+Left shift+Up shift+Right Down z  # back to the Theme screen: reset the palette
# Ten blank songs, then the browser (its window follows the selection) and the delete confirmation.
keys shift+Left n n n n n n n n n n Down Down Down Down Down Down Down Down z Up; shot project_browser
keys Left Down Down Down z Right; shot delete_confirm
keys Escape
