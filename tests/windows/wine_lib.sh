# tests/windows/wine_lib.sh: what the Windows tests under Wine share, on top of the window tests'
# library (tests/e2e/lib.sh, sourced here): a Wine prefix made afresh for the run, a Wine server
# per case, and the game's launch, which tells Wine's own start-up failures from the game's and
# tries those again. Source it, call wine_environment and make_wine_prefix once, and set exe to the
# Windows program the next launch starts; run_wine_cases then runs the cases. lib.sh's program
# (FOURFALL) is Wine's loader: lib.sh's start_game starts whatever Windows program it is handed.
#
# Wine's own start-up fails now and then ("The explorer process failed to start", "Failed to
# query current display settings"): a launch that ends, or never shows its window, with such a
# line of Wine's on its error stream is Wine's failure, not the game's, and is tried again. A game
# that fails or hangs without one fails its test.

# shellcheck shell=bash
wine_lib_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# What the Wine tests run besides the Windows program; the scripts that source this file name
# them when asked (--packages).
# shellcheck disable=SC2034  # the scripts that source this one read it
wine_packages=(wine wine64 xvfb xdotool x11-utils imagemagick)
# A Windows program is slower to start and to end under Wine than a Linux one.
E2E_START_TIMEOUT=${E2E_START_TIMEOUT:-40}
# shellcheck source=tests/e2e/lib.sh
source "$wine_lib_dir/../e2e/lib.sh"

# The Windows program that launch_game starts, set by the script that sources this file.
exe=""

# Wine's lines on an error stream: "0024:err:channel:function text", and its loader's "wine: ...".
wine_line='^([0-9a-f]{4}:[a-z]+:|wine: )'
# What Wine says when its own start-up failed: the desktop's process, the display driver or the
# display's settings.
wine_startup_failure='explorer process failed to start|no driver could be loaded|[Ff]ailed to (query|get) .*current display settings'
# The Windows user's folder in the prefix, and the program's files there, %APPDATA%\fourfall and
# %LOCALAPPDATA%\fourfall; how often each launch's Wine start-up failed, one line each, for the
# closing count. Set by wine_environment.
wine_user="" app_data="" local_app_data="" wine_failures=""

# Points Wine at a prefix of the run's own, under the given directory, and a home of its own
# there: Wine links the prefix's Desktop, Documents and the like to the home folder. No menu
# entries, and no Mono or Gecko to fetch. Wine says nothing but its errors, among which are the
# lines that tell its own start-up failures.
wine_environment() {
    local work=$1
    export WINEPREFIX=$work/prefix HOME=$work/home
    export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
    export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree,mshtml=" WINEDEBUG=-all,err+all
    export SDL_AUDIODRIVER=dummy
    # Wine names the Windows user after USER. A name that the Western code page cannot hold puts
    # every file the game keeps, and its log, under a path that a conversion through that code
    # page (as a narrow call makes it where Windows ignores the manifest's UTF-8, before Windows
    # 10 1903) turns into another folder's, "Lukasz".
    export USER=Łukasz LOGNAME=Łukasz
    wine_user=$WINEPREFIX/drive_c/users/$USER
    app_data=$wine_user/AppData/Roaming/fourfall
    local_app_data=$wine_user/AppData/Local/fourfall
    wine_failures=$work/wine-failures
    FOURFALL=$(command -v wine) || { echo "FAIL: wine is not installed" >&2; return 1; }
}

# Makes the run's prefix afresh, its log in the given file.
make_wine_prefix() {
    local log=$1
    rm -rf "$WINEPREFIX" "$HOME" "$wine_failures"
    mkdir -p "$HOME"
    : >"$wine_failures"
    local start=$SECONDS
    # Without a display: the prefix needs none, and says so among its errors, which are not ours.
    (unset DISPLAY && wineboot -i && wineserver -w) >"$log" 2>&1 ||
        { echo "FAIL: wineboot could not make the prefix: $(tail -n 5 "$log")" >&2; return 1; }
    [ -d "$(dirname "$app_data")" ] ||
        { echo "FAIL: the prefix has no $(dirname "$app_data")" >&2; return 1; }
    echo "Wine prefix made in $((SECONDS - start)) s: $WINEPREFIX"
}

# Prints how often Wine's own start-up failed in the run, and with which lines.
report_wine_failures() {
    local failures
    failures=$(grep -c . "$wine_failures" || true)
    echo "Wine's own start-up failed $failures times, each tried again$([ "$failures" -eq 0 ] || echo ":")"
    if [ "$failures" -gt 0 ]; then sort "$wine_failures" | uniq -c | sed 's/^/  /'; fi
}

# Starts Wine's server for this case, on the case's display, so that the game's own launch does
# not start it (under the stopped clock, when a case stops it) and each case has its own desktop.
start_wineserver() {
    wineserver -p || fail "could not start wineserver (is one of this prefix still running?)"
}

# Stops Wine's server and everything of the prefix that still runs.
stop_wineserver() {
    wineserver -k >/dev/null 2>&1 || true
    timeout 20 wineserver -w >/dev/null 2>&1 || true
}

# The case's exit: lib.sh's clean-up (the report of a failed case, the game and the X server
# stopped), then Wine's server and everything of the prefix that still runs.
wine_cleanup() {
    local status=$?
    # Handed on to lib.sh's clean-up as the status of the last command, which must not fail the case
    # shell once more.
    trap - ERR
    set +e
    (exit "$status")
    e2e_cleanup
    stop_wineserver
}

# Begins a case: lib.sh's scratch directory and trap, the X server, Wine's server, and none of the
# program's files from an earlier case.
wine_begin() {
    e2e_begin
    trap wine_cleanup EXIT
    rm -rf "$app_data" "$local_app_data"
    start_xvfb
    # The Windows program's SDL draws through Windows' own windows, which Wine puts on X.
    unset SDL_VIDEODRIVER
    start_wineserver
}

# The line of Wine's that says its own start-up failed, if the error stream has one.
wine_failure_line() {
    grep -m 1 -E "$wine_startup_failure" "$E2E_DIR/game.err" || true
}

# Waits until the game shows a window or ends, up to E2E_START_TIMEOUT seconds. Returns 1 when
# Wine's own start-up failed: the game ended, or showed no window in that time, and Wine said why.
# Fails the case when the game ended or hung without such a line: that is the game's failure.
wine_window_or_failure() {
    local start
    e2e_now
    start=$E2E_NOW
    while [ -z "$(kiv_windows)" ]; do
        if ended "$GAME_PID" || e2e_past "$start" "$E2E_START_TIMEOUT"; then
            local first="had come"
            [ -s "$E2E_DIR/game.out" ] || first="had not come"
            if [ -n "$(wine_failure_line)" ]; then
                echo "Wine's own start-up failed, the game's first line $first: $(wine_failure_line)"
                return 1
            fi
            ended "$GAME_PID" && fail "the game ended before its window appeared"
            fail "no window named [kiv] within $E2E_START_TIMEOUT s, and no word from Wine"
        fi
        sleep 0.1
    done
}

# Starts the game (lib.sh's start_game: from the scratch directory, its output in game.out and
# game.err) and waits for its first frame, trying again when Wine's own start-up failed (up to
# three times, each with a fresh Wine server), and counting those failures for the closing line.
launch_game() {
    local attempt
    for attempt in 1 2 3; do
        # Wine's loader runs the program in its own process, so GAME_PID ends with the
        # program's exit status.
        start_game "$exe"
        if wine_window_or_failure; then
            wait_for_window
            wait_for_frame
            return 0
        fi
        wine_failure_line >>"$wine_failures"
        stop_process "$GAME_PID"
        cp "$E2E_DIR/game.err" "$E2E_DIR/wine-failure-$attempt.err"
        wineserver -k >/dev/null 2>&1 || true
        timeout 20 wineserver -w >/dev/null 2>&1 || true
        start_wineserver
    done
    fail "Wine's own start-up failed $attempt times in a row"
}

# Checks that the game wrote nothing of its own to its error stream: Wine's lines are not its.
expect_no_game_errors() {
    local ours
    ours=$(grep -v -E "$wine_line" "$E2E_DIR/game.err" || true)
    [ -z "$ours" ] || fail "error output: $(head -n 5 <<<"$ours")"
}

# Checks that the game's standard output has the given line; the C library ends lines in CR LF.
expect_game_line() {
    tr -d '\r' <"$E2E_DIR/game.out" | grep -qxF -- "$1" || fail "no output line '$1'"
}

# Ends the game with Escape and checks that it ends with status 0.
escape_ends_it() {
    send_key Escape
    stop_game_expect_status 0
}

# Prints the Windows path of a Unix one, as Wine's drive Z: (the Unix root) gives it.
wine_path() {
    printf 'Z:%s\n' "${1//\//\\}"
}

# Plays the program: its start screen under Wine, its pictures found through its own path,
# which Windows gives as the given folder (with backslashes); Escape ends it.
expect_start_screen_played() {
    local dir=$1
    launch_game
    expect_game_window
    screenshot start.png
    expect_start_screen
    escape_ends_it
    expect_no_game_errors
    expect_game_line "Background loaded successfully"
    expect_game_line "$dir/../Resources"
}

# Runs the named cases (every test_NAME when none is named), one after another as they share the
# prefix, on lib.sh's layout (FOURFALL_LAYOUT), and says how often Wine's own start-up failed in
# them. Returns run_tests' status.
run_wine_cases() {
    E2E_JOBS=1
    load_layout
    local status=0
    run_tests "$@" || status=$?
    report_wine_failures
    return "$status"
}
