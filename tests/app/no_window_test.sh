#!/usr/bin/env bash
# tests/app/no_window_test.sh: the program started where no window can be shown. It must end at
# once with the window message, the reason on the next line and status 1, and not run unseen until
# it is killed; also when its list file is one that never ends (a FIFO nobody writes to), which it
# must not start reading before it has a window, and when the media library itself cannot start
# (a video driver that does not exist): then with the start message and the library's reason.
# Usage: no_window_test.sh --game PATH CASE
set -euo pipefail
# shellcheck source=tests/game_option.sh
source "$(dirname "${BASH_SOURCE[0]}")/../game_option.sh"
take_game_option "$@"
name=${ARGS[0]:?which case}
resources=$(dirname "$FOURFALL")/../Resources
[ -f "$resources/img/start.jpg" ] || { echo "FAIL: no pictures in $resources" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# The wayland library complains on the error stream without a runtime directory of its own.
mkdir -m 700 "$scratch/runtime"

message="Error could not create Generic Surface"
reason="No display could be reached; SDL fell back to its offscreen video driver, which shows nothing"

# A display number that no X server answers: neither its socket file nor its abstract socket.
dead_display() {
    local n
    for n in $(seq 170 270); do
        [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
        grep -q "/tmp/.X11-unix/X$n\$" /proc/net/unix && continue
        echo ":$n"
        return 0
    done
    echo "FAIL: no free display number" >&2
    return 1
}

# Runs the program at PROGRAM with the environment given as arguments, no video driver asked for
# unless they ask for one, and checks that it ends within seconds with the message and its reason
# (by default the window's) and status 1.
expect_no_window() {
    local program=$1
    shift
    local status=0
    env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR="$scratch/runtime" "$@" \
        timeout -k 5 20 "$program" >"$scratch/out" 2>"$scratch/err" || status=$?
    # A program that will not end even when asked to is killed: 124 or 128 + 9.
    if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
        echo "FAIL: still running after 20 s" >&2
        cat "$scratch/err" >&2
        exit 1
    fi
    [ "$status" -eq 1 ] || { echo "FAIL: status $status, not 1" >&2; cat "$scratch/err" >&2; exit 1; }
    printf '%s\n%s\n' "$message" "$reason" >"$scratch/want"
    if ! cmp -s "$scratch/want" "$scratch/err"; then
        echo "FAIL: the error stream differs from what was expected:" >&2
        diff "$scratch/want" "$scratch/err" >&2 || true
        exit 1
    fi
    echo "$(dirname "$program")/../Resources" >"$scratch/want"
    if ! cmp -s "$scratch/want" "$scratch/out"; then
        echo "FAIL: the standard output differs from what was expected:" >&2
        diff "$scratch/want" "$scratch/out" >&2 || true
        exit 1
    fi
}

case $name in
    no_display)
        expect_no_window "$FOURFALL"
        ;;
    dead_display)
        display=$(dead_display)
        expect_no_window "$FOURFALL" DISPLAY="$display"
        ;;
    no_media_library)
        # SDL_Init fails at once for a video driver it does not have, and says so.
        message="Error could not start the media library"
        reason="impossible not available"
        expect_no_window "$FOURFALL" SDL_VIDEODRIVER=impossible
        ;;
    fifo_list)
        # A copy of the program's place with every picture but a list file that nobody writes to.
        mkdir -p "$scratch/bin" "$scratch/Resources/img"
        ln -s "$FOURFALL" "$scratch/bin/fourfall"
        for picture in "$resources"/img/*; do
            [ "$(basename "$picture")" = list.txt ] || ln -s "$(realpath "$picture")" "$scratch/Resources/img/"
        done
        mkfifo "$scratch/Resources/img/list.txt"
        expect_no_window "$scratch/bin/fourfall"
        ;;
    *)
        echo "FAIL: unknown case '$name'" >&2
        exit 1
        ;;
esac
echo "ok: $name"
