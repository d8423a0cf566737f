#!/usr/bin/env bash
# tests/e2e/soak.sh: a long game under random input. It plays a whole game with random key presses
# (every key the game knows and others), mouse clicks and focus changes until the game is over,
# then keeps the game-over screen running under the same input; Escape must end it with status 0,
# the error stream must stay empty (no sanitizer report), and the resident memory must not grow
# after the first minute.
#
#   soak.sh --game PROGRAM [--seconds N]     (N: the whole run, 120 by default)
#
# Ends with "N passed, N failed" like the other window tests.
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tests/e2e/lib.sh
source "$here/lib.sh"

# shellcheck source=tests/game_option.sh
source "$here/../game_option.sh"
take_game_option "$@"
seconds=120
set -- "${ARGS[@]}"
while [ $# -gt 0 ]; do
    case $1 in
        --seconds) seconds=$2; shift 2 ;;
        *) no_other_arguments "$1" ;;
    esac
done

# What the player does between two looks at the screen: mostly rounds of the four arrows (each
# steps the active piece once, whatever its field, so games do end), mixed with every other key
# the game knows, keys it does not, and Return, which starts a game or changes a piece's shape.
# A game that pauses goes on at the next Return or P.
random_keys() {
    local keys=()
    local others=(Return space l a z 1 Tab BackSpace F1 shift ctrl Home KP_Enter)
    for _ in $(seq 40); do
        if [ $((RANDOM % 10)) -lt 7 ]; then
            keys+=(Down Right Up Left)
        elif [ $((RANDOM % 10)) -eq 0 ]; then
            # A pause and playing on at once, so that the game still comes to its end.
            keys+=(p p)
        else
            keys+=("${others[RANDOM % ${#others[@]}]}")
        fi
    done
    echo "${keys[@]}"
}

# Clicks with a random button somewhere in the window.
random_click() {
    xdotool mousemove --window "$WINDOW" $((RANDOM % 1280)) $((RANDOM % 720)) \
        click $((RANDOM % 3 + 1)) || fail "could not click"
}

# Takes the keyboard focus away to the root window and gives it back, and plays on.
focus_away_and_back() {
    local root
    root=$(xwininfo -root | awk '/Window id:/ {print $4}')
    xdotool windowfocus "$root" || fail "could not focus the root window"
    sleep 0.2
    focus_window
    # A game in play paused when the focus went; P plays on, and does nothing on other screens.
    timeout 30 xdotool key p || fail "could not type"
}

# The game's resident memory in kB.
resident_kb() {
    awk '/^VmRSS:/ {print $2}' "/proc/$GAME_PID/status"
}

soak() {
    e2e_begin
    start_xvfb
    start_game
    wait_for_window
    wait_for_frame
    local start=$SECONDS over="" minute_kb="" peak_kb=0 kb keys
    while [ $((SECONDS - start)) -lt "$seconds" ]; do
        running "$GAME_PID" || fail "the game ended under random input"
        if e2e_failed; then fail "a helper failed inside a check"; fi
        read -r -a keys <<<"$(random_keys)"
        focus_window
        timeout 30 xdotool key --delay 3 "${keys[@]}" || fail "could not type"
        if [ $((RANDOM % 3)) -eq 0 ]; then random_click; fi
        if [ $((RANDOM % 5)) -eq 0 ]; then focus_away_and_back; fi
        if [ -z "$over" ]; then
            screenshot look.ppm
            if game_over_shown; then
                over=$((SECONDS - start))
                echo "game over after $over s"
            fi
        fi
        kb=$(resident_kb) || fail "no memory figure"
        if [ $((SECONDS - start)) -ge 60 ]; then
            [ -n "$minute_kb" ] || minute_kb=$kb
            if [ "$kb" -gt "$peak_kb" ]; then peak_kb=$kb; fi
        fi
    done
    [ -n "$over" ] || fail "no game over within $seconds s"
    [ -n "$minute_kb" ] || fail "the run was shorter than a minute"
    echo "resident memory: ${minute_kb} kB after the first minute, at most ${peak_kb} kB later"
    # A little allocator and X slack is allowed; a leak per frame or per event would pass it fast.
    [ "$peak_kb" -le $((minute_kb + 4096)) ] || fail "memory grew from $minute_kb kB to $peak_kb kB"
    send_key Escape
    stop_game_expect_status 0
    expect_no_errors
}

run_cases soak soak
