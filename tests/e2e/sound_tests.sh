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

# Waits until every sound heard after the given byte is over.
wait_for_quiet() {
    python3 "$here/sound_segments.py" --wait-quiet "$E2E_TIMEOUT" "$E2E_DIR/out.raw" "$RATE" "$1" ||
        fail "the sounds after byte $1 did not end within $E2E_TIMEOUT s"
}

# Prints the first sound heard after the given byte once it is over, waiting up to E2E_TIMEOUT s
# for it: a loaded machine hands a key to the game late, and its sound comes later still.
# Status 1 when none came.
wait_for_sound() {
    python3 "$here/sound_segments.py" --wait-sound "$E2E_TIMEOUT" "$E2E_DIR/out.raw" "$RATE" "$1"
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

# Prints where the first loud sound after the given byte starts, in ms; nothing when none is.
loud_start_after() {
    sounds_after "$1" | awk -v l=$LOUD '$3 > l {print $1; exit}'
}

# Steps the active piece of the bottom field with key until its landing is heard: a loud sound
# anywhere after the first key, whether a key or gravity (a row a second) landed it. It listens
# from one mark on, not in a window around each key, so that a landing between two reads is not
# lost. Each press waits for the sounds before it to be over and counts once its own sound (a move,
# or the landing) is heard, however late the loaded machine hands the key over: so a landing not
# heard after as many counted presses as the field has rows, and one more, is missing. Prints how
# many ms of output lay between xdotool's return for the last key and the landing's first sample
# (negative when gravity landed the piece before that key).
land_with() {
    local key=$1 mark at sent loud rows cell keys=() n _
    read -r _ _ _ rows < <(layout_rect bottomRect)
    read -r _ _ cell _ < <(layout_rect cell)
    rows=$((rows / cell))
    mark=$(audio_bytes)
    # Most of the way down in one go, then key by key.
    for _ in $(seq 12); do keys+=("$key"); done
    xdotool key --delay 15 "${keys[@]}"
    sent=$(audio_bytes)
    for n in $(seq $((rows + 1))); do
        wait_for_quiet "$mark"
        loud=$(loud_start_after "$mark")
        [ -z "$loud" ] || break
        at=$(audio_bytes)
        xdotool key "$key"
        sent=$(audio_bytes)
        wait_for_sound "$at" >/dev/null ||
            fail "nothing heard within $E2E_TIMEOUT s of press $n of $key after the first 12"
    done
    wait_for_quiet "$mark"
    loud=$(loud_start_after "$mark")
    [ -n "$loud" ] || fail "no landing heard after 12 presses of $key and $((rows + 1)) more heard"
    echo "$((loud - sent / BYTES_PER_MS))"
}

# Return starts the start sound; the piece that the keys step down is heard landing; after M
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
    start=$(wait_for_sound "$at") || fail "no start sound within $E2E_TIMEOUT s of Return"
    read -r s_from s_to _ <<<"$start"
    echo "start sound: $((s_from - sent / BYTES_PER_MS)) ms of output after xdotool sent Return"
    [ $((s_to - s_from)) -ge 400 ] || fail "the start sound lasted only $((s_to - s_from)) ms"
    # Fields 1, 3, 0 and 2 take their turns; each one's pieces step toward its own side.
    local latency
    latency=$(land_with Down)
    echo "landing: $latency ms of output after xdotool sent the last Down"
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
