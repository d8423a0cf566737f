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
# Wine's own start-up failures are told apart and tried again (tests/windows/wine_lib.sh).
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# shellcheck source=tests/windows/wine_lib.sh
source "$here/wine_lib.sh"
packages=("${wine_packages[@]}" gcc libc6-dev)

# Set by main: the Linux build, the run's own directory; the Linux program's frames and status line
# for the second the clock is stopped at.
desktop="" work="" reference=""
fixed_seconds=1700000000

# Makes the run's prefix afresh, and what the cases share: the Linux program's reference frames and
# the stopped clock.
prepare() {
    rm -rf "$reference"
    make_wine_prefix "$work/wineboot.log" || return 1
    cc -shared -fPIC -O2 -Wall -Wextra -o "$work/fixed_clock.so" "$here/fixed_clock.c" -ldl ||
        { echo "FAIL: could not build the stopped clock" >&2; return 1; }
    bash "$here/../web/desktop_reference.sh" --desktop "$desktop" --out "$reference" \
        --seconds "$fixed_seconds" >"$work/reference.log" 2>&1 ||
        { echo "FAIL: no Linux reference: $(tail -n 5 "$work/reference.log")" >&2; return 1; }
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

# ---- The cases ----

# The window: named [kiv], 1280 by 720, showing the start screen; Escape ends the game with status
# 0; the pictures were found through the program's own path, which Windows gives with backslashes.
test_window() {
    wine_begin
    expect_start_screen_played "$(wine_path "$(dirname "$exe")")"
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
    SDL_VIDEODRIVER=dummy SDL_VIDEO_DUMMY_SAVE_FRAMES=1 FOURFALL_FIXED_TIME=$fixed_seconds \
        LD_PRELOAD=$work/fixed_clock.so start_game "$copy/bin/$(basename "$exe")"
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
    start_game start /wait /unix "$exe" -x
    wine_window_or_failure || fail "Wine's own start-up failed: $(wine_failure_line)"
    wait_for_window
    wait_for_frame
    escape_ends_it
    [ -f "$log" ] || fail "no log at $log"
    local lines
    lines=$(tr -d '\r' <"$log")
    grep -qxF "$(wine_path "$(dirname "$exe")")/../Resources" <<<"$lines" ||
        fail "the log lacks the first line: $lines"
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

    # lib.sh's names: the screen's layout (the Linux build's: the layout tool runs on the build
    # machine, and both programs are built from the one render/layout.h), the helper that closes a
    # window.
    FOURFALL_LAYOUT=$desktop/layout.txt
    FOURFALL_WM_CLOSE=$desktop/tests/e2e/wm_close

    wine_environment "$work" || return 1
    reference=$work/reference

    prepare || return 1
    run_wine_cases "${tests[@]}"
}

main "$@"
