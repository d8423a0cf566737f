#!/usr/bin/env bash
# tests/e2e/sound_tests.sh: the program's sound, heard through SDL's disk audio driver, which
# writes what the device plays to a file at the device's pace (48 kHz, 16-bit stereo). A sound's
# place in that file is its time: the file's size just before a key is sent marks the key.
#
#   sound_tests.sh --game PROGRAM [TEST...]
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tests/e2e/lib.sh
source "$here/lib.sh"

# shellcheck source=tests/game_option.sh
source "$here/../game_option.sh"
take_game_option "$@"
set -- "${ARGS[@]}"

RATE=48000
# Bytes of output per millisecond: two 16-bit channels.
BYTES_PER_MS=$((RATE * 4 / 1000))
# A sound louder than this is a landing (or a clear); the moves stay below it.
LOUD=2500

# Sends the game to the disk driver, with its settings in the case's own directory.
use_disk_audio() {
    export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$E2E_DIR/out.raw
    export XDG_CONFIG_HOME=${XDG_CONFIG_HOME_FOR_CASE:-$E2E_DIR/config}
}

audio_bytes() {
    stat -c %s "$E2E_DIR/out.raw"
}

# Prints the sounds heard after the given byte: "START_MS END_MS PEAK" a line.
sounds_after() {
    python3 "$here/sound_segments.py" "$E2E_DIR/out.raw" "$RATE" "$1"
}

# Opens the game (on the running X server, if there is one) and waits until its device writes.
open_game_with_sound() {
    use_disk_audio
    if [ -n "$XVFB_PID" ]; then
        start_game "$@"
        wait_for_window
        wait_for_frame
    else
        open_game "$@"
    fi
    wait_until "$E2E_TIMEOUT" test -s "$E2E_DIR/out.raw" || fail "the disk driver wrote nothing"
    expect_no_line "sound is off"
}

expect_no_line() {
    if grep -qF -- "$1" "$E2E_DIR/game.out"; then fail "unexpected output: $(grep -F -- "$1" "$E2E_DIR/game.out")"; fi
    if grep -qF -- "$1" "$E2E_DIR/game.err"; then fail "unexpected error: $(grep -F -- "$1" "$E2E_DIR/game.err")"; fi
}

# Steps the active piece with key, key by key, until a loud sound (the landing) follows a key;
# prints how many ms of output lay between xdotool's return and the landing's first sample
# (negative when the game heard the key before xdotool returned).
land_with() {
    local key=$1 at sent loud keys=() _
    # Most of the way down in one go, then key by key.
    for _ in $(seq 12); do keys+=("$key"); done
    xdotool key --delay 15 "${keys[@]}"
    for _ in $(seq 14); do
        sleep 0.12
        at=$(audio_bytes)
        xdotool key "$key"
        sent=$(audio_bytes)
        wait_until 5 sh -c "[ \$(stat -c %s '$E2E_DIR/out.raw') -gt $((sent + 200 * BYTES_PER_MS)) ]" ||
            fail "the disk driver stopped writing"
        loud=$(sounds_after "$at" | awk -v l=$LOUD '$3 > l {print $1; exit}')
        if [ -n "$loud" ]; then
            echo "$((loud - sent / BYTES_PER_MS))"
            return 0
        fi
    done
    fail "no landing heard after 26 presses of $key"
}

# Return starts the start sound; a landing is heard after the key that lands the piece; after M
# nothing is heard, and the choice is kept for the next run. (How soon after its key a sound comes
# depends on how soon X hands the key over; on a loaded machine that takes up to seconds, so the
# bound of one buffer and one frame is measured inside the program, in tests/kiv/audio_test.cpp.)
test_sounds_by_time() {
    e2e_begin
    open_game_with_sound
    sleep 0.3
    local at sent start="" s_from s_to
    focus_window
    at=$(audio_bytes)
    xdotool key Return
    sent=$(audio_bytes)
    sleep 0.9
    start=$(sounds_after "$at" | head -n 1)
    [ -n "$start" ] || fail "no start sound after Return"
    read -r s_from s_to _ <<<"$start"
    echo "start sound: $((s_from - sent / BYTES_PER_MS)) ms of output after xdotool sent Return"
    [ $((s_to - s_from)) -ge 400 ] || fail "the start sound lasted only $((s_to - s_from)) ms"
    # Fields 1, 3, 0 and 2 take their turns; each one's pieces step toward its own side.
    local latency
    latency=$(land_with Down)
    echo "landing: $latency ms of output after xdotool sent its key"
    sleep 0.5
    send_key m
    sleep 0.1
    at=$(audio_bytes)
    xdotool key --delay 60 Left Right Up Down Return Left Right Up Down Return
    sleep 1.2
    local after
    after=$(sounds_after "$at")
    [ -z "$after" ] || fail "sound after M: $after"
    send_key Escape
    stop_game_expect_status 0
    grep -qx 'muted=1' "$XDG_CONFIG_HOME/fourfall/settings" || fail "the settings do not keep the muted choice"
    # The next run starts muted: nothing is heard, Return and moves included.
    rm -f "$E2E_DIR/out.raw"
    open_game_with_sound
    send_key Return
    xdotool key --delay 60 Left Right Up Down Return Down Down Down
    sleep 1
    after=$(sounds_after 0)
    [ -z "$after" ] || fail "sound in a run after the muted one: $after"
    send_key Escape
    stop_game_expect_status 0
}

# --mute: silence from the start, and the setting stays as it was.
test_mute_option() {
    e2e_begin
    open_game_with_sound --mute
    send_key Return
    xdotool key --delay 60 Left Right Up Down Return Down Down Down
    sleep 1
    local after
    after=$(sounds_after 0)
    [ -z "$after" ] || fail "sound with --mute: $after"
    send_key Escape
    stop_game_expect_status 0
    [ ! -e "$XDG_CONFIG_HOME/fourfall/settings" ] || fail "--mute wrote the settings"
}

# No device: one line says so, with SDL's reason; the game plays and ends with status 0.
test_no_device() {
    e2e_begin
    export SDL_AUDIODRIVER=nonexistent XDG_CONFIG_HOME=$E2E_DIR/config
    open_game
    send_key Return
    xdotool key --delay 40 Down Down Down m Left Right
    sleep 0.5
    send_key Escape
    stop_game_expect_status 0
    # A warning: on the error stream, never between the progress lines.
    [ "$(grep -c '^sound is off: ' "$E2E_DIR/game.err")" = 1 ] || fail "no single 'sound is off' line"
    grep -q '^sound is off: .*nonexistent' "$E2E_DIR/game.err" || fail "the line lacks SDL's reason"
    if grep -q 'sound is off' "$E2E_DIR/game.out"; then fail "the warning is among the progress lines"; fi
}

# A settings file that is damaged, unreadable, a directory, or in a place that cannot be written:
# the defaults, one message, and the game plays and ends with status 0.
test_bad_settings() {
    local how settings
    e2e_begin
    start_xvfb
    for how in damaged directory through_a_file; do
        export SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME=$E2E_DIR/$how
        mkdir -p "$XDG_CONFIG_HOME/fourfall"
        settings=$XDG_CONFIG_HOME/fourfall/settings
        case $how in
            damaged) printf 'muted=yes please\n' >"$settings" ;;
            directory) mkdir "$settings" ;;
            through_a_file) rm -r "$XDG_CONFIG_HOME/fourfall" && echo x >"$XDG_CONFIG_HOME/fourfall" ;;
        esac
        start_game
        wait_for_window
        wait_for_frame
        send_key Return m Down
        sleep 0.3
        send_key Escape
        stop_game_expect_status 0
        grep -q "^Settings $settings" "$E2E_DIR/game.err" || fail "$how: no message about the settings"
        if [ "$how" = damaged ]; then
            [ "$(cat "$settings")" = "muted=1" ] || fail "damaged: M did not write the settings anew"
        fi
    done
}

run_tests "$@"
