#!/usr/bin/env bash
# Builds the Debian package kilnmoth_<version>_<arch>.deb with CPack and prints its path last.
#   bash scripts/package-deb.sh                      Release build of the program into build-deb/
#                                                    (or $KILNMOTH_BUILD_DIR), package into it
#   bash scripts/package-deb.sh --prebuilt DIR       package the already-built tree DIR as it is
#   ... --output DIR                                 write the package into DIR instead
# Dependencies: dpkg-shlibdeps derives the shared libraries; the fonts are listed in cmake/install.cmake.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${KILNMOTH_BUILD_DIR:-build-deb}
prebuilt=false
output_dir=
while [ $# -gt 0 ]; do
  case "$1" in
    --prebuilt) build_dir=${2:?--prebuilt needs a build folder}; prebuilt=true; shift 2 ;;
    --output) output_dir=${2:?--output needs a folder}; shift 2 ;;
    *) echo "package-deb.sh: unknown argument '$1'" >&2; exit 2 ;;
  esac
done

if [ "$prebuilt" = false ]; then
  bash scripts/setup-deps.sh
  werror=OFF
  [ "${CI:-}" = "true" ] && werror=ON
  # Only what the package holds is built: the program and the man page, not the tests (CPack's
  # install step would otherwise build everything first).
  cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DKILNMOTH_BENCH=OFF -DKILNMOTH_WERROR="$werror" \
    -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
  cmake --build "$build_dir" -j "$(nproc)" --target kilnmoth kilnmoth_man_page
fi
if [ ! -f "$build_dir/CPackConfig.cmake" ]; then
  echo "package-deb.sh: '$build_dir' is not a configured build folder" >&2
  exit 1
fi
output_dir=${output_dir:-$build_dir}
mkdir -p "$output_dir"
output_dir=$(cd "$output_dir" && pwd)

cpack_log="$output_dir/cpack.log"
if ! cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$output_dir" >"$cpack_log" 2>&1; then
  cat "$cpack_log" >&2
  exit 1
fi
# CPack reports "package: /path/kilnmoth_..._arch.deb generated."
package=$(sed -n 's/^CPack: - package: \(.*\.deb\) generated\.$/\1/p' "$cpack_log" | tail -n 1)
if [ -z "$package" ] || [ ! -f "$package" ]; then
  cat "$cpack_log" >&2
  echo "package-deb.sh: CPack did not report a package" >&2
  exit 1
fi
echo "$package"
