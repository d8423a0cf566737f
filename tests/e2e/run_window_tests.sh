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
# shellcheck source=tests/game_option.sh
source "$here/../game_option.sh"

# Start-up, a drawn frame in a 1280x720 window named [kiv], then Escape ends the program with
# status 0; the arguments change nothing.
expect_normal_run() {
    e2e_begin
    open_game "$@"
    expect_game_window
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
    open_game
    running "$GAME_PID" || fail "the game ended before the window was closed"
    close_window
    stop_game_expect_status 0
    expect_no_errors
}

# Other keys do not end the program; it ends only at Escape.
test_other_keys_keep_it_running() {
    e2e_begin
    open_game
    send_key space l a Left Right Up Down
    screenshot after-keys.png
    running "$GAME_PID" || fail "the game ended on a key other than Escape"
    send_key Escape
    stop_game_expect_status 0
    expect_no_errors
}

# A strip of the window below the text boxes, ours too, where only the pictures show.
picture_strip="0 610 1280 100"

# The start picture moves every frame while the box and its texts stay.
test_start_screen_animates() {
    e2e_begin
    open_game
    screenshot start.ppm
    local box strip
    # shellcheck disable=SC2086  # the rectangle's x, y, w and h, a word each
    box=$(region_digest "$SHOT" $start_box)
    # shellcheck disable=SC2086  # the rectangle's x, y, w and h, a word each
    strip=$(region_digest "$SHOT" $picture_strip)
    # shellcheck disable=SC2086  # the rectangle's x, y, w and h, a word each
    expect_region_changes "$strip" $picture_strip "the start picture"
    # shellcheck disable=SC2086  # the rectangle's x, y, w and h, a word each
    [ "$(region_digest "$SHOT" $start_box)" = "$box" ] || fail "the text box changed ($SHOT)"
    send_key Escape
    stop_game_expect_status 0
    expect_no_errors
}

# During play the four corners keep morphing; the l key's overlay shifts the whole frame, the
# black between the fields too, and a second l turns it off.
test_play_effects() {
    e2e_begin
    open_game
    send_key Return
    wait_for_screen playing "$E2E_TIMEOUT" "the status line" status_line_shown
    local i digest
    for i in 0 1 2 3; do
        # shellcheck disable=SC2086  # the rectangle's x, y, w and h, a word each
        digest=$(region_digest "$SHOT" ${corner_rect[$i]})
        # shellcheck disable=SC2086  # the rectangle's x, y, w and h, a word each
        expect_region_changes "$digest" ${corner_rect[$i]} "corner $i"
    done
    # A part of the top field away from its piece: black without the overlay.
    [ "$(region_max "$SHOT" 400 200 150 60)" -eq 0 ] || fail "the top field is not black ($SHOT)"
    send_key l
    # shellcheck disable=SC2317  # called by wait_for_screen
    field_lit() { [ "$(region_max "$SHOT" 400 200 150 60)" -gt 0 ]; }
    wait_for_screen overlay "$E2E_TIMEOUT" "the overlay" field_lit
    send_key l
    # shellcheck disable=SC2317  # called by wait_for_screen
    field_black() { [ "$(region_max "$SHOT" 400 200 150 60)" -eq 0 ]; }
    wait_for_screen overlay-off "$E2E_TIMEOUT" "the frame without overlay" field_black
    send_key Escape
    stop_game_expect_status 0
    expect_no_errors
}

# The status line as a digest, from the latest screenshot.
status_digest() {
    # shellcheck disable=SC2086  # the rectangle's x, y, w and h, a word each
    region_digest "$SHOT" $status_rect
}

# A whole game: the game-over screen shows and keeps animating, with our box of the result under
# it, a new best; the game is kept in the records file; Return changes nothing there, N starts
# the next game from level 1, score 0 and nothing cleared; and the next run lists the game on its
# start screen, where the first run showed none.
test_game_over() {
    e2e_begin
    open_game
    records_shown && fail "a start screen with no game kept shows a records box"
    send_key Return
    wait_for_screen playing "$E2E_TIMEOUT" "the status line" status_line_shown
    local first_status
    first_status=$(status_digest)
    play_to_game_over 90
    screenshot game-over.ppm
    local strip
    # shellcheck disable=SC2086  # the rectangle's x, y, w and h, a word each
    strip=$(region_digest "$SHOT" $picture_strip)
    # shellcheck disable=SC2086  # the rectangle's x, y, w and h, a word each
    expect_region_changes "$strip" $picture_strip "the game-over picture"
    wait_for_screen result "$E2E_TIMEOUT" "the result box with a new best" result_shown
    local kept=$E2E_DIR/data/fourfall/records
    [ "$(head -n 1 "$kept")" = "fourfall records 1" ] || fail "the records file: $(head -n 3 "$kept")"
    [ "$(grep -cE '^[0-9]+ [0-9]+ [0-9]+ [0-9]{4}-[0-9]{2}-[0-9]{2}$' "$kept")" = 1 ] ||
        fail "the records file does not hold the one game: $(cat "$kept")"
    send_key Return
    wait_for_screen still-over "$E2E_TIMEOUT" "the game-over screen after Return" game_over_shown
    send_key n
    wait_for_screen next-game "$E2E_TIMEOUT" "the next game" playing_shown
    [ "$(status_digest)" = "$first_status" ] ||
        fail "the next game's status line is not the first's: level 1, score 0, cleared 0 ($SHOT)"
    send_key Escape
    stop_game_expect_status 0
    expect_no_errors
    # The next run lists the game; an unchanged file, since it was not played again.
    cp "$kept" "$E2E_DIR/kept-before"
    start_game
    wait_for_window
    wait_for_screen listed "$E2E_TIMEOUT" "the kept game on the start screen" records_shown
    send_key Escape
    stop_game_expect_status 0
    expect_no_errors
    cmp -s "$kept" "$E2E_DIR/kept-before" || fail "a run without a game changed the records file"
}

# A records file that cannot be understood: one line says so, the start screen lists nothing, the
# file stays as it was (it is set aside only before a save), and the game ends with status 0.
test_records_damaged() {
    e2e_begin
    mkdir -p "$E2E_DIR/data/fourfall"
    printf 'not our records\n' >"$E2E_DIR/data/fourfall/records"
    cp "$E2E_DIR/data/fourfall/records" "$E2E_DIR/damaged-before"
    open_game
    screenshot start.ppm
    records_shown && fail "a damaged file listed games"
    send_key Escape
    stop_game_expect_status 0
    [ "$(grep -c '^Records: ' "$E2E_DIR/game.err")" = 1 ] || fail "not one line on the damaged file"
    cmp -s "$E2E_DIR/data/fourfall/records" "$E2E_DIR/damaged-before" ||
        fail "the damaged file was changed"
}

# A data folder that cannot be made (a file stands where it belongs): the game plays to its end,
# says once that it cannot keep the game, shows the result and offers the next game all the same.
test_records_unwritable() {
    e2e_begin
    printf 'a file\n' >"$E2E_DIR/data"
    open_game
    send_key Return
    play_to_game_over 90
    wait_for_screen result "$E2E_TIMEOUT" "the result box" result_shown
    send_key n
    wait_for_screen next-game "$E2E_TIMEOUT" "the next game" playing_shown
    send_key Escape
    stop_game_expect_status 0
    [ "$(grep -c '^Records: ' "$E2E_DIR/game.err")" = 1 ] || fail "not one line on the unwritable folder"
}

# Without the list of effect pictures the program loads the other pictures, says which file it
# could not open, and ends as a failure.
test_missing_list_file() {
    e2e_begin
    local copy=$E2E_DIR/copy
    mkdir -p "$copy/bin" || fail "no copy directory"
    cp -r "$(dirname "$FOURFALL")/../Resources" "$copy/Resources" || fail "could not copy pictures"
    cp "$FOURFALL" "$copy/bin/fourfall" || fail "could not copy the program"
    rm "$copy/Resources/img/list.txt"
    FOURFALL=$copy/bin/fourfall
    start_xvfb
    start_game
    stop_game_expect_status 1
    local n
    for n in 1 2 3 4 5 6 7 8; do expect_output_line "img/block$n.jpg successfully loaded."; done
    [ "$(cat "$E2E_DIR/game.err")" = "Error opening list file: img/list.txt" ] ||
        fail "error output: $(head -n 3 "$E2E_DIR/game.err")"
}

# A game: the pictures load, Return starts play with the status line and the bottom field's
# piece, the bottom field's step key (Down) lands that piece, play passes to the right field,
# and Escape ends the program with status 0.
test_play() {
    e2e_begin
    open_game
    expect_output_line "Background loaded successfully"
    expect_output_line "Start screen background loaded successfully"
    local n
    for n in 1 2 3 4 5 6 7 8; do expect_output_line "img/block$n.jpg successfully loaded."; done

    send_key Return
    # The status line: white text on the black status rectangle.
    wait_for_screen playing "$E2E_TIMEOUT" "the status line" status_line_shown
    # Only the active field, the bottom one, shows its piece.
    expect_lit_fields "0 1 0 0"

    # A piece needs at most 21 steps to land in a field of 22 rows; gravity may add some.
    send_key Down Down Down Down Down Down Down Down Down Down Down \
        Down Down Down Down Down Down Down Down Down Down Down
    # The landed blocks lie at the bottom field's far edge; the right field's piece has come. The
    # keys land it: gravity alone, a row a second at the first level, would take 21 s.
    wait_for_screen landed 12 "the right field's piece, landed by the keys," lit_fields_are "0 1 0 1"
    [ "$(region_max "$SHOT" 352 696 576 16)" -gt 0 ] || fail "nothing landed at the bottom"
    running "$GAME_PID" || fail "the game ended during play"
    send_key Escape
    stop_game_expect_status 0
    expect_no_errors
}

# Whether the latest screenshot shows a paused game: the status line, the box with its three lines
# in the middle, and the fields black around it.
paused_shown() {
    local black_parts=("352 0 576 290" "352 430 576 290" "0 180 352 320" "928 180 352 320") part
    local box
    read -ra box < <(layout_rect pausedTextBox)
    status_line_shown || return 1
    # Black, and the white, red and blue of its three lines: no picture or block shows there.
    [ "$(region_colours "$SHOT" "${box[@]}")" -eq 4 ] || return 1
    for part in "${black_parts[@]}"; do
        # shellcheck disable=SC2086
        [ "$(region_max "$SHOT" $part)" -eq 0 ] || return 1
    done
}

# Whether the latest screenshot shows play: the status line and a piece in some field.
playing_shown() {
    status_line_shown && ! lit_fields_are "0 0 0 0"
}

# The keyboard taken by another window pauses the game: its fields go black under the box and
# the frame stands still; the focus coming back does not play on, P does. Unmapping the window,
# as hiding or minimising it does, pauses too.
test_pause_on_focus_loss() {
    e2e_begin
    open_game
    send_key Return
    wait_for_screen playing "$E2E_TIMEOUT" "play" playing_shown
    local root digest
    root=$(xwininfo -root | awk '/Window id:/ {print $4}')
    timeout "$E2E_TIMEOUT" xdotool windowfocus --sync "$root" || fail "could not focus the root"
    wait_for_screen paused "$E2E_TIMEOUT" "the paused screen" paused_shown
    digest=$(region_digest "$SHOT" 0 0 1280 720)
    sleep 1.5
    focus_window
    sleep 0.5
    screenshot still.ppm
    [ "$(region_digest "$SHOT" 0 0 1280 720)" = "$digest" ] ||
        fail "the paused frame changed, or the game played on by itself ($SHOT)"
    send_key p
    wait_for_screen resumed "$E2E_TIMEOUT" "play after P" playing_shown
    timeout "$E2E_TIMEOUT" xdotool windowunmap --sync "$WINDOW" || fail "could not unmap"
    timeout "$E2E_TIMEOUT" xdotool windowmap --sync "$WINDOW" || fail "could not map"
    wait_for_screen hidden "$E2E_TIMEOUT" "the paused screen after hiding" paused_shown
    running "$GAME_PID" || fail "the game ended"
    send_key Escape
    stop_game_expect_status 0
    expect_no_errors
}

# A paused game waits for events instead of drawing: over five seconds it uses at most 2% of a
# core (a wide margin: a spinning loop uses all of one).
test_paused_cpu() {
    e2e_begin
    open_game
    send_key Return
    wait_for_screen playing "$E2E_TIMEOUT" "play" playing_shown
    send_key p
    wait_for_screen paused "$E2E_TIMEOUT" "the paused screen" paused_shown
    sleep 1
    local hz before after percent
    hz=$(getconf CLK_TCK)
    before=$(awk '{print $14 + $15}' "/proc/$GAME_PID/stat") || fail "no CPU figure"
    sleep 5
    after=$(awk '{print $14 + $15}' "/proc/$GAME_PID/stat") || fail "no CPU figure"
    percent=$(awk -v t=$((after - before)) -v hz="$hz" 'BEGIN { printf "%.2f", 100 * t / hz / 5 }')
    echo "CPU while paused: $percent% of a core ($((after - before)) ticks of 1/$hz s in 5 s)"
    awk -v p="$percent" 'BEGIN { exit !(p <= 2) }' || fail "a paused game used $percent% of a core"
    send_key Escape
    stop_game_expect_status 0
    expect_no_errors
}

main() {
    take_game_option "$@"
    local tests=()
    set -- "${ARGS[@]}"
    while [ $# -gt 0 ]; do
        case $1 in
            --wm-close) FOURFALL_WM_CLOSE=$2; shift 2 ;;
            -*) echo "unknown option $1" >&2; exit 2 ;;
            *) tests+=("$1"); shift ;;
        esac
    done
    export FOURFALL_WM_CLOSE="${FOURFALL_WM_CLOSE:-}"
    load_layout
    run_tests "${tests[@]}"
}

main "$@"
