#!/usr/bin/env bash
# Checks the sources without running them: the documentation names no file or heading that is not
# there (scripts/check_docs.sh), every C and C++ file is formatted as .clang-format says, and the
# clang-tidy checks listed in .clang-tidy find nothing. clang-tidy reads the compile commands of a
# configured build directory (build/ by default, as scripts/setup.sh makes it).
#   bash scripts/lint.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."

echo "Checking the links and file names of the documentation"
bash scripts/check_docs.sh

bash scripts/install_packages.sh clang-format clang-tidy

build=${1:-build}
dirs=(kiv game render effects app assets tools bench fuzz tests)

echo "Checking the format of every source file"
# Not the test files of others, nor what npm installs (the browser tests' packages, and node itself
# where the system's is too old, headers included).
find "${dirs[@]}" \( -path tests/data -o -name node_modules \) -prune -o \
    \( -name '*.c' -o -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 clang-format --dry-run -Werror

# The fuzz targets are only in the compile commands of a fuzzing build, so they are left out here.
echo "Running clang-tidy on the files built in $build"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
pattern="$PWD/($(IFS='|'; echo "${dirs[*]}"))/"
if ! run-clang-tidy -p "$build" -quiet -j "$(nproc)" "$pattern" > "$log" 2>&1; then
    grep -E -A4 '(warning|error):' "$log" || cat "$log"
    echo "clang-tidy found problems" >&2
    exit 1
fi
