#!/usr/bin/env python3
"""tests/e2e/sound_segments.py: the sounds in what SDL's disk audio driver wrote (16-bit stereo).

    sound_segments.py FILE RATE [FROM_BYTE]

Prints one line per sound heard after FROM_BYTE: its start and end in milliseconds from the
file's beginning and its peak level, "START END PEAK". A sound is a run of samples above a small
level with no gap of 30 ms or more in it.
"""
import array
import sys


def main():
    path, rate = sys.argv[1], int(sys.argv[2])
    start_byte = int(sys.argv[3]) if len(sys.argv) > 3 else 0
    samples = array.array("h")
    with open(path, "rb") as f:
        data = f.read()
    samples.frombytes(data[: len(data) // 4 * 4])
    if sys.byteorder != "little":
        samples.byteswap()
    # Blocks of one millisecond: the peak of either channel in each.
    block = rate // 1000
    first = start_byte // 4 // block
    peaks = []
    for b in range(first, len(samples) // 2 // block):
        chunk = samples[2 * b * block : 2 * (b + 1) * block]
        peaks.append(max(abs(s) for s in chunk))
    level, gap = 100, 30
    current = None
    for i, peak in enumerate(peaks):
        ms = first + i
        if peak > level:
            if current and ms - current[1] < gap:
                current[1] = ms + 1
                current[2] = max(current[2], peak)
            else:
                if current:
                    print(*current)
                current = [ms, ms + 1, peak]
    if current:
        print(*current)


if __name__ == "__main__":
    main()
