#!/usr/bin/env python3
"""tests/e2e/craft_picture.py: writes the bad files of the bad-file tests.

    craft_picture.py huge-png OUT          a PNG of 71 bytes claiming 1 x 536870911 pixels
    craft_picture.py huge-jpeg IN OUT      the JPEG IN with its frame header claiming 23170 x 23170
    craft_picture.py jpeg-pixels-at IN     prints the offset of the first byte of IN's pixels: the
                                           byte after the header of its first scan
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


def jpeg_segment(data, markers, source):
    """The offset and length of the first header segment with one of the markers."""
    at = 2
    while at + 4 <= len(data):
        if data[at] != 0xFF:
            break
        marker = data[at + 1]
        length = struct.unpack(">H", data[at + 2:at + 4])[0]
        if marker in markers:
            return at, length
        at += 2 + length
    raise SystemExit("craft_picture: no marker %s in %s" % ([hex(m) for m in markers], source))


def huge_jpeg(source, out):
    with open(source, "rb") as f:
        data = bytearray(f.read())
    at, _ = jpeg_segment(data, (0xC0, 0xC1, 0xC2), source)
    struct.pack_into(">HH", data, at + 5, 23170, 23170)
    with open(out, "wb") as f:
        f.write(data)


def jpeg_pixels_at(source):
    with open(source, "rb") as f:
        data = f.read()
    at, length = jpeg_segment(data, (0xDA,), source)
    print(at + 2 + length)


if __name__ == "__main__":
    if sys.argv[1:2] == ["huge-png"] and len(sys.argv) == 3:
        huge_png(sys.argv[2])
    elif sys.argv[1:2] == ["huge-jpeg"] and len(sys.argv) == 4:
        huge_jpeg(sys.argv[2], sys.argv[3])
    elif sys.argv[1:2] == ["jpeg-pixels-at"] and len(sys.argv) == 3:
        jpeg_pixels_at(sys.argv[2])
    else:
        raise SystemExit(__doc__)
