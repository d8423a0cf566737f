#!/usr/bin/env bash
# Checks the sources without running them: the documentation names no file or heading that is not
# there (scripts/check_docs.sh), every shell script passes shellcheck, every C and C++ file is
# formatted as .clang-format says, and the clang-tidy checks listed in .clang-tidy find nothing.
# clang-tidy reads the compile commands of a configured build directory (build/ by default, as
# scripts/setup.sh makes it).
#   bash scripts/lint.sh [BUILD_DIR]
#   bash scripts/lint.sh --packages     names the Debian packages it needs
set -euo pipefail
cd "$(dirname "$0")/.."
packages=(clang-format clang-tidy shellcheck)
if [ "${1:-}" = --packages ]; then
    printf '%s\n' "${packages[@]}"
    exit 0
fi

echo "Checking the links and file names of the documentation"
bash scripts/check_docs.sh

bash scripts/install_packages.sh "${packages[@]}"

# Every shell script of the project: the .sh files, the CI entry and the launcher's template
# (its @NAMES@ are filled in by the build, inside a quoted string). Sourced files are followed
# (-x) from the project's root, where their `source=` directives point.
echo "Checking every shell script with shellcheck"
mapfile -t shell_scripts < <(find . \( -path './build*' -o -path ./.git -o -name node_modules \) \
    -prune -o -type f \( -name '*.sh' -o -path ./.ci/run -o -path ./packaging/fourfall.in \) -print |
    sort)
shellcheck -x "${shell_scripts[@]}"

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
