#!/usr/bin/env python3
"""Writes the toolbar and menu icons: 16 x 16 pictures, each a framed tile of
its own colour with a mark, and the resource list that bundles them."""
import struct, zlib, hashlib, os

NAMES = """fileopen imageToClip imageToClipRubberband exit cloud clip surface lines points
outline hiddenline mesh legend vectors verifyplot distMeasurementAdd distMeasurementDelete
fringes eigen animation dynamicplot historyplot materialplot animcontrol commandwindow about
zoom zoomout zoomin squareup iso xysquared setrotpoint autorotpoint showrotpoint rotateup
rotatedown rotateright rotateleft rotatecw rotateccw projection""".split()

def png(pixels, size=16):
    raw = b"".join(b"\x00" + bytes(sum(pixels[y * size:(y + 1) * size], ())) for y in range(size))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))

def icon(name):
    h = hashlib.md5(name.encode()).digest()
    fill = (64 + h[0] % 160, 64 + h[1] % 160, 64 + h[2] % 160, 255)
    mark = h[3] % 4
    px = []
    for y in range(16):
        for x in range(16):
            if x in (1, 14) or y in (1, 14):
                c = (40, 40, 40, 255)
            elif x == 0 or y == 0 or x == 15 or y == 15:
                c = (0, 0, 0, 0)
            else:
                on = [x == y or x == 15 - y, 6 <= x <= 9, 6 <= y <= 9, 5 <= x <= 10 and 5 <= y <= 10][mark]
                c = (255, 255, 255, 255) if on else fill
            px.append(c)
    return png(px)

here = os.path.dirname(os.path.abspath(__file__))
for n in NAMES:
    with open(os.path.join(here, n + ".png"), "wb") as f:
        f.write(icon(n))
with open(os.path.join(here, "vorn.qrc"), "w") as f:
    f.write("<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/\">\n")
    for n in NAMES:
        f.write("  <file>%s.png</file>\n" % n)
    f.write("</qresource>\n</RCC>\n")
