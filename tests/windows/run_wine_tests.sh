#!/usr/bin/env bash
# tests/windows/run_wine_tests.sh: the Windows program under Wine, in a window on a private X
# server, driven with keys and checked by its output, its exit status, its files and its pixels,
# which must be the Linux program's.
#
#   run_wine_tests.sh --exe EXE --desktop BUILD_DIR [--work DIR] [TEST...]
#   run_wine_tests.sh --packages       names the Debian packages it needs, one a line
#
# EXE is the Windows program (build-win/game/bin/fourfall.exe, with its pictures in ../Resources);
# BUILD_DIR a Linux build, whose program gives the pixels to equal, whose layout.txt names the
# screen's rectangles and whose wm_close helper closes windows. Everything Wine keeps goes under DIR
# (beside the program's build directory, in wine-tests/, by default): one Wine prefix made afresh
# for the run, and a home folder of its own, so that nothing lands in the real one. The tests are
# the functions test_NAME below (all of them when none is named); each starts its own X server and
# Wine's server for it, one after another, as they share the prefix.
#
# Wine's own start-up fails now and then ("The explorer process failed to start", "Failed to
# query current display settings"): a launch that ends, or never shows its window, with such a
# line of Wine's on its error stream is Wine's failure, not the game's, and is tried again. A game
# that fails or hangs without one fails its test.
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

packages=(wine wine64 xvfb xdotool x11-utils imagemagick gcc libc6-dev)
# A Windows program is slower to start and to end under Wine than a Linux one.
E2E_START_TIMEOUT=${E2E_START_TIMEOUT:-40}
# shellcheck source=tests/e2e/lib.sh
source "$here/../e2e/lib.sh"

# Set by main: the Windows program, the Linux build, the run's own directory.
exe="" desktop="" work=""

# Wine's lines on an error stream: "0024:err:channel:function text", and its loader's "wine: ...".
wine_line='^([0-9a-f]{4}:[a-z]+:|wine: )'
# What Wine says when its own start-up failed: the desktop's process, the display driver or the
# display's settings.
wine_startup_failure='explorer process failed to start|no driver could be loaded|[Ff]ailed to (query|get) .*current display settings'
# The Windows program's files under the prefix, %APPDATA%\fourfall and %LOCALAPPDATA%\fourfall;
# the Linux program's frames and status line for the second the clock is stopped at; how often each
# launch's Wine start-up failed, one line each, for the closing count. Set by main.
app_data="" local_app_data="" reference="" wine_failures=""
fixed_seconds=1700000000

# ---- Wine ----

# Makes the run's prefix afresh, and what the cases share: the Linux program's reference frames and
# the stopped clock.
prepare() {
    rm -rf "$WINEPREFIX" "$HOME" "$reference" "$wine_failures"
    mkdir -p "$HOME"
    : >"$wine_failures"
    local start=$SECONDS
    # Without a display: the prefix needs none, and says so among its errors, which are not ours.
    (unset DISPLAY && wineboot -i && wineserver -w) >"$work/wineboot.log" 2>&1 ||
        { echo "FAIL: wineboot could not make the prefix: $(tail -n 5 "$work/wineboot.log")" >&2; return 1; }
    [ -d "$(dirname "$app_data")" ] ||
        { echo "FAIL: the prefix has no $(dirname "$app_data")" >&2; return 1; }
    echo "Wine prefix made in $((SECONDS - start)) s: $WINEPREFIX"
    cc -shared -fPIC -O2 -Wall -Wextra -o "$work/fixed_clock.so" "$here/fixed_clock.c" -ldl ||
        { echo "FAIL: could not build the stopped clock" >&2; return 1; }
    bash "$here/../web/desktop_reference.sh" --desktop "$desktop" --out "$reference" \
        --seconds "$fixed_seconds" >"$work/reference.log" 2>&1 ||
        { echo "FAIL: no Linux reference: $(tail -n 5 "$work/reference.log")" >&2; return 1; }
}

# Starts Wine's server for this case, on the case's display, so that the game's own launch does
# not start it (under the stopped clock, when a case stops it) and each case has its own desktop.
start_wineserver() {
    wineserver -p || fail "could not start wineserver (is one of this prefix still running?)"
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
    wineserver -k >/dev/null 2>&1 || true
    timeout 20 wineserver -w >/dev/null 2>&1 || true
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

# Starts the Windows program under Wine from the scratch directory, its output in game.out and
# game.err. Wine's loader runs the program in its own process, so GAME_PID
# ends with the program's exit status.
start_wine_game() {
    (cd "$E2E_DIR" && exec wine "$exe") >"$E2E_DIR/game.out" 2>"$E2E_DIR/game.err" &
    GAME_PID=$!
    GAME_STATUS=""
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

# Starts the game and waits for its first frame, trying again when Wine's own start-up failed (up to
# three times, each with a fresh Wine server), and counting those failures for the closing line.
launch_game() {
    local attempt
    for attempt in 1 2 3; do
        start_wine_game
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

# Prints how many pixels of the rectangle (x, y, w, h) differ between two pictures (of any depth).
region_differences() {
    local one=$1 other=$2 x=$3 y=$4 w=$5 h=$6
    "$CONVERT" \( "$one" -crop "${w}x${h}+${x}+${y}" +repage \) \
        \( "$other" -crop "${w}x${h}+${x}+${y}" +repage \) -metric AE -compare \
        -format '%[distortion]' info: || fail "could not compare $one with $other"
}

# Whether the rectangle (x, y, w, h) is the same, pixel for pixel, in the latest screenshot and
# in the given picture.
same_region_as() {
    [ "$(region_differences "$SHOT" "$@")" = 0 ]
}

# Ends the game with Escape and checks that it ends with status 0.
escape_ends_it() {
    send_key Escape
    stop_game_expect_status 0
}

# ---- The cases ----

# The window: named [kiv], 1280 by 720, showing the start screen; Escape ends the game with status
# 0; the pictures were found through the program's own path, which Windows gives with backslashes.
test_window() {
    wine_begin
    launch_game
    expect_game_window
    screenshot start.png
    expect_start_screen
    escape_ends_it
    local dir
    dir=$(dirname "$exe")
    expect_game_line "Z:${dir//\//\\}/../Resources"
    expect_game_line "Background loaded successfully"
    expect_no_game_errors
}

# The start screen's frames are the Linux program's, pixel for pixel, for the same stopped clock:
# SDL's dummy driver saves every frame presented (as the browser tests' reference does), in the
# working directory, which the program makes its resource directory, so it runs from a copy. In the
# window, the start box and its texts are the reference's too, as drawn through Windows' window.
test_start_screen_as_on_linux() {
    wine_begin
    local copy=$E2E_DIR/copy frame k
    mkdir -p "$copy/bin"
    cp "$exe" "$copy/bin/"
    cp -r "$(dirname "$exe")/../Resources" "$copy/"
    (cd "$E2E_DIR" && SDL_VIDEODRIVER=dummy SDL_VIDEO_DUMMY_SAVE_FRAMES=1 \
        FOURFALL_FIXED_TIME=$fixed_seconds LD_PRELOAD=$work/fixed_clock.so \
        exec wine "$copy/bin/$(basename "$exe")") >"$E2E_DIR/game.out" 2>"$E2E_DIR/game.err" &
    GAME_PID=$!
    # Frame k is complete once frame k + 1 is there.
    wait_until "$E2E_START_TIMEOUT" test -e "$copy/Resources/SDL_window1-00000041.bmp" ||
        fail "no frame 41 within $E2E_START_TIMEOUT s"
    stop_process "$GAME_PID"
    GAME_STATUS=stopped
    for k in 1 40; do
        frame=$(printf '%s/Resources/SDL_window1-%08d.bmp' "$copy" "$k")
        local differ
        differ=$(region_differences "$frame" "$reference/frame-$k.bmp" 0 0 "$window_width" "$window_height")
        [ "$differ" = 0 ] || fail "start frame $k differs from Linux's in $differ pixels ($frame)"
    done
    expect_no_game_errors

    launch_game
    local box
    read -ra box < <(layout_rect startTextBox)
    wait_for_screen box "$E2E_TIMEOUT" "the start box as on Linux" \
        same_region_as "$reference/frame-1.bmp" "${box[@]}"
    escape_ends_it
}

# Return starts a game: the status line is Linux's, pixel for pixel, and only the bottom field
# shows its piece; the bottom field's arrow (Down) steps that piece until it lands, long before
# gravity alone would, and play passes to the right field.
test_play() {
    wine_begin
    launch_game
    send_key Return
    wait_for_screen playing "$E2E_TIMEOUT" "the status line" status_line_shown
    local differ
    # shellcheck disable=SC2086  # the rectangle's x, y, w and h, a word each
    differ=$(region_differences "$SHOT" "$reference/playing.ppm" $status_rect)
    [ "$differ" = 0 ] || fail "the status line differs from Linux's in $differ pixels ($SHOT)"
    expect_lit_fields "0 1 0 0"
    send_key Down Down Down Down Down Down Down Down Down Down Down \
        Down Down Down Down Down Down Down Down Down Down Down
    wait_for_screen landed 12 "the right field's piece, landed by the keys," lit_fields_are "0 1 0 1"
    running "$GAME_PID" || fail "the game ended during play"
    escape_ends_it
    expect_no_game_errors
}

# Closing the window, as a window manager's close button does, ends the game with status 0.
test_window_close() {
    wine_begin
    launch_game
    close_window
    stop_game_expect_status 0
    expect_no_game_errors
}

# M keeps its choice across runs, in %APPDATA%\fourfall\settings: the next run starts from it, so
# its M turns the sound on again, and its save replaces the file the first run wrote.
test_mute_kept() {
    wine_begin
    local settings=$app_data/settings
    launch_game
    send_key m
    escape_ends_it
    [ "$(cat "$settings" 2>/dev/null)" = "muted=1" ] || fail "M did not keep muted=1 in $settings"
    launch_game
    send_key m
    escape_ends_it
    [ "$(cat "$settings")" = "muted=0" ] || fail "the second run's M did not replace it: $(cat "$settings")"
    [ "$(ls -A "$app_data")" = settings ] || fail "more than the settings in $app_data: $(ls -A "$app_data")"
    expect_no_game_errors
}

# The best games kept in %APPDATA%\fourfall\records are listed under the start screen's box.
test_records_listed() {
    wine_begin
    mkdir -p "$app_data"
    printf 'fourfall records 1\n96 5 25 2026-12-11\n' >"$app_data/records"
    launch_game
    wait_for_screen listed "$E2E_TIMEOUT" "the kept game on the start screen" records_shown
    escape_ends_it
    expect_no_game_errors
}

# A records file the game cannot read is set aside whole as records.damaged when the first game
# ends, with one line said at the start, and that game is kept in a new records file.
test_damaged_records_set_aside() {
    wine_begin
    mkdir -p "$app_data"
    printf 'not our records\n' >"$app_data/records"
    launch_game
    send_key Return
    wait_for_screen playing "$E2E_TIMEOUT" "the status line" status_line_shown
    play_to_game_over 120
    wait_for_screen result "$E2E_TIMEOUT" "the result box with a new best" result_shown
    escape_ends_it
    [ "$(tr -d '\r' <"$E2E_DIR/game.err" | grep -c '^Records: ')" = 1 ] ||
        fail "not one line on the damaged file"
    [ "$(cat "$app_data/records.damaged" 2>/dev/null)" = "not our records" ] ||
        fail "the damaged file was not set aside whole: $(ls -A "$app_data")"
    local kept=$app_data/records
    [ "$(head -n 1 "$kept")" = "fourfall records 1" ] || fail "the records file: $(head -n 3 "$kept")"
    [ "$(grep -cE '^[0-9]+ [0-9]+ [0-9]+ [0-9]{4}-[0-9]{2}-[0-9]{2}$' "$kept")" = 1 ] ||
        fail "the records file does not hold the one game: $(cat "$kept")"
}

# Started without standard handles, as a double click starts it (Wine's start does as Explorer
# does), the game writes its lines to %LOCALAPPDATA%\fourfall\fourfall.log, and only there.
test_log_without_handles() {
    wine_begin
    local log=$local_app_data/fourfall.log
    (cd "$E2E_DIR" && exec wine start /wait /unix "$exe" -x) >"$E2E_DIR/game.out" 2>"$E2E_DIR/game.err" &
    GAME_PID=$!
    GAME_STATUS=""
    wine_window_or_failure || fail "Wine's own start-up failed: $(wine_failure_line)"
    wait_for_window
    wait_for_frame
    escape_ends_it
    [ -f "$log" ] || fail "no log at $log"
    local dir lines
    dir=$(dirname "$exe")
    lines=$(tr -d '\r' <"$log")
    grep -qxF "Z:${dir//\//\\}/../Resources" <<<"$lines" || fail "the log lacks the first line: $lines"
    grep -qxF "img/block8.jpg successfully loaded." <<<"$lines" || fail "the log lacks the pictures: $lines"
    # An error of the option scan, on the error stream, goes there too.
    grep -q "unknown option -- x" <<<"$lines" || fail "the log lacks the error stream's line: $lines"
    if grep -q "successfully loaded" "$E2E_DIR/game.out"; then fail "the lines went to start's output"; fi
}

# Ten launches in a row each reach the start screen and end with Escape, each within the limits.
test_ten_launches() {
    wine_begin
    local n start
    for n in $(seq 10); do
        e2e_now
        start=$E2E_NOW
        launch_game
        screenshot "start-$n.ppm"
        expect_start_screen
        escape_ends_it
        echo "launch $n: start screen and exit in $(e2e_since "$start") s"
    done
    expect_no_game_errors
}

main() {
    if [ "${1:-}" = --packages ]; then
        printf '%s\n' "${packages[@]}"
        return 0
    fi
    local tests=()
    while [ $# -gt 0 ]; do
        case $1 in
            --exe) exe=$2; shift 2 ;;
            --desktop) desktop=$2; shift 2 ;;
            --work) work=$2; shift 2 ;;
            -*) echo "run_wine_tests.sh: unknown option $1" >&2; return 2 ;;
            *) tests+=("$1"); shift ;;
        esac
    done
    if [ -z "$exe" ] || [ -z "$desktop" ]; then
        echo "usage: run_wine_tests.sh --exe EXE --desktop BUILD_DIR [--work DIR] [TEST...]" >&2
        return 2
    fi
    [ -f "$exe" ] || { echo "FAIL: no Windows program at $exe" >&2; return 1; }
    [ -x "$desktop/bin/fourfall" ] || { echo "FAIL: no Linux program in $desktop/bin" >&2; return 1; }
    exe=$(cd "$(dirname "$exe")" && pwd)/$(basename "$exe")
    desktop=$(cd "$desktop" && pwd)
    work=${work:-$(dirname "$exe")/../../wine-tests}
    mkdir -p "$work"
    work=$(cd "$work" && pwd)

    # lib.sh's names: the program (e2e_begin checks that it is there), the screen's layout (the
    # Linux build's: the layout tool runs on the build machine, and both programs are built from
    # the one render/layout.h), the helper that closes a window.
    FOURFALL=$exe
    FOURFALL_LAYOUT=$desktop/layout.txt
    FOURFALL_WM_CLOSE=$desktop/tests/e2e/wm_close

    # Wine's prefix and a home of its own: Wine links the prefix's Desktop, Documents and the like
    # to the home folder. No menu entries, and no Mono or Gecko to fetch. Wine says nothing but its
    # errors, among which are the lines that tell its own start-up failures.
    export WINEPREFIX=$work/prefix HOME=$work/home
    export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
    export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree,mshtml=" WINEDEBUG=-all,err+all
    export SDL_AUDIODRIVER=dummy
    # Wine names the Windows user after USER. A name that the Western code page cannot hold puts
    # every file the game keeps, and its log, under a path that a conversion through that code
    # page (as a narrow call makes it where Windows ignores the manifest's UTF-8, before Windows
    # 10 1903) turns into another folder's, "Lukasz".
    export USER=Łukasz LOGNAME=Łukasz
    local wine_user=$WINEPREFIX/drive_c/users/$USER
    app_data=$wine_user/AppData/Roaming/fourfall
    local_app_data=$wine_user/AppData/Local/fourfall
    reference=$work/reference
    wine_failures=$work/wine-failures

    prepare || return 1
    E2E_JOBS=1
    load_layout
    local status=0 failures
    run_tests "${tests[@]}" || status=$?
    failures=$(grep -c . "$wine_failures" || true)
    echo "Wine's own start-up failed $failures times, each tried again$([ "$failures" -eq 0 ] || echo ":")"
    if [ "$failures" -gt 0 ]; then sort "$wine_failures" | uniq -c | sed 's/^/  /'; fi
    return "$status"
}

main "$@"
