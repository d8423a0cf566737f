# tests/e2e/lib.sh: building blocks of the window tests: a private X server, the game, keys,
# screenshots and pixels. Source it, set FOURFALL (the program) and, to close windows,
# FOURFALL_WM_CLOSE (the wm_close helper), then call e2e_begin once per test.
#
# Every step waits with a deadline (E2E_TIMEOUT seconds, 10 by default) and fails the test when it
# passes; e2e_begin installs a trap that stops the game and the X server on every way out.

# shellcheck shell=bash
E2E_TIMEOUT=${E2E_TIMEOUT:-10}
IMPORT=/usr/bin/import    # Debian's ImageMagick; an earlier `convert` on PATH may be a stand-in
CONVERT=/usr/bin/convert

E2E_DIR=""      # this test's scratch directory: game output, screenshots
XVFB_PID=""
GAME_PID=""
GAME_STATUS=""  # the game's exit status, once it has been collected
WINDOW=""       # the game window's X id
SHOT=""         # the latest screenshot

# Ends the test as failed, with the reason and where its output was kept.
fail() {
    echo "FAIL: $*" >&2
    if [ -n "$E2E_DIR" ]; then
        E2E_KEEP=1
        echo "  output kept in $E2E_DIR" >&2
        for f in "$E2E_DIR"/game.out "$E2E_DIR"/game.err; do
            [ -s "$f" ] && { echo "  --- $(basename "$f"):" >&2; head -n 20 "$f" >&2; }
        done
    fi
    exit 1
}

# Retries a command every 50 ms until it succeeds or SECONDS_ seconds have passed; 1 on timeout.
wait_until() {
    local seconds=$1
    shift
    local deadline=$((SECONDS + seconds))
    until "$@" >/dev/null 2>&1; do
        [ "$SECONDS" -ge "$deadline" ] && return 1
        sleep 0.05
    done
}

# Whether a process of ours is still running (an ended one stays a zombie until it is waited for).
running() {
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
    stat=${stat##*) }  # the state letter follows the parenthesised command name
    [[ "$stat" != Z* ]]
}

# Ends a process of ours: politely, then for sure; and collects it.
stop_process() {
    local pid=$1
    [ -n "$pid" ] || return 0
    if running "$pid"; then
        kill -TERM "$pid" 2>/dev/null
        wait_until 3 eval "! running $pid" || kill -KILL "$pid" 2>/dev/null
    fi
    wait "$pid" 2>/dev/null
}

# Stops the game and the X server, whatever state they are in, and tidies up.
e2e_cleanup() {
    [ -z "$GAME_STATUS" ] && stop_process "$GAME_PID"
    stop_process "$XVFB_PID"
    if [ -n "$E2E_DIR" ] && [ -z "${E2E_KEEP:-}" ]; then rm -rf "$E2E_DIR"; fi
}

# Checks the tools and the program, makes the scratch directory, and arranges the clean-up.
e2e_begin() {
    local tool
    for tool in Xvfb xdotool "$IMPORT" "$CONVERT"; do
        command -v "$tool" >/dev/null || fail "$tool is not installed"
    done
    [ -x "${FOURFALL:-}" ] || fail "FOURFALL does not name the program: '${FOURFALL:-}'"
    E2E_DIR=$(mktemp -d "${TMPDIR:-/tmp}/fourfall-e2e.XXXXXX") || fail "no scratch directory"
    trap e2e_cleanup EXIT
    trap 'exit 130' INT TERM
}

# Starts a private X server on a free display (key auto-repeat off) and points DISPLAY at it;
# its screen is E2E_SCREEN (width x height x depth), larger than the window by default.
start_xvfb() {
    Xvfb -displayfd 3 -r -nolisten tcp -screen 0 "${E2E_SCREEN:-1600x900x24}" \
        3>"$E2E_DIR/display" >"$E2E_DIR/xvfb.log" 2>&1 &
    XVFB_PID=$!
    # The server writes its display number once it takes connections.
    wait_until "$E2E_TIMEOUT" grep -qx '[0-9][0-9]*' "$E2E_DIR/display" ||
        fail "Xvfb did not start: $(tail -n 3 "$E2E_DIR/xvfb.log")"
    DISPLAY=":$(cat "$E2E_DIR/display")"
    export DISPLAY
}

# Starts the game with the given arguments, from directory GAME_CWD (the scratch directory by
# default, so that it must find its pictures by itself); output goes to game.out and game.err.
start_game() {
    local cwd=${GAME_CWD:-$E2E_DIR}
    (cd "$cwd" && exec "$FOURFALL" "$@") >"$E2E_DIR/game.out" 2>"$E2E_DIR/game.err" &
    GAME_PID=$!
    GAME_STATUS=""
}

# The ids of the windows named exactly "[kiv]" that are mapped and viewable.
kiv_windows() {
    xdotool search --onlyvisible --name '^\[kiv\]$' 2>/dev/null
}

# Waits for the game window, sets WINDOW and focuses it. SDL may replace its first X window by a
# new one shortly after it appears, so the id counts only once it has stayed the same for a while.
wait_for_window() {
    local deadline=$((SECONDS + E2E_TIMEOUT)) seen="" same=0 found
    while [ "$same" -lt 3 ]; do
        [ "$SECONDS" -ge "$deadline" ] && fail "no stable window named [kiv] (last seen: '$seen')"
        running "$GAME_PID" || fail "the game ended before its window appeared"
        found=$(kiv_windows | tr '\n' ' ')
        if [ -n "$found" ] && [ "$found" = "$seen" ]; then
            same=$((same + 1))
        else
            same=0
        fi
        seen=$found
        sleep 0.1
    done
    local ids
    read -r -a ids <<<"$seen"
    [ ${#ids[@]} -eq 1 ] || fail "${#ids[@]} windows named [kiv]: $seen"
    WINDOW=${ids[0]}
    focus_window
}

# Gives the game window the keyboard focus (there is no window manager to do it).
focus_window() {
    timeout "$E2E_TIMEOUT" xdotool windowfocus --sync "$WINDOW" ||
        fail "could not focus window $WINDOW"
}

# Types keys (xdotool key names: Escape, Return, Left, l, ...) into the game window, in order.
send_key() {
    focus_window
    timeout "$E2E_TIMEOUT" xdotool key --delay 40 "$@" || fail "could not type $*"
}

# Asks the game window to close, as a window manager's close button does.
close_window() {
    [ -x "${FOURFALL_WM_CLOSE:-}" ] || fail "FOURFALL_WM_CLOSE does not name the wm_close helper"
    timeout "$E2E_TIMEOUT" "$FOURFALL_WM_CLOSE" "$WINDOW" || fail "could not close $WINDOW"
}

# Prints the game window's position and size as "X Y WIDTH HEIGHT".
window_geometry() {
    local geometry X Y WIDTH HEIGHT
    geometry=$(xdotool getwindowgeometry --shell "$WINDOW") || fail "no geometry for $WINDOW"
    eval "$(grep -E '^(X|Y|WIDTH|HEIGHT)=-?[0-9]+$' <<<"$geometry")"
    echo "$X $Y $WIDTH $HEIGHT"
}

# Prints the game window's title.
window_name() {
    xdotool getwindowname "$WINDOW" || fail "no name for $WINDOW"
}

# Saves what the game window shows, in window coordinates, and puts the file's path in SHOT; a
# bare name goes into the scratch directory. The name's suffix chooses the format (.png to look
# at, .ppm when only pixels are read: much quicker to write).
screenshot() {
    local file=$1
    [[ "$file" == */* ]] || file="$E2E_DIR/$file"
    # Without a window manager or compositor the window's own contents are exactly what the
    # screen shows there, so there is no need to cut it out of the whole screen.
    timeout "$E2E_TIMEOUT" "$IMPORT" -window "$WINDOW" -define png:compression-level=1 "$file" ||
        fail "could not take a screenshot of window $WINDOW"
    SHOT=$file
}

# Prints the colour of pixel (x, y) of a screenshot as "R,G,B", each 0 to 255.
pixel_at() {
    local file=$1 x=$2 y=$3
    "$CONVERT" "$file" -format \
        "%[fx:round(255*p{$x,$y}.r)],%[fx:round(255*p{$x,$y}.g)],%[fx:round(255*p{$x,$y}.b)]" \
        info: || fail "could not read pixel $x,$y of $file"
}

# Prints the brightest channel value anywhere in a screenshot, 0 to 255 (0: all black).
max_channel() {
    "$CONVERT" "$1" -format '%[fx:round(255*maxima)]' info: || fail "could not read $1"
}

# Prints the brightest channel value within the rectangle (x, y, w, h) of a screenshot.
region_max() {
    local file=$1 x=$2 y=$3 w=$4 h=$5
    "$CONVERT" "$file" -crop "${w}x${h}+${x}+${y}" +repage -format '%[fx:round(255*maxima)]' info: ||
        fail "could not read $file"
}

# Waits until the window shows more than black: the game has presented a drawn frame.
wait_for_frame() {
    local deadline=$((SECONDS + E2E_TIMEOUT))
    while :; do
        screenshot first-frame.ppm
        [ "$(max_channel "$SHOT")" -gt 0 ] && return 0
        [ "$SECONDS" -ge "$deadline" ] && fail "the window stayed black"
        sleep 0.1
    done
}

# Checks that the latest screenshot shows the start screen: its text box is filled with
# transparent pixels, which show black.
expect_start_screen() {
    local pixel
    pixel=$(pixel_at "$SHOT" 105 105)
    [ "$pixel" = "0,0,0" ] || fail "start screen text box pixel $pixel ($SHOT)"
}

# Waits for the game to end and keeps its exit status in GAME_STATUS; fails when it goes on.
wait_for_exit() {
    if [ -z "$GAME_STATUS" ]; then
        wait_until "$E2E_TIMEOUT" eval "! running $GAME_PID" ||
            fail "the game is still running after $E2E_TIMEOUT s"
        wait "$GAME_PID"
        GAME_STATUS=$?
    fi
}

# Waits for the game to end and checks its exit status.
stop_game_expect_status() {
    wait_for_exit
    [ "$GAME_STATUS" = "$1" ] || fail "exit status $GAME_STATUS, expected $1"
}

# Checks that the game's standard output starts with the given line.
expect_first_line() {
    local first
    first=$(head -n 1 "$E2E_DIR/game.out")
    [ "$first" = "$1" ] || fail "first output line '$first', expected '$1'"
}

# Checks that the game's standard output has the given line.
expect_output_line() {
    grep -qxF -- "$1" "$E2E_DIR/game.out" || fail "no output line '$1'"
}

# Checks that the game wrote nothing to its error stream.
expect_no_errors() {
    [ ! -s "$E2E_DIR/game.err" ] || fail "error output: $(head -n 5 "$E2E_DIR/game.err")"
}

# Checks that the game's error stream has a line containing the given text.
expect_error_containing() {
    grep -qF -- "$1" "$E2E_DIR/game.err" || fail "no error line containing '$1'"
}

# Prints a digest of the rectangle (x, y, w, h) of a screenshot: equal pixels give equal digests.
region_digest() {
    local file=$1 x=$2 y=$3 w=$4 h=$5
    "$CONVERT" "$file" -crop "${w}x${h}+${x}+${y}" +repage -format '%#' info: ||
        fail "could not read $file"
}

# Prints the number of distinct colours within the rectangle (x, y, w, h) of a screenshot.
region_colours() {
    local file=$1 x=$2 y=$3 w=$4 h=$5
    "$CONVERT" "$file" -crop "${w}x${h}+${x}+${y}" +repage -format '%k' info: ||
        fail "could not read $file"
}

# Takes screenshots (NAME.ppm) until the command given after the name and the number of seconds
# succeeds for the latest one (it finds the file in SHOT); fails with the description when the time
# runs out. Frames take a while with the effects running, so checks wait for what they expect.
wait_for_screen() {
    local name=$1 seconds=$2 what=$3
    shift 3
    local deadline=$((SECONDS + seconds))
    while :; do
        screenshot "$name.ppm"
        "$@" && return 0
        [ "$SECONDS" -ge "$deadline" ] && fail "$what did not show within $seconds s ($SHOT)"
        sleep 0.1
    done
}

# Waits until the rectangle (x, y, w, h) of the window differs from what the given digest says:
# the picture there is moving.
expect_region_changes() {
    local digest=$1 x=$2 y=$3 w=$4 h=$5 what=$6
    changed() { [ "$(region_digest "$SHOT" "$x" "$y" "$w" "$h")" != "$digest" ]; }
    wait_for_screen changed "$E2E_TIMEOUT" "a change of $what" changed
}

# Whether the latest screenshot shows the game-over screen's text box: black with white text only.
game_over_shown() {
    [ "$(region_colours "$SHOT" 100 100 650 50)" -eq 2 ] &&
        [ "$(region_max "$SHOT" 100 100 650 50)" -eq 255 ]
}

# The game's window: its name and size.
window_width=1280
window_height=720

# Checks that the game window is named [kiv] and has the game's size.
expect_game_window() {
    [ "$(window_name)" = "[kiv]" ] || fail "window name '$(window_name)'"
    local w h
    read -r _ _ w h <<<"$(window_geometry)"
    [ "$w $h" = "$window_width $window_height" ] || fail "window size ${w}x${h}"
}

# Starts an X server and the game with the given arguments, and waits for its first frame.
open_game() {
    start_xvfb
    start_game "$@"
    wait_for_window
    wait_for_frame
}

# A case that ends with this status was skipped (as ctest counts a skipped test).
E2E_SKIP=77

# Runs each named case as "CASE_FUNCTION NAME" in a shell of its own, so that its trap cleans
# up when it ends, however it ends; prints PASS or FAIL for each and the closing count. Status 0
# when none failed, E2E_SKIP when all were skipped, 1 otherwise.
run_cases() {
    local case_function=$1 passed=0 failed=0 skipped=0 name status
    shift
    for name in "$@"; do
        ("$case_function" "$name")
        status=$?
        if [ "$status" -eq 0 ]; then
            echo "PASS: $name"
            passed=$((passed + 1))
        elif [ "$status" -eq "$E2E_SKIP" ]; then
            skipped=$((skipped + 1))
        else
            echo "FAIL: $name"
            failed=$((failed + 1))
        fi
    done
    if [ "$skipped" -gt 0 ]; then
        echo "$passed passed, $failed failed, $skipped skipped"
    else
        echo "$passed passed, $failed failed"
    fi
    [ "$failed" -eq 0 ] || return 1
    [ "$passed" -eq 0 ] && [ "$skipped" -gt 0 ] && return "$E2E_SKIP"
    return 0
}

# Runs the functions test_NAME for the given names (every test_ function defined when none is
# named) through run_cases; a name without its function ends the script with status 2.
run_tests() {
    local tests=("$@") name
    [ ${#tests[@]} -gt 0 ] || mapfile -t tests < <(declare -F | awk '{print $3}' | sed -n 's/^test_//p')
    for name in "${tests[@]}"; do
        declare -F "test_$name" >/dev/null || { echo "no test named $name" >&2; exit 2; }
    done
    run_cases run_one_test "${tests[@]}"
}

run_one_test() {
    "test_$1"
}
