#!/usr/bin/env bash
# Measures where the program's start-up goes, step by step: perf's uprobes on the functions of
# start-up (and on libXext's XShmPutImage, the first presented frame) timestamp each step of each
# run under Xvfb, from the program's execve; prints the median of the runs for every step, with
# the runs' own figures. Needs root (uprobes); the program and Xvfb run at real-time priority, as
# in scripts/startup_time.sh. Each thread the program starts costs some 3 ms more under perf than
# without (perf follows it), so the figures run a few ms above startup_time.sh's. Usage:
#   bash scripts/startup_steps.sh [PROGRAM [RUNS]]    (default build-release/bin/fourfall, 8)
set -euo pipefail
cd "$(dirname "$0")/.."

program=$(realpath "${1:-build-release/bin/fourfall}")
runs=${2:-8}
bash scripts/install_packages.sh linux-perf binutils xvfb python3
xext=$(realpath /usr/lib/x86_64-linux-gnu/libXext.so.6)

# A probe named name on the function whose mangled name is symbol, at its entry or (with the
# third argument %return) its return; a function the program lacks is left out.
probe() {
    local address
    address=$(nm "$program" | awk -v s="$2" '$3 == s && ($2 == "T" || $2 == "t") { print $1 }')
    if [ -n "$address" ]; then perf probe -q -x "$program" -a "$1=0x$address${3:-}"; fi
}
perf probe -q -d 'probe_fourfall:*' 2>/dev/null || true
perf probe -q -d 'probe_libXext:*' 2>/dev/null || true
probe main main
probe init _ZN3kiv6system11init_systemEv
probe init_done _ZN3kiv6system11init_systemEv %return
probe window _ZN3kiv6system13create_windowEii
probe window_done _ZN3kiv6system13create_windowEii %return
probe sound _ZN8fourfall10startSoundEb
probe sound_done _ZN8fourfall10startSoundEb %return
probe assets _ZN8fourfall10loadAssetsERNS_6AssetsE
probe assets_done _ZN8fourfall10loadAssetsERNS_6AssetsE %return
probe pass _ZN8fourfall8loopPassERN3kiv5video7SurfaceEPb
probe present _ZN3kiv6system12copy_surfaceERNS_5video7SurfaceE
perf probe -q -x "$xext" -a XShmPutImage

work=$(mktemp -d)
exec 3> "$work/display"
rt=(chrt -f 50)
"${rt[@]}" Xvfb -displayfd 3 -screen 0 1280x800x24 -r -nolisten tcp 2> "$work/xvfb.log" &
xvfb=$!
cleanup() {
    kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
    perf probe -q -d 'probe_fourfall:*' 2>/dev/null || true
    perf probe -q -d 'probe_libXext:*' 2>/dev/null || true
}
trap cleanup EXIT
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
DISPLAY=":$(head -n1 "$work/display")"
export DISPLAY

for _ in $(seq "$runs"); do
    perf record -q -o "$work/run.data" -e 'probe_fourfall:*' -e 'probe_libXext:*' \
        -e sched:sched_process_exec -- timeout 1.5 "${rt[@]}" "$program" > /dev/null 2>&1 || true
    perf script -i "$work/run.data" -F time,event 2>/dev/null
done > "$work/events"

python3 - "$work/events" <<'EOF'
import statistics, sys
# Each run starts at its program's execve (the last exec before its first probe); a probe counts
# once a run, its first time.
runs = []
for line in open(sys.argv[1]):
    parts = line.split()
    if len(parts) < 2:
        continue
    time, event = float(parts[0].rstrip(":")), parts[1].rstrip(":").split(":")[-1]
    event = event.replace("__return", "")
    if event == "sched_process_exec":
        if not runs or len(runs[-1]) > 1:
            runs.append({})
        runs[-1]["exec"] = time
    elif runs and event not in runs[-1]:
        runs[-1][event] = time
# A step with two start probes begins at the later of them, one with two end probes ends at the
# earlier: sound and the pictures come in either order.
steps = [("execve to main", ["exec"], ["main"]),
         ("the media library's start (init_system)", ["init"], ["init_done"]),
         ("the window (create_window)", ["window"], ["window_done"]),
         ("the icon and the joysticks", ["window_done"], ["sound", "assets"]),
         ("sound (startSound)", ["sound"], ["sound_done"]),
         ("the pictures (loadAssets)", ["assets"], ["assets_done"]),
         ("the kept games, to the first pass", ["sound_done", "assets_done"], ["pass"]),
         ("the first frame drawn", ["pass"], ["present"]),
         ("the first frame presented", ["present"], ["XShmPutImage"]),
         ("execve to the first XShmPutImage", ["exec"], ["XShmPutImage"])]
for name, starts, stops in steps:
    ms = []
    for r in runs:
        if not all(k in r for k in starts + stops):
            continue
        begin = (max if len(starts) > 1 else min)(r[k] for k in starts)
        end = (min if len(stops) > 1 else max)(r[k] for k in stops)
        ms.append((end - begin) * 1000)
    if ms:
        print("%-40s %7.1f ms   (%s)" % (name, statistics.median(ms),
                                          " ".join("%.1f" % m for m in ms)))
EOF
