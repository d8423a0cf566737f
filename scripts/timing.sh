# scripts/timing.sh: the one way the scripts measure a command's wall and processor time. Source it.
#
#   timed_run FILE COMMAND...   runs COMMAND and writes "WALL CPU" (seconds, CPU the user and
#                               system time of COMMAND and everything it waited for) to FILE;
#                               its status is COMMAND's. COMMAND runs as a job of its own, so a
#                               function given as COMMAND stops at its first failure when the
#                               caller's set -e is in force (not when the caller runs on the left
#                               of || or &&, where bash ignores set -e in everything it runs).
#   timed NAME COMMAND...       runs COMMAND and prints "NAME: W s wall, C s CPU"; its status
#                               is COMMAND's. It calls timed_run on the left of ||, so set -e
#                               does not reach into COMMAND: a function given as COMMAND must
#                               stop at a failed step by itself.
# shellcheck shell=bash

timed_run() {
    local file=$1
    shift
    local TIMEFORMAT='%R %U %S' status=0 wall="" user="" sys=""
    # The report of `time` goes to the file; the command's own error stream stays where it was.
    { time "$@" 2>&3; } 3>&2 2>"$file.raw" &
    wait $! || status=$?
    read -r wall user sys <"$file.raw" || true
    rm -f "$file.raw"
    if [ -n "$sys" ]; then
        awk -v w="$wall" -v u="$user" -v s="$sys" 'BEGIN { printf "%.1f %.1f\n", w, u + s }' >"$file"
    else
        echo "? ?" >"$file"
    fi
    return "$status"
}

timed() {
    local name=$1 file wall cpu status=0
    shift
    file=$(mktemp)
    timed_run "$file" "$@" || status=$?
    read -r wall cpu <"$file"
    rm -f "$file"
    echo "$name: $wall s wall, $cpu s CPU"
    return "$status"
}
