#!/usr/bin/env python3
"""tests/e2e/craft_picture.py: writes the bad files of the bad-file tests.

    craft_picture.py huge-png OUT          a PNG of 71 bytes claiming 1 x 536870911 pixels
    craft_picture.py huge-jpeg IN OUT      the JPEG IN with its frame header claiming 23170 x 23170
"""
import struct
import sys
import zlib


def chunk(kind, data):
    return (struct.pack(">I", len(data)) + kind + data +
            struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))


def huge_png(out):
    header = struct.pack(">IIBBBBB", 1, 536870911, 8, 2, 0, 0, 0)
    pixels = zlib.compress(b"\0\0\0\0")
    data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", pixels) +
            chunk(b"IEND", b""))
    with open(out, "wb") as f:
        f.write(data)


def huge_jpeg(source, out):
    with open(source, "rb") as f:
        data = bytearray(f.read())
    at = 2
    while at + 4 <= len(data):
        if data[at] != 0xFF:
            raise SystemExit("craft_picture: no frame header in " + source)
        marker = data[at + 1]
        length = struct.unpack(">H", data[at + 2:at + 4])[0]
        if marker in (0xC0, 0xC1, 0xC2):
            struct.pack_into(">HH", data, at + 5, 23170, 23170)
            with open(out, "wb") as f:
                f.write(data)
            return
        at += 2 + length
    raise SystemExit("craft_picture: no frame header in " + source)


if __name__ == "__main__":
    if sys.argv[1:2] == ["huge-png"] and len(sys.argv) == 3:
        huge_png(sys.argv[2])
    elif sys.argv[1:2] == ["huge-jpeg"] and len(sys.argv) == 4:
        huge_jpeg(sys.argv[2], sys.argv[3])
    else:
        raise SystemExit(__doc__)
