#!/usr/bin/env python3
"""tests/e2e/sound_segments.py: the sounds in what SDL's disk audio driver wrote (16-bit stereo).

    sound_segments.py FILE RATE [FROM_BYTE]
    sound_segments.py --wait-sound SECONDS FILE RATE FROM_BYTE
    sound_segments.py --wait-quiet SECONDS FILE RATE FROM_BYTE

Prints one line per sound heard after FROM_BYTE: its start and end in milliseconds from the
file's beginning and its peak level, "START END PEAK". A sound is a run of samples above a small
level with no gap of 30 ms or more in it, so a sound that 30 ms of quiet follow is over.

The driver goes on writing while the file is read, so the two waits judge each reading of the
file by itself, never by a size taken at another moment. --wait-sound waits until the first sound
after FROM_BYTE is over and prints it alone; --wait-quiet waits until every sound after FROM_BYTE
is over. Either fails with status 1 when SECONDS pass first.
"""
import array
import sys
import time

LEVEL = 100
GAP = 30


def segments(path, rate, start_byte):
    """The sounds after start_byte as [start, end, peak] in ms, and where the data read ends."""
    samples = array.array("h")
    with open(path, "rb") as f:
        data = f.read()
    samples.frombytes(data[: len(data) // 4 * 4])
    if sys.byteorder != "little":
        samples.byteswap()
    # Blocks of one millisecond: the peak of either channel in each.
    block = rate // 1000
    first = start_byte // 4 // block
    blocks = len(samples) // 2 // block
    found = []
    current = None
    for ms in range(first, blocks):
        peak = max(abs(s) for s in samples[2 * ms * block : 2 * (ms + 1) * block])
        if peak <= LEVEL:
            continue
        if current and ms - current[1] < GAP:
            current[1] = ms + 1
            current[2] = max(current[2], peak)
        else:
            current = [ms, ms + 1, peak]
            found.append(current)
    return found, blocks


def wait(seconds, path, rate, start_byte, done):
    """Reads the file until done(sounds, end) gives a result; None when seconds pass first."""
    deadline = time.monotonic() + seconds
    while True:
        result = done(*segments(path, rate, start_byte))
        if result is not None or time.monotonic() >= deadline:
            return result
        time.sleep(0.05)


def first_over(found, end):
    """The first sound alone, once it is over."""
    return found[:1] if found and found[0][1] + GAP <= end else None


def all_over(found, end):
    """Nothing to print, once every sound is over."""
    return [] if not found or found[-1][1] + GAP <= end else None


def main():
    args = sys.argv[1:]
    waits = {"--wait-sound": first_over, "--wait-quiet": all_over}
    if args and args[0] in waits:
        seconds, path, rate, start_byte = float(args[1]), args[2], int(args[3]), int(args[4])
        result = wait(seconds, path, rate, start_byte, waits[args[0]])
        if result is None:
            sys.exit(1)
    else:
        start_byte = int(args[2]) if len(args) > 2 else 0
        result, _ = segments(args[0], int(args[1]), start_byte)
    for sound in result:
        print(*sound)


if __name__ == "__main__":
    main()
