#!/usr/bin/env bash
# Measures the program's start-up: wall-clock milliseconds from its execve to its first presented
# frame, the first MIT-SHM PutImage request it sends to the X server (opcode of the extension,
# minor 3, length 10). The program runs under Xvfb and strace (only execve and writev are traced,
# through seccomp, so the rest of the start-up runs untraced); both run at real-time priority so
# that other work on a shared machine does not stretch the figure (when run as root). Usage:
#   bash scripts/startup_time.sh [PROGRAM [RUNS]]    (default build-release/bin/fourfall, 5)
set -euo pipefail
cd "$(dirname "$0")/.."

program=${1:-build-release/bin/fourfall}
runs=${2:-5}
bash scripts/install_packages.sh strace xvfb python3

# Real-time priority needs root; without it the runs go at normal priority.
rt=(chrt -f 50)
"${rt[@]}" true 2>/dev/null || rt=()

work=$(mktemp -d)
exec 3> "$work/display"
"${rt[@]}" Xvfb -displayfd 3 -screen 0 1280x800x24 -r -nolisten tcp 2> "$work/xvfb.log" &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
DISPLAY=":$(head -n1 "$work/display")"
export DISPLAY

for _ in $(seq "$runs"); do
    timeout 2 "${rt[@]}" strace --seccomp-bpf -f -ttt -e trace=execve,writev -o "$work/trace" \
        "$program" > /dev/null 2>&1 || true
    python3 - "$work/trace" <<'EOF'
import re, sys
lines = open(sys.argv[1]).read().splitlines()
start = float(lines[0].split()[1])
for line in lines:
    if re.search(r'iov_base="\\2[0-7][0-7]\\3\\n\\0', line):
        print("%.1f ms" % ((float(line.split()[1]) - start) * 1000))
        break
else:
    print("no frame was presented")
EOF
done
