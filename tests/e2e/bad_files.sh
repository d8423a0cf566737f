#!/usr/bin/env bash
# tests/e2e/bad_files.sh: every file the program reads, spoilt in every way we know, one run of
# the program each. A background or block picture that does not load only loses its progress
# line: the game still opens its window, draws, and ends with status 0 on Escape. The list file
# and the effect pictures are needed: without them the program writes its message and ends with
# status 1. A sound that does not load writes one message and leaves its event silent: the game
# runs and ends with status 0 on Escape. No run may crash or leave a sanitizer report.
#
#   bad_files.sh --game PROGRAM [FILE...]    (FILE: background.jpg, list.txt, fx2.png, land.wav, ...)
#
# SPOILINGS, when set, names the spoilings to try (all of them by default). E2E_JOBS cases run at
# once, each on its own X server (2 by default).
# Ends with "N passed, N failed", one case (FILE:SPOILING) per file and spoiling.
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tests/e2e/lib.sh
source "$here/lib.sh"

# shellcheck source=tests/game_option.sh
source "$here/../game_option.sh"
take_game_option "$@"
files=("${ARGS[@]}")
[ ${#files[@]} -gt 0 ] || files=(background.jpg start.jpg block1.jpg block2.jpg block3.jpg
    block4.jpg block5.jpg block6.jpg block7.jpg block8.jpg list.txt fx1.png fx2.png fx3.png fx4.png
    start.wav land.wav)
read -ra spoilings <<<"${SPOILINGS:-missing empty truncated not_a_picture other_format huge directory unreadable}"

# Spoils resources/img/NAME in the named way.
spoil() {
    local img=$1 name=$2 how=$3 file=$1/$2
    case $how in
        missing) rm "$file" ;;
        empty) : >"$file" ;;
        truncated) head -c "$(($(stat -c %s "$file") / 2))" "$file" >"$file.half" && mv "$file.half" "$file" ;;
        not_a_picture) echo "this is not a picture" >"$file" ;;
        other_format)
            # A PNG under a JPEG's name and a JPEG under the others'.
            if [[ $name == *.jpg ]]; then cp "$img/../img/fx1.png" "$file"; else cp "$img/../img/block1.jpg" "$file"; fi ;;
        huge)
            # Absurd dimensions in a header of a few bytes; the list file names such a picture.
            # A sound is huge by its size: more than a sound file may be.
            if [[ $name == *.wav ]]; then
                head -c 1100000 /dev/zero >>"$file"
            elif [[ $name == *.jpg ]]; then
                python3 "$here/craft_picture.py" huge-jpeg "$img/start.jpg" "$file.huge" && mv "$file.huge" "$file"
            elif [[ $name == *.png ]]; then
                python3 "$here/craft_picture.py" huge-png "$file"
            else
                python3 "$here/craft_picture.py" huge-png "$img/huge.png" &&
                    printf 'img/huge.png\nimg/fx2.png\nimg/fx3.png\nimg/fx4.png\n' >"$file"
            fi ;;
        directory) rm "$file" && mkdir "$file" ;;
        unreadable) chmod 000 "$file" ;;
    esac
}

# Runs the game on a copy of its resources with one file spoilt, and checks the outcome. Each
# case runs in its own shell with its own X server and scratch directory.
run_case() {
    local name=${1%:*} how=${1#*:}
    e2e_begin
    local copy=$E2E_DIR/copy img
    { mkdir -p "$copy/bin" && cp "$FOURFALL" "$copy/bin/fourfall" &&
        cp -r "$(dirname "$FOURFALL")/../Resources" "$copy/Resources"; } || fail "could not copy the game"
    img=$copy/Resources/img
    # Sounds live beside the pictures, in snd/; the game plays them on SDL's dummy driver.
    if [[ $name == *.wav ]]; then img=$copy/Resources/snd; fi
    export SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME=$E2E_DIR/config XDG_DATA_HOME=$E2E_DIR/data
    # A JPEG cut off in its pixels loads, the missing rows filled in; one cut off in its headers
    # (the small block pictures are) is refused like any other spoilt picture.
    local picture=refused
    if [ "$how" = truncated ] && [[ $name == *.jpg ]]; then
        local size pixels_at
        size=$(stat -c %s "$img/$name")
        pixels_at=$(python3 "$here/craft_picture.py" jpeg-pixels-at "$img/$name")
        if [ $((size / 2)) -gt "$pixels_at" ]; then picture=loads; fi
    fi
    spoil "$img" "$name" "$how"
    FOURFALL=$copy/bin/fourfall
    local as=()
    if [ "$how" = unreadable ] && [ "$(id -u)" -eq 0 ]; then
        # Root reads any file, so the unreadable file is tried as an unprivileged user, who gets
        # copies of everything the run reads.
        share_sanitizer_files
        { chmod -R a+rX "$E2E_DIR" && chmod 000 "$img/$name"; } || fail "could not set permissions"
        as=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    fi
    start_xvfb
    (cd "$E2E_DIR" && exec "${as[@]}" "$FOURFALL") >"$E2E_DIR/game.out" 2>"$E2E_DIR/game.err" &
    GAME_PID=$!
    GAME_STATUS=""
    case $name in
        background.jpg | start.jpg | block*.jpg) expect_runs_without "$name" "$picture" ;;
        *.wav) expect_silent_sound "$name" ;;
        list.txt) expect_list_failure "$how" ;;
        *)
            expect_failure "Error could not load image: img/$name"
            # A PNG cut off in its pixels: libpng says why, in a line of its own.
            if [ "$how" = truncated ]; then
                grep -q '^libpng error: .' "$E2E_DIR/game.err" || fail "no 'libpng error: ' line"
            fi ;;
    esac
    if grep -q "Sanitizer" "$E2E_DIR/game.err"; then
        fail "sanitizer report: $(grep -m 3 Sanitizer "$E2E_DIR/game.err")"
    fi
}

# The progress lines of the pictures that load, in the order the game writes them.
progress_lines=("Background loaded successfully" "Start screen background loaded successfully")
for n in 1 2 3 4 5 6 7 8; do progress_lines+=("img/block$n.jpg successfully loaded."); done

# The game runs and ends normally; only the spoilt picture's progress line is missing, unless the
# picture still loads (the second argument is "loads" then, with the decoder's warning).
expect_runs_without() {
    local name=$1 picture=$2 line
    wait_for_window
    wait_for_frame
    send_key Escape
    stop_game_expect_status 0
    case $name in
        background.jpg) line="Background loaded successfully" ;;
        start.jpg) line="Start screen background loaded successfully" ;;
        *) line="img/$name successfully loaded." ;;
    esac
    if [ "$picture" = loads ]; then
        grep -qxF "Premature end of JPEG file" "$E2E_DIR/game.err" ||
            fail "no decoder warning for the cut-off $name"
        expect_progress_lines_but ""
    else
        expect_progress_lines_but "$line"
    fi
}

# The game runs and ends normally with every picture's line; one message names the spoilt sound.
expect_silent_sound() {
    wait_for_window
    wait_for_frame
    send_key Return Down Down
    send_key Escape
    stop_game_expect_status 0
    expect_progress_lines_but ""
    local messages
    messages=$(grep -c "^Cannot load sound snd/$1: " "$E2E_DIR/game.err" || true)
    [ "$messages" = 1 ] || fail "$messages messages about snd/$1: $(head -n 3 "$E2E_DIR/game.err")"
}

# Checks that the standard output is the resource directory, then every progress line but the
# given one (all of them when it is empty). Joysticks, when there are any, add lines of their own.
expect_progress_lines_but() {
    local expected=("$(dirname "$FOURFALL")/../Resources") progress
    for progress in "${progress_lines[@]}"; do
        if [ "$progress" != "$1" ]; then expected+=("$progress"); fi
    done
    local got want
    got=$(grep -v '^Joystick: .* at offet: [0-9]*$' "$E2E_DIR/game.out" || true)
    want=$(printf '%s\n' "${expected[@]}")
    if [ "$got" != "$want" ]; then
        fail "standard output other than expected (< expected, > got):" \
            "$(diff <(echo "$want") <(echo "$got") || true)"
    fi
}

# The program ends with status 1 after every picture's progress line, and a line of the error
# stream is the given message.
expect_failure() {
    wait_for_exit
    [ "$GAME_STATUS" = 1 ] || fail "exit status $GAME_STATUS, expected 1"
    grep -qxF -- "$1" "$E2E_DIR/game.err" || fail "no error line '$1'"
    expect_progress_lines_but ""
}

# What a spoilt list file ends with: the file cannot be opened, names fewer than four entries
# (a line of text that is no list is one entry), or names a picture that does not load.
expect_list_failure() {
    case $1 in
        missing | directory | unreadable) expect_failure "Error opening list file: img/list.txt" ;;
        empty | truncated | not_a_picture) expect_failure "Error four images are required" ;;
        huge) expect_failure "Error could not load image: img/huge.png" ;;
        *) fail "no outcome known for a list file spoilt as $1" ;;
    esac
}

E2E_JOBS=${E2E_JOBS:-2}
cases=()
for name in "${files[@]}"; do
    for how in "${spoilings[@]}"; do
        # A list file has no other picture format.
        [ "$name" = list.txt ] && [ "$how" = other_format ] && continue
        cases+=("$name:$how")
    done
done
run_cases run_case "${cases[@]}"
