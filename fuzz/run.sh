#!/usr/bin/env bash
# Builds the loaders' libFuzzer targets with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer into build-fuzz/ and runs each for a bounded time, two targets at a
# time (one a core). Each run starts from the kept corpus in fuzz/corpus/TARGET, which already
# reaches what a long run found, plus the project's test files as seeds; what a run adds stays in
# build-fuzz/. Any crash, leak, timeout, allocation over the load budget or sanitizer report fails
# the run; the input that caused it is kept in build-fuzz/fuzz/artifacts/.
#
#   fuzz/run.sh [SECONDS]            each target for SECONDS (default 30)
#   fuzz/run.sh --grow SECONDS       each target for SECONDS, then merges what it found into
#                                    fuzz/corpus/ (keeping only inputs that add coverage)
#
#   fuzz/run.sh --packages           names the Debian packages it needs
#
# FUZZ_TARGETS, when set, names the targets to run (all by default); FUZZ_JOBS how many run at once.
set -euo pipefail
cd "$(dirname "$0")/.."
packages=(clang libclang-rt-14-dev)
if [ "${1:-}" = --packages ]; then
    printf '%s\n' "${packages[@]}"
    exit 0
fi
grow=""
if [ "${1:-}" = --grow ]; then
    grow=1
    shift
fi
seconds=${1:-30}
jobs=${FUZZ_JOBS:-2}

bash scripts/install_packages.sh "${packages[@]}"
# shellcheck source=fuzz/run_each.sh
source fuzz/run_each.sh

# Every target by default. (The list is an array: a read of a string that spans lines takes only
# its first line, and three targets once went unrun that way.)
targets=(png_memory_fuzzer png_file_fuzzer jpeg_file_fuzzer font_memory_fuzzer font_file_fuzzer
    list_file_fuzzer wav_memory_fuzzer)
if [ -n "${FUZZ_TARGETS:-}" ]; then read -ra targets <<<"$FUZZ_TARGETS"; fi
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DFOURFALL_FUZZ=ON \
    -DFOURFALL_SANITIZE=address -DFOURFALL_TESTS=OFF >/dev/null
cmake --build build-fuzz --target "${targets[@]}" make_sounds

work=$PWD/build-fuzz/fuzz
kept=$PWD/fuzz/corpus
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
    rm -rf "$work/seeds/$t"
    mkdir -p "$work/seeds/$t" "$work/corpus/$t" "$work/artifacts/$t" "$kept/$t"
    case $t in
        png_*) cp tests/data/pngsuite/*.png "$work/seeds/$t/" ;;
        jpeg_*) cp tests/data/jpeg/*.jpg "$work/seeds/$t/" ;;
        font_*) seed_fonts "$work/seeds/$t" ;;
        list_*) seed_lists "$work/seeds/$t" ;;
        wav_*) build-fuzz/tools/make_sounds "$work/seeds/$t" && mv "$work/seeds/$t"/snd/*.wav "$work/seeds/$t/" &&
            rmdir "$work/seeds/$t/snd" ;;
    esac
done

# Runs one target; its output goes to its log, and the last lines of a failed run to the terminal.
# A load may take at most 256 MB in one allocation; 10 s per input leaves room for the sanitizers'
# slowdown over the 2-second budget of a plain build. New inputs go to the first directory, the
# one in build-fuzz/, so the kept corpus changes only when it is grown on purpose.
fuzz_one() {
    local t=$1
    if ASAN_OPTIONS=detect_leaks=1 "$work/$t" "$work/corpus/$t" "$kept/$t" "$work/seeds/$t" \
        -max_total_time="$seconds" -timeout=10 -malloc_limit_mb=256 -rss_limit_mb=2048 \
        -close_fd_mask=2 -print_final_stats=1 -artifact_prefix="$work/artifacts/$t/" \
        >"$work/$t.log" 2>&1; then
        # What the run reached: the edges and features it covered, and how many inputs it tried.
        local done_line units
        done_line=$(grep -m 1 -E $'^#[0-9]+\tDONE' "$work/$t.log" || true)
        units=$(grep -m 1 'stat::number_of_executed_units' "$work/$t.log" | awk '{print $2}')
        echo "== $t: ${seconds}s, ${units:-?} inputs; $(grep -oE 'cov: [0-9]+ ft: [0-9]+ corp: [0-9]+' <<<"$done_line")"
    else
        echo "FAILED: $t (log $work/$t.log)"
        tail -n 40 "$work/$t.log"
        return 1
    fi
}

# Two targets at a time; each one's lines are printed whole when it ends.
echo "Fuzzing ${#targets[@]} targets for ${seconds}s each, $jobs at a time"
export -f fuzz_one
export work kept seconds
status=0
run_each "$jobs" "$work" fuzz_one "${targets[@]}" || status=$?

if [ -n "$grow" ] && [ "$status" -eq 0 ]; then
    for t in "${targets[@]}"; do
        # Keeps the smallest set of inputs that covers all that the kept corpus and this run reached.
        mkdir -p "$work/merged/$t"
        rm -f "$work/merged/$t"/*
        "$work/$t" -merge=1 -timeout=10 -malloc_limit_mb=256 -close_fd_mask=2 "$work/merged/$t" \
            "$kept/$t" "$work/corpus/$t" >"$work/$t.merge.log" 2>&1
        rm -f "$kept/$t"/*
        cp "$work/merged/$t"/* "$kept/$t/"
        echo "== $t: kept corpus now $(find "$kept/$t" -type f | wc -l) inputs"
    done
fi
[ "$status" -eq 0 ] || { echo "fuzzing found problems (see FAILED above)"; exit 1; }
echo "fuzzing: ${#targets[@]} targets, no findings"
