#!/usr/bin/env bash
# tests/e2e/run_window_tests.sh: the program in a real window on a private X server, driven with
# keys, checked by its output, its exit status and the pixels it shows.
#
#   run_window_tests.sh --game PROGRAM [--wm-close HELPER] [TEST...]
#
# Runs the named tests (all of them when none is named), each on its own X server, and ends with
# "N passed, N failed". A test is a function test_NAME below.
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tests/e2e/lib.sh
source "$here/lib.sh"

window_width=1280
window_height=720

# Start-up, a drawn frame in a 1280x720 window named [kiv], then Escape ends the program with
# status 0; the arguments change nothing.
expect_normal_run() {
    e2e_begin
    start_xvfb
    start_game "$@"
    wait_for_window
    [ "$(window_name)" = "[kiv]" ] || fail "window name '$(window_name)'"
    read -r _ _ w h <<<"$(window_geometry)"
    [ "$w $h" = "$window_width $window_height" ] || fail "window size ${w}x${h}"
    wait_for_frame
    screenshot start.png
    expect_start_screen
    send_key Escape
    stop_game_expect_status 0
    expect_first_line "$(dirname "$FOURFALL")/../Resources"
}

test_escape() {
    expect_normal_run
    expect_no_errors
}

test_option_p() {
    expect_normal_run -p
    expect_no_errors
}

test_plain_arguments() {
    expect_normal_run some plain words
    expect_no_errors
}

test_unknown_option() {
    expect_normal_run -x
    expect_error_containing "invalid option -- 'x'"
}

# Closing the window is a request to quit, answered like Escape.
test_window_close() {
    e2e_begin
    start_xvfb
    start_game
    wait_for_window
    wait_for_frame
    running "$GAME_PID" || fail "the game ended before the window was closed"
    close_window
    stop_game_expect_status 0
    expect_no_errors
}

# Other keys do not end the program; it ends only at Escape.
test_other_keys_keep_it_running() {
    e2e_begin
    start_xvfb
    start_game
    wait_for_window
    wait_for_frame
    send_key space l a Left Right Up Down
    screenshot after-keys.png
    running "$GAME_PID" || fail "the game ended on a key other than Escape"
    send_key Escape
    stop_game_expect_status 0
    expect_no_errors
}

# Where the cells of fields 0 (top) to 3 (right) are drawn, "x y w h". Rows 0 and 1 of the side
# fields lie over the outer two columns of the top and bottom fields; those columns count for the
# side fields here, as new pieces enter the top and bottom fields in their middle.
field_rect=("352 0 576 360" "352 360 576 360" "0 180 352 320" "928 180 352 320")

# Checks which fields show anything: "1 0 0 0" means only the top field has lit pixels.
expect_lit_fields() {
    local want=$1 got="" i
    for i in 0 1 2 3; do
        # shellcheck disable=SC2086
        if [ "$(region_max "$SHOT" ${field_rect[$i]})" -gt 0 ]; then got+="1 "; else got+="0 "; fi
    done
    [ "${got% }" = "$want" ] || fail "lit fields '${got% }', expected '$want' ($SHOT)"
}

# A game: the pictures load, Return starts play with the status line and the bottom field's
# piece, the bottom field's step key (Down) lands that piece, play passes to the right field,
# and Escape ends the program with status 0.
test_play() {
    e2e_begin
    start_xvfb
    start_game
    wait_for_window
    wait_for_frame
    expect_output_line "Background loaded successfully"
    expect_output_line "Start screen background loaded successfully"
    local n
    for n in 1 2 3 4 5 6 7 8; do expect_output_line "img/block$n.jpg successfully loaded."; done

    send_key Return
    screenshot playing.png
    # The status line: white text on the black status rectangle.
    [ "$(pixel_at "$SHOT" 17 37)" = "0,0,0" ] || fail "status background $(pixel_at "$SHOT" 17 37)"
    [ "$(region_max "$SHOT" 20 45 300 25)" -eq 255 ] || fail "no status text"
    # Only the active field, the bottom one, shows its piece.
    expect_lit_fields "0 1 0 0"

    # A piece needs at most 21 steps to land in a field of 22 rows; gravity may add some.
    send_key Down Down Down Down Down Down Down Down Down Down Down \
        Down Down Down Down Down Down Down Down Down Down Down
    screenshot landed.png
    # The landed blocks lie at the bottom field's far edge; the right field's piece has come.
    [ "$(region_max "$SHOT" 320 696 640 16)" -gt 0 ] || fail "nothing landed at the bottom"
    expect_lit_fields "0 1 0 1"
    running "$GAME_PID" || fail "the game ended during play"
    send_key Escape
    stop_game_expect_status 0
    expect_no_errors
}

main() {
    local tests=()
    while [ $# -gt 0 ]; do
        case $1 in
            --game) FOURFALL=$2; shift 2 ;;
            --wm-close) FOURFALL_WM_CLOSE=$2; shift 2 ;;
            -*) echo "unknown option $1" >&2; exit 2 ;;
            *) tests+=("$1"); shift ;;
        esac
    done
    export FOURFALL FOURFALL_WM_CLOSE="${FOURFALL_WM_CLOSE:-}"
    [ ${#tests[@]} -gt 0 ] || mapfile -t tests < <(declare -F | awk '{print $3}' | sed -n 's/^test_//p')
    local passed=0 failed=0 name
    for name in "${tests[@]}"; do
        declare -F "test_$name" >/dev/null || { echo "no test named $name" >&2; exit 2; }
        # Each test in its own shell, so that its trap cleans up when it ends, however it ends.
        if (test_"$name"); then
            echo "PASS: $name"
            passed=$((passed + 1))
        else
            echo "FAIL: $name"
            failed=$((failed + 1))
        fi
    done
    echo "$passed passed, $failed failed"
    [ "$failed" -eq 0 ]
}

main "$@"
