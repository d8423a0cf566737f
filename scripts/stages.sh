# scripts/stages.sh: runs the test command's stages, some side by side, and ends with a table of
# every stage's result and times. Source it; then
#
#   stages_begin NAME...          names every stage in the order the table lists them
#   stage NAME COMMAND...         runs one stage; its status is the command's (a function given
#                                 as COMMAND must be exported with export -f)
#   lane COMMAND... &             a function that runs stages one after another, beside others
#   stage_wait NAME               in a lane, waits for stage NAME of another lane to end; its
#                                 status is that stage's (NAME must be a stage that always runs,
#                                 a lane's first). It gives up with a message after
#                                 STAGE_WAIT_LIMIT seconds (by default a minute past the
#                                 time limit of the stage it waits for, which is stopped then).
#   stages_end                    waits for the lanes, prints the table; fails if any stage did
#
# No stage runs for ever: each is stopped, with everything it started, after STAGE_TIME_LIMIT
# seconds (40 minutes by default), and none runs past STAGES_DEADLINE seconds after stages_begin
# (80 minutes by default): a stage that would start later is not started, and one that runs then
# is stopped. So a run that hangs ends with the stage that hung named, not cut off from outside.
#
# A stage's output goes to build-logs/NAME.log and is printed whole when the stage ends, under a
# lock that every lane takes to print, so stages that run side by side never interleave their
# lines. A stage that is never run (because one it needs failed) is listed as skipped, and a
# skipped stage fails the run as a failed one does.

# shellcheck shell=bash
# shellcheck source=scripts/timing.sh
source "$(dirname "${BASH_SOURCE[0]}")/timing.sh"
STAGE_LOGS=$PWD/build-logs
STAGE_TIME_LIMIT=${STAGE_TIME_LIMIT:-2400}
STAGES_DEADLINE=${STAGES_DEADLINE:-4800}
STAGE_WAIT_LIMIT=${STAGE_WAIT_LIMIT:-$((STAGE_TIME_LIMIT + 60))}
STAGE_NAMES=()
STAGE_START=$SECONDS

# Names the stages and clears the results of an earlier run.
stages_begin() {
    STAGE_NAMES=("$@")
    mkdir -p "$STAGE_LOGS"
    rm -f "$STAGE_LOGS"/*.log "$STAGE_LOGS"/*.result "$STAGE_LOGS"/*.result.new "$STAGE_LOGS"/*.time
    STAGE_START=$SECONDS
}

# Runs COMMAND as stage NAME: output to its log, then the log and one line of result; the result
# (status, wall and processor seconds) is kept for the table.
stage() {
    local name=$1
    shift
    local log=$STAGE_LOGS/$name.log status=0 wall cpu
    local limit=$STAGE_TIME_LIMIT left=$((STAGES_DEADLINE - (SECONDS - STAGE_START)))
    if [ "$left" -lt "$limit" ]; then limit=$left; fi
    if [ "$limit" -le 0 ]; then
        stage_print echo "-------- $name not started: the run is past its deadline of $(elapsed "$STAGES_DEADLINE")"
        return 1
    fi
    stage_print echo "-------- $name started at $(elapsed $((SECONDS - STAGE_START)))"
    # A shell of its own stops the command at its first failure even where the caller's does not
    # (set -e is ignored in anything, subshells too, run as the left side of || or &&). A function
    # given as COMMAND must be exported (export -f) to be found there. timeout gives the stage a
    # process group of its own and stops all of it: TERM at the limit, KILL 30 s later.
    timed_run "$STAGE_LOGS/$name.time" timeout --kill-after=30 "$limit" \
        bash -euo pipefail -c '"$@"' stage "$@" >"$log" 2>&1 </dev/null || status=$?
    if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
        echo "stage $name was stopped after its limit of $(elapsed "$limit") (status $status)" >>"$log"
    fi
    read -r wall cpu <"$STAGE_LOGS/$name.time" || true
    # Written whole before it appears: another lane may be waiting for it (stage_wait).
    echo "$status ${wall:-?} ${cpu:-?}" >"$STAGE_LOGS/$name.result.new"
    mv "$STAGE_LOGS/$name.result.new" "$STAGE_LOGS/$name.result"
    {
        echo "======== $name ($([ "$status" -eq 0 ] && echo passed || echo "FAILED, status $status")," \
            "$(elapsed "${wall%.*}"))"
        cat "$log"
    } >"$STAGE_LOGS/$name.print"
    # A pipe keeps only writes of up to 4 KB whole, and cat writes a long log in pieces: the lock
    # keeps every other lane's lines out until the whole log is out.
    stage_print cat "$STAGE_LOGS/$name.print"
    rm -f "$STAGE_LOGS/$name.print"
    return "$status"
}

# Runs COMMAND (which prints) holding the lanes' print lock.
stage_print() {
    flock "$STAGE_LOGS/print.lock" "$@"
}

# Waits until stage NAME, run by another lane, has ended, and returns its status: a stage that
# needs another lane's output starts once that is there, and not at all when it failed.
stage_wait() {
    local result=$STAGE_LOGS/$1.result status start=$SECONDS
    until [ -f "$result" ]; do
        if [ $((SECONDS - start)) -ge "$STAGE_WAIT_LIMIT" ]; then
            stage_print echo "stage_wait: stage $1 did not end within $STAGE_WAIT_LIMIT s; giving up" >&2
            return 1
        fi
        sleep 1
    done
    read -r status _ <"$result"
    return "$status"
}

# Seconds as m:ss ("?" when the time is not known: a stage that was stopped wrote none).
elapsed() {
    if [[ ${1:-} =~ ^[0-9]+$ ]]; then printf '%d:%02d' $(($1 / 60)) $(($1 % 60)); else printf '?'; fi
}

# Waits for every lane, prints the table, and fails when a stage failed or was skipped.
stages_end() {
    wait || true
    local name result status wall cpu failed=0 passed=0
    echo
    printf '%-16s %-8s %8s %8s\n' stage result wall cpu
    for name in "${STAGE_NAMES[@]}"; do
        if [ -f "$STAGE_LOGS/$name.result" ]; then
            read -r status wall cpu <"$STAGE_LOGS/$name.result"
            if [ "$status" -eq 0 ]; then result=passed; passed=$((passed + 1)); else result=FAILED; failed=$((failed + 1)); fi
            printf '%-16s %-8s %8s %8s\n' "$name" "$result" "$(elapsed "${wall%.*}")" "$(elapsed "${cpu%.*}")"
        else
            printf '%-16s %-8s\n' "$name" skipped
            failed=$((failed + 1))
        fi
    done
    printf '%-16s %-8s %8s\n' whole "" "$(elapsed $((SECONDS - STAGE_START)))"
    echo "stages: $passed passed, $failed failed"
    [ "$failed" -eq 0 ]
}
