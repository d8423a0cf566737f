#!/usr/bin/env bash
# tests/effects/emulated_processor_test.sh: the effects' choice of loops on a processor that
# qemu-user emulates, told to the lane choice test whether that processor has AVX2. A processor
# with AVX but no AVX2 (SandyBridge) must get the four-wide loops, or it stops at the first AVX2
# instruction; one with AVX2 (Haswell) the widest the build has. This machine's own processor
# shows only one of the two kinds, if that.
#
#   emulated_processor_test.sh EFFECTS_TESTS MODEL HAS_AVX2(0|1)
set -euo pipefail
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
[ $# -eq 3 ] || fail "usage: emulated_processor_test.sh EFFECTS_TESTS MODEL HAS_AVX2"
program=$1 model=$2 avx2=$3
command -v qemu-x86_64 >/dev/null ||
    fail "qemu-x86_64 is missing: install Debian's qemu-user (bash scripts/setup.sh installs it)"

status=0
out=$(FOURFALL_PROCESSOR_HAS_AVX2=$avx2 qemu-x86_64 -cpu "$model" "$program" \
    --gtest_filter='LaneChoice.*' 2>&1) || status=$?
printf '%s\n' "$out"
[ "$status" -eq 0 ] || fail "the lane choice on an emulated $model ended with status $status"
# A filter that matches nothing passes too.
grep -q '^\[  PASSED  \] 1 test' <<<"$out" || fail "no lane choice test ran on the emulated $model"
echo "PASS: an emulated $model (AVX2: $avx2) gets the loops it can run"
