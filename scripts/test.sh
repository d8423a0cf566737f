#!/usr/bin/env bash
# The whole test suite, in stages that keep both cores busy, with a table of every stage's result
# and times at the end (logs in build-logs/). Three lanes run side by side:
#
#   plain:       build; format and clang-tidy; unit tests; window tests; packaging tests
#   address:     the game under AddressSanitizer+UndefinedBehaviorSanitizer, then its two-minute
#                soak under random input beside the build of the sanitized unit tests; those
#                tests; the sanitized game on every spoilt file it reads, two X servers at once
#   thread:      a whole game under ThreadSanitizer; then each fuzz target, two at a time
#
# A stage that a failed one leaves without its build is skipped and reported; every other stage
# still runs, so one failure does not hide another.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/stages.sh

# Everything any stage needs, in one go: the lanes must not race for apt's lock.
bash scripts/install_packages.sh cmake ninja-build g++ pkg-config libsdl2-dev libpng-dev \
    libjpeg-dev libgtest-dev libx11-dev libbenchmark-dev xvfb xdotool x11-utils python3 imagemagick \
    libjpeg-turbo-progs dpkg-dev file lintian desktop-file-utils appstream man-db clang \
    libclang-rt-14-dev clang-format clang-tidy

# The sanitized builds build only what their stages run.
asan=(-DFOURFALL_SANITIZE=address -DFOURFALL_BENCH=OFF)

thread_game() {
    bash scripts/setup.sh build-tsan -DFOURFALL_SANITIZE=thread -DFOURFALL_BENCH=OFF -- \
        whole_game_tests pictures
    TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
        ctest --test-dir build-tsan --output-on-failure -L tsan
}

# What a stage runs in a shell of its own.
export -f thread_game

plain_lane() {
    stage build bash scripts/setup.sh build || return 0
    stage lint bash scripts/lint.sh build || true
    stage unit ctest --test-dir build --output-on-failure -j2 -LE 'e2e|soak|badfiles|packaging' || true
    stage window ctest --test-dir build --output-on-failure -L e2e || true
    stage packaging ctest --test-dir build --output-on-failure -L packaging || true
}

address_lane() {
    stage asan-game bash scripts/setup.sh build-asan "${asan[@]}" -- fourfall || return 0
    # The soak plays for two minutes whatever else runs; the rest of the build fills the time.
    stage soak ctest --test-dir build-asan --output-on-failure -L soak &
    local soak=$!
    stage asan-build cmake --build build-asan --target test_programs &&
        stage asan-unit env ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build-asan \
            --output-on-failure -j2 -LE 'e2e|soak|badfiles|packaging|layers' || true
    wait "$soak" || true
    stage badfiles ctest --test-dir build-asan --output-on-failure -L badfiles || true
}

thread_lane() {
    stage tsan thread_game || true
    stage fuzz bash fuzz/run.sh || true
}

stages_begin build lint unit window packaging asan-game soak asan-build asan-unit badfiles tsan fuzz
plain_lane &
address_lane &
thread_lane &
stages_end
