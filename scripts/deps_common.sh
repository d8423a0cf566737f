# scripts/deps_common.sh: what the library builds of the cross targets share (the browser's
# scripts/web_deps.sh and Windows' scripts/windows_deps.sh): Debian's source packages fetched with
# a private sources list, a logged step, the stamps that say how a library was built, and the
# plain CMake build of one library into the cache. Source it after setting:
#   deps_root    the target's build root (build-web, build-win): the cache is $deps_root/deps
#   configure    the configure command, as an array (emcmake cmake ..., cmake --toolchain ...)
#   stamp_identity  lines that name the toolchain and flags (an array), part of every stamp
# and, optionally, before the first `built`:
#   stamp_steps[NAME]   the functions whose text builds library NAME (default: build)
#   stamp_files[NAME]   files whose digests are part of NAME's stamp
# A library is built again when its stamp ($prefix/.NAME.done) is missing or names another
# toolchain, other flags, another source or other build steps than this run's. A source package is
# unpacked into a directory of its own and moved into place only when whole, so an interrupted
# unpack or build starts afresh. apt-get source runs with a private sources list and lists
# directory under $deps_root/apt/, so the machine's own apt configuration is neither read for
# sources nor changed.
# The variables above come from the script that sources this file, and prefix, src and work are
# its own too.
# shellcheck shell=bash disable=SC2154,SC2034

prefix=$deps_root/deps
src=$deps_root/src
work=$deps_root/deps-build
aptdir=$deps_root/apt
jobs=$(nproc)
declare -A stamp_steps stamp_files
mkdir -p "$prefix" "$src" "$work" "$aptdir/lists/partial" "$aptdir/cache/archives/partial"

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

# source_dir PACKAGE: the unpacked source directory of PACKAGE under $src, or nothing.
# The version follows the name: libsdl2-[0-9]* is not libsdl2-mixer-*.
source_dir() {
    find "$src" -maxdepth 1 -mindepth 1 -type d -name "$1-[0-9]*" | head -n1
}

# fetch PACKAGE: unpacks Debian's source package PACKAGE under $src (once) and prints its directory.
# It is unpacked in $src/.unpack-PACKAGE and moved up when apt-get source has finished: a source
# directory in $src is always whole, and a half-unpacked one left by an interruption is removed.
fetch() {
    local pkg=$1 dir unpack=$src/.unpack-$1
    dir=$(source_dir "$pkg")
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

# fetch_sources PACKAGE...: every PACKAGE unpacked (the private lists brought up to date first when
# one is missing), and its directory in dirs[PACKAGE].
declare -A dirs
fetch_sources() {
    local pkg need_update=0
    for pkg in "$@"; do
        [ -n "$(source_dir "$pkg")" ] || need_update=1
    done
    if [ $need_update = 1 ]; then
        timed "apt-get update (private lists)" logged "$aptdir/update.log" \
            apt-get "${apt_opts[@]}" update
    fi
    local start=$EPOCHREALTIME
    for pkg in "$@"; do
        dirs[$pkg]=$(fetch "$pkg")
    done
    if [ $need_update = 1 ]; then
        awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "apt-get source: %.1f s wall\n", b - a }'
    fi
}

# What library NAME's build depends on: the toolchain and flags (stamp_identity), the configure
# command, the source directory and the library's options (ARGS), the steps that build it (the
# text of its build functions) and the digests of its own files. A stamp holds this; another value
# means the library is built again.
stamp_text() {
    local name=$1 steps
    shift
    steps=${stamp_steps[$name]:-build}
    printf '%s\n' "${stamp_identity[@]}" "${configure[@]}" "$@"
    # shellcheck disable=SC2086  # one or two function names
    declare -f $steps
    local file
    for file in ${stamp_files[$name]:-}; do
        if [ -f "$file" ]; then sha256sum "$file"; else echo "no $file"; fi
    done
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

# The build functions run under `timed`, where set -e does not reach: each step that can fail
# returns at once, so that a failed library is neither built on nor stamped.

# build NAME SOURCE_DIR CMAKE_OPTIONS...: configures, builds and installs one static library into
# $prefix.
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

# zlib_build SOURCE_DIR: zlib's static library alone, built with Make and installed by hand. Its
# CMakeLists names libz.a for both its shared and its static library where the platform has no
# shared ones (Ninja refuses that, Make does not), and for Windows it names a resource file,
# win32/zlib1.rc, for the shared one, which Debian's source drops: an empty one lets it configure,
# and nothing compiles it. The static library is libz.a, or libzlibstatic.a for Windows; it is
# installed as libz.a either way, where FindZLIB and libpng look first.
zlib_build() {
    local dir=$1 library
    rm -f "$prefix/.zlib.done"
    mkdir -p "$dir/win32" && touch "$dir/win32/zlib1.rc" || return
    rm -rf "${work:?}/zlib"
    logged "$work/zlib.configure.log" "${configure[@]}" -S "$dir" -B "$work/zlib" \
        -G "Unix Makefiles" || return
    logged "$work/zlib.build.log" cmake --build "$work/zlib" -j "$jobs" --target zlibstatic ||
        return
    library=$work/zlib/libz.a
    [ -f "$library" ] || library=$work/zlib/libzlibstatic.a
    mkdir -p "$prefix/include" "$prefix/lib" || return
    cp "$dir/zlib.h" "$work/zlib/zconf.h" "$prefix/include/" || return
    cp "$library" "$prefix/lib/libz.a" || return
    stamp zlib "$dir"
}

# jpeg_build SOURCE_DIR CMAKE_OPTIONS...: libjpeg-turbo without its programs (cjpeg, djpeg,
# jpegtran, ...), which nothing here runs and whose links cost more than the library: only the
# static library is built, and it is installed by hand with its four public headers.
jpeg_build() {
    local dir=$1
    shift
    rm -f "$prefix/.libjpeg.done"
    rm -rf "${work:?}/libjpeg"
    logged "$work/libjpeg.configure.log" "${configure[@]}" -S "$dir" -B "$work/libjpeg" -G Ninja \
        -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF "$@" || return
    logged "$work/libjpeg.build.log" cmake --build "$work/libjpeg" -j "$jobs" \
        --target jpeg-static || return
    mkdir -p "$prefix/include" "$prefix/lib" || return
    cp "$dir/jpeglib.h" "$dir/jmorecfg.h" "$dir/jerror.h" "$work/libjpeg/jconfig.h" \
        "$prefix/include/" || return
    cp "$work/libjpeg/libjpeg.a" "$prefix/lib/" || return
    stamp libjpeg "$dir" "$@"
}
stamp_steps[zlib]=zlib_build
stamp_steps[libjpeg]=jpeg_build

# SDL2's configure asks the compiler a few hundred questions, each a compile and a link, one after
# another. Where that is slow, a target keeps their answers in a file (sdl2_checks, its third line
# the key sdl2_checks_key: the toolchain, the SDL2 source and the flags they hold for), which the
# configure reads first when the key matches, so that it asks none of them again.
# write_sdl2_checks WRITE WHO WHAT: where WRITE is 1, writes the answers of the checks that the
# SDL2 build's CMakeCache.txt holds, found and not found alike, into that file and says so; WHO
# names the script that writes it, WHAT the toolchain the answers are for.
write_sdl2_checks() {
    local who=$2 what=$3
    [ "$1" = 1 ] || return 0
    {
        echo "# ${sdl2_checks#"$PWD"/}: the answers of SDL2's configure checks $what,"
        echo "# read by $who, which wrote them (--write-sdl2-checks); do not edit by hand."
        echo "$sdl2_checks_key"
        grep -E '^(HAVE_[A-Za-z0-9_]+|LIBC_IS_GLIBC|STDC_HEADERS):INTERNAL=' \
            "$work/sdl2/CMakeCache.txt" |
            sed -E 's/^([^:]+):INTERNAL=(.*)$/set(\1 "\2" CACHE INTERNAL "")/'
    } >"$sdl2_checks.new" || return
    mv "$sdl2_checks.new" "$sdl2_checks" || return
    echo "SDL2's configure answers written to $sdl2_checks"
}

# sdl2_checks_options WRITE: adds the kept answers to sdl_options where their key holds; WRITE 1
# asks for a build from nothing instead, so that every check is asked (and written afterwards).
sdl2_checks_options() {
    if [ "$1" = 0 ] && [ "$(sed -n 3p "$sdl2_checks" 2>/dev/null)" = "$sdl2_checks_key" ]; then
        sdl_options+=(-C "$sdl2_checks")
    elif [ "$1" = 0 ]; then
        echo "SDL2's kept configure answers are for another toolchain, SDL2 or flags: it configures in full"
    else
        rm -f "$prefix/.sdl2.done"
    fi
}

# The options of SDL2 (which sdl2_checks_options adds to), of libpng (against the zlib above) and
# of the mixer, the same for every target. The mixer plays WAV files only: the game's sounds are
# WAV, and every other format would add its decoder to the program.
sdl_options=(-DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF)
png_options=(-DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF
    -DPNG_HARDWARE_OPTIMIZATIONS=OFF -DZLIB_INCLUDE_DIR="$prefix/include"
    -DZLIB_LIBRARY="$prefix/lib/libz.a")
mixer_options=(-DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF
    -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF
    -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON -DSDL2MIXER_VENDORED=OFF)

# build_libraries: builds what is not built as this run asks, from dirs[...]: SDL2 (with
# sdl2_step, a command that takes the source directory and sdl_options) beside zlib, libpng and
# libjpeg-turbo (with jpeg_options), which need each other in turn (libpng needs zlib) but not
# SDL; then SDL2_mixer on that SDL2. A new zlib builds libpng again, a new SDL2 the mixer.
# SDL2's job gets a process group of its own, so that a failure of the others (or Ctrl-C) stops
# it whole.
sdl=""
build_libraries() {
    local status=0
    trap 'if [ -n "${sdl:-}" ]; then kill -- "-$sdl" 2>/dev/null || true; fi' EXIT
    if ! built sdl2 "${dirs[libsdl2]}" "${sdl_options[@]}"; then
        set -m
        rm -f "$prefix/.sdl2_mixer.done"
        timed SDL2 "${sdl2_step[@]}" "${dirs[libsdl2]}" "${sdl_options[@]}" &
        sdl=$!
        set +m
    fi
    if ! built zlib "${dirs[zlib]}"; then
        timed zlib zlib_build "${dirs[zlib]}"
        rm -f "$prefix/.libpng.done"
    fi
    if ! built libpng "${dirs[libpng1.6]}" "${png_options[@]}"; then
        timed libpng build libpng "${dirs[libpng1.6]}" "${png_options[@]}"
    fi
    if ! built libjpeg "${dirs[libjpeg-turbo]}" "${jpeg_options[@]}"; then
        timed libjpeg-turbo jpeg_build "${dirs[libjpeg-turbo]}" "${jpeg_options[@]}"
    fi
    if [ -n "$sdl" ]; then
        wait "$sdl" || status=$?
        sdl=""
        [ "$status" -eq 0 ] || { echo "SDL2 failed (logs in $work)" >&2; return 1; }
    fi
    if ! built sdl2_mixer "${dirs[libsdl2-mixer]}" "${mixer_options[@]}"; then
        timed SDL2_mixer build sdl2_mixer "${dirs[libsdl2-mixer]}" "${mixer_options[@]}"
    fi
}
