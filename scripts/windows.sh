#!/usr/bin/env bash
# scripts/windows.sh: the Windows build in one command. Installs what is missing, builds the
# libraries once (scripts/windows_deps.sh, kept in build-win/deps/), builds the build tools in a
# desktop build of their own (build-win/host/) unless --host-tools names the tools/ directory of
# one, and builds the game for 64-bit Windows with MinGW-w64 (build-win/game/, the program in
# build-win/game/bin/fourfall.exe with its pictures in build-win/game/Resources/). Then it makes
# the packages: build-win/packages/fourfall-VERSION-windows.zip and the installer
# build-win/packages/fourfall-VERSION-setup.exe (packaging/windows/).
#   bash scripts/windows.sh [--build-only] [--host-tools DIR]
#       --build-only       the program alone, without the packages
#       --host-tools DIR   the tools/ directory of a desktop build (build/tools) instead of a build
#                          of their own in build-win/host/
#   bash scripts/windows.sh --packages     names the Debian packages it needs, one a line
set -euo pipefail
cd "$(dirname "$0")/.."

# MinGW-w64 with posix threads, and nasm for libjpeg-turbo's SIMD code; apt-get source's unpacking
# (dpkg-dev, xz-utils, bzip2 for zlib's tarball); the desktop build of the tools; nsis for the
# installer.
packages=(g++-mingw-w64-x86-64-posix nasm dpkg-dev xz-utils bzip2 cmake ninja-build g++
    pkg-config libsdl2-dev libsdl2-mixer-dev libpng-dev libjpeg-dev nsis)

usage() { echo "usage: bash scripts/windows.sh [--build-only] [--host-tools DIR] | --packages" >&2; }
host_tools=""
build_only=0
while [ $# -gt 0 ]; do
    case $1 in
        --build-only) build_only=1; shift ;;
        --host-tools)
            [ $# -ge 2 ] || { usage; exit 2; }
            host_tools=$(cd "$2" && pwd)
            shift 2
            ;;
        --packages) printf '%s\n' "${packages[@]}"; exit 0 ;;
        -h | --help) usage; exit 0 ;;
        *) usage; exit 2 ;;
    esac
done

bash scripts/install_packages.sh "${packages[@]}"
source scripts/warnings.sh
source scripts/timing.sh

bash scripts/windows_deps.sh

# The tools that draw the pictures and the font run on this machine, so they come from a desktop
# build, configured as the test command's build/ is, so that both draw the same pictures.
if [ -z "$host_tools" ]; then
    build_host_tools() {
        cmake -S . -B build-win/host -G Ninja -DFOURFALL_TESTS=OFF -DFOURFALL_BENCH=OFF \
            "$FOURFALL_WERROR_OPTION" >/dev/null &&
            cmake --build build-win/host --target host_tools
    }
    timed "host tools" build_host_tools
    host_tools=$PWD/build-win/host/tools
fi

deps=$PWD/build-win/deps
build_game() {
    cmake --toolchain "$PWD/scripts/windows_toolchain.cmake" -S . -B build-win/game -G Ninja \
        -DCMAKE_BUILD_TYPE=Release -DFOURFALL_TESTS=OFF -DFOURFALL_BENCH=OFF \
        "$FOURFALL_WERROR_OPTION" -DCMAKE_PREFIX_PATH="$deps" -DCMAKE_FIND_ROOT_PATH="$deps" \
        -DFOURFALL_HOST_TOOLS="$host_tools" -DFOURFALL_LICENCES_DIR="$deps/share/licences" \
        -DFOURFALL_PACKAGE_DIR="$PWD/build-win/packages" >/dev/null &&
        cmake --build build-win/game
}
timed game build_game
echo "The Windows program is build-win/game/bin/fourfall.exe, its pictures in build-win/game/Resources/."
[ "$build_only" = 0 ] || exit 0

timed packages cmake --build build-win/game --target windows_packages
echo "The Windows packages are in build-win/packages/:"
ls -l build-win/packages/
