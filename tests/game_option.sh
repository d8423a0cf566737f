# tests/game_option.sh: the option every test script takes, --game PROGRAM, the game under test.
# Source it and call take_game_option "$@": it sets and exports FOURFALL to the program's full
# path, and leaves the other arguments, in their order, in the array ARGS. A run without a program
# that can be started fails at once, naming what it was given.

# shellcheck shell=bash
take_game_option() {
    FOURFALL=""
    ARGS=()
    while [ $# -gt 0 ]; do
        case $1 in
            --game) FOURFALL=$(realpath -- "${2:-}"); shift $(($# > 1 ? 2 : 1)) ;;
            *) ARGS+=("$1"); shift ;;
        esac
    done
    [ -x "$FOURFALL" ] || { echo "FAIL: --game does not name the program: '$FOURFALL'" >&2; exit 1; }
    export FOURFALL
}

# Fails the script when arguments it does not know are left over.
no_other_arguments() {
    [ $# -eq 0 ] || { echo "unknown argument $1" >&2; exit 2; }
}
