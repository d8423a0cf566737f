#!/usr/bin/env bash
# tests/scripts/fuzz_run_each_test.sh: the fuzz targets' parallel run (fuzz/run_each.sh, which
# fuzz/run.sh runs them with), with stand-ins for the targets: one failing target fails the run,
# whatever the others did, and each target's lines are printed; targets that all pass pass it.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/fourfall-run-each.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
# shellcheck source=fuzz/run_each.sh
source "$root/fuzz/run_each.sh"

# A stand-in for a fuzz target's run: it prints its name and fails when that says so.
stub_target() {
    echo "ran $1"
    [ "$1" != failing ]
}
export -f stub_target

status=0
run_each 2 "$scratch" stub_target first failing last >"$scratch/out" || status=$?
[ "$status" -ne 0 ] || fail "a failing target left the run passing"
for target in first failing last; do
    grep -qx "ran $target" "$scratch/out" || fail "the lines of $target are missing: $(cat "$scratch/out")"
done

run_each 2 "$scratch" stub_target first last >"$scratch/out" ||
    fail "targets that all passed failed the run: $(cat "$scratch/out")"
echo "PASS: a failing target fails the parallel run, passing ones pass it"
