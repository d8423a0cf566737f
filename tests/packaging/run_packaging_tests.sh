#!/usr/bin/env bash
# tests/packaging/run_packaging_tests.sh: the game as a player installs it: the desktop files
# pass their validators, the installed tree runs from anywhere, the packages pass lintian, and
# the .deb installs, runs and goes away without leftovers.
#
#   run_packaging_tests.sh --source DIR --build DIR [TEST...]
#
# Runs the named tests (all of them when none is named) and ends with
# "N passed, N failed, N skipped";
# a test that does not apply here is skipped (and the whole run exits 77 when all were).
# The install test changes the system's packages, so it runs only with FOURFALL_INSTALL_TEST=1
# and then needs root (or sudo); it puts the machine back as it found it, whatever happens.
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tests/e2e/lib.sh
source "$here/../e2e/lib.sh"

SOURCE=""
BUILD=""

# The hicolor sizes the icon comes in.
icon_sizes=(48 64 128 256 512)
# The game's id in menus and software centres: the menu entry, icon and metainfo are named by it.
app_id=io.github.fourfall.fourfall
# Where the .deb puts the program.
deb_program=/usr/lib/games/fourfall/bin/fourfall

# The running game's window belongs to the menu entry in DESKTOP_FILE: its class is the entry's
# StartupWMClass, so a dock groups it under the entry's icon, and it shows the game's icon.
expect_window_of_entry() {
    local desktop_file=$1 class wm_class icon
    class=$(sed -n 's/^StartupWMClass=//p' "$desktop_file")
    [ -n "$class" ] || fail "$desktop_file names no StartupWMClass"
    wm_class=$(xprop -id "$WINDOW" WM_CLASS) || fail "xprop WM_CLASS"
    [ "$wm_class" = "WM_CLASS(STRING) = \"$class\", \"$class\"" ] ||
        fail "the window's class is $wm_class, the menu entry's $class"
    # xprop draws the icon it finds after a line "Icon (WIDTH x HEIGHT):".
    icon=$(xprop -id "$WINDOW" -notype _NET_WM_ICON) || fail "xprop _NET_WM_ICON"
    [[ "$icon" == *"Icon (64 x 64):"* ]] || fail "the window has no 64x64 icon: ${icon:0:200}"
}

# Starts the game from a directory of its own through COMMAND (exec'd there, so a plain name is
# looked up on the PATH), checks its window, that it belongs to the menu entry DESKTOP_FILE, and
# its start screen, ends it with Escape, and checks that it printed the resource directory
# FIRST_LINE and no errors.
# Needs e2e_begin first.
run_game_by() {
    local command=$1 first_line=$2 desktop_file=$3
    local cwd
    cwd=$(mktemp -d "$E2E_DIR/cwd.XXXXXX") || fail "no directory to start from"
    start_xvfb
    FOURFALL=$command GAME_CWD=$cwd start_game
    wait_for_window
    expect_game_window
    expect_window_of_entry "$desktop_file"
    wait_for_frame
    screenshot start.png
    expect_start_screen
    send_key Escape
    stop_game_expect_status 0
    expect_first_line "$first_line"
    # The pictures were found through the Resources link.
    expect_output_line "Start screen background loaded successfully"
    expect_no_errors
}

# The menu entry, the metainfo and the manual page pass the tools that desktops, software
# centres and man use to check them.
test_validate() {
    e2e_begin
    local out
    out=$(desktop-file-validate "$SOURCE/packaging/$app_id.desktop" 2>&1) ||
        fail "desktop-file-validate: $out"
    [ -z "$out" ] || fail "desktop-file-validate has remarks: $out"
    # Strict: any remark but a pedantic hint fails.
    out=$(appstreamcli validate --no-net --strict "$BUILD/packaging/$app_id.metainfo.xml" 2>&1) ||
        fail "appstreamcli: $out"
    out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$BUILD/packaging/fourfall.6" 2>&1 >/dev/null) ||
        fail "man could not format the page: $out"
    [ -z "$out" ] || fail "man --warnings: $out"
    out=$(lexgrog "$BUILD/packaging/fourfall.6" 2>&1) || fail "lexgrog: $out"
    [[ "$out" == *'"fourfall - '* ]] || fail "lexgrog finds no NAME line: $out"
    # The installed page is the same page, compressed.
    cmp -s <(gzip -dc "$BUILD/packaging/fourfall.6.gz") "$BUILD/packaging/fourfall.6" ||
        fail "fourfall.6.gz is not the current page"
}

# Prints whether a PNG is size by size pixels and fully transparent in its corner, as
# "WIDTHxHEIGHT ALPHA".
icon_facts() {
    "$CONVERT" "$1" -format '%wx%h %[fx:round(255*p{0,0}.a)]' info:
}

# `cmake --install` into a private prefix gives the documented tree, and the tree still runs
# after it has been moved elsewhere, through a link to its command, from an unrelated directory.
test_installed_tree() {
    e2e_begin
    local prefix=$E2E_DIR/root/usr
    cmake --install "$BUILD" --prefix "$prefix" >"$E2E_DIR/install.log" 2>&1 ||
        fail "cmake --install: $(tail -n 5 "$E2E_DIR/install.log")"

    [ -x "$prefix/games/fourfall" ] || fail "no command games/fourfall"
    [ -x "$prefix/lib/games/fourfall/bin/fourfall" ] || fail "no program lib/games/fourfall/bin"
    local link
    link=$(readlink "$prefix/lib/games/fourfall/Resources") || fail "Resources is not a link"
    [ "$link" = "../../../share/games/fourfall" ] || fail "Resources links to '$link'"
    [ -f "$prefix/lib/games/fourfall/Resources/img/list.txt" ] || fail "no pictures behind the link"
    [ -f "$prefix/share/applications/$app_id.desktop" ] || fail "no menu entry"
    [ -f "$prefix/share/metainfo/$app_id.metainfo.xml" ] || fail "no metainfo"
    [ -f "$prefix/share/man/man6/fourfall.6.gz" ] || fail "no manual page"
    [ -f "$prefix/share/doc/fourfall/copyright" ] || fail "no copyright file"
    local size facts
    for size in "${icon_sizes[@]}"; do
        facts=$(icon_facts "$prefix/share/icons/hicolor/${size}x${size}/apps/$app_id.png") ||
            fail "no ${size}x${size} icon"
        [ "$facts" = "${size}x${size} 0" ] || fail "${size}x${size} icon: size and corner alpha $facts"
    done
    # The metainfo's launchable menu entry is where it says.
    local out
    out=$(appstreamcli validate-tree --no-net --strict "$E2E_DIR/root" 2>&1) ||
        fail "appstreamcli validate-tree: $out"

    # Moved as a whole and started through a link, as a player might put it in ~/bin.
    local moved=$E2E_DIR/moved
    mv "$prefix" "$moved" || fail "could not move the tree"
    { mkdir -p "$E2E_DIR/bin" && ln -s "$moved/games/fourfall" "$E2E_DIR/bin/fourfall"; } ||
        fail "could not link the command"
    run_game_by "$E2E_DIR/bin/fourfall" "$(readlink -f "$moved")/lib/games/fourfall/bin/../Resources" \
        "$moved/share/applications/$app_id.desktop"
}

# Builds the .deb and the .tar.gz into DIR with CPack.
make_packages() {
    local dir=$1
    cpack --config "$BUILD/CPackConfig.cmake" -G "DEB;TGZ" -B "$dir" >"$dir.log" 2>&1 ||
        fail "cpack: $(tail -n 5 "$dir.log")"
    DEB=$(echo "$dir"/fourfall_*_amd64.deb)
    TGZ=$(echo "$dir"/fourfall-*.tar.gz)
    [ -f "$DEB" ] || fail "cpack made no .deb"
    [ -f "$TGZ" ] || fail "cpack made no .tar.gz"
}

# The files and links of a tar listing, one "mode path -> target" a line, without directories
# and without the first N path components.
tree_of() {
    local strip=$1
    tar -tv | awk -v strip="$strip" '$1 !~ /^d/ {
        path = $6; for (i = 7; i <= NF; i++) path = path " " $i
        n = split(path, parts, "/"); out = ""
        for (i = strip + 1; i <= n; i++) out = out (out == "" ? "" : "/") parts[i]
        print $1, out }' | sort
}

# The .deb has no lintian errors or warnings, the section and library dependencies Debian
# needs, and the same tree as the .tar.gz.
test_packages() {
    e2e_begin
    make_packages "$E2E_DIR/packages"
    local out
    out=$(lintian --fail-on error,warning --display-info "$DEB" 2>&1) || fail "lintian: $out"
    # Debian builds every package with its hardening flags; lintian tells of a binary without
    # them only as information, which is not let through either.
    if grep -E '(^| )hardening-' <<<"$out"; then fail "lintian: a binary without hardening: $out"; fi
    [ "$(dpkg-deb -f "$DEB" Section)" = games ] || fail "section '$(dpkg-deb -f "$DEB" Section)'"
    local depends package
    depends=$(dpkg-deb -f "$DEB" Depends)
    for package in libsdl2-2.0-0 libpng16-16 libjpeg62-turbo libc6; do
        [[ ", $depends" == *", $package "* ]] || fail "no dependency on $package: $depends"
    done
    # ./usr/games/fourfall in the .deb is fourfall-VERSION-Linux/games/fourfall in the archive.
    diff <(dpkg-deb --fsys-tarfile "$DEB" | tree_of 2) <(gzip -dc "$TGZ" | tree_of 1) \
        >"$E2E_DIR/tree.diff" || fail "the .deb and the .tar.gz differ: $(head -n 10 "$E2E_DIR/tree.diff")"
    [ "$(dpkg-deb --fsys-tarfile "$DEB" | tree_of 2 | wc -l)" -gt 20 ] || fail "almost empty .deb"
}

# --- the real installation -------------------------------------------------------------------

SUDO=""
PACKAGES_BEFORE=""  # the installed packages before the test, one name a line
PACKAGES_ADDED=""   # what installing the .deb added: fourfall and any library it pulled in
INSTALL_DIR=""      # the install test's scratch directory, kept when the test fails
INSTALL_OK=""

# Whether dpkg has fourfall in any state but "not installed".
fourfall_present() {
    local status
    status=$(dpkg-query -W -f '${Status}' fourfall 2>/dev/null) || return 1
    [[ "$status" != *not-installed ]]
}

# Prints the names of the installed packages, sorted.
installed_packages() {
    dpkg-query -W -f '${db:Status-Abbrev} ${binary:Package}\n' | awk '$1 ~ /^.i/ {print $2}' | sort
}

# Notes which packages the installation added, comparing with the list from before it.
note_added_packages() {
    PACKAGES_ADDED=$(comm -13 <(echo "$PACKAGES_BEFORE") <(installed_packages))
}

# Puts the machine's packages back as they were: purges fourfall and whatever its installation
# brought in, and nothing else. Runs on every way out of the install test.
restore_packages() {
    if [ -n "$PACKAGES_BEFORE" ] && [ -z "$PACKAGES_ADDED" ]; then note_added_packages; fi
    if fourfall_present; then
        DEBIAN_FRONTEND=noninteractive $SUDO apt-get purge -y -q fourfall >/dev/null 2>&1 ||
            echo "could not purge fourfall" >&2
    fi
    local left
    left=$(comm -12 <(echo "$PACKAGES_ADDED") <(installed_packages) | tr '\n' ' ')
    if [ -n "${left// /}" ]; then
        # shellcheck disable=SC2086  # one package name a word
        DEBIAN_FRONTEND=noninteractive $SUDO apt-get purge -y -q $left >/dev/null 2>&1 ||
            echo "could not remove $left" >&2
    fi
}

# Ends the install test: the machine as it was, and its scratch directory kept only on failure.
finish_install() {
    trap - ERR
    set +e
    restore_packages
    if [ -n "$INSTALL_OK" ]; then
        rm -rf "$INSTALL_DIR"
    elif [ -n "$INSTALL_DIR" ]; then
        echo "  output kept in $INSTALL_DIR" >&2
    fi
}

# The .deb as a player uses it: apt installs it, `fourfall` starts from any directory, the menu
# entry, icon and manual page are in place, and apt removes every file of it again.
test_install() {
    if [ "${FOURFALL_INSTALL_TEST:-}" != 1 ]; then
        echo "SKIP: install: set FOURFALL_INSTALL_TEST=1 to install the .deb on this machine"
        exit "$E2E_SKIP"
    fi
    [ "$(id -u)" -eq 0 ] || SUDO=sudo
    if fourfall_present; then fail "fourfall is installed already; this test would remove it"; fi
    INSTALL_DIR=$(mktemp -d "${TMPDIR:-/tmp}/fourfall-install.XXXXXX")
    PACKAGES_BEFORE=$(installed_packages)
    trap finish_install EXIT
    trap 'exit 130' INT TERM

    # Make and install the package, then play it in a shell of its own (which has its own X
    # server and clean-up) while this one keeps the machine's state in hand. The shells are not
    # run in a tested context (`|| exit`), where a failing command inside would not end them.
    (
        E2E_DIR=$INSTALL_DIR
        E2E_KEEP=1
        make_packages "$INSTALL_DIR/packages"
        cp "$DEB" "$INSTALL_DIR/" || fail "could not copy the .deb"
        cd "$INSTALL_DIR" || fail "no directory $INSTALL_DIR"
        DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends \
            "./$(basename "$DEB")" >"$INSTALL_DIR/apt-install.log" 2>&1 ||
            fail "apt-get install: $(tail -n 5 "$INSTALL_DIR/apt-install.log")"
    )
    note_added_packages
    dpkg -L fourfall >"$INSTALL_DIR/files" || fail "dpkg knows no fourfall"

    (
        # shellcheck disable=SC2030  # the installed program, for this shell's cases only
        FOURFALL=$deb_program
        e2e_begin
        [ -f "/usr/share/applications/$app_id.desktop" ] || fail "no menu entry"
        [ -f "/usr/share/icons/hicolor/48x48/apps/$app_id.png" ] || fail "no icon"
        [ "$(man -w fourfall 2>&1)" = /usr/share/man/man6/fourfall.6.gz ] ||
            fail "man finds '$(man -w fourfall 2>&1)'"
        # A player's PATH has the games directory; root's has not by default.
        PATH=$PATH:/usr/local/games:/usr/games
        [ "$(command -v fourfall)" = /usr/games/fourfall ] ||
            fail "fourfall on the PATH is '$(command -v fourfall)'"
        run_game_by fourfall "$(dirname "$deb_program")/../Resources" \
            "/usr/share/applications/$app_id.desktop"
    )

    DEBIAN_FRONTEND=noninteractive $SUDO apt-get remove -y -q fourfall \
        >"$INSTALL_DIR/apt-remove.log" 2>&1 ||
        fail "apt-get remove: $(tail -n 5 "$INSTALL_DIR/apt-remove.log")"
    if dpkg -L fourfall >/dev/null 2>&1; then
        fail "dpkg still lists files of fourfall after its removal"
    fi
    # Every file and link of the package is gone, and so is every directory that was its own.
    local path left=()
    while IFS= read -r path; do
        [ -e "$path" ] || [ -L "$path" ] || continue
        [ -d "$path" ] && [ ! -L "$path" ] && case $path in
            /usr/lib/games/fourfall* | /usr/share/games/fourfall* | /usr/share/doc/fourfall*) ;;
            *) continue ;;  # a directory others share, such as /usr/share/icons/hicolor
        esac
        left+=("$path")
    done <"$INSTALL_DIR/files"
    if [ ${#left[@]} -gt 0 ]; then fail "left after removal: ${left[*]}"; fi
    [ "$(wc -l <"$INSTALL_DIR/files")" -gt 20 ] || fail "dpkg listed too few files"

    # The purge takes away everything the installation added.
    restore_packages
    local still
    still=$(comm -12 <(echo "$PACKAGES_ADDED") <(installed_packages) | tr '\n' ' ')
    if [ -n "${still// /}" ]; then fail "still installed after the purge: $still"; fi
    INSTALL_OK=1
}

main() {
    local tests=()
    while [ $# -gt 0 ]; do
        case $1 in
            --source) SOURCE=$2; shift 2 ;;
            --build) BUILD=$2; shift 2 ;;
            -*) echo "unknown option $1" >&2; exit 2 ;;
            *) tests+=("$1"); shift ;;
        esac
    done
    [ -d "$SOURCE/packaging" ] || { echo "--source must name the project" >&2; exit 2; }
    [ -f "$BUILD/CPackConfig.cmake" ] || { echo "--build must name a configured build" >&2; exit 2; }
    # e2e_begin checks the program; the build's own one stands in until a test names another.
    # shellcheck disable=SC2031  # the value of this shell, not the install test's own
    export FOURFALL=${FOURFALL:-$BUILD/bin/fourfall}
    # The installed program has no build beside it: the layout comes from the one tested.
    export FOURFALL_LAYOUT=${FOURFALL_LAYOUT:-$BUILD/layout.txt}
    run_tests "${tests[@]}"
}

main "$@"
