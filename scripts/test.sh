#!/usr/bin/env bash
# The whole test suite: the plain build with every test (window tests included), then the engine,
# model and drawing tests under AddressSanitizer+UndefinedBehaviorSanitizer and a two-minute soak
# of the sanitized game under random input, then a whole game under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh build
ctest --test-dir build --output-on-failure -LE soak

bash scripts/setup.sh build-asan -DFOURFALL_SANITIZE=address
ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build-asan --output-on-failure -E '^e2e' -LE soak
ctest --test-dir build-asan --output-on-failure -L soak

bash scripts/setup.sh build-tsan -DFOURFALL_SANITIZE=thread
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
    ctest --test-dir build-tsan --output-on-failure -L tsan
