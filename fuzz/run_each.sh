# fuzz/run_each.sh: runs one command for each of a list of targets, a few at a time, each run's
# lines printed whole when it ends; fuzz/run.sh runs its fuzz targets with it. Source it.
# shellcheck shell=bash

# run_each JOBS DIR COMMAND TARGET...: runs COMMAND TARGET for every TARGET, JOBS at a time. Each
# run's output goes to DIR/TARGET.summary and is printed when that run ends, so runs side by side
# never interleave their lines. Fails when any run failed. COMMAND is a program, or a function
# exported with export -f.
run_each() {
    local jobs=$1 dir=$2 command=$3
    shift 3
    # The inner shell's status is its run's, not cat's: xargs fails when any of them did. The runs
    # print one at a time, under a lock: where the output is a file, cat copies into it with
    # copy_file_range, which unlike write does not lock the file's position, so two runs that end
    # together can write over each other's lines.
    # shellcheck disable=SC2016  # the inner shell expands them: the command, DIR and the target
    printf '%s\n' "$@" |
        xargs -P "$jobs" -I '{}' bash -c '"$1" "$3" >"$2/$3.summary" 2>&1; s=$?
            flock "$2/print.lock" cat "$2/$3.summary"; exit $s' _ "$command" "$dir" '{}'
}
