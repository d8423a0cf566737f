#!/usr/bin/env bash
# scripts/screenshots.sh: takes the desktop game's pictures for the README and docs/: the start
# screen (docs/screenshot.png), a game in progress (docs/playing.png), that game played to its end
# with its result under the game-over box (docs/game-over.png), and the start screen of a later
# run listing the best games kept (docs/start-records.png).
#
#   bash scripts/screenshots.sh [PROGRAM]
#
# Starts PROGRAM (build/bin/fourfall by default; build it first) on a private X server, waits
# for the start screen, starts a game, lands a few pieces in every field, and plays on until all
# four fields are full. The first run keeps its games in a data folder of its own, empty at the
# start, so its game is a new best; the second run reads a records file the script writes. Needs
# Xvfb, xdotool and ImageMagick, which scripts/setup.sh installs.
#
# A game shows all eight block colours only from level 6 on, so the script also has the
# vision_board program beside PROGRAM draw a board with all eight through the game's painter,
# and writes it, and the game in progress, as colour-blind eyes see them, into look/ beside the
# program's directory (build/look): pictures to look at, not kept in the repository.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=tests/e2e/lib.sh
source "$root/tests/e2e/lib.sh"

FOURFALL=$(realpath "${1:-$root/build/bin/fourfall}")
export FOURFALL
docs=$root/docs

# A piece needs at most 21 steps to land in a field of 22 rows.
steps_to_land=22

# Presses KEY as often as a piece needs to land with it.
land_with() {
    local keys=() i
    for ((i = 0; i < steps_to_land; i++)); do keys+=("$1"); done
    send_key "${keys[@]}"
}

# Waits until the status line shows its white text: the game has begun.
wait_for_play() {
    local deadline=$((SECONDS + E2E_TIMEOUT))
    until screenshot status.ppm && [ "$(region_max "$SHOT" 20 45 300 25)" -eq 255 ]; do
        if [ "$SECONDS" -ge "$deadline" ]; then fail "no status line after Return"; fi
        sleep 0.1
    done
}

# Saves the latest screenshot as docs/NAME, compressed as well as PNG allows.
keep_as() {
    mkdir -p "$docs"
    "$CONVERT" "$SHOT" -strip -define png:compression-level=9 "$docs/$1" ||
        fail "could not write $docs/$1"
    echo "wrote docs/$1"
}

e2e_begin
start_xvfb
# The first run keeps nothing from earlier ones: its start screen lists no game.
export XDG_DATA_HOME=$E2E_DIR/data
start_game
wait_for_window
wait_for_frame
# Let the start screen's animation run for a moment, so the picture shows it under way.
sleep 1
screenshot start.png
keep_as screenshot.png

send_key Return
wait_for_play
# Each field steps its piece with the arrow that points outward: bottom Down, right Right, top
# Up, left Left; play passes on in that order. Moving and reshaping the pieces first (the other
# arrows and Return) spreads their blocks over the fields. Three rounds, one line each.
moves=(
    "Left Left" "Return Up" "Right Right Right" "Return Down Down"
    "Right Right Right" "Down" "Left Left Return" "Up Up"
    "Return Left Left Left Left" "Up Up Up" "Return Right" "Down"
)
step_keys=(Down Right Up Left)
for i in "${!moves[@]}"; do
    # shellcheck disable=SC2086  # one key a word
    send_key ${moves[$i]}
    land_with "${step_keys[$((i % 4))]}"
done
# The next piece has entered the bottom field and is on its way.
send_key Right Down Down
sleep 0.5
screenshot playing.png
running "$GAME_PID" || fail "the game ended during play"
keep_as playing.png

play_to_game_over 120
# The result box comes with the game-over screen; the picture above it goes on moving.
wait_for_screen result "$E2E_TIMEOUT" "the result box" result_shown
# The run began with no game kept, so a file that holds one game shows a new best.
kept=$(grep -cE '^[0-9]+ [0-9]+ [0-9]+ [0-9]{4}-[0-9]{2}-[0-9]{2}$' "$XDG_DATA_HOME/fourfall/records") ||
    fail "no game kept in $XDG_DATA_HOME/fourfall/records"
[ "$kept" -eq 1 ] || fail "$kept games kept, so the game is no new best"
sleep 1
screenshot game-over.png
result_shown || fail "the result box went away ($SHOT)"
keep_as game-over.png
send_key Escape
stop_game_expect_status 0

# A later run, with a few games kept, best first: its start screen lists them under its box.
mkdir -p "$E2E_DIR/kept/fourfall"
cat >"$E2E_DIR/kept/fourfall/records" <<'RECORDS'
fourfall records 1
214 9 52 2026-12-14
171 8 43 2026-12-16
96 5 25 2026-12-11
52 3 13 2026-12-17
20 1 5 2026-12-18
RECORDS
export XDG_DATA_HOME=$E2E_DIR/kept
start_game
wait_for_window
wait_for_frame
wait_for_screen listed "$E2E_TIMEOUT" "the kept games on the start screen" records_shown
sleep 1
screenshot start-records.png
records_shown || fail "the kept games' box went away ($SHOT)"
keep_as start-records.png
send_key Escape
stop_game_expect_status 0

bin=$(dirname "$FOURFALL")
look=$(dirname "$bin")/look
mkdir -p "$look"
"$bin/vision_board" "$bin/../Resources" "$look" || fail "vision_board could not draw the board"
for kind in protanopia deuteranopia tritanopia; do
    "$bin/vision_board" --simulate "$kind" "$docs/playing.png" "$look/playing-$kind.png" ||
        fail "vision_board could not write $look/playing-$kind.png"
done
