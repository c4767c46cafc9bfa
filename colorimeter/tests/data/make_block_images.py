#!/usr/bin/env python3
"""Writes the reference byte images of a block's header (688 bytes) and
EEPROM structure (172 bytes) with Python's struct module, little-endian, at
the documented offsets.  Every element of a field holds a value derived from
its offset and index: integers offset * 3 + index (masked to the width),
floats and doubles offset + index / 4.  Run it in this folder."""
import struct

HEADER = [  # offset, struct code, element count
    (0, "i", 1), (4, "i", 1), (8, "i", 1), (12, "h", 1), (16, "I", 3), (28, "I", 3), (40, "I", 3),
    (52, "I", 3), (64, "I", 1), (68, "h", 1), (72, "d", 1), (80, "d", 3), (104, "d", 3), (128, "d", 3),
    (152, "H", 1), (154, "H", 1), (156, "h", 1), (158, "h", 1), (160, "d", 1), (168, "d", 1),
    (176, "I", 3), (192, "d", 3), (216, "d", 9), (288, "d", 9), (360, "d", 9), (432, "i", 1),
    (440, "d", 1), (448, "d", 3), (472, "i", 1), (480, "d", 3), (504, "B", 1), (508, "I", 3),
    (520, "h", 1), (522, "h", 1), (528, "d", 1), (536, "B", 3), (539, "B", 3), (542, "B", 3),
    (546, "H", 3), (576, "h", 1), (578, "h", 1), (586, "H", 3), (592, "d", 8), (656, "B", 3),
    (659, "B", 1), (660, "i", 1), (664, "d", 3),
]
EEPROM = [  # offsets from the block's start
    (688, "H", 1), (692, "I", 1), (696, "f", 9), (732, "H", 1), (734, "H", 1), (736, "H", 3),
    (744, "I", 1), (748, "f", 9), (784, "I", 1), (788, "f", 1), (792, "I", 1), (796, "B", 1),
    (800, "f", 3), (812, "B", 1), (813, "B", 4), (817, "B", 1), (818, "H", 1), (820, "f", 3),
    (836, "I", 3), (848, "f", 3),
]
MASK = {"b": 0x7F, "B": 0xFF, "h": 0x7FFF, "H": 0xFFFF, "i": 0x7FFFFFFF, "I": 0xFFFFFFFF}


def image(fields, size, base):
    data = bytearray(size)
    for offset, code, count in fields:
        width = struct.calcsize("<" + code)
        for index in range(count):
            if code in "fd":
                value = offset + index / 4
            else:
                value = (offset * 3 + index) & MASK[code]
            struct.pack_into("<" + code, data, offset - base + index * width, value)
    return bytes(data)


with open("cal_header.bin", "wb") as f:
    f.write(image(HEADER, 688, 0))
with open("eeprom_structure.bin", "wb") as f:
    f.write(image(EEPROM, 172, 688))
