#!/usr/bin/env bash
# tests/scripts/stages_test.sh: the test command's stages (scripts/stages.sh), with tiny stages
# whose logs go to a scratch directory. A run passes when every stage passed, and fails when one
# failed or was never run (skipped, as when a stage it needs failed). A stage that outlasts its
# time limit, or the run's deadline, is stopped then, long before it would end by itself.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/fourfall-stages.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
# shellcheck source=scripts/stages.sh
source "$root/scripts/stages.sh"
STAGE_LOGS=$scratch/logs
out=$scratch/out

stages_begin first second
stage first true >"$out" || fail "a stage of true failed: $(cat "$out")"
stage second true >>"$out" || fail "a stage of true failed: $(cat "$out")"
stages_end >>"$out" || fail "a run whose stages all passed failed: $(cat "$out")"

# run_fails WHY: fails when stages_end passes the run begun above.
run_fails() {
    local status=0
    stages_end >>"$out" || status=$?
    [ "$status" -ne 0 ] || fail "a run with $1 passed: $(cat "$out")"
}
stages_begin first failing
stage first true >"$out" || fail "a stage of true failed: $(cat "$out")"
stage failing false >>"$out" && fail "a stage of false passed"
run_fails "a failed stage"
stages_begin first skipped
stage first true >"$out" || fail "a stage of true failed: $(cat "$out")"
run_fails "a skipped stage"
grep -qE '^skipped +skipped *$' "$out" || fail "the table does not list the skipped stage: $(cat "$out")"

# A stage of 20 s under a limit of 2 s, set by the stage's own limit or by the run's deadline.
for limits in "2 4800" "4800 2"; do
    read -r STAGE_TIME_LIMIT STAGES_DEADLINE <<<"$limits"
    stages_begin slow
    start=$SECONDS status=0
    stage slow sleep 20 >"$out" || status=$?
    took=$((SECONDS - start))
    what="a stage of 20 s under a time limit of $STAGE_TIME_LIMIT s and a deadline of $STAGES_DEADLINE s"
    [ "$status" -eq 124 ] || fail "$what ended with status $status, not the time limit's 124"
    [ "$took" -lt 10 ] || fail "$what was stopped after $took s"
    grep -q 'stage slow was stopped after its limit of 0:02' "$out" ||
        fail "$what is not reported as stopped at 0:02: $(cat "$out")"
done
echo "PASS: a run passes only when every stage passed, and each stage stops at its time limit"
