#!/usr/bin/env bash
# Installs what the build and the tests need from Debian's packages, then configures and builds
# into build/ (or the directory given as $1, with any further cmake options after it, and the
# targets to build after a --).
#   bash scripts/setup.sh --packages     names the Debian packages the build and its tests need
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake ninja-build g++ pkg-config libsdl2-dev libsdl2-mixer-dev libpng-dev libjpeg-dev libgtest-dev
          libx11-dev libbenchmark-dev xvfb xdotool x11-utils python3 imagemagick libjpeg-turbo-progs
          dpkg-dev file lintian desktop-file-utils appstream man-db qemu-user)
if [ "${1:-}" = --packages ]; then
    printf '%s\n' "${packages[@]}"
    exit 0
fi
bash scripts/install_packages.sh "${packages[@]}"
source scripts/warnings.sh

dir=${1:-build}
shift || true
# Further arguments are cmake options, up to a "--" after which come the targets to build (all
# of them when none are named).
options=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do options+=("$1"); shift; done
[ $# -gt 0 ] && shift
cmake -S . -B "$dir" -G Ninja "$FOURFALL_WERROR_OPTION" "${options[@]}"
cmake --build "$dir" ${1+--target "$@"}
