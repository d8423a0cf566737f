#!/usr/bin/env bash
# tests/app/unprivileged_test.sh: runs the cases of a unit test program whose point is a
# permission as a user whom permissions bind. Root passes every permission check, and those cases
# skip themselves under root; so as root the program is copied where nobody may read it, with the
# files the sanitizer options name, and run as nobody. Anyone else runs it as it is. Fails when a
# case fails or is skipped, or when none ran.
#
#   unprivileged_test.sh PROGRAM GTEST_FILTER
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tests/e2e/lib.sh
source "$here/../e2e/lib.sh"
[ $# -eq 2 ] || { echo "usage: unprivileged_test.sh PROGRAM GTEST_FILTER" >&2; exit 2; }
program=$1 filter=$2

E2E_DIR=$(mktemp -d "${TMPDIR:-/tmp}/fourfall-unprivileged.XXXXXX")
trap 'rm -rf "$E2E_DIR"' EXIT
# The cases make their files under TMPDIR, a folder of the user who runs them.
mkdir "$E2E_DIR/tmp"
as=()
if [ "$(id -u)" -eq 0 ]; then
    cp "$program" "$E2E_DIR/" || fail "could not copy $program"
    program=$E2E_DIR/$(basename "$program")
    share_sanitizer_files
    { chmod -R a+rX "$E2E_DIR" && chown nobody:nogroup "$E2E_DIR/tmp"; } || fail "could not share $E2E_DIR"
    as=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi

status=0
(cd "$E2E_DIR" && TMPDIR=$E2E_DIR/tmp exec "${as[@]}" "$program" --gtest_filter="$filter") \
    >"$E2E_DIR/out" 2>&1 || status=$?
cat "$E2E_DIR/out"
[ "$status" -eq 0 ] || fail "$(basename "$program") ended with status $status"
if grep -q '^\[  SKIPPED \]' "$E2E_DIR/out"; then fail "cases were skipped as $(id -un)"; fi
grep -Eq '^\[  PASSED  \] [1-9][0-9]* tests?\.' "$E2E_DIR/out" || fail "no case of $filter ran"
