#!/usr/bin/env bash
# tests/scripts/stamps_test.sh: the stamps that say how a cross build's library was built
# (scripts/deps_common.sh). A library stamped as built from one source directory with some options
# counts as built for those alone: another source directory, another option, an option left out,
# another toolchain, another text of its build steps or another digest of its own files builds it
# again. Nothing is fetched or built: the toolchain is a name, and the stamp only reads it.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/fourfall-stamps.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# What the script that sources deps_common.sh sets: a build root in the scratch directory, a
# configure command and toolchain lines that are never run.
deps_root=$scratch/build-cross
configure=(cmake --toolchain "$scratch/cross.cmake")
stamp_identity=("compiler cross 1.0" "CFLAGS=-O2")
# shellcheck source=scripts/deps_common.sh
source "$root/scripts/deps_common.sh"
echo "one" >"$scratch/lib.patch"
stamp_files[lib]=$scratch/lib.patch

stamp lib "$scratch/src/lib-1.0" -DX=1
built lib "$scratch/src/lib-1.0" -DX=1 || fail "a library is not built as its own stamp says"

# must_rebuild WHY ARGS...: fails when the library counts as built for ARGS.
must_rebuild() {
    local why=$1
    shift
    if built lib "$@"; then fail "$why does not build the library again"; fi
}
must_rebuild "another option" "$scratch/src/lib-1.0" -DX=2
must_rebuild "another source directory" "$scratch/src/lib-1.1" -DX=1
must_rebuild "an option left out" "$scratch/src/lib-1.0"
stamp_identity=("compiler cross 1.1" "CFLAGS=-O2")
must_rebuild "another toolchain" "$scratch/src/lib-1.0" -DX=1
stamp_identity=("compiler cross 1.0" "CFLAGS=-O2")
echo "two" >"$scratch/lib.patch"
must_rebuild "another digest of its own file" "$scratch/src/lib-1.0" -DX=1
echo "one" >"$scratch/lib.patch"
built lib "$scratch/src/lib-1.0" -DX=1 || fail "the toolchain and file put back, the library is not built"
build() { echo "another build step"; }
must_rebuild "another text of its build steps" "$scratch/src/lib-1.0" -DX=1
echo "PASS: a library counts as built only for the source, options, toolchain and steps it was built with"
