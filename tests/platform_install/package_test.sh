#!/usr/bin/env bash
# Builds the Debian package from the build tree with scripts/package-deb.sh and checks its name,
# its control fields (version, derived library dependencies, fonts) and its contents (dpkg-deb -c).
# Usage: package_test.sh BUILD_DIR DEBIAN_VERSION APP_ID
set -euo pipefail
build_dir=$1
version=$2
app_id=$3
source_dir=$(cd "$(dirname "$0")/../.." && pwd)

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
for tool in cpack dpkg-deb dpkg-shlibdeps; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (scripts/setup-deps.sh installs it)"
    exit 77
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
package=$(bash "$source_dir/scripts/package-deb.sh" --prebuilt "$build_dir" --output "$work" | tail -n 1)
expected_name="kilnmoth_${version}_$(dpkg --print-architecture).deb"
[ "$(basename "$package")" = "$expected_name" ] || fail "package is '$package', expected $expected_name"

field() { dpkg-deb -f "$package" "$1"; }
[ "$(field Package)" = kilnmoth ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
depends=$(field Depends)
for dependency in "fonts-jetbrains-mono | fonts-dejavu-core" libgl1 libsdl2- libsndfile1 librtmidi libc6; do
  [[ "$depends" == *"$dependency"* ]] || fail "Depends lacks '$dependency': $depends"
done

# Exactly these files, under /usr, owned by root.
dpkg-deb -c "$package" >"$work/contents"
files=$(awk '$1 !~ /^d/ { print $6 }' "$work/contents" | sort)
expected=$(sort <<FILES
./usr/bin/kilnmoth
./usr/bin/kilnmoth-launcher
./usr/share/applications/kilnmoth.desktop
./usr/share/doc/kilnmoth/copyright
./usr/share/icons/hicolor/scalable/apps/kilnmoth.svg
./usr/share/man/man1/kilnmoth.1.gz
./usr/share/metainfo/$app_id.metainfo.xml
FILES
)
[ "$files" = "$expected" ] || fail "package contents differ: $(diff <(echo "$expected") <(echo "$files"))"
awk '$2 != "root/root" { exit 1 }' "$work/contents" || fail "files not owned by root: $(cat "$work/contents")"
grep -E '^-rwxr-xr-x .* \./usr/bin/kilnmoth(-launcher)?$' "$work/contents" | wc -l | grep -qx 2 ||
  fail "programs are not executable: $(cat "$work/contents")"

echo "package checks passed: $expected_name"
