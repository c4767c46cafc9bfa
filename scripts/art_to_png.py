#!/usr/bin/env python3
"""Turns a picture drawn in text into an RGBA PNG file.

  art_to_png.py ART.txt OUT.png

Each line of the text is one row; '#' is black, 'o' white, 'b' blue and any
other character transparent.  Lines starting with ';' are comments."""
import struct
import sys
import zlib

COLOURS = {'#': (0, 0, 0, 255), 'o': (255, 255, 255, 255), 'b': (40, 120, 200, 255)}


def chunk(kind, data):
    body = kind + data
    return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xFFFFFFFF)


def main(source, target):
    rows = [line.rstrip('\n') for line in open(source) if not line.startswith(';')]
    width = max(len(row) for row in rows)
    raw = b''
    for row in rows:
        raw += b'\0' + b''.join(bytes(COLOURS.get(c, (0, 0, 0, 0))) for c in row.ljust(width))
    header = struct.pack('>IIBBBBB', width, len(rows), 8, 6, 0, 0, 0)
    with open(target, 'wb') as out:
        out.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(raw)) +
                  chunk(b'IEND', b''))


if __name__ == '__main__':
    main(sys.argv[1], sys.argv[2])
