#!/usr/bin/env python3
"""Packs the game's icon (an 8-bit RGBA PNG) into a Windows .ico: the picture itself, and
box-filtered smaller sizes for the task bar, the title bar and Explorer, each as a 32-bit
bitmap with its alpha, which every version of Windows reads.

    make_icon.py icon.png monsterjagd.ico
"""

import struct
import sys
import zlib


def read_png(path):
    with open(path, "rb") as f:
        blob = f.read()
    if blob[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{path}: not a PNG")
    pos, chunks = 8, {}
    idat = b""
    while pos < len(blob):
        length, kind = struct.unpack(">I4s", blob[pos:pos + 8])
        data = blob[pos + 8:pos + 8 + length]
        if kind == b"IDAT":
            idat += data
        else:
            chunks.setdefault(kind, data)
        pos += 12 + length
    w, h, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", chunks[b"IHDR"])
    if depth != 8 or colour != 6 or interlace != 0:
        sys.exit(f"{path}: want 8-bit RGBA without interlacing")
    raw = zlib.decompress(idat)
    stride = w * 4
    rows, prev = [], bytearray(stride)
    for y in range(h):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - 4] if x >= 4 else 0
            b = prev[x]
            c = prev[x - 4] if x >= 4 else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return w, h, rows, blob


def shrink(w, h, rows, size):
    """Box filter to size x size, weighting colour by alpha so transparent pixels do not
    darken the edges."""
    out = []
    for ty in range(size):
        y0, y1 = ty * h // size, (ty + 1) * h // size
        line = bytearray()
        for tx in range(size):
            x0, x1 = tx * w // size, (tx + 1) * w // size
            acc = [0, 0, 0, 0]
            n = 0
            for y in range(y0, y1):
                for x in range(x0, x1):
                    r, g, b, a = rows[y][x * 4:x * 4 + 4]
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
                    n += 1
            alpha = acc[3]
            px = [acc[i] // alpha if alpha else 0 for i in range(3)] + [alpha // n]
            line += bytes(px)
        out.append(bytes(line))
    return out


def dib(size, rows):
    """A 32-bit BGRA bitmap, bottom-up, with its AND mask, as an icon entry holds it."""
    head = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"".join(bytes(p for i in range(size) for p in (r[i * 4 + 2], r[i * 4 + 1],
                                                             r[i * 4], r[i * 4 + 3]))
                      for r in reversed(rows))
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for r in reversed(rows):
        bits = bytearray(mask_stride)
        for i in range(size):
            if r[i * 4 + 3] == 0:
                bits[i // 8] |= 0x80 >> (i % 8)
        mask += bits
    return head + pixels + bytes(mask)


def main():
    src, dst = sys.argv[1], sys.argv[2]
    w, h, rows, _ = read_png(src)
    sizes = [s for s in (64, 48, 32, 24, 16) if s <= min(w, h)]
    images = [(s, dib(s, rows if s == w == h else shrink(w, h, rows, s))) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for s, data in images:
        out += struct.pack("<BBBBHHII", s % 256, s % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b"".join(data for _, data in images)
    with open(dst, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
