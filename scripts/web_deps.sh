#!/usr/bin/env bash
# scripts/web_deps.sh: builds the browser build's libraries (zlib, libpng, libjpeg-turbo, SDL2
# with one patch of ours, and SDL2_mixer with WAV alone)
# for WebAssembly from Debian's source packages, once, into the cache build-web/deps/ (an
# install prefix: include/, lib/, lib/cmake/). A library is built again when its stamp
# (build-web/deps/.NAME.done) is missing or names another Emscripten, other flags, another source
# or other build steps than this run's; a source package is unpacked into a directory of its own
# and moved into place only when whole, so an interrupted unpack or build starts afresh.
# apt-get source runs with a private sources list and lists directory under build-web/apt/, so
# the machine's own apt configuration is neither read for sources nor changed.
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
root=$PWD/build-web
prefix=$root/deps
src=$root/src
work=$root/deps-build
aptdir=$root/apt
mkdir -p "$prefix" "$src" "$work" "$aptdir/lists/partial" "$aptdir/cache/archives/partial"

source scripts/web_env.sh
source scripts/timing.sh
command -v emcmake >/dev/null || { echo "emcmake not found: install Debian's emscripten" >&2; exit 1; }
jobs=$(nproc)
write_sdl2_checks=0
case ${1:-} in
    "") ;;
    --write-sdl2-checks) write_sdl2_checks=1 ;;
    *) echo "usage: bash scripts/web_deps.sh [--write-sdl2-checks]" >&2; exit 2 ;;
esac

# The mirror the machine's own sources name, with deb-src lines for bookworm's main.
mirror=$(grep -rhoE 'https?://[^ ]+/debian/?( |$)' /etc/apt/sources.list /etc/apt/sources.list.d/ \
    2>/dev/null | head -n1 | tr -d ' ' || true)
mirror=${mirror:-http://deb.debian.org/debian}
printf 'deb-src %s bookworm main\n' "${mirror%/}" >"$aptdir/sources.list"
apt_opts=(-o "Dir::Etc::SourceList=$aptdir/sources.list" -o Dir::Etc::SourceParts=/dev/null
    -o "Dir::State::Lists=$aptdir/lists" -o "Dir::Cache=$aptdir/cache"
    -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache=)

# logged LOG CMD...: runs CMD with its output in LOG; when it fails, says so with the log's end.
logged() {
    local log=$1
    shift
    "$@" >"$log" 2>&1 || {
        local status=$?
        echo "failed ($status): $*" >&2
        tail -n 30 "$log" >&2
        echo "(whole log: $log)" >&2
        return "$status"
    }
}

# fetch PACKAGE: unpacks Debian's source package PACKAGE under $src (once) and prints its directory.
# It is unpacked in $src/.unpack-PACKAGE and moved up when apt-get source has finished: a source
# directory in $src is always whole, and a half-unpacked one left by an interruption is removed.
fetch() {
    local pkg=$1 dir unpack=$src/.unpack-$1
    # The version follows the name: libsdl2-[0-9]* is not libsdl2-mixer-*.
    dir=$(find "$src" -maxdepth 1 -mindepth 1 -type d -name "$pkg-[0-9]*" | head -n1)
    if [ -z "$dir" ]; then
        rm -rf "$unpack"
        mkdir -p "$unpack"
        # Run inside $(...), where set -e does not reach: a failure is checked here.
        (cd "$unpack" && apt-get "${apt_opts[@]}" source --only-source "$pkg" >&2) ||
            { echo "apt-get source $pkg failed" >&2; exit 1; }
        dir=$(find "$unpack" -maxdepth 1 -mindepth 1 -type d -name "$pkg-[0-9]*" | head -n1)
        [ -n "$dir" ] || { echo "no source directory for $pkg" >&2; exit 1; }
        mv "$dir" "$src/"
        rm -rf "$unpack"
        dir=$src/$(basename "$dir")
    fi
    echo "$dir"
}

# SDL2 is built with a patch of ours, and its configure reads the kept answers of its checks where
# they hold (see the top).
sdl2_patch=$PWD/scripts/web_sdl2_joystick.patch
sdl2_checks=$PWD/scripts/web_sdl2_checks.cmake

# What library NAME's build depends on: Emscripten's version, the compiler flags of the
# environment, the configure command, the source directory and the library's options (ARGS), the
# steps that build it (the text of its build function), and for SDL2 the digests of the patch and
# the kept answers. A stamp holds this; another value means the library is built again.
emscripten_version=$(emcc -dumpversion)
stamp_text() {
    local name=$1 steps=build
    shift
    case $name in
        zlib) steps=zlib_build ;;
        libjpeg) steps=jpeg_build ;;
        sdl2) steps="sdl2_build build" ;;
    esac
    printf '%s\n' "emscripten $emscripten_version" "CFLAGS=${CFLAGS:-}" "CXXFLAGS=${CXXFLAGS:-}" \
        "LDFLAGS=${LDFLAGS:-}" "EMCC_CFLAGS=${EMCC_CFLAGS:-}" "${configure[@]}" "$@"
    # shellcheck disable=SC2086  # one or two function names
    declare -f $steps
    if [ "$name" = sdl2 ]; then sha256sum "$sdl2_patch" "$sdl2_checks"; fi
}

# built NAME ARGS...: whether NAME's stamp says it was built as ARGS (source and options) ask.
built() {
    local name=$1
    shift
    [ -f "$prefix/.$name.done" ] && [ "$(cat "$prefix/.$name.done")" = "$(stamp_text "$name" "$@")" ]
}

# stamp NAME ARGS...: records that NAME is built as ARGS ask; written whole, then renamed.
stamp() {
    local name=$1
    shift
    stamp_text "$name" "$@" >"$prefix/.$name.done.new"
    mv "$prefix/.$name.done.new" "$prefix/.$name.done"
}

# Every configure check is a little CMake project of its own, which reads Emscripten's toolchain
# file again; that file runs "emcc -v" twice unless it is handed the versions the first reading
# found. Handing them on halves the calls of emcc in a check and leaves its outcome alone.
configure=(emcmake cmake -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix"
    "-DCMAKE_TRY_COMPILE_PLATFORM_VARIABLES=CMAKE_C_COMPILER_VERSION;CMAKE_CXX_COMPILER_VERSION;EMSCRIPTEN_VERSION")

# The build functions below run under `timed`, where set -e does not reach: each step that can
# fail returns at once, so that a failed library is neither built on nor stamped.

# build NAME SOURCE_DIR CMAKE_OPTIONS...: configures, builds and installs one library into $prefix.
build() {
    local name=$1 dir=$2
    shift 2
    rm -f "$prefix/.$name.done"
    rm -rf "${work:?}/$name"
    logged "$work/$name.configure.log" "${configure[@]}" -S "$dir" -B "$work/$name" -G Ninja \
        -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF \
        "$@" || return
    logged "$work/$name.build.log" cmake --build "$work/$name" -j "$jobs" || return
    logged "$work/$name.install.log" cmake --install "$work/$name" || return
    stamp "$name" "$dir" "$@"
}

need_update=0
for pkg in zlib libpng1.6 libjpeg-turbo libsdl2 libsdl2-mixer; do
    [ -n "$(find "$src" -maxdepth 1 -mindepth 1 -type d -name "$pkg-[0-9]*")" ] || need_update=1
done
if [ $need_update = 1 ]; then
    timed "apt-get update (private lists)" logged "$aptdir/update.log" apt-get "${apt_opts[@]}" update
fi

declare -A dirs
for pkg in zlib libpng1.6 libjpeg-turbo libsdl2 libsdl2-mixer; do
    dirs[$pkg]=$(fetch "$pkg")
done

# zlib_build SOURCE_DIR: zlib's CMakeLists names libz.a for both its shared and its static
# library when the platform has no shared ones (Ninja refuses that, Make does not), so only the
# static target is built, with Make, and installed by hand.
zlib_build() {
    local dir=$1
    rm -f "$prefix/.zlib.done"
    # Debian's zlib source drops win32/, which the CMakeLists names for the shared library; an
    # empty resource file lets it configure, and nothing compiles it.
    mkdir -p "$dir/win32" && touch "$dir/win32/zlib1.rc" || return
    rm -rf "${work:?}/zlib"
    logged "$work/zlib.configure.log" "${configure[@]}" -S "$dir" -B "$work/zlib" \
        -G "Unix Makefiles" || return
    logged "$work/zlib.build.log" cmake --build "$work/zlib" -j "$jobs" --target zlibstatic ||
        return
    mkdir -p "$prefix/include" "$prefix/lib" || return
    cp "$dir/zlib.h" "$work/zlib/zconf.h" "$prefix/include/" || return
    cp "$work/zlib/libz.a" "$prefix/lib/" || return
    stamp zlib "$dir"
}

# jpeg_build SOURCE_DIR: libjpeg-turbo without its programs (cjpeg, djpeg, jpegtran, ...), which
# nothing here runs and whose links cost more than the library: only the static library is built,
# and it is installed by hand with its four public headers.
jpeg_build() {
    local dir=$1
    rm -f "$prefix/.libjpeg.done"
    rm -rf "${work:?}/libjpeg"
    # Its size checks read a wrong size_t (9) from Emscripten's try-compile output, which leaves
    # BIT_BUF_SIZE undefined: the wasm32 sizes are given instead.
    logged "$work/libjpeg.configure.log" "${configure[@]}" -S "$dir" -B "$work/libjpeg" -G Ninja \
        -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF \
        -DWITH_JAVA=OFF -DHAVE_SIZE_T=TRUE -DSIZE_T=4 -DHAVE_UNSIGNED_LONG=TRUE -DUNSIGNED_LONG=4 ||
        return
    logged "$work/libjpeg.build.log" cmake --build "$work/libjpeg" -j "$jobs" \
        --target jpeg-static || return
    mkdir -p "$prefix/include" "$prefix/lib" || return
    cp "$dir/jpeglib.h" "$dir/jmorecfg.h" "$dir/jerror.h" "$work/libjpeg/jconfig.h" \
        "$prefix/include/" || return
    cp "$work/libjpeg/libjpeg.a" "$prefix/lib/" || return
    stamp libjpeg "$dir"
}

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

# SDL2's configure runs about 300 checks one after another on one core (unless their kept answers
# are read), so it goes beside the other three libraries, which need each other in turn (libpng
# needs zlib) but not SDL.
# Its job gets a process group of its own, so that a failure of the others (or Ctrl-C) stops it
# whole.
sdl=""
trap 'if [ -n "$sdl" ]; then kill -- "-$sdl" 2>/dev/null || true; fi' EXIT
sdl_options=(-DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF)

# What the kept answers of SDL2's configure checks hold for.
sdl2_checks_key="# key: emscripten $emscripten_version, $(basename "${dirs[libsdl2]}"), CFLAGS=${CFLAGS:-}, EMCC_CFLAGS=${EMCC_CFLAGS:-}"
# write_sdl2_checks CACHE: writes the answers of the checks that CACHE (SDL2's CMakeCache.txt)
# holds, found and not found alike, into the file of kept answers.
write_sdl2_checks() {
    {
        echo "# scripts/web_sdl2_checks.cmake: the answers of SDL2's configure checks under Emscripten,"
        echo "# read by scripts/web_deps.sh, which wrote them (--write-sdl2-checks); do not edit by hand."
        echo "$sdl2_checks_key"
        grep -E '^(HAVE_[A-Za-z0-9_]+|LIBC_IS_GLIBC|STDC_HEADERS):INTERNAL=' "$1" |
            sed -E 's/^([^:]+):INTERNAL=(.*)$/set(\1 "\2" CACHE INTERNAL "")/'
    } >"$sdl2_checks.new" && mv "$sdl2_checks.new" "$sdl2_checks"
}
if [ "$write_sdl2_checks" = 0 ] && [ "$(sed -n 3p "$sdl2_checks" 2>/dev/null)" = "$sdl2_checks_key" ]; then
    sdl_options+=(-C "$sdl2_checks")
elif [ "$write_sdl2_checks" = 0 ]; then
    echo "SDL2's kept configure answers are for another Emscripten, SDL2 or flags: it configures in full"
else
    # A build of its own, from nothing, so that every check is asked.
    rm -f "$prefix/.sdl2.done"
fi
if ! built sdl2 "${dirs[libsdl2]}" "${sdl_options[@]}"; then
    set -m
    # A new SDL2 builds the mixer on it again.
    rm -f "$prefix/.sdl2_mixer.done"
    timed SDL2 sdl2_build "${dirs[libsdl2]}" "${sdl_options[@]}" &
    sdl=$!
    set +m
fi
# libpng is built against this zlib: a new zlib builds it again.
png_options=(-DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF
    -DPNG_HARDWARE_OPTIMIZATIONS=OFF -DZLIB_INCLUDE_DIR="$prefix/include"
    -DZLIB_LIBRARY="$prefix/lib/libz.a")
if ! built zlib "${dirs[zlib]}"; then
    timed zlib zlib_build "${dirs[zlib]}"
    rm -f "$prefix/.libpng.done"
fi
if ! built libpng "${dirs[libpng1.6]}" "${png_options[@]}"; then
    timed libpng build libpng "${dirs[libpng1.6]}" "${png_options[@]}"
fi
if ! built libjpeg "${dirs[libjpeg-turbo]}"; then
    timed libjpeg-turbo jpeg_build "${dirs[libjpeg-turbo]}"
fi
if [ -n "$sdl" ]; then
    status=0
    wait "$sdl" || status=$?
    sdl=""
    [ "$status" -eq 0 ] || { echo "SDL2 failed (logs in $work)" >&2; exit 1; }
fi
if [ "$write_sdl2_checks" = 1 ]; then
    write_sdl2_checks "$work/sdl2/CMakeCache.txt"
    echo "SDL2's configure answers written to $sdl2_checks"
fi
# The mixer, on the SDL2 above, plays WAV files only: the game's sounds are WAV, and every other
# format would add its decoder to the download.
mixer_options=(-DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF
    -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF
    -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON -DSDL2MIXER_VENDORED=OFF)
if ! built sdl2_mixer "${dirs[libsdl2-mixer]}" "${mixer_options[@]}"; then
    timed SDL2_mixer build sdl2_mixer "${dirs[libsdl2-mixer]}" "${mixer_options[@]}"
fi
echo "web dependencies in $prefix"
