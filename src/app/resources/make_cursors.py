#!/usr/bin/env python3
"""Writes the view's mouse cursors (32 x 32, a dark outlined mark on a
transparent ground, the hot spot marked by the mark's centre or tip) and the
six navigation-cube face pictures (64 x 64, a tile of the axis colour with
a lighter frame)."""
import struct, zlib, os

def png(pixels, w, h):
    raw = b"".join(b"\x00" + bytes(sum(pixels[y * w:(y + 1) * w], ())) for y in range(h))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))

def cursor(hx, hy, shape):
    px = []
    for y in range(32):
        for x in range(32):
            inside = shape(x - hx, y - hy)
            px.append((20, 20, 20, 255) if inside == 2 else (250, 250, 250, 255) if inside == 1 else (0, 0, 0, 0))
    return png(px, 32, 32)

def cross(dx, dy):
    if abs(dx) <= 1 and abs(dy) <= 9 or abs(dy) <= 1 and abs(dx) <= 9: return 2
    if abs(dx) <= 2 and abs(dy) <= 10 or abs(dy) <= 2 and abs(dx) <= 10: return 1
    return 0

def ring(dx, dy):
    d = (dx * dx + dy * dy) ** 0.5
    return 2 if 6 <= d <= 8 else 1 if 5 <= d <= 9 else 0

def box(dx, dy):
    if 0 <= dx <= 14 and 0 <= dy <= 10 and (dx in (0, 14) or dy in (0, 10)): return 2
    return 1 if -1 <= dx <= 15 and -1 <= dy <= 11 and (dx in (-1, 1, 13, 15) or dy in (-1, 1, 9, 11)) else 0

def tip(dx, dy):
    if 0 <= dx <= 10 and 0 <= dy <= 10 and abs(dx - dy) <= 1: return 2
    return 1 if 0 <= dx <= 11 and 0 <= dy <= 11 and abs(dx - dy) <= 2 else 0

def dot(dx, dy):
    d = (dx * dx + dy * dy) ** 0.5
    return 2 if d <= 3 or 7 <= d <= 8 else 1 if d <= 4 or 6 <= d <= 9 else 0

CURSORS = {
    "cur_pan.png": (16, 16, cross), "cur_zoom.png": (16, 16, box), "cur_rotate.png": (16, 16, ring),
    "cur_rubzoom.png": (2, 6, box), "cur_clip.png": (3, 4, tip), "cur_pick.png": (16, 17, dot),
    "cur_pickMeasurement1.png": (10, 10, dot), "cur_pickMeasurement2.png": (10, 10, ring),
}
FACES = {"navcube_posx.png": (200, 60, 60), "navcube_negx.png": (120, 30, 30), "navcube_posy.png": (60, 180, 60),
         "navcube_negy.png": (30, 110, 30), "navcube_posz.png": (60, 90, 210), "navcube_negz.png": (30, 50, 130)}

here = os.path.dirname(os.path.abspath(__file__))
for name, (hx, hy, shape) in CURSORS.items():
    open(os.path.join(here, "Cursors", name), "wb").write(cursor(hx, hy, shape))
for name, (r, g, b) in FACES.items():
    px = [(min(r + 60, 255), min(g + 60, 255), min(b + 60, 255), 255) if x < 4 or y < 4 or x > 59 or y > 59
          else (r, g, b, 255) for y in range(64) for x in range(64)]
    open(os.path.join(here, "NavCube", name), "wb").write(png(px, 64, 64))
