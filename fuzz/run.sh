#!/usr/bin/env bash
# Builds the loaders' libFuzzer targets with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer into build-fuzz/ and runs each for a bounded time (seconds per target,
# $1, default 60), seeded from the project's test files. Any crash, leak, timeout, allocation over
# the load budget or sanitizer report fails the run; the input that caused it is kept in
# build-fuzz/fuzz/artifacts/. FUZZ_TARGETS, when set, names the targets to run (all by default).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}

bash scripts/install_packages.sh clang libclang-rt-14-dev

targets=(${FUZZ_TARGETS:-png_memory_fuzzer png_file_fuzzer jpeg_file_fuzzer font_memory_fuzzer font_file_fuzzer
         list_file_fuzzer})
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DFOURFALL_FUZZ=ON \
    -DFOURFALL_SANITIZE=address -DFOURFALL_TESTS=OFF >/dev/null
cmake --build build-fuzz -j2 --target "${targets[@]}"

work=$PWD/build-fuzz/fuzz
# Seeds: the PNG suite and the JPEG test images, and a few small fonts written here (the font
# format: -100, width, height, fill as little-endian 32-bit integers, then the cells).
seed_fonts() {
    local dir=$1
    printf '\x9c\xff\xff\xff\x02\x00\x00\x00\x03\x00\x00\x00\x07\x00\x00\x00' >"$dir/header.font"
    { cat "$dir/header.font"; head -c $((128 * 2 * 3 * 4)) /dev/zero | tr '\0' '\377'; } \
        >"$dir/full.font"
    printf '\x9c\xff\xff\xff\xfa\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00' \
        >"$dir/wide.font"
}
# Lists naming the pictures that the list fuzzer's directory holds: four with and without a final
# line feed, three, carriage returns, a missing one.
seed_lists() {
    local dir=$1
    printf 'a.png\nb.jpg\nc.png\nd.jpg\n' >"$dir/four"
    printf 'a.png\nb.jpg\nc.png\nd.jpg' >"$dir/four-no-end"
    printf 'a.png\nb.jpg\nc.png\n' >"$dir/three"
    printf 'a.png\r\nb.jpg\r\nc.png\r\nd.jpg\r\n' >"$dir/crlf"
    printf 'a.png\nnone.png\nc.png\nd.jpg\n' >"$dir/missing"
}
for t in "${targets[@]}"; do
    mkdir -p "$work/corpus/$t" "$work/artifacts/$t"
    case $t in
        png_*) cp tests/data/pngsuite/*.png "$work/corpus/$t/" ;;
        jpeg_*) cp tests/data/jpeg/*.jpg "$work/corpus/$t/" ;;
        font_*) seed_fonts "$work/corpus/$t" ;;
        list_*) seed_lists "$work/corpus/$t" ;;
    esac
done

# A load may take at most 256 MB in one allocation; 10 s per input leaves room for the
# sanitizers' slowdown over the 2-second budget of a plain build.
failed=()
for t in "${targets[@]}"; do
    echo "== $t: ${seconds}s"
    if ASAN_OPTIONS=detect_leaks=1 "$work/$t" "$work/corpus/$t" \
        -max_total_time="$seconds" -timeout=10 -malloc_limit_mb=256 -rss_limit_mb=2048 \
        -close_fd_mask=2 -print_final_stats=1 -artifact_prefix="$work/artifacts/$t/" \
        >"$work/$t.log" 2>&1; then
        grep -E 'stat::number_of_executed_units|stat::peak_rss_mb' "$work/$t.log" || true
    else
        echo "FAILED: $t (log $work/$t.log)"
        tail -n 40 "$work/$t.log"
        failed+=("$t")
    fi
done
[ ${#failed[@]} -eq 0 ] || { echo "fuzzing found problems in: ${failed[*]}"; exit 1; }
echo "fuzzing: ${#targets[@]} targets, no findings"
