#!/usr/bin/env bash
# tests/app/seed_test.sh: the program seeds its generator from the clock. With the clock fixed
# (a preloaded time()), the start screen's effects draw the same pixels at the same second and
# other pixels a second later; SDL's dummy driver saves every presented frame.
#
#   seed_test.sh --game PROGRAM
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tests/game_option.sh
source "$here/../game_option.sh"
take_game_option "$@"
no_other_arguments "${ARGS[@]}"
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

scratch=$(mktemp -d "${TMPDIR:-/tmp}/fourfall-seed.XXXXXX")
pid=""
trap '[ -z "$pid" ] || kill "$pid" 2>/dev/null || true; rm -rf "$scratch"' EXIT
# The browser tests' preloaded clock, built plainly (no sanitizer) for this test.
fixed_time=$scratch/fixed_time.so
cc -shared -fPIC -O2 -Wall -Wextra -o "$fixed_time" "$here/../web/fixed_time.c" ||
    fail "could not compile the preloaded clock"

# Prints a digest of the tenth frame the program shows with the clock stopped at the given second.
# The program writes its frames into its resource directory, so it runs from a copy of its own.
tenth_frame_at() {
    local copy=$scratch/$1.$RANDOM
    mkdir -p "$copy/bin"
    cp "$FOURFALL" "$copy/bin/fourfall"
    cp -r "$(dirname "$FOURFALL")/../Resources" "$copy/Resources"
    (SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy SDL_VIDEO_DUMMY_SAVE_FRAMES=1 \
        FOURFALL_FIXED_TIME=$1 LD_PRELOAD=$fixed_time exec "$copy/bin/fourfall") \
        >"$copy/out" 2>"$copy/err" &
    pid=$!
    local deadline=$((SECONDS + 60))
    # A later frame being there means the tenth is complete.
    until [ -e "$copy/Resources/SDL_window1-00000011.bmp" ]; do
        kill -0 "$pid" 2>/dev/null ||
            fail "the program ended before its eleventh frame: $(head -n 3 "$copy/err")"
        [ "$SECONDS" -lt "$deadline" ] || fail "no eleventh frame within 60 s"
        sleep 0.05
    done
    # SIGINT is the media library's quit request, answered like Escape.
    kill -INT "$pid"
    local status=0
    wait "$pid" || status=$?
    pid=""
    [ "$status" -eq 0 ] || fail "the program ended with status $status: $(head -n 3 "$copy/err")"
    sha256sum <"$copy/Resources/SDL_window1-00000010.bmp" | cut -d' ' -f1
}

first=$(tenth_frame_at 1700000000)
again=$(tenth_frame_at 1700000000)
later=$(tenth_frame_at 1700000001)
[ "$first" = "$again" ] || fail "the same second gave two different tenth frames"
[ "$first" != "$later" ] || fail "a second later the tenth frame is the same: the seed is not the clock's"
echo "PASS: the same second draws the same frames, the next second others"
