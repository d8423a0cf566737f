#!/usr/bin/env bash
# scripts/web.sh: the browser build in one command. Installs what is missing, builds the libraries
# once (scripts/web_deps.sh, kept in build-web/deps/), builds the build tools in a desktop build of
# their own (build-web/host/, apart from the test command's build/), builds the game with
# Emscripten (build-web/game/) and writes the site into build-web/site/: a plain static folder
# that any web host serves as it is. Then serves that folder, and nothing else, at
# http://127.0.0.1:8000/ until Ctrl-C.
#   bash scripts/web.sh [--build-only]
#   bash scripts/web.sh --packages     names the Debian packages it needs, one a line
set -euo pipefail
cd "$(dirname "$0")/.."

# Emscripten and its JavaScript parser; apt-get source's unpacking (dpkg-dev, xz-utils, bzip2 for
# zlib's tarball) and patch for SDL2's; the desktop build of the tools; python3 for Emscripten.
# Emscripten brings node, which runs the server.
packages=(emscripten node-acorn dpkg-dev xz-utils bzip2 patch cmake ninja-build g++ pkg-config
    libsdl2-dev libsdl2-mixer-dev libpng-dev libjpeg-dev python3)

usage() { echo "usage: bash scripts/web.sh [--build-only | --packages]" >&2; }
serve=1
for arg in "$@"; do
    case $arg in
        --build-only) serve=0 ;;
        --packages) printf '%s\n' "${packages[@]}"; exit 0 ;;
        -h | --help) usage; exit 0 ;;
        *) usage; exit 2 ;;
    esac
done

bash scripts/install_packages.sh "${packages[@]}"
source scripts/web_env.sh
source scripts/warnings.sh

bash scripts/web_deps.sh

# The tools that draw the pictures and the font run on this machine, so they come from a desktop
# build, configured as the test command's build/ is, so that both draw the same pictures.
cmake -S . -B build-web/host -G Ninja -DFOURFALL_TESTS=OFF -DFOURFALL_BENCH=OFF \
    "$FOURFALL_WERROR_OPTION" >/dev/null
cmake --build build-web/host --target host_tools

deps=$PWD/build-web/deps
emcmake cmake -S . -B build-web/game -G Ninja -DCMAKE_BUILD_TYPE=Release -DFOURFALL_TESTS=OFF \
    -DFOURFALL_BENCH=OFF "$FOURFALL_WERROR_OPTION" -DCMAKE_PREFIX_PATH="$deps" \
    -DCMAKE_FIND_ROOT_PATH="$deps" -DFOURFALL_HOST_TOOLS="$PWD/build-web/host/tools" \
    -DFOURFALL_SITE_DIR="$PWD/build-web/site" >/dev/null
cmake --build build-web/game --target site
echo "The site is in build-web/site/ (a static folder: any web host serves it as it is)."
[ "$serve" = 1 ] || exit 0

# The site's own server (web/serve.mjs), bound to this machine only, serving the site's folder
# alone; .wasm goes out as application/wasm, which the browser's streaming compilation insists on.
exec node web/serve.mjs "$PWD/build-web/site" 8000
