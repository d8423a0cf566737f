#!/usr/bin/env bash
# scripts/web_build.sh: builds the browser build into build-web/site/ (index.html, fourfall.js,
# fourfall.wasm, the packed pictures fourfall.data and fourfall.data.js, the icon fourfall.png).
# It needs the libraries of scripts/web_deps.sh and the build tools of a desktop build in build/tools (fontgen and
# make_pictures, which a cross build cannot run from its own output); both are made if missing.
#   bash scripts/web_build.sh
set -euo pipefail
cd "$(dirname "$0")/.."
# Debian's emscripten runs node, which must find Debian's node-acorn; and node 20's own fetch
# breaks the loading of an Emscripten 3.1.6 module under node (the build's try-runs).
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
export NODE_OPTIONS=--no-experimental-fetch

bash scripts/web_deps.sh
if [ ! -x build/tools/fontgen ] || [ ! -x build/tools/make_pictures ]; then
    cmake -S . -B build -G Ninja
    cmake --build build --target fontgen make_pictures
fi
emcmake cmake -S . -B build-web/game -G Ninja -DCMAKE_BUILD_TYPE=Release -DFOURFALL_TESTS=OFF \
    -DFOURFALL_BENCH=OFF -DCMAKE_PREFIX_PATH="$PWD/build-web/deps" \
    -DCMAKE_FIND_ROOT_PATH="$PWD/build-web/deps" -DFOURFALL_HOST_TOOLS="$PWD/build/tools" \
    -DFOURFALL_SITE_DIR="$PWD/build-web/site"
cmake --build build-web/game --target site
echo "site in build-web/site"
