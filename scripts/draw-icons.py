#!/usr/bin/env python3
"""Draws the project's own icon (a white "V" check mark on a dark-blue rounded
square) and writes icons/32x32.png, 128x128.png, 128x128@2x.png and icon.ico.

The .ico holds six PNG-stored 32-bit images of 32, 16, 24, 48, 64 and 256 px,
in that order. Only the Python standard library is used."""
import struct
import sys
import zlib
from pathlib import Path

BLUE = (0x0E, 0x2A, 0x5F)
WHITE = (0xFF, 0xFF, 0xFF)
SAMPLES = 4  # supersampling per axis


def inside_rounded_square(u, v, radius=0.22):
    # u, v in [0, 1]
    cx = min(max(u, radius), 1 - radius)
    cy = min(max(v, radius), 1 - radius)
    return (u - cx) ** 2 + (v - cy) ** 2 <= radius ** 2


def distance_to_segment(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    qx, qy = ax + t * dx, ay + t * dy
    return ((px - qx) ** 2 + (py - qy) ** 2) ** 0.5


def on_mark(u, v):
    # A "V" made of two strokes meeting low in the middle.
    width = 0.075
    left = distance_to_segment(u, v, 0.28, 0.30, 0.5, 0.72)
    right = distance_to_segment(u, v, 0.5, 0.72, 0.72, 0.30)
    return min(left, right) <= width


def render(size):
    rows = []
    for y in range(size):
        row = bytearray()
        for x in range(size):
            cover = mark = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    u = (x + (sx + 0.5) / SAMPLES) / size
                    v = (y + (sy + 0.5) / SAMPLES) / size
                    if inside_rounded_square(u, v):
                        cover += 1
                        if on_mark(u, v):
                            mark += 1
            n = SAMPLES * SAMPLES
            if cover == 0:
                row += bytes((0, 0, 0, 0))
                continue
            f = mark / cover
            rgb = [round(BLUE[i] * (1 - f) + WHITE[i] * f) for i in range(3)]
            row += bytes(rgb + [round(255 * cover / n)])
        rows.append(bytes(row))
    return rows


def png(size):
    rows = render(size)
    raw = b"".join(b"\x00" + r for r in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def ico(sizes):
    images = [png(s) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for s, data in zip(sizes, images):
        dim = 0 if s == 256 else s
        out += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(images)


def main():
    root = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "icons")
    root.mkdir(parents=True, exist_ok=True)
    (root / "32x32.png").write_bytes(png(32))
    (root / "128x128.png").write_bytes(png(128))
    (root / "128x128@2x.png").write_bytes(png(256))
    (root / "icon.ico").write_bytes(ico([32, 16, 24, 48, 64, 256]))


if __name__ == "__main__":
    main()
