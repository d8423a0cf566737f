#!/usr/bin/env bash
# scripts/windows_deps.sh: builds the Windows build's libraries (zlib, libpng, libjpeg-turbo with
# its SIMD code, SDL2, and SDL2_mixer with WAV alone) for 64-bit Windows with MinGW-w64 from
# Debian's source packages, once, into the cache build-win/deps/ (an install prefix: include/,
# lib/, lib/cmake/), as static libraries, so that the program needs no DLL of theirs. The
# fetching, the stamps and the builds that the browser build shares are in scripts/deps_common.sh:
# a library is built again when its stamp names another compiler, other flags, another source or
# other build steps than this run's.
#
# SDL2's configure asks the compiler some 180 questions, one after another: some 20 s on an idle
# machine, minutes on a busy one. Their answers for this compiler and this SDL2 are kept in
# scripts/windows_sdl2_checks.cmake, which the configure reads first where the key in that file
# names this run's compiler, SDL2 source and flags; elsewhere SDL2 configures in full.
# --write-sdl2-checks configures it in full and writes the file anew from the answers.
#   bash scripts/windows_deps.sh [--write-sdl2-checks]
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/timing.sh
write_sdl2_checks=0
case ${1:-} in
    "") ;;
    --write-sdl2-checks) write_sdl2_checks=1 ;;
    *) echo "usage: bash scripts/windows_deps.sh [--write-sdl2-checks]" >&2; exit 2 ;;
esac
toolchain=$PWD/scripts/windows_toolchain.cmake
command -v x86_64-w64-mingw32-g++-posix >/dev/null ||
    { echo "x86_64-w64-mingw32-g++-posix not found: install Debian's g++-mingw-w64-x86-64-posix" >&2; exit 1; }

deps_root=$PWD/build-win
compiler=$(x86_64-w64-mingw32-gcc-posix --version | head -n1)
stamp_identity=("$compiler" "$(x86_64-w64-mingw32-ld --version | head -n1)" "$(nasm -v)"
    "toolchain $(sha256sum "$toolchain" | cut -d' ' -f1)"
    "CFLAGS=${CFLAGS:-}" "CXXFLAGS=${CXXFLAGS:-}" "LDFLAGS=${LDFLAGS:-}")
configure=(cmake --toolchain "$toolchain" -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_INSTALL_PREFIX="$deps_root/deps")
source scripts/deps_common.sh

fetch_sources zlib libpng1.6 libjpeg-turbo libsdl2 libsdl2-mixer

sdl2_checks=$PWD/scripts/windows_sdl2_checks.cmake
sdl2_checks_key="# key: $compiler, $(basename "${dirs[libsdl2]}"), CFLAGS=${CFLAGS:-}, LDFLAGS=${LDFLAGS:-}"
stamp_files[sdl2]=$sdl2_checks
sdl2_step=(build sdl2)
sdl2_checks_options "$write_sdl2_checks"
# libjpeg-turbo with its x86-64 SIMD code, assembled by nasm, as Debian builds it for amd64.
jpeg_options=(-DWITH_SIMD=ON -DREQUIRE_SIMD=ON)

build_libraries
write_sdl2_checks "$write_sdl2_checks" scripts/windows_deps.sh "with MinGW-w64"

# Each library's licence as Debian's copyright file gives it, for the packages: the five above,
# and MinGW-w64's runtime and GCC's (libgcc, libstdc++, libssp), which are linked in as well.
declare -A licences=([zlib]=${dirs[zlib]}/debian/copyright
    [libpng]=${dirs[libpng1.6]}/debian/copyright
    [libjpeg-turbo]=${dirs[libjpeg-turbo]}/debian/copyright
    [SDL2]=${dirs[libsdl2]}/debian/copyright [SDL2_mixer]=${dirs[libsdl2-mixer]}/debian/copyright
    [mingw-w64]=/usr/share/doc/mingw-w64-common/copyright
    [gcc]=/usr/share/doc/gcc-mingw-w64-base/copyright)
for name in "${!licences[@]}"; do
    mkdir -p "$prefix/share/licences/$name"
    cp "${licences[$name]}" "$prefix/share/licences/$name/copyright"
done
echo "Windows dependencies in $prefix"
