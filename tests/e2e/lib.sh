# tests/e2e/lib.sh: building blocks of the window tests: a private X server, the game, keys,
# screenshots and pixels. Source it, set FOURFALL (the program) and, to close windows,
# FOURFALL_WM_CLOSE (the wm_close helper), then run the cases through run_cases (or run_tests);
# each case calls e2e_begin once.
#
# A case runs in a shell of its own that stops at the first command that fails, wherever it is
# (a helper, a check, a command that is not there), and reports that command and its line; a
# helper that fails where its status is looked at (in an `if` or a wait) still fails the case.
# Every step waits with a deadline (E2E_TIMEOUT seconds, 20 by default; the game's window and its
# end get E2E_START_TIMEOUT, 60 by default, as a sanitized start-up or exit on a busy machine is
# slow) and fails the case when it passes. e2e_begin installs a trap that, on every way out,
# prints what a failed case left behind (the windows on the display, the game's output and
# status) and stops the game and the X server.

# shellcheck shell=bash
E2E_TIMEOUT=${E2E_TIMEOUT:-20}
E2E_START_TIMEOUT=${E2E_START_TIMEOUT:-60}
IMPORT=/usr/bin/import    # Debian's ImageMagick; an earlier `convert` on PATH may be a stand-in
CONVERT=/usr/bin/convert

E2E_DIR=""      # this case's scratch directory: game output, screenshots
XVFB_PID=""
GAME_PID=""
GAME_STATUS=""  # the game's exit status, once it has been collected
WINDOW=""       # the game window's X id
SHOT=""         # the latest screenshot
E2E_NOW=0       # set by e2e_now

# Sets E2E_NOW to the time in milliseconds (without starting a process).
e2e_now() {
    local micro=${EPOCHREALTIME/./}
    E2E_NOW=$((micro / 1000))
}

# Prints the seconds since the given E2E_NOW value, with one decimal.
e2e_since() {
    e2e_now
    local ms=$((E2E_NOW - $1))
    echo "$((ms / 1000)).$((ms % 1000 / 100))"
}

# Whether the given E2E_NOW value lies the given number of seconds back or more.
e2e_past() {
    e2e_now
    [ $((E2E_NOW - $1)) -ge $(($2 * 1000)) ]
}

# Notes that the case failed, in the file the case runner reads afterwards: a failure inside a
# command substitution or a tested helper fails the case even when its shell goes on.
e2e_note_failure() {
    if [ -n "${E2E_FAIL_MARK:-}" ]; then echo "$*" >>"$E2E_FAIL_MARK"; fi
}

# Whether a failure of this case has been noted.
e2e_failed() {
    [ -n "${E2E_FAIL_MARK:-}" ] && [ -s "$E2E_FAIL_MARK" ]
}

# Ends the case as failed, with the reason; the exit trap prints what it left behind.
fail() {
    echo "FAIL: $*" >&2
    e2e_note_failure "$*"
    exit 1
}

# A command that is not there fails the case, also where its status is tested.
command_not_found_handle() {
    echo "FAIL: command not found: $1 (in ${FUNCNAME[1]:-the case})" >&2
    e2e_note_failure "command not found: $1"
    return 127
}

# The ERR trap of a case: the command that failed, its status, file and line, and the functions
# it was called from.
e2e_on_error() {
    local status=$1 command=$2 line=$3
    trap - ERR
    set +e
    local file=${BASH_SOURCE[1]:-?}
    local calls="${FUNCNAME[*]:1}"
    echo "FAIL: '$command' failed with status $status (${file##*/} line $line, in ${calls// / < })" >&2
    e2e_note_failure "'$command' failed with status $status"
    exit 1
}

# Runs a case (the command and arguments given) in the shell it is called in, which must be a
# shell of its own: any failing command ends it with status 1, through the ERR trap.
e2e_strict() {
    set -eEuo pipefail
    shopt -s inherit_errexit
    trap 'e2e_on_error "$?" "$BASH_COMMAND" "$LINENO"' ERR
    "$@"
}

# Retries a command every 50 ms until it succeeds or SECONDS_ seconds have passed; 1 on timeout.
wait_until() {
    local seconds=$1 start
    shift
    e2e_now
    start=$E2E_NOW
    until "$@" >/dev/null 2>&1; do
        if e2e_past "$start" "$seconds"; then return 1; fi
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

# Whether a process of ours has ended.
ended() {
    ! running "$1"
}

# Ends a process of ours: politely, then for sure; and collects it. Never fails: it cleans up.
stop_process() {
    local pid=$1
    [ -n "$pid" ] || return 0
    if running "$pid"; then
        kill -TERM "$pid" 2>/dev/null || true
        wait_until 3 ended "$pid" || kill -KILL "$pid" 2>/dev/null || true
    fi
    wait "$pid" 2>/dev/null || true
}

# Prints, on the error stream, what a failed case leaves behind: how long it ran, the game's
# status, the windows on its display, and the game's output and error streams.
e2e_report() {
    echo "  --- after $(e2e_since "$E2E_CASE_START") s of this case" >&2
    if [ -n "$GAME_PID" ]; then
        if [ -n "$GAME_STATUS" ]; then
            echo "  the game ended with status $GAME_STATUS" >&2
        elif running "$GAME_PID"; then
            echo "  the game (process $GAME_PID) is still running" >&2
        else
            local status=0
            wait "$GAME_PID" 2>/dev/null || status=$?
            echo "  the game ended with status $status" >&2
        fi
    else
        echo "  the game was not started" >&2
    fi
    if [ -n "$XVFB_PID" ] && running "$XVFB_PID"; then
        echo "  --- windows on display ${DISPLAY:-} (xwininfo -root -tree):" >&2
        timeout 5 xwininfo -root -tree 2>&1 | sed 's/^/  /' >&2 || true
    elif [ -n "$XVFB_PID" ]; then
        echo "  the X server has ended; its log:" >&2
        sed 's/^/  /' "$E2E_DIR/xvfb.log" >&2 || true
    fi
    local f lines
    for f in "$E2E_DIR"/game.out "$E2E_DIR"/game.err; do
        [ -s "$f" ] || continue
        lines=$(wc -l <"$f")
        echo "  --- $(basename "$f") ($lines lines):" >&2
        head -n 200 "$f" | sed 's/^/  /' >&2
        if [ "$lines" -gt 200 ]; then echo "  [... $((lines - 200)) lines more]" >&2; fi
    done
    echo "  output kept in $E2E_DIR" >&2
}

# The exit trap of a case: the report of a failed case, then the game and the X server are
# stopped, whatever state they are in, and the scratch directory goes unless the case failed.
# Nothing here may end it early: an X server left behind would outlive the case.
e2e_cleanup() {
    local status=$?
    trap - ERR
    set +eu
    local failed=""
    if { [ "$status" -ne 0 ] && [ "$status" -ne "$E2E_SKIP" ]; } || e2e_failed; then failed=1; fi
    if [ -n "$failed" ] && [ -n "$E2E_DIR" ]; then e2e_report; fi
    if [ -z "$GAME_STATUS" ]; then stop_process "$GAME_PID"; fi
    stop_process "$XVFB_PID"
    if [ -n "$E2E_DIR" ] && [ -z "$failed" ] && [ -z "${E2E_KEEP:-}" ]; then rm -rf "$E2E_DIR"; fi
}

# Checks the tools and the program, makes the scratch directory, and arranges the clean-up.
e2e_begin() {
    local tool
    for tool in Xvfb xdotool xwininfo "$IMPORT" "$CONVERT"; do
        command -v "$tool" >/dev/null || fail "$tool is not installed"
    done
    [ -x "${FOURFALL:-}" ] || fail "FOURFALL does not name the program: '${FOURFALL:-}'"
    E2E_DIR=$(mktemp -d "${TMPDIR:-/tmp}/fourfall-e2e.XXXXXX") || fail "no scratch directory"
    if [ -z "${E2E_FAIL_MARK:-}" ]; then E2E_FAIL_MARK=$E2E_DIR/failed; fi
    if [ -z "${E2E_CASE_START:-}" ]; then
        e2e_now
        E2E_CASE_START=$E2E_NOW
    fi
    trap e2e_cleanup EXIT
    trap 'exit 130' INT TERM
}

# Copies the files that the sanitizer options name (suppressions=FILE) into the scratch directory
# and points the options at the copies. A run as another user reads only what that user may read:
# a clone in a private directory, as root's home is, is out of its reach.
share_sanitizer_files() {
    local var value file copy
    for var in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS TSAN_OPTIONS; do
        value=${!var:-}
        [[ $value =~ (^|:)suppressions=([^:]+) ]] || continue
        file=${BASH_REMATCH[2]}
        copy=$E2E_DIR/$var.supp
        cp "$file" "$copy" || fail "could not copy the suppressions $file"
        export "$var=${value/suppressions=$file/suppressions=$copy}"
    done
}

# Starts a private X server on a free display (key auto-repeat off) and points DISPLAY at it;
# its screen is E2E_SCREEN (width x height x depth), larger than the window by default.
#
# An X server resets itself whenever its last client leaves, and a client that connects during
# the reset is turned away ("unable to open display"). The tests ask the server for windows many
# times a second while the game connects, so without -noreset the game is now and then refused;
# SDL then falls back to a video driver without a window, and the game plays on where no test
# can see it. The game is made to use X only, so that a refused connection ends it at once.
start_xvfb() {
    Xvfb -displayfd 3 -r -noreset -nolisten tcp -screen 0 "${E2E_SCREEN:-1600x900x24}" \
        3>"$E2E_DIR/display" >"$E2E_DIR/xvfb.log" 2>&1 &
    XVFB_PID=$!
    # The server writes its display number once it takes connections.
    wait_until "$E2E_TIMEOUT" grep -qx '[0-9][0-9]*' "$E2E_DIR/display" ||
        fail "Xvfb did not start within $E2E_TIMEOUT s: $(tail -n 3 "$E2E_DIR/xvfb.log")"
    DISPLAY=":$(cat "$E2E_DIR/display")"
    export DISPLAY SDL_VIDEODRIVER=x11
}

# Starts the game with the given arguments, from directory GAME_CWD (the scratch directory by
# default, so that it must find its pictures by itself); output goes to game.out and game.err.
# Without a sound card, the game plays on SDL's dummy audio driver (a test that listens names
# another), and it keeps its settings in the scratch directory, not the user's.
start_game() {
    local cwd=${GAME_CWD:-$E2E_DIR}
    export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} XDG_CONFIG_HOME=${XDG_CONFIG_HOME:-$E2E_DIR/config} \
        XDG_DATA_HOME=${XDG_DATA_HOME:-$E2E_DIR/data}
    (cd "$cwd" && exec "$FOURFALL" "$@") >"$E2E_DIR/game.out" 2>"$E2E_DIR/game.err" &
    GAME_PID=$!
    GAME_STATUS=""
}

# Prints the ids of the windows named exactly "[kiv]" that are mapped and viewable, one a line;
# nothing when there are none. Fails when the display cannot be asked.
kiv_windows() {
    local status=0
    xdotool search --onlyvisible --name '^\[kiv\]$' 2>"$E2E_DIR/search.err" || status=$?
    # xdotool says 1 both when it finds nothing and when it fails; only a failure writes a reason.
    if [ "$status" -ne 0 ] && [ -s "$E2E_DIR/search.err" ]; then
        fail "xdotool search: $(head -n 3 "$E2E_DIR/search.err")"
    fi
}

# Waits for the game window, sets WINDOW and focuses it. SDL may replace its first X window by a
# new one shortly after it appears, so the id counts only once it has stayed the same for a while.
wait_for_window() {
    local start seen="" same=0 found
    e2e_now
    start=$E2E_NOW
    while [ "$same" -lt 3 ]; do
        if e2e_past "$start" "$E2E_START_TIMEOUT"; then
            fail "no stable window named [kiv] within $(e2e_since "$start") s (last seen: '$seen')"
        fi
        running "$GAME_PID" || fail "the game ended before its window appeared"
        found=$(kiv_windows)
        found=${found//$'\n'/ }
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
        fail "could not focus window $WINDOW within $E2E_TIMEOUT s"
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
    local geometry X="" Y="" WIDTH="" HEIGHT="" line
    geometry=$(xdotool getwindowgeometry --shell "$WINDOW") || fail "no geometry for $WINDOW"
    while IFS='=' read -r key value; do
        case $key in
            X) X=$value ;;
            Y) Y=$value ;;
            WIDTH) WIDTH=$value ;;
            HEIGHT) HEIGHT=$value ;;
        esac
    done <<<"$geometry"
    line="$X $Y $WIDTH $HEIGHT"
    [[ "$line" =~ ^-?[0-9]+\ -?[0-9]+\ [0-9]+\ [0-9]+$ ]] || fail "geometry of $WINDOW: $geometry"
    echo "$line"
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

# Whether the latest screenshot shows more than black.
shows_more_than_black() {
    local max
    max=$(max_channel "$SHOT")
    [ "$max" -gt 0 ]
}

# Waits until the window shows more than black: the game has presented a drawn frame.
wait_for_frame() {
    wait_for_screen first-frame "$E2E_TIMEOUT" "a drawn frame" shows_more_than_black
}

# Prints the rectangle NAME of the screen's layout, "x y w h", from the layout file the build
# writes (FOURFALL_LAYOUT, or layout.txt in the build directory of FOURFALL): statusRect,
# topRect, bottomRect, leftRect, rightRect, startTextBox, gameOverTextBox, cell, ...
layout_rect() {
    local file=${FOURFALL_LAYOUT:-$(dirname "${FOURFALL:-.}")/../layout.txt} name x y w h
    [ -f "$file" ] || fail "no layout file $file (set FOURFALL_LAYOUT to the build's layout.txt)"
    while read -r name x y w h; do
        if [ "$name" = "$1" ]; then
            echo "$x $y $w $h"
            return 0
        fi
    done <"$file"
    fail "no rectangle $1 in $file"
}

# The rectangles the window tests look at, "x y w h", from the screen's layout (set by load_layout).
field_rect=()   # where the cells of fields 0 (top) to 3 (right) are drawn
corner_rect=()  # the four corners that the fields leave free
start_box=""    # the text box of the start screen
status_rect=""  # the status line's black rectangle

# A side field is drawn turned: its rows run across the screen and its columns down, so it covers
# as many cells across as its rectangle is high, and as many down as it is wide. Its rows 0 and 1
# lie over the outer two columns of the top and bottom fields; those columns count for the side
# fields here, as new pieces enter the top and bottom fields in their middle.
load_layout() {
    local screen top bottom left right cell
    read -ra screen < <(layout_rect screenRect)
    read -ra top < <(layout_rect topRect)
    read -ra bottom < <(layout_rect bottomRect)
    read -ra left < <(layout_rect leftRect)
    read -ra right < <(layout_rect rightRect)
    read -r _ _ cell _ < <(layout_rect cell)
    local two=$((2 * cell)) side_w=$((left[3] / cell * cell)) side_h=$((left[2] / cell * cell))
    local right_x=$((right[0] + right[2] - side_w)) below=$((left[1] + side_h))
    field_rect=("$((top[0] + two)) ${top[1]} $((top[2] - 2 * two)) ${top[3]}"
        "$((bottom[0] + two)) ${bottom[1]} $((bottom[2] - 2 * two)) ${bottom[3]}"
        "${left[0]} ${left[1]} $side_w $side_h" "$right_x ${right[1]} $side_w $side_h")
    # shellcheck disable=SC2034  # the scripts that source this one read it
    corner_rect=("0 0 $side_w ${left[1]}" "$right_x 0 $side_w ${right[1]}"
        "0 $below $side_w $((screen[3] - below))" "$right_x $below $side_w $((screen[3] - below))")
    # shellcheck disable=SC2034  # the scripts that source this one read it
    start_box=$(layout_rect startTextBox)
    status_rect=$(layout_rect statusRect)
}

# Which fields show anything: "1 0 0 0" means only the top field has lit pixels.
lit_fields() {
    local got="" i
    for i in 0 1 2 3; do
        # shellcheck disable=SC2086  # the rectangle's x, y, w and h, a word each
        if [ "$(region_max "$SHOT" ${field_rect[$i]})" -gt 0 ]; then got+="1 "; else got+="0 "; fi
    done
    echo "${got% }"
}

# Checks which fields show anything in the latest screenshot.
expect_lit_fields() {
    local got
    got=$(lit_fields)
    [ "$got" = "$1" ] || fail "lit fields '$got', expected '$1' ($SHOT)"
}

# Whether the latest screenshot's lit fields are the given ones.
lit_fields_are() {
    [ "$(lit_fields)" = "$1" ]
}

# Whether the latest screenshot shows the status line: white text on its black rectangle.
status_line_shown() {
    local x y _
    read -r x y _ <<<"$status_rect"
    [ "$(pixel_at "$SHOT" $((x + 2)) $((y + 2)))" = "0,0,0" ] &&
        [ "$(region_max "$SHOT" 20 45 300 25)" -eq 255 ]
}

# Checks that the latest screenshot shows the start screen: its text box is filled with
# transparent pixels, which show black.
expect_start_screen() {
    local pixel x y _
    read -r x y _ < <(layout_rect startTextBox)
    pixel=$(pixel_at "$SHOT" $((x + 5)) $((y + 5)))
    [ "$pixel" = "0,0,0" ] || fail "start screen text box pixel $pixel ($SHOT)"
}

# Waits for the game to end and keeps its exit status in GAME_STATUS; fails when it goes on. The
# game's end gets as long as its start: a sanitized program's leak check at its exit is as slow on
# a busy machine (one ran on for over 20 s at a load of 14).
wait_for_exit() {
    if [ -z "$GAME_STATUS" ]; then
        wait_until "$E2E_START_TIMEOUT" ended "$GAME_PID" ||
            fail "the game is still running after $E2E_START_TIMEOUT s"
        local status=0
        wait "$GAME_PID" || status=$?
        GAME_STATUS=$status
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
# runs out, or at once when a helper of the command failed. Frames take a while with the effects
# running, so checks wait for what they expect.
wait_for_screen() {
    local name=$1 seconds=$2 what=$3
    shift 3
    local start
    e2e_now
    start=$E2E_NOW
    while :; do
        screenshot "$name.ppm"
        if "$@"; then return 0; fi
        if e2e_failed; then fail "a helper failed while waiting for $what"; fi
        if e2e_past "$start" "$seconds"; then
            fail "$what did not show within $(e2e_since "$start") s ($SHOT)"
        fi
        sleep 0.1
    done
}

# Waits until the rectangle (x, y, w, h) of the window differs from what the given digest says:
# the picture there is moving.
expect_region_changes() {
    local digest=$1 x=$2 y=$3 w=$4 h=$5 what=$6
    # shellcheck disable=SC2317  # called by wait_for_screen
    changed() { [ "$(region_digest "$SHOT" "$x" "$y" "$w" "$h")" != "$digest" ]; }
    wait_for_screen changed "$E2E_TIMEOUT" "a change of $what" changed
}

# Whether the latest screenshot shows the game-over screen's text box: black with white text only.
game_over_shown() {
    local box
    read -ra box < <(layout_rect gameOverTextBox)
    [ "$(region_colours "$SHOT" "${box[@]}")" -eq 2 ] &&
        [ "$(region_max "$SHOT" "${box[@]}")" -eq 255 ]
}

# Plays the game in the window until the game-over screen shows, within SECONDS (90 by default):
# every round of the four arrows steps the active field's piece once, whichever field it is, so
# the fields fill up.
play_to_game_over() {
    local limit=${1:-90}
    local keys=() deadline=$((SECONDS + limit))
    for _ in $(seq 50); do keys+=(Down Right Up Left); done
    while :; do
        focus_window
        timeout 30 xdotool key --delay 2 "${keys[@]}" || fail "could not type"
        screenshot over.ppm
        game_over_shown && break
        running "$GAME_PID" || fail "the game ended during play"
        if [ "$SECONDS" -ge "$deadline" ]; then fail "no game over within $limit s ($SHOT)"; fi
    done
}

# Whether the latest screenshot shows our result box: its black ground with the white line of the
# game's counters and the blue line of the next game, and the red of a new best.
result_shown() {
    local box
    read -ra box < <(layout_rect resultTextBox)
    [ "$(region_colours "$SHOT" "${box[@]}")" -eq 4 ]
}

# Whether the latest screenshot shows the kept games' box on the start screen, with the one game
# kept: black, with the red heading and the white row, where the picture shows otherwise.
records_shown() {
    local box
    read -ra box < <(layout_rect recordsTextBoxOneRow)
    [ "$(region_colours "$SHOT" "${box[@]}")" -eq 3 ]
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

# The body of a case's shell: where it notes a failure, when it started, and the case itself.
e2e_case_shell() {
    E2E_FAIL_MARK=$1
    e2e_now
    E2E_CASE_START=$E2E_NOW
    shift
    e2e_strict "$@"
}

# A case that ends with this status was skipped (as ctest counts a skipped test).
E2E_SKIP=77

# Runs each named case as "CASE_FUNCTION NAME" in a shell of its own (see e2e_strict), so that its
# trap cleans up when it ends, however it ends; prints PASS or FAIL for each and the closing count.
# A case fails when its shell ends with a status other than 0 or E2E_SKIP, or when a failure was
# noted on the way (a helper that failed inside a check). E2E_JOBS cases run at once (1 by
# default), each with its own X server; then each case's output is kept and printed whole once
# it ends, so that the cases' lines do not mix. Status 0 when none failed, E2E_SKIP when all were
# skipped, 1 otherwise.
run_cases() {
    local case_function=$1
    shift
    local names=("$@") jobs=${E2E_JOBS:-1} passed=0 failed=0 skipped=0
    local run_dir next=0 active=0 pid status i name mark took
    local -A case_of=() started=()
    run_dir=$(mktemp -d "${TMPDIR:-/tmp}/fourfall-cases.XXXXXX") || {
        echo "no scratch directory for the cases" >&2
        return 1
    }
    while [ "$next" -lt ${#names[@]} ] || [ "$active" -gt 0 ]; do
        while [ "$active" -lt "$jobs" ] && [ "$next" -lt ${#names[@]} ]; do
            # Started in the background, never in a tested context: there `set -e` would be off
            # for everything the case runs.
            e2e_now
            if [ "$jobs" -eq 1 ]; then
                (e2e_case_shell "$run_dir/$next.failed" "$case_function" "${names[$next]}") &
            else
                (e2e_case_shell "$run_dir/$next.failed" "$case_function" "${names[$next]}") \
                    >"$run_dir/$next.log" 2>&1 &
            fi
            case_of[$!]=$next
            started[$!]=$E2E_NOW
            next=$((next + 1))
            active=$((active + 1))
        done
        status=0
        wait -n -p pid || status=$?
        if [ -z "${pid:-}" ] || [ -z "${case_of[$pid]:-}" ]; then
            echo "lost track of the cases (wait: status $status)" >&2
            rm -rf "$run_dir"
            return 1
        fi
        i=${case_of[$pid]}
        name=${names[$i]}
        took=$(e2e_since "${started[$pid]}")
        unset "case_of[$pid]" "started[$pid]"
        active=$((active - 1))
        mark=$run_dir/$i.failed
        if [ "$status" -eq 0 ] && [ ! -s "$mark" ]; then
            echo "PASS: $name ($took s)"
            passed=$((passed + 1))
        elif [ "$status" -eq "$E2E_SKIP" ] && [ ! -s "$mark" ]; then
            if [ -f "$run_dir/$i.log" ]; then cat "$run_dir/$i.log"; fi
            skipped=$((skipped + 1))
        else
            if [ -f "$run_dir/$i.log" ]; then cat "$run_dir/$i.log"; fi
            if [ "$status" -eq 0 ]; then
                echo "  a step failed inside a check, and the case went on: $(head -n 1 "$mark")"
            elif [ ! -s "$mark" ]; then
                echo "  the case ended with status $status without saying why"
            fi
            echo "FAIL: $name ($took s)"
            failed=$((failed + 1))
        fi
    done
    rm -rf "$run_dir"
    if [ "$skipped" -gt 0 ]; then
        echo "$passed passed, $failed failed, $skipped skipped"
    else
        echo "$passed passed, $failed failed"
    fi
    [ "$failed" -eq 0 ] || return 1
    if [ "$passed" -eq 0 ] && [ "$skipped" -gt 0 ]; then return "$E2E_SKIP"; fi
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
