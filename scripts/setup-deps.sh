#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the program need.
# Idempotent: apt-get runs only when something is missing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config clang ccache
  # scripts/check-format.sh (the SourceFormat test)
  clang-format
  # The AArch64 cross compiler: CI builds the core for ARM handhelds, so the vector code's fallbacks compile.
  g++-aarch64-linux-gnu
  libsdl2-dev
  libimgui-dev libstb-dev libfreetype-dev
  libvulkan-dev libgl-dev mesa-vulkan-drivers
  librtmidi-dev
  # ALSA's library: its error handler is set so that a missing sequencer prints nothing of its own.
  libasound2-dev
  # JACK server for the MIDI tests on real ports. jackd1, not jackd2: it shares the JACK library
  # librtmidi-dev pulls in, where jackd2 would replace that library and uninstall librtmidi-dev.
  jackd1
  # jackd1's client headers, for the test clients that play an audio device and record MIDI clock.
  libjack-dev
  libsndfile1-dev
  # Sample-rate conversion: imported samples to 48 kHz, exports to 44.1 kHz.
  libsamplerate0-dev
  libtomlplusplus-dev nlohmann-json3-dev
  libboost-dev
  fonts-jetbrains-mono fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool
  # scripts/screenshots.sh: xwd captures the Xvfb screen, netpbm turns it into PNG
  x11-apps netpbm
  # Install and package checks: desktop entry and AppStream validators, Debian packaging tools.
  desktop-file-utils appstream dpkg-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
