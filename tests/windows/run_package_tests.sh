#!/usr/bin/env bash
# tests/windows/run_package_tests.sh: the Windows packages as a player gets them: the zip's files,
# the program in it alone (no DLL beside it, a windowed program with its icon and version), the zip
# unpacked and played under Wine, and the installer run silently for the player alone, played, and
# taken away again by its uninstaller.
#
#   run_package_tests.sh --packages-dir DIR --resources DIR --desktop BUILD_DIR [--work DIR] [TEST...]
#   run_package_tests.sh --packages    names the Debian packages it needs, one a line
#
# --packages-dir holds fourfall-VERSION-windows.zip and fourfall-VERSION-setup.exe, VERSION being
# the project's (build-win/packages); --resources the Windows build's pictures and sounds, which the packages must
# hold (build-win/game/Resources); BUILD_DIR a Linux build, whose layout.txt names the screen's
# rectangles. Everything Wine keeps goes under DIR (wine-package-tests/ beside the packages'
# directory by default), in one Wine prefix made afresh for the run (tests/windows/wine_lib.sh).
# The tests are the functions test_NAME below (all of them when none is named).
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# shellcheck source=tests/windows/wine_lib.sh
source "$here/wine_lib.sh"
packages=("${wine_packages[@]}" binutils-mingw-w64-x86-64 unzip)

# Set by main: the two packages, their version, the build's resources, the run's own directory.
zip="" setup="" version="" resources="" work=""
objdump=x86_64-w64-mingw32-objdump

# The DLLs a program may import that every Windows has: its own system libraries and the C
# runtime it ships (msvcrt). Anything else (libstdc++-6, libwinpthread-1, SDL2, zlib1, the
# Universal C Runtime's api-ms-win-crt-*) would have to lie beside the program, and does not.
system_dlls=(advapi32 bcrypt cfgmgr32 comctl32 comdlg32 dinput8 dwmapi gdi32 hid imm32 kernel32
    msvcrt ntdll ole32 oleaut32 setupapi shell32 shlwapi user32 uxtheme version winmm ws2_32)

# The resource types Windows looks for in the program: the icon group Explorer, the Start menu and
# the taskbar show (14), the version its properties show (16), the manifest (24).
resource_types=("14 icon group" "16 version" "24 manifest")

# What the packages hold besides the program and its Resources: the licences, the game's and each
# library's linked into the program.
licence_files=(LICENSE.txt THIRD_PARTY.txt licences/zlib.txt licences/libpng.txt
    licences/libjpeg-turbo.txt licences/SDL2.txt licences/SDL2_mixer.txt licences/mingw-w64.txt
    licences/gcc.txt)

# ---- Helpers ----

# Unpacks the zip into the given directory, which must not exist yet.
unpack_zip() {
    mkdir -p "$1"
    unzip -q "$zip" -d "$1" || fail "could not unpack $zip"
}

# Checks that the tree of an unpacked or installed game holds the program, the build's pictures
# and sounds whole, the pictures' list and each picture it names, and the licences.
expect_game_tree() {
    local root=$1 name file
    [ -f "$root/bin/fourfall.exe" ] || fail "no bin/fourfall.exe in $root"
    diff -r "$resources" "$root/Resources" >"$E2E_DIR/resources.diff" ||
        fail "the Resources differ from the build's: $(head -n 5 "$E2E_DIR/resources.diff")"
    [ -s "$root/Resources/img/list.txt" ] || fail "no Resources/img/list.txt in $root"
    while read -r name; do
        [ -s "$root/Resources/$name" ] || fail "list.txt names $name, which $root lacks"
    done < <(tr -d '\r' <"$root/Resources/img/list.txt")
    # A few by name, so that a build that lost its pictures and sounds cannot pass with its package.
    for name in img/background.jpg img/start.jpg snd/start.wav snd/land.wav; do
        [ -s "$root/Resources/$name" ] || fail "no Resources/$name in $root"
    done
    for file in "${licence_files[@]}"; do
        [ -s "$root/$file" ] || fail "no licence $file in $root"
    done
    cmp -s "$root/LICENSE.txt" "$here/../../LICENSE" || fail "LICENSE.txt is not the game's LICENSE"
}

# Prints the DLLs the program imports, one a line, as its import table names them.
imported_dlls() {
    "$objdump" -p "$1" >"$E2E_DIR/objdump.txt" || fail "$objdump could not read $1"
    sed -n 's/^[[:space:]]*DLL Name: //p' "$E2E_DIR/objdump.txt"
}

# Prints a file's bytes, or the given text's in UTF-16LE, as one line of hex digits.
file_hex() {
    od -An -tx1 -v "$1" | tr -d ' \n'
}
utf16_hex() {
    printf '%s' "$1" | iconv -f UTF-8 -t UTF-16LE | od -An -tx1 -v | tr -d ' \n'
}

# Whether a binary file holds the text in UTF-16LE, with the given hex digits either side (none
# by default): where a shortcut keeps its target's path and a version resource its values.
holds_utf16() {
    [[ $(file_hex "$1") == *"${3:-}$(utf16_hex "$2")${3:-}"* ]]
}

# The registry key of the list of installed programs, under HKCU or HKLM.
uninstall_key() {
    printf '%s\n' "$1\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\fourfall"
}

# Whether the registry has the key.
has_key() {
    wine reg query "$1" >/dev/null 2>&1
}

# Prints the string value NAME of the key, unescaped, as the registry holds it (wine reg query's
# output passes through the console's code page, which loses the user's Ł; an export keeps it).
registry_value() {
    local key=$1 name=$2 line
    wine reg export "$key" "$E2E_DIR/key.reg" /y >/dev/null 2>&1 || fail "no registry key $key"
    line=$(iconv -f UTF-16 -t UTF-8 "$E2E_DIR/key.reg" | tr -d '\r' | grep -m 1 "^\"$name\"=\"") ||
        fail "no value $name in $key"
    line=${line#\""$name"\"=\"}
    line=${line%\"}
    # The export writes \\ for \ and \" for ": each backslash escapes the character after it.
    # shellcheck disable=SC2001  # one pass that takes the pairs from left to right
    sed 's/\\\(.\)/\1/g' <<<"$line"
}

# Whether the uninstaller has taken away the install folder, the Start menu entry and the key.
uninstalled() {
    [ ! -e "$1" ] && [ ! -e "$2" ] && ! has_key "$3"
}

# ---- The cases ----

# The zip holds one folder, fourfall, with the program, the build's pictures and sounds, and the
# licences.
test_zip_contents() {
    wine_begin
    unpack_zip "$E2E_DIR/unpacked"
    [ "$(ls -A "$E2E_DIR/unpacked")" = fourfall ] ||
        fail "the zip holds more than the folder fourfall: $(ls -A "$E2E_DIR/unpacked")"
    expect_game_tree "$E2E_DIR/unpacked/fourfall"
}

# The program needs no DLL beyond Windows' own, opens no console (the graphical subsystem, 2), and
# carries its icon, version and manifest, the version being the project's.
test_exe_alone() {
    wine_begin
    unpack_zip "$E2E_DIR/unpacked"
    local program=$E2E_DIR/unpacked/fourfall/bin/fourfall.exe dll name others=() entry id
    local dlls
    dlls=$(imported_dlls "$program")
    while read -r dll; do
        # Windows' names ignore case: KERNEL32.dll, msvcrt.dll.
        name=${dll,,}
        [[ " ${system_dlls[*]} " == *" ${name%.dll} "* ]] || others+=("$dll")
    done <<<"$dlls"
    grep -q 'DLL Name: KERNEL32.dll' "$E2E_DIR/objdump.txt" || fail "no import table read: no KERNEL32"
    [ ${#others[@]} -eq 0 ] || fail "the program needs DLLs that Windows lacks: ${others[*]}"
    grep -qE '^Subsystem[[:space:]]+00000002[[:space:]]+\(Windows GUI\)' "$E2E_DIR/objdump.txt" ||
        fail "not a windowed program: $(grep '^Subsystem' "$E2E_DIR/objdump.txt")"
    # The resource directory's first level, one entry per type: "010   Entry: ID: 0x00000e, ...".
    local types
    types=$(sed -n 's/^[0-9a-f]\{3\}   Entry: ID: 0x\([0-9a-f]*\),.*/\1/p' "$E2E_DIR/objdump.txt")
    for entry in "${resource_types[@]}"; do
        read -r id _ <<<"$entry"
        grep -qx "$(printf '%06x' "$id")" <<<"$types" ||
            fail "no ${entry#* } resource (type $id) among '${types//$'\n'/ }'"
    done
    # A value of its own, a NUL either side, not a part of a longer version.
    holds_utf16 "$program" "$version" 0000 ||
        fail "the version resource does not name version $version"
}

# Unpacked into a folder whose path has a space, the program finds its pictures and reaches its
# start screen.
test_zip_plays() {
    wine_begin
    unpack_zip "$E2E_DIR/my games"
    local bin="$E2E_DIR/my games/fourfall/bin"
    exe=$bin/fourfall.exe
    expect_start_screen_played "$(wine_path "$bin")"
}

# The installer, run silently, installs for the player alone: the files in
# %LOCALAPPDATA%\Programs\fourfall, the Start menu's entry, the entry of the list of installed
# programs in HKCU alone. The installed game plays. Its uninstaller, as that entry names it, takes
# the files, the entry and the key away, and leaves the player's settings and best games.
test_installer() {
    wine_begin
    local dir=$wine_user/AppData/Local/Programs/fourfall
    local windows_dir="C:\\users\\$USER\\AppData\\Local\\Programs\\fourfall"
    local shortcut="$wine_user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/fourfall.lnk"
    local hkcu hklm
    hkcu=$(uninstall_key HKCU)
    hklm=$(uninstall_key HKLM)
    timeout "$E2E_START_TIMEOUT" wine "$setup" /S >"$E2E_DIR/setup.out" 2>"$E2E_DIR/setup.err" ||
        fail "the installer ended with status $?: $(tail -n 3 "$E2E_DIR/setup.err")"
    expect_game_tree "$dir"
    unpack_zip "$E2E_DIR/unpacked"
    cmp -s "$dir/bin/fourfall.exe" "$E2E_DIR/unpacked/fourfall/bin/fourfall.exe" ||
        fail "the installed program is not the zip's"
    [ -f "$shortcut" ] || fail "no Start menu entry at $shortcut"
    holds_utf16 "$shortcut" "$windows_dir\\bin\\fourfall.exe" ||
        fail "the Start menu entry does not name $windows_dir\\bin\\fourfall.exe"
    has_key "$hkcu" || fail "no key $hkcu"
    if has_key "$hklm"; then fail "an install for the player alone wrote $hklm"; fi
    [ "$(registry_value "$hkcu" InstallLocation)" = "$windows_dir" ] ||
        fail "InstallLocation is '$(registry_value "$hkcu" InstallLocation)'"
    [ "$(registry_value "$hkcu" DisplayVersion)" = "$version" ] || fail "DisplayVersion is not $version"

    exe=$dir/bin/fourfall.exe
    expect_start_screen_played "$windows_dir\\bin"
    # What the player keeps: the game's own settings (M), and best games.
    launch_game
    send_key m
    escape_ends_it
    [ "$(cat "$app_data/settings" 2>/dev/null)" = muted=1 ] || fail "the installed game kept no settings"
    printf 'fourfall records 1\n96 5 25 2026-12-11\n' >"$app_data/records"
    cp -r "$app_data" "$E2E_DIR/kept"

    # As Settings' Apps runs it: the uninstaller copies itself away and goes on from there, so its
    # end is that of its work.
    local quiet program args
    quiet=$(registry_value "$hkcu" QuietUninstallString)
    [[ $quiet =~ ^\"([^\"]+)\"(.*)$ ]] || fail "QuietUninstallString '$quiet' names no program"
    program=${BASH_REMATCH[1]}
    read -ra args <<<"${BASH_REMATCH[2]}"
    [ "$program" = "$windows_dir\\uninstall.exe" ] || fail "the uninstaller named is $program"
    timeout "$E2E_START_TIMEOUT" wine "$program" "${args[@]}" >"$E2E_DIR/uninstall.out" \
        2>"$E2E_DIR/uninstall.err" || fail "the uninstaller ended with status $?"
    if ! wait_until "$E2E_START_TIMEOUT" uninstalled "$dir" "$shortcut" "$hkcu"; then
        [ ! -e "$dir" ] || fail "the uninstaller left $(find "$dir" | head -n 5)"
        [ ! -e "$shortcut" ] || fail "the uninstaller left the Start menu entry"
        fail "the uninstaller left the key $hkcu"
    fi
    diff -r "$E2E_DIR/kept" "$app_data" >"$E2E_DIR/kept.diff" 2>&1 ||
        fail "the uninstaller touched the player's files: $(head -n 5 "$E2E_DIR/kept.diff")"
}

main() {
    if [ "${1:-}" = --packages ]; then
        printf '%s\n' "${packages[@]}"
        return 0
    fi
    local tests=() packages_dir="" desktop=""
    while [ $# -gt 0 ]; do
        case $1 in
            --packages-dir) packages_dir=$2; shift 2 ;;
            --resources) resources=$2; shift 2 ;;
            --desktop) desktop=$2; shift 2 ;;
            --work) work=$2; shift 2 ;;
            -*) echo "run_package_tests.sh: unknown option $1" >&2; return 2 ;;
            *) tests+=("$1"); shift ;;
        esac
    done
    if [ -z "$packages_dir" ] || [ -z "$resources" ] || [ -z "$desktop" ]; then
        echo "usage: run_package_tests.sh --packages-dir DIR --resources DIR --desktop BUILD_DIR [--work DIR] [TEST...]" >&2
        return 2
    fi
    packages_dir=$(cd "$packages_dir" && pwd) || return 1
    # The packages of this source's version: a directory may still hold an older version's too.
    version=$(sed -n 's/^project(fourfall VERSION \([0-9.]*\) .*/\1/p' "$here/../../CMakeLists.txt")
    [ -n "$version" ] || { echo "FAIL: no version in CMakeLists.txt's project()" >&2; return 1; }
    zip=$packages_dir/fourfall-$version-windows.zip
    setup=$packages_dir/fourfall-$version-setup.exe
    [ -f "$zip" ] || { echo "FAIL: no zip $zip" >&2; return 1; }
    [ -f "$setup" ] || { echo "FAIL: no installer $setup" >&2; return 1; }
    [ -f "$resources/img/list.txt" ] || { echo "FAIL: no pictures in $resources" >&2; return 1; }
    resources=$(cd "$resources" && pwd)
    [ -f "$desktop/layout.txt" ] || { echo "FAIL: no layout.txt in $desktop" >&2; return 1; }
    work=${work:-$packages_dir/../wine-package-tests}
    mkdir -p "$work"
    work=$(cd "$work" && pwd)

    # lib.sh's screen layout, the Linux build's: both programs are built from the one
    # render/layout.h. The Windows program each case starts is the one it unpacked or installed.
    FOURFALL_LAYOUT=$(cd "$desktop" && pwd)/layout.txt

    wine_environment "$work" || return 1
    make_wine_prefix "$work/wineboot.log" || return 1
    run_wine_cases "${tests[@]}"
}

main "$@"
