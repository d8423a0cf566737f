#!/usr/bin/env bash
# tests/web/desktop_reference.sh: what the desktop program shows, for the browser tests to compare
# with: its start frames 1 and 40 with the clock fixed (SDL's dummy driver saves every presented
# frame), and its window on a private X server after Return (the status line of a new game).
#
#   desktop_reference.sh --desktop BUILD_DIR --out DIR --seconds SECONDS
#
# Writes DIR/frame-1.bmp, DIR/frame-40.bmp, DIR/playing.ppm and DIR/layout.txt (the screen's
# layout, copied from the build); fails on anything unexpected.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
desktop="" out="" seconds=""
while [ $# -gt 0 ]; do
    case $1 in
        --desktop) desktop=$2; shift 2 ;;
        --out) out=$2; shift 2 ;;
        --seconds) seconds=$2; shift 2 ;;
        *) echo "desktop_reference.sh: unknown argument $1" >&2; exit 2 ;;
    esac
done
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

if [ -z "$desktop" ] || [ -z "$out" ] || [ -z "$seconds" ]; then
    echo "usage: desktop_reference.sh --desktop BUILD_DIR --out DIR --seconds SECONDS" >&2
    exit 2
fi
game=$desktop/bin/fourfall
[ -x "$game" ] || fail "no desktop program at $game"
game=$(cd "$(dirname "$game")" && pwd)/fourfall
mkdir -p "$out"
out=$(cd "$out" && pwd)

# The start frames with the clock fixed. Frame k is the k-th presented, and a later file being
# there means the one before it is complete. SIGTERM is SDL's quit request, answered like Escape;
# not SIGINT, which a shell without job control leaves ignored in what it starts in the background.
cc -shared -fPIC -O2 -Wall -Wextra -o "$out/fixed_time.so" "$here/fixed_time.c"
# The program works in its resource directory, where the driver then writes its files: it runs
# from a copy with its own Resources, so the build's directory stays clean.
copy=$out/copy
rm -rf "$copy"
mkdir -p "$copy/bin"
cp "$game" "$copy/bin/fourfall"
cp -r "$(dirname "$game")/../Resources" "$copy/Resources"
frames=$copy/Resources
# Silent and with settings of its own: a machine without a sound card would have the sound
# library complain on the error stream, which must stay empty.
(SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME="$out/config" XDG_DATA_HOME="$out/data" \
    SDL_VIDEO_DUMMY_SAVE_FRAMES=1 FOURFALL_FIXED_TIME="$seconds" \
    LD_PRELOAD="$out/fixed_time.so" exec "$copy/bin/fourfall") \
    >"$out/frames.out" 2>"$out/frames.err" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT
deadline=$((SECONDS + 60))
until [ -e "$frames/SDL_window1-00000041.bmp" ]; do
    kill -0 "$pid" 2>/dev/null || fail "the desktop program ended before frame 41"
    [ "$SECONDS" -lt "$deadline" ] || fail "no frame 41 within 60 s"
    sleep 0.05
done
kill -TERM "$pid"
deadline=$((SECONDS + 10))
while kill -0 "$pid" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.05; done
kill -0 "$pid" 2>/dev/null && fail "the desktop program did not end within 10 s of SIGTERM"
status=0
wait "$pid" || status=$?
trap - EXIT
[ "$status" -eq 0 ] || fail "the desktop program ended with status $status"
[ ! -s "$out/frames.err" ] || fail "desktop errors: $(head -n 3 "$out/frames.err")"
mv "$frames/SDL_window1-00000001.bmp" "$out/frame-1.bmp"
mv "$frames/SDL_window1-00000040.bmp" "$out/frame-40.bmp"
rm -rf "$copy"

# The window after Return, on a private X server, typed into with xdotool.
(
    # shellcheck source=tests/e2e/lib.sh
    source "$here/../e2e/lib.sh"
    # shellcheck disable=SC2034  # the program lib.sh starts
    FOURFALL=$game
    e2e_begin
    # shellcheck disable=SC2119  # the game takes no arguments here
    open_game
    send_key Return
    # Playing: the status rectangle holds only its black and the white text.
    # shellcheck disable=SC2317  # called by wait_for_screen
    status_line_only() {
        local status
        read -ra status < <(layout_rect statusRect)
        [ "$(region_colours "$SHOT" "${status[@]}")" -eq 2 ] &&
            [ "$(region_max "$SHOT" "${status[@]}")" -eq 255 ]
    }
    wait_for_screen playing "$E2E_TIMEOUT" "the status line" status_line_only
    "$CONVERT" "$SHOT" -depth 8 "$out/playing.ppm" || fail "could not convert $SHOT"
    send_key Escape
    stop_game_expect_status 0
    expect_no_errors
)
# The screen's layout, as the desktop build wrote it, for the browser tests to read.
cp "$desktop/layout.txt" "$out/layout.txt" || fail "no layout file in $desktop"
echo "desktop reference in $out"
