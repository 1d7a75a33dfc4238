#!/usr/bin/env bash
# Compiles the core library for AArch64 (ARM handhelds) with Debian's cross compiler into
# build-aarch64/: the vector code's portable fallbacks and every core file must build there too.
# Nothing runs; the device libraries are not cross-built, so only kilnmoth_core is compiled.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh
build_dir=${KILNMOTH_CROSS_BUILD_DIR:-build-aarch64}
# The header-only libraries and the codecs' headers are installed for the build machine in
# /usr/include; they hold no CPU-specific code, so the cross compiler reads them after its own.
# GCC 12 for AArch64 inlines deeper and then reports, inside the standard library, overlapping
# copies in std::string's operator+ (GCC bug 105329) and frees at an offset in a vector that has
# just reserved its room: neither can happen. The x86-64 build keeps both warnings.
# pkg-config must not hand out the build machine's own multiarch folder of CPU-specific headers.
export PKG_CONFIG_SYSTEM_INCLUDE_PATH=/usr/include/x86_64-linux-gnu:/usr/include
cmake -S . -B "$build_dir" -DKILNMOTH_CORE_ONLY=ON -DKILNMOTH_WERROR=ON -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_SYSTEM_NAME=Linux -DCMAKE_SYSTEM_PROCESSOR=aarch64 \
  -DCMAKE_C_COMPILER=aarch64-linux-gnu-gcc -DCMAKE_CXX_COMPILER=aarch64-linux-gnu-g++ \
  -DCMAKE_CXX_FLAGS="-idirafter /usr/include -Wno-restrict -Wno-free-nonheap-object"
cmake --build "$build_dir" --target kilnmoth_core -j "$(nproc)"
