#!/usr/bin/env python3
"""Writes drawing.wmf (a metafile as RTF documents carry it, without the
placeable header) and drawingPlaceable.wmf (the same with one, for wmf2gd).
The reference drawingReference.ppm was made once with:
    wmf2gd --maxwidth=192 --maxheight=144 --maxsize -o ref.png drawingPlaceable.wmf
    convert ref.png -depth 8 ppm:drawingReference.ppm
"""
import struct

records = []

def rec(function, *words, raw=b""):
    body = b"".join(struct.pack("<h", w) if w < 0x8000 else struct.pack("<H", w) for w in words) + raw
    if len(body) % 2:
        body += b"\0"
    records.append(struct.pack("<IH", 3 + len(body) // 2, function) + body)

def colorref(r, g, b):
    return (r | (g << 8), b)

rec(0x0103, 8)                      # anisotropic
rec(0x020B, 0, 0)                   # window origin (y, x)
rec(0x020C, 1440, 1920)             # window extent (y, x)
# object 0: blue solid brush, object 1: black pen 20 wide, object 2: null brush, object 3: font
rec(0x02FC, 0, *colorref(0, 0, 255), 0)
rec(0x02FA, 0, 20, 0, *colorref(0, 0, 0))
rec(0x02FC, 1, *colorref(255, 0, 0), 0)
face = b"DejaVu Sans".ljust(32, b"\0")
rec(0x02FB, -240, 0, 0, 0, 400, raw=bytes([0, 0, 0, 0, 0, 0, 0, 0x22]) + face)
# object 4: a hairline pen for a frame on the window's edges, so that renderers
# that fit the drawing's own extent into the picture agree with the window
rec(0x02FA, 0, 1, 0, *colorref(0, 0, 0))
rec(0x012D, 2)
rec(0x012D, 4)
rec(0x041B, 1439, 1919, 0, 0)                             # rectangle (bottom, right, top, left)
rec(0x012D, 0)
rec(0x012D, 1)
rec(0x0324, 3, 100, 1300, 700, 100, 1300, 1300)          # polygon: a triangle
rec(0x012D, 2)
rec(0x0418, 1300, 1800, 200, 1100)                        # ellipse, outlined only
rec(0x012D, 3)
rec(0x0209, *colorref(0, 128, 0))                         # text colour
rec(0x012E, 24)                                           # baseline alignment
text = b"Folivo"
rec(0x0521, len(text), raw=text + struct.pack("<hh", 1380, 200))
# a 4 x 4 24-bit bitmap, green above cyan (rows bottom-up), stretched over
# 400 x 400 units at (1450, 1000)
rows = b""
for y in range(4):
    rows += (bytes([255, 255, 0]) if y < 2 else bytes([0, 200, 0])) * 4
dib = struct.pack("<IiiHHIIiiII", 40, 4, 4, 1, 24, 0, len(rows), 0, 0, 0, 0) + rows
rec(0x0F43, 0x0020, 0x00CC, 0, 4, 4, 0, 0, 400, 400, 1000, 1450, raw=dib)
rec(0x0000)

body = b"".join(records)
largest = max(len(r) for r in records) // 2
header = struct.pack("<HHHIHIH", 1, 9, 0x0300, (18 + len(body)) // 2, 5, largest, 0)
wmf = header + body
open("drawing.wmf", "wb").write(wmf)

words = struct.unpack("<10H", struct.pack("<IhhhhhHI", 0x9AC6CDD7, 0, 0, 0, 1920, 1440, 1440, 0))
checksum = 0
for w in words:
    checksum ^= w
placeable = struct.pack("<IhhhhhHIH", 0x9AC6CDD7, 0, 0, 0, 1920, 1440, 1440, 0, checksum)
open("drawingPlaceable.wmf", "wb").write(placeable + wmf)
