#!/usr/bin/env bash
# Installs the build tree into a temporary DESTDIR under an unusual prefix and checks what a user
# gets: the installed program runs --version and --export in an empty folder, the desktop entry
# (and the AppStream file, where appstreamcli exists) validates, and the launcher makes and enters
# the Kilnmoth folder under XDG_DATA_HOME, or its fallbacks.
# Usage: install_test.sh BUILD_DIR VERSION_TEXT APP_ID
set -euo pipefail
build_dir=$1
version=$2
app_id=$3

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
if ! command -v desktop-file-validate >/dev/null; then
  echo "SKIP: desktop-file-validate is not installed (scripts/setup-deps.sh installs it)"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=/opt/kilnmoth-test
DESTDIR="$work/stage" cmake --install "$build_dir" --prefix "$prefix" >"$work/install.log" ||
  fail "cmake --install failed: $(cat "$work/install.log")"
root=$work/stage$prefix
bin=$root/bin

for file in bin/kilnmoth bin/kilnmoth-launcher share/applications/kilnmoth.desktop \
  "share/metainfo/$app_id.metainfo.xml" share/icons/hicolor/scalable/apps/kilnmoth.svg \
  share/man/man1/kilnmoth.1.gz share/doc/kilnmoth/copyright; do
  [ -f "$root/$file" ] || fail "$file is not installed"
done
[ -x "$bin/kilnmoth-launcher" ] || fail "the launcher is not executable"

# The version shown by the program and the man page is the build's one version text.
[ "$("$bin/kilnmoth" --version)" = "kilnmoth $version" ] || fail "--version printed '$("$bin/kilnmoth" --version)'"
gzip -dc "$root/share/man/man1/kilnmoth.1.gz" | grep -qF "\"kilnmoth $version\"" ||
  fail "the man page does not carry version $version"

desktop-file-validate "$root/share/applications/kilnmoth.desktop" || fail "desktop entry does not validate"
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$root/share/metainfo/$app_id.metainfo.xml" >"$work/appstream.log" 2>&1 ||
    fail "AppStream file does not validate: $(cat "$work/appstream.log")"
fi

# A headless export in FOLDER must leave the state file and the master mix there.
expect_export_in() {
  local folder=$1
  [ -f "$folder/state.toml" ] || fail "no state.toml in $folder"
  compgen -G "$folder/projects/*/exports/master_mix.wav" >/dev/null || fail "no exported master mix in $folder"
}

mkdir "$work/empty"
(cd "$work/empty" && "$bin/kilnmoth" --export) >"$work/export.log" 2>&1 ||
  fail "--export in an empty folder failed: $(cat "$work/export.log")"
expect_export_in "$work/empty"

# Started from anywhere, the launcher works in $XDG_DATA_HOME/kilnmoth and leaves the folder it
# was started in alone.
mkdir "$work/started_here"
(cd "$work/started_here" && XDG_DATA_HOME="$work/xdg" "$bin/kilnmoth-launcher" --export) >"$work/launch.log" 2>&1 ||
  fail "launcher --export failed: $(cat "$work/launch.log")"
expect_export_in "$work/xdg/kilnmoth"
[ -z "$(ls -A "$work/started_here")" ] || fail "the launcher wrote into the folder it was started in"

# The launcher's folder rules, against a stand-in program that prints its folder and arguments.
fake=$work/fake/bin
mkdir -p "$fake" "$work/home"
cp "$bin/kilnmoth-launcher" "$fake/"
printf '#!/bin/sh\npwd\nfor a in "$@"; do echo "[$a]"; done\n' >"$fake/kilnmoth"
chmod +x "$fake/kilnmoth"
ln -s "$fake/kilnmoth-launcher" "$work/linked-launcher"

# launch LAUNCHER XDG_DATA_HOME(or "-" for unset) ARGS...: the stand-in's output, from the folder $work
launch() {
  local launcher=$1 xdg=$2
  shift 2
  if [ "$xdg" = "-" ]; then
    (cd "$work" && env -u XDG_DATA_HOME HOME="$work/home" "$launcher" "$@")
  else
    (cd "$work" && env XDG_DATA_HOME="$xdg" HOME="$work/home" "$launcher" "$@")
  fi
}
fallback=$work/home/.local/share/kilnmoth
while IFS='|' read -r xdg expected; do
  got=$(launch "$fake/kilnmoth-launcher" "$xdg")
  [ "$got" = "$expected" ] || fail "XDG_DATA_HOME '$xdg': ran in '$got', expected '$expected'"
done <<CASES
-|$fallback
|$fallback
relative/data|$fallback
$work/with space|$work/with space/kilnmoth
CASES
[ ! -e "$work/relative" ] || fail "a relative XDG_DATA_HOME was used"

# Arguments pass through unchanged, and a symlinked launcher still finds the program.
got=$(launch "$work/linked-launcher" "$work/xdg" --export "two words" "")
[ "$got" = "$(printf '%s\n' "$work/xdg/kilnmoth" "[--export]" "[two words]" "[]")" ] ||
  fail "arguments or folder changed on the way: $got"

# Without a folder (one that cannot be made, or no HOME) the launcher stops with a message and does
# not start the program.
touch "$work/not_a_folder"
if got=$(launch "$fake/kilnmoth-launcher" "$work/not_a_folder" 2>"$work/err.log"); then
  fail "the launcher succeeded without a folder: $got"
fi
grep -qF "cannot create or enter the Kilnmoth folder '$work/not_a_folder/kilnmoth'" "$work/err.log" ||
  fail "unclear error: $(cat "$work/err.log")"
[ -z "$got" ] || fail "the program ran without its folder"
if got=$(cd "$work" && env -u HOME -u XDG_DATA_HOME "$fake/kilnmoth-launcher" 2>"$work/err.log"); then
  fail "the launcher succeeded without HOME: $got"
fi
grep -qF "HOME is not set" "$work/err.log" || fail "unclear error without HOME: $(cat "$work/err.log")"

echo "install checks passed"
