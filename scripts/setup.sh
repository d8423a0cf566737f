#!/usr/bin/env bash
# Installs what the build and the tests need from Debian's packages, then configures and builds
# into build/ (or the directory given as $1, with any further cmake options after it).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake ninja-build g++ pkg-config libsdl2-dev libpng-dev libjpeg-dev libgtest-dev
          libx11-dev libbenchmark-dev xvfb xdotool x11-utils python3 imagemagick libjpeg-turbo-progs
          dpkg-dev file lintian desktop-file-utils appstream man-db)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

dir=${1:-build}
shift || true
werror=OFF
[ -n "${CI:-}" ] && werror=ON
cmake -S . -B "$dir" -G Ninja -DFOURFALL_WERROR=$werror "$@"
cmake --build "$dir"
