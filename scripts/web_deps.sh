#!/usr/bin/env bash
# scripts/web_deps.sh: builds the browser build's libraries (zlib, libpng, libjpeg-turbo, SDL2
# with one patch of ours, and SDL2_mixer with WAV alone) for WebAssembly from Debian's source
# packages, once, into the cache build-web/deps/ (an install prefix: include/, lib/, lib/cmake/).
# The fetching, the stamps and the builds that the Windows build shares are in
# scripts/deps_common.sh: a library is built again when its stamp names another Emscripten, other
# flags, another source or other build steps than this run's.
#
# SDL2's configure asks the compiler some 160 questions, each a compile and a link with emcc at a
# few seconds each: a quarter of an hour on one core. Their answers for this Emscripten and this
# SDL2 are kept in scripts/web_sdl2_checks.cmake, which the configure reads first, so that it asks
# none of them again. They are used only where the key in that file names this run's Emscripten,
# SDL2 source and flags; elsewhere SDL2 configures in full. --write-sdl2-checks configures it in
# full and writes the file anew from the answers.
#   bash scripts/web_deps.sh [--write-sdl2-checks]
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/web_env.sh
source scripts/timing.sh
command -v emcmake >/dev/null || { echo "emcmake not found: install Debian's emscripten" >&2; exit 1; }
write_sdl2_checks=0
case ${1:-} in
    "") ;;
    --write-sdl2-checks) write_sdl2_checks=1 ;;
    *) echo "usage: bash scripts/web_deps.sh [--write-sdl2-checks]" >&2; exit 2 ;;
esac

deps_root=$PWD/build-web
emscripten_version=$(emcc -dumpversion)
stamp_identity=("emscripten $emscripten_version" "CFLAGS=${CFLAGS:-}" "CXXFLAGS=${CXXFLAGS:-}"
    "LDFLAGS=${LDFLAGS:-}" "EMCC_CFLAGS=${EMCC_CFLAGS:-}")
# Every configure check is a little CMake project of its own, which reads Emscripten's toolchain
# file again; that file runs "emcc -v" twice unless it is handed the versions the first reading
# found. Handing them on halves the calls of emcc in a check and leaves its outcome alone.
configure=(emcmake cmake -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$deps_root/deps"
    "-DCMAKE_TRY_COMPILE_PLATFORM_VARIABLES=CMAKE_C_COMPILER_VERSION;CMAKE_CXX_COMPILER_VERSION;EMSCRIPTEN_VERSION")
source scripts/deps_common.sh

fetch_sources zlib libpng1.6 libjpeg-turbo libsdl2 libsdl2-mixer

# SDL2 is built with a patch of ours, and its configure reads the kept answers of its checks where
# they hold (see the top).
sdl2_patch=$PWD/scripts/web_sdl2_joystick.patch
sdl2_checks=$PWD/scripts/web_sdl2_checks.cmake
sdl2_checks_key="# key: emscripten $emscripten_version, $(basename "${dirs[libsdl2]}"), CFLAGS=${CFLAGS:-}, EMCC_CFLAGS=${EMCC_CFLAGS:-}"
stamp_steps[sdl2]="sdl2_build build"
stamp_files[sdl2]="$sdl2_patch $sdl2_checks"

# sdl2_build SOURCE_DIR OPTIONS...: SDL2 from a copy of its source with the project's patch
# (scripts/web_sdl2_joystick.patch: the press that makes the browser reveal a pad is reported, not
# taken as the pad's state at rest), so that the unpacked source stays as Debian ships it.
sdl2_build() {
    local dir=$1 copy=$work/sdl2-src
    shift
    rm -rf "$copy"
    cp -a "$dir" "$copy" || return
    patch -d "$copy" -p1 --quiet --no-backup-if-mismatch <"$sdl2_patch" || return
    build sdl2 "$copy" "$@" || return
    stamp sdl2 "$dir" "$@"
}
sdl2_step=(sdl2_build)
sdl2_checks_options "$write_sdl2_checks"

# libjpeg-turbo has no SIMD code for WebAssembly. Its size checks read a wrong size_t (9) from
# Emscripten's try-compile output, which leaves BIT_BUF_SIZE undefined: the wasm32 sizes are given.
jpeg_options=(-DWITH_SIMD=OFF -DHAVE_SIZE_T=TRUE -DSIZE_T=4 -DHAVE_UNSIGNED_LONG=TRUE
    -DUNSIGNED_LONG=4)

build_libraries
write_sdl2_checks "$write_sdl2_checks" scripts/web_deps.sh "under Emscripten"
echo "web dependencies in $prefix"
