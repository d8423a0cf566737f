#!/usr/bin/env python3
# tools/pcf_to_glyphs.py: one-off converter from an X11 PCF bitmap font to assets/font/glyphs.txt.
#
# It was run once to make the committed glyphs.txt from the public-domain misc-fixed face in
# Debian's xfonts-base:
#
#   python3 tools/pcf_to_glyphs.py /usr/share/fonts/X11/misc/7x14-ISO8859-1.pcf.gz \
#       > assets/font/glyphs.txt
#
# The build never runs it: glyphs.txt is the source of truth from then on and may be edited by
# hand. Each glyph of the game's font has 8 columns and 14 rows of ink area (rows 1 to 14 of
# its 20 by 25 grid); a 7x14 face fills that area with the font's own cell, row 0 of the face
# at glyph row 1. Codes the face leaves without a shape (and which must show ink) get a
# small hollow box, so that an unexpected byte in a text is still visible.

import gzip
import sys

PCF_METRICS = 1 << 2
PCF_BITMAPS = 1 << 3
PCF_BDF_ENCODINGS = 1 << 5
PCF_BDF_ACCELERATORS = 1 << 8
PCF_ACCELERATORS = 1 << 1

COLUMNS = 8
ROWS = 14

# Shown for a code that must have ink but has no shape in the face.
BOX = ["........"] * 3 + ["#####..."] + ["#...#..."] * 5 + ["#####..."] + ["........"] * 4


class Reader:
    """Reads integers from one PCF table in the byte order its format word names."""

    def __init__(self, data, offset):
        self.data = data
        self.pos = offset
        self.format = int.from_bytes(data[offset : offset + 4], "little")
        self.pos += 4
        self.order = "big" if self.format & 4 else "little"

    def int(self, size, signed=True):
        value = int.from_bytes(self.data[self.pos : self.pos + size], self.order, signed=signed)
        self.pos += size
        return value


def read_tables(data):
    if data[:4] != b"\x01fcp":
        sys.exit("not a PCF font")
    count = int.from_bytes(data[4:8], "little")
    tables = {}
    for k in range(count):
        entry = data[8 + 16 * k : 24 + 16 * k]
        kind, _fmt, _size, offset = (int.from_bytes(entry[i : i + 4], "little") for i in range(0, 16, 4))
        tables[kind] = offset
    return tables


def read_metrics(data, offset):
    r = Reader(data, offset)
    metrics = []
    if r.format & 0x100:  # compressed: five unsigned bytes biased by 0x80
        for _ in range(r.int(2)):
            lsb, rsb, _w, asc, desc = (r.int(1, signed=False) - 0x80 for _ in range(5))
            metrics.append((lsb, rsb, asc, desc))
    else:
        for _ in range(r.int(4)):
            lsb, rsb, _w, asc, desc, _attr = (r.int(2) for _ in range(6))
            metrics.append((lsb, rsb, asc, desc))
    return metrics


def read_bitmaps(data, offset, metrics):
    r = Reader(data, offset)
    pad = 1 << (r.format & 3)
    msb_bits = bool(r.format & 8)
    count = r.int(4)
    offsets = [r.int(4) for _ in range(count)]
    r.pos += 16  # four bitmap-size totals, one per padding
    base = r.pos
    glyphs = []
    for g in range(count):
        lsb, rsb, asc, desc = metrics[g]
        width = rsb - lsb
        stride = ((width + 7) // 8 + pad - 1) // pad * pad
        rows = []
        for y in range(asc + desc):
            row = data[base + offsets[g] + y * stride : base + offsets[g] + (y + 1) * stride]
            bits = []
            for x in range(width):
                byte = row[x // 8]
                bit = (byte >> (7 - x % 8)) & 1 if msb_bits else (byte >> (x % 8)) & 1
                bits.append(bit)
            rows.append(bits)
        glyphs.append(rows)
    return glyphs


def read_encodings(data, offset):
    r = Reader(data, offset)
    min2, max2, min1, max1, _default = (r.int(2) for _ in range(5))
    index = {}
    for b1 in range(min1, max1 + 1):
        for b2 in range(min2, max2 + 1):
            g = r.int(2, signed=False)
            if g != 0xFFFF:
                index[(b1 << 8) | b2] = g
    return index


def read_ascent(data, offset):
    r = Reader(data, offset)
    r.pos += 8  # eight one-byte flags
    return r.int(4)


def shape(code, glyph, metric, ascent):
    """The glyph as ROWS strings of COLUMNS characters, '#' ink, '.' background."""
    lsb, _rsb, asc, _desc = metric
    cells = [["."] * COLUMNS for _ in range(ROWS)]
    for y, bits in enumerate(glyph):
        for x, bit in enumerate(bits):
            if not bit:
                continue
            row, col = ascent - asc + y, lsb + x
            if not (0 <= row < ROWS and 0 <= col < COLUMNS):
                sys.exit(f"code {code}: ink outside the {COLUMNS}x{ROWS} area")
            cells[row][col] = "#"
    return ["".join(r) for r in cells]


def label(code):
    if 33 <= code <= 126:
        return repr(chr(code))
    names = {0: "NUL", 32: "space", 127: "DEL"}
    return names.get(code, f"control {code}")


def main():
    path = sys.argv[1]
    data = gzip.open(path).read() if path.endswith(".gz") else open(path, "rb").read()
    tables = read_tables(data)
    metrics = read_metrics(data, tables[PCF_METRICS])
    glyphs = read_bitmaps(data, tables[PCF_BITMAPS], metrics)
    index = read_encodings(data, tables[PCF_BDF_ENCODINGS])
    accel = tables.get(PCF_BDF_ACCELERATORS, tables.get(PCF_ACCELERATORS))
    ascent = read_ascent(data, accel)

    print("# fourfall's bitmap font: the source of the font data compiled into the program.")
    print("#")
    print("# Converted once by tools/pcf_to_glyphs.py from the misc-fixed 7x14 face of the X11")
    print(f"# fonts ({path.rsplit('/', 1)[-1]}, Debian package xfonts-base), whose licence")
    print('# reads "Public domain font.  Share and enjoy."  Edit this file by hand from now on.')
    print("#")
    print(f"# Each glyph: a line 'code N' (0 to 127), then {ROWS} rows of {COLUMNS} cells, '#' ink and")
    print(f"# '.' background. They are rows 1 to {ROWS} and columns 0 to {COLUMNS - 1} of the glyph's")
    print("# 20 by 25 grid; every other cell is background. Codes 0, 32 (space) and 127 have no ink.")
    print("# Control codes without a shape of their own show a small hollow box.")
    for code in range(128):
        if code in (0, 32, 127):
            rows = ["." * COLUMNS] * ROWS
        elif code in index:
            g = index[code]
            rows = shape(code, glyphs[g], metrics[g], ascent)
            if all(set(r) == {"."} for r in rows):
                rows = BOX
        else:
            rows = BOX
        print()
        print(f"code {code}  # {label(code)}")
        for r in rows:
            print(r)


if __name__ == "__main__":
    main()
