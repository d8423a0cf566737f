#!/usr/bin/env bash
# scripts/windows_deps.sh: builds the Windows build's libraries (zlib, libpng, libjpeg-turbo with
# its SIMD code, SDL2, and SDL2_mixer with WAV alone) for 64-bit Windows with MinGW-w64 from
# Debian's source packages, once, into the cache build-win/deps/ (an install prefix: include/,
# lib/, lib/cmake/), as static libraries, so that the program needs no DLL of theirs. The
# fetching, the stamps and the builds that the browser build shares are in scripts/deps_common.sh:
# a library is built again when its stamp names another compiler, other flags, another source or
# other build steps than this run's.
#   bash scripts/windows_deps.sh
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/timing.sh
[ $# = 0 ] || { echo "usage: bash scripts/windows_deps.sh" >&2; exit 2; }
toolchain=$PWD/scripts/windows_toolchain.cmake
command -v x86_64-w64-mingw32-g++-posix >/dev/null ||
    { echo "x86_64-w64-mingw32-g++-posix not found: install Debian's g++-mingw-w64-x86-64-posix" >&2; exit 1; }

deps_root=$PWD/build-win
stamp_identity=("$(x86_64-w64-mingw32-gcc-posix --version | head -n1)"
    "$(x86_64-w64-mingw32-ld --version | head -n1)" "$(nasm -v)"
    "toolchain $(sha256sum "$toolchain" | cut -d' ' -f1)"
    "CFLAGS=${CFLAGS:-}" "CXXFLAGS=${CXXFLAGS:-}" "LDFLAGS=${LDFLAGS:-}")
configure=(cmake --toolchain "$toolchain" -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_INSTALL_PREFIX="$deps_root/deps")
source scripts/deps_common.sh

fetch_sources zlib libpng1.6 libjpeg-turbo libsdl2 libsdl2-mixer

sdl2_step=(build sdl2)
sdl_options=(-DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF)
# The x86-64 SIMD code, assembled by nasm, decodes the pictures some times faster.
jpeg_options=(-DWITH_SIMD=ON -DREQUIRE_SIMD=ON)

build_libraries
echo "Windows dependencies in $prefix"
