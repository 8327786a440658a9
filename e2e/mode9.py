# SPDX-License-Identifier: MIT
"""Mode 9 frame buffers and clip image files (.GRA), read in Python.

A frame-buffer file is the 32 KB at B800:0000: line Y in bank Y mod 4 at
2000h * (Y mod 4) + 160 * (Y div 4), two pixels a byte, the left (even X) in
the high nibble. A .GRA is a 4-byte header (width in bits = 4 x pixels, rows;
16-bit little-endian) and the rows, (width + 1) div 2 bytes each, left pixel
in the high nibble; an odd width leaves a padding nibble at the end of a row.
"""

import struct

import cheader

# the geometry, from its one definition
WIDTH, HEIGHT, LINEBYTES, BANKS, BANKSIZE, FB_BYTES = cheader.values(
    "platform/mode9.h", "WIDTH", "HEIGHT", "LINEBYTES", "BANKS", "BANKSIZE", "FBSIZE")

# The 16 colours as DOSBox shows them (00/55/AA/FF components, brown AA5500).
PALETTE = [
    (0x00, 0x00, 0x00), (0x00, 0x00, 0xAA), (0x00, 0xAA, 0x00), (0x00, 0xAA, 0xAA),
    (0xAA, 0x00, 0x00), (0xAA, 0x00, 0xAA), (0xAA, 0x55, 0x00), (0xAA, 0xAA, 0xAA),
    (0x55, 0x55, 0x55), (0x55, 0x55, 0xFF), (0x55, 0xFF, 0x55), (0x55, 0xFF, 0xFF),
    (0xFF, 0x55, 0x55), (0xFF, 0x55, 0xFF), (0xFF, 0xFF, 0x55), (0xFF, 0xFF, 0xFF),
]


def fb_offset(x, y):
    return BANKSIZE * (y % BANKS) + LINEBYTES * (y // BANKS) + x // 2


def fb_pixel(fb, x, y):
    b = fb[fb_offset(x, y)]
    return b & 15 if x & 1 else b >> 4


def read_fb(path):
    data = open(path, "rb").read()
    if len(data) != FB_BYTES:
        raise ValueError("%s: %d bytes, a frame buffer has %d" % (path, len(data), FB_BYTES))
    return data


def gra_size(width, height):
    return 4 + height * ((width + 1) // 2)


def gra_header(data):
    """(width in pixels, rows) of a picture; the width in bits must be a multiple of 4."""
    bits, rows = struct.unpack_from("<HH", data, 0)
    if bits % 4:
        raise ValueError("width %d bits is not a whole number of pixels" % bits)
    return bits // 4, rows


def gra_pixel(data, x, y):
    """Pixel x, y of a picture; x = width gives the padding nibble of an odd width."""
    w, _ = gra_header(data)
    b = data[4 + y * ((w + 1) // 2) + x // 2]
    return b & 15 if x & 1 else b >> 4


def make_gra(width, height, pixel, padding=0):
    """A picture whose pixel (x, y) is pixel(x, y)."""
    out = bytearray(struct.pack("<HH", 4 * width, height))
    for y in range(height):
        for x in range(0, width, 2):
            right = pixel(x + 1, y) if x + 1 < width else padding
            out.append((pixel(x, y) << 4) | right)
    return bytes(out)
