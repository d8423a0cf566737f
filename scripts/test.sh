#!/usr/bin/env bash
# The whole test suite: the plain build, its sources checked for format and by clang-tidy, and
# every test (window tests included); then the engine, model and drawing tests under
# AddressSanitizer+UndefinedBehaviorSanitizer, a two-minute soak of the sanitized game under
# random input and the sanitized game on every spoilt file it reads; then a whole game under
# ThreadSanitizer, and last a minute of fuzzing for each fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh build
bash scripts/lint.sh build
ctest --test-dir build --output-on-failure -LE 'soak|badfiles'

bash scripts/setup.sh build-asan -DFOURFALL_SANITIZE=address
ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build-asan --output-on-failure -E '^e2e' \
    -LE 'soak|badfiles|packaging'
ctest --test-dir build-asan --output-on-failure -L 'soak|badfiles'

bash scripts/setup.sh build-tsan -DFOURFALL_SANITIZE=thread
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
    ctest --test-dir build-tsan --output-on-failure -L tsan

bash fuzz/run.sh 60
