#!/usr/bin/env python3
"""Draws the two animations of the transfer dialogs and writes them as AVI files.

    waiting.avi   a sheet being written, line by line (50 frames, 65 x 64)
    transfer.avi  a sheet flying from one folder to the other (31 frames, 272 x 60)

Both are 8-bit run-length encoded video (BI_RLE8) at 10 frames per second, every frame a key
frame, with a small palette whose first colour is the background. The background fills every
frame's edges and first pixel, the colour a transparent animation control leaves out.

Usage:
    make-animations.py            write the files beside this script
    make-animations.py --out DIR  write them into DIR
    make-animations.py --check    compare the files beside this script with what it draws now

The script uses the standard library only and its output depends on nothing but its own code,
so the checked-in files can be compared byte for byte with a fresh run.
"""

import argparse
import math
import os
import struct
import sys

FRAMES_PER_SECOND = 10

BACKGROUND, OUTLINE, PAPER, SHADOW, INK, FOLDER, FOLDER_DARK, PENCIL = range(8)
PALETTE = [
    (192, 192, 192),  # background, drawn transparent by the control
    (0, 0, 0),        # outlines
    (255, 255, 255),  # paper
    (128, 128, 128),  # shadows and the folded corner
    (0, 0, 160),      # writing
    (255, 208, 64),   # folder
    (176, 128, 0),    # folder edge and tab
    (224, 64, 32),    # pencil
]


class Canvas:
    """A top-down picture of palette indexes."""

    def __init__(self, width, height):
        self.width = width
        self.height = height
        self.rows = [bytearray([BACKGROUND]) * width for _ in range(height)]

    def dot(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.rows[y][x] = colour

    def fill(self, x, y, w, h, colour):
        for yy in range(y, y + h):
            for xx in range(x, x + w):
                self.dot(xx, yy, colour)

    def frame(self, x, y, w, h, colour):
        self.fill(x, y, w, 1, colour)
        self.fill(x, y + h - 1, w, 1, colour)
        self.fill(x, y, 1, h, colour)
        self.fill(x + w - 1, y, 1, h, colour)

    def line(self, x0, y0, x1, y1, colour):
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
        err = dx + dy
        while True:
            self.dot(x0, y0, colour)
            if x0 == x1 and y0 == y1:
                return
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy


def draw_sheet(canvas, x, y, w, h, corner):
    """A sheet of paper with a shadow and a folded top-right corner."""
    canvas.fill(x + 2, y + 2, w, h, SHADOW)
    canvas.fill(x, y, w, h, PAPER)
    canvas.frame(x, y, w, h, OUTLINE)
    for i in range(corner):
        canvas.fill(x + w - corner + i, y + i, corner - i, 1, BACKGROUND)
    canvas.line(x + w - corner, y, x + w - 1, y + corner - 1, OUTLINE)
    canvas.fill(x + w - corner, y, 1, corner, SHADOW)
    canvas.fill(x + w - corner, y + corner - 1, corner, 1, SHADOW)


def draw_pencil(canvas, tip_x, tip_y):
    """A pencil lying at 45 degrees with its tip at the given point."""
    for i in range(2, 14):
        canvas.line(tip_x + i, tip_y - i - 1, tip_x + i + 2, tip_y - i + 1, PENCIL)
    canvas.line(tip_x + 2, tip_y - 3, tip_x + 14, tip_y - 15, OUTLINE)
    canvas.line(tip_x + 4, tip_y - 1, tip_x + 16, tip_y - 13, OUTLINE)
    canvas.line(tip_x, tip_y, tip_x + 3, tip_y - 2, OUTLINE)
    canvas.line(tip_x, tip_y, tip_x + 2, tip_y - 3, OUTLINE)


def waiting_frames(count=50, width=65, height=64):
    """The sheet is written line by line; each frame shows a little more writing."""
    sheet_x, sheet_y, sheet_w, sheet_h = 12, 5, 38, 52
    margin, first_line, line_gap, lines = 6, 12, 4, 10
    # Lines of different lengths, so the writing looks like a text.
    lengths = [26, 24, 26, 18, 26, 22, 26, 25, 14, 20]
    total = sum(lengths[:lines])
    frames = []
    for f in range(count):
        canvas = Canvas(width, height)
        draw_sheet(canvas, sheet_x, sheet_y, sheet_w, sheet_h, corner=7)
        written = round(total * (f + 1) / count)
        tip = (sheet_x + margin, sheet_y + first_line)
        for n in range(lines):
            y = sheet_y + first_line + n * line_gap
            length = min(lengths[n], written)
            if length <= 0:
                break
            canvas.fill(sheet_x + margin, y, length, 1, INK)
            tip = (sheet_x + margin + length, y)
            written -= length
        draw_pencil(canvas, tip[0], tip[1])
        frames.append(canvas)
    return frames


def draw_folder_back(canvas, x, y):
    """The tab and back panel of a folder seen from the front, 44 x 34 in all."""
    canvas.fill(x, y, 16, 5, FOLDER_DARK)
    canvas.frame(x, y, 16, 5, OUTLINE)
    canvas.fill(x, y + 4, 44, 30, FOLDER_DARK)
    canvas.frame(x, y + 4, 44, 30, OUTLINE)


def draw_folder_front(canvas, x, y):
    """The front flap of the folder, drawn over a sheet that sits inside."""
    canvas.fill(x, y + 15, 44, 19, FOLDER)
    canvas.frame(x, y + 15, 44, 19, OUTLINE)


def transfer_frames(count=31, width=272, height=60):
    """A sheet leaves the left folder, flies over in an arc and drops into the right folder."""
    folders_x, folder_y = (14, 214), 22
    sheet_w, sheet_h = 16, 20
    start_x, end_x = folders_x[0] + 14, folders_x[1] + 14
    rest_y, peak_y = folder_y + 4, 2
    frames = []
    for f in range(count):
        canvas = Canvas(width, height)
        t = f / (count - 1)
        x = round(start_x + (end_x - start_x) * t)
        y = round(rest_y - (rest_y - peak_y) * math.sin(math.pi * t))
        for folder_x in folders_x:
            draw_folder_back(canvas, folder_x, folder_y)
        draw_sheet(canvas, x, y, sheet_w, sheet_h, corner=5)
        for n in range(3):
            canvas.fill(x + 3, y + 7 + 4 * n, sheet_w - 7, 1, INK)
        for folder_x in folders_x:
            draw_folder_front(canvas, folder_x, folder_y)
        frames.append(canvas)
    return frames


def encode_row(row):
    """RLE8 codes of one row: encoded runs for repeats, absolute runs for mixed stretches."""
    out = bytearray()
    i, n = 0, len(row)
    while i < n:
        run = 1
        while i + run < n and run < 255 and row[i + run] == row[i]:
            run += 1
        if run >= 2:
            out += bytes((run, row[i]))
            i += run
            continue
        # A stretch of single pixels ends where two equal pixels start.
        j = i
        while j < n and j - i < 255 and not (j + 1 < n and row[j] == row[j + 1]):
            j += 1
        literal = row[i:j]
        if len(literal) >= 3:
            out += bytes((0, len(literal))) + literal
            if len(literal) % 2:
                out.append(0)
        else:
            for value in literal:
                out += bytes((1, value))
        i = j
    return out


def encode_rle8(canvas):
    """A whole frame, bottom row first, rows ended by end-of-line and the last by end-of-bitmap."""
    out = bytearray()
    rows = list(reversed(canvas.rows))
    for index, row in enumerate(rows):
        out += encode_row(row)
        out += b"\x00\x01" if index == len(rows) - 1 else b"\x00\x00"
    return bytes(out)


def chunk(fourcc, data):
    padded = data + (b"\x00" if len(data) % 2 else b"")
    return fourcc + struct.pack("<I", len(data)) + padded


def riff_list(kind, fourcc, parts):
    body = fourcc + b"".join(parts)
    return kind + struct.pack("<I", len(body)) + body


def write_avi(frames):
    """A RIFF AVI of one video stream: hdrl (avih, strl with strh and strf), movi, idx1."""
    width, height = frames[0].width, frames[0].height
    encoded = [encode_rle8(frame) for frame in frames]
    largest = max(len(data) for data in encoded)

    AVIF_HASINDEX = 0x10
    avih = struct.pack("<14I", 1000000 // FRAMES_PER_SECOND, largest * FRAMES_PER_SECOND, 0, AVIF_HASINDEX,
                       len(frames), 0, 1, largest, width, height, 0, 0, 0, 0)
    strh = struct.pack("<4s4sIHHIIIIIIII4h", b"vids", b"RLE ", 0, 0, 0, 0, 1, FRAMES_PER_SECOND, 0, len(frames),
                       largest, 0xFFFFFFFF, 0, 0, 0, width, height)
    # biSizeImage holds the largest frame: decoders bound the run-length data by it.
    BI_RLE8 = 1
    strf = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, BI_RLE8, largest, 0, 0, len(PALETTE), 0)
    strf += b"".join(struct.pack("<4B", b, g, r, 0) for r, g, b in PALETTE)

    hdrl = riff_list(b"LIST", b"hdrl", [chunk(b"avih", avih),
                                        riff_list(b"LIST", b"strl", [chunk(b"strh", strh), chunk(b"strf", strf)])])
    movi = riff_list(b"LIST", b"movi", [chunk(b"00dc", data) for data in encoded])

    AVIIF_KEYFRAME = 0x10
    index = bytearray()
    offset = 4  # from the list type "movi"
    for data in encoded:
        index += struct.pack("<4sIII", b"00dc", AVIIF_KEYFRAME, offset, len(data))
        offset += 8 + len(data) + len(data) % 2
    return riff_list(b"RIFF", b"AVI ", [hdrl, movi, chunk(b"idx1", bytes(index))])


ANIMATIONS = {
    "waiting.avi": waiting_frames,
    "transfer.avi": transfer_frames,
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description="Draws the transfer dialogs' animations as AVI files.")
    parser.add_argument("--out", default=here, help="folder to write into (default: beside this script)")
    parser.add_argument("--check", action="store_true",
                        help="compare the files beside this script with a fresh drawing instead of writing")
    args = parser.parse_args()

    stale = []
    for name, draw in ANIMATIONS.items():
        data = write_avi(draw())
        if args.check:
            path = os.path.join(here, name)
            try:
                with open(path, "rb") as f:
                    current = f.read()
            except OSError as error:
                current = None
                print(f"{path}: {error.strerror}")
            if current != data:
                stale.append(name)
        else:
            with open(os.path.join(args.out, name), "wb") as f:
                f.write(data)
    if stale:
        print("differs from what make-animations.py draws (run it and check the files in): " + ", ".join(stale))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
