#!/usr/bin/env bash
# The whole test suite, in stages that keep both cores busy, with a table of every stage's result
# and times at the end (logs in build-logs/). Five lanes run side by side:
#
#   plain:       build; unit tests; window tests; packaging tests
#   address:     the game under AddressSanitizer+UndefinedBehaviorSanitizer, then its two-minute
#                soak under random input beside the build of the sanitized unit tests; those
#                tests; the sanitized game on every spoilt file it reads, two X servers at once
#   thread:      a whole game under ThreadSanitizer; then each fuzz target, two at a time; then,
#                once the plain lane's build has passed, the documentation, shellcheck, format
#                and clang-tidy (which reads that build's compile commands)
#   web:         the browser build's site (scripts/web.sh --build-only); once the plain lane's
#                build has passed, the browser tests against it in headless Chromium, then in
#                headless Firefox ESR and in WebKitGTK under Xvfb, with that build's desktop
#                program for the pixels to equal
#   windows:     once the plain lane's build has passed, the Windows program and its packages
#                built with its build tools (scripts/windows.sh, the libraries once), then its
#                tests under Wine, with that build's desktop program for the pixels to equal, then
#                the zip and the installer under Wine
#
# A stage that a failed one leaves without its build is skipped and reported; every other stage
# still runs, so one failure does not hide another.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/stages.sh

# Everything any stage needs, in one go: the lanes must not race for apt's lock. Each script
# that installs what it needs names its packages (--packages). The browser tests need the three
# engines (Chromium, Firefox ESR, WebKitGTK's driver and browser with an X server for it) and node
# with npm; a node that is not Debian's (nodesource's) brings its own npm, and Debian's npm
# package would not go beside it.
packages=(chromium firefox-esr webkit2gtk-driver xvfb)
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)
for owner in scripts/setup.sh scripts/lint.sh fuzz/run.sh scripts/web.sh scripts/windows.sh \
    tests/windows/run_wine_tests.sh tests/windows/run_package_tests.sh; do
    owned=$(bash "$owner" --packages)
    mapfile -t -O ${#packages[@]} packages <<<"$owned"
done
bash scripts/install_packages.sh "${packages[@]}"

# The sanitized builds build only what their stages run.
asan=(-DFOURFALL_SANITIZE=address -DFOURFALL_BENCH=OFF)

# A test that names no time limit of its own gets this one, in seconds, so that a test that hangs
# fails by its name instead of holding its stage until the stage's own limit. Exported for
# thread_game, which runs in a shell of its own.
export UNIT_TEST_TIMEOUT=600

thread_game() {
    bash scripts/setup.sh build-tsan -DFOURFALL_SANITIZE=thread -DFOURFALL_BENCH=OFF -- \
        whole_game_tests effects_thread_tests pictures sounds
    TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
        ctest --test-dir build-tsan --output-on-failure --timeout "$UNIT_TEST_TIMEOUT" -L tsan
}

# What a stage runs in a shell of its own.
export -f thread_game

plain_lane() {
    stage build bash scripts/setup.sh build || return 0
    stage unit ctest --test-dir build --output-on-failure --timeout "$UNIT_TEST_TIMEOUT" -j2 \
        -LE 'e2e|soak|badfiles|packaging' || true
    stage window ctest --test-dir build --output-on-failure -L e2e || true
    stage packaging ctest --test-dir build --output-on-failure -L packaging || true
}

address_lane() {
    stage asan-game bash scripts/setup.sh build-asan "${asan[@]}" -- fourfall || return 0
    # The soak plays for two minutes whatever else runs; the rest of the build fills the time.
    stage soak ctest --test-dir build-asan --output-on-failure -L soak &
    local soak=$!
    if stage asan-build cmake --build build-asan --target test_programs; then
        stage asan-unit env ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build-asan \
            --output-on-failure --timeout "$UNIT_TEST_TIMEOUT" -j2 \
            -LE 'e2e|soak|badfiles|packaging|layers|scripts' || true
    fi
    wait "$soak" || true
    stage badfiles ctest --test-dir build-asan --output-on-failure -L badfiles || true
}

# The lint goes last in this lane, which is done with the rest long before the others.
thread_lane() {
    stage tsan thread_game || true
    stage fuzz bash fuzz/run.sh || true
    stage_wait build || return 0
    stage lint bash scripts/lint.sh build || true
}

# The site the browser tests play, with the desktop build whose pixels it must equal.
web_site=(--site build-web/site --resources build-web/game/Resources --desktop build)

web_lane() {
    stage web-build bash scripts/web.sh --build-only || return 0
    # The pixels to equal come from the desktop program of the plain lane's build.
    stage_wait build || return 0
    local tests=() file
    for file in tests/web/*.test.mjs; do
        [ "$file" = tests/web/soak.test.mjs ] || tests+=("$file")
    done
    stage web-test bash tests/web/run.sh "${web_site[@]}" "${tests[@]}" || true
    stage web-firefox bash tests/web/run.sh "${web_site[@]}" --engine firefox "${tests[@]}" || true
    stage web-webkit bash tests/web/run.sh "${web_site[@]}" --engine webkit "${tests[@]}" || true
}

# The Windows program and its packages, built with the plain lane's build tools rather than a build
# of their own; the program played under Wine, its pixels held to that lane's desktop program's;
# then the zip and the installer as a player gets them.
windows_lane() {
    stage_wait build || return 0
    stage win-build bash scripts/windows.sh --host-tools build/tools || return 0
    stage win-test bash tests/windows/run_wine_tests.sh --exe build-win/game/bin/fourfall.exe \
        --desktop build || true
    stage win-package bash tests/windows/run_package_tests.sh --packages-dir build-win/packages \
        --resources build-win/game/Resources --desktop build || true
}

# The browser soak counts frames a second, so it runs alone once every lane is done: beside the
# sanitized builds a busy machine, not the game, would set its frame rate.
web_soak() {
    [ -f "$STAGE_LOGS/web-test.result" ] || return 0
    stage web-soak bash tests/web/run.sh "${web_site[@]}" tests/web/soak.test.mjs || true
}

stages_begin build unit window packaging asan-game soak asan-build asan-unit badfiles tsan fuzz lint \
    web-build web-test web-firefox web-webkit web-soak win-build win-test win-package
plain_lane &
address_lane &
thread_lane &
web_lane &
windows_lane &
wait || true
web_soak
stages_end
