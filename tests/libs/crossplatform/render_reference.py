#!/usr/bin/env python3
"""Reference text rendering with Pillow's FreeType binding, for the text surface tests.

render FONT PPEM MONO WIDTH HEIGHT BASELINE OUT X:CODEPOINT...
    draws each character with its origin at (X, BASELINE) into a WIDTH x HEIGHT grey image
    (white on black) and writes the raw bytes, rows top-down, to OUT.
lengths FONT PPEM OUT TEXT
    writes the advance of every prefix of TEXT (basic layout with kerning), one per line.
Exits with 77 when Pillow is not installed.
"""
import sys

try:
    from PIL import Image, ImageDraw, ImageFont
except ImportError:
    sys.exit(77)


def font(path, ppem):
    return ImageFont.truetype(path, int(ppem), layout_engine=ImageFont.Layout.BASIC)


def render(args):
    path, ppem, mono, width, height, baseline, out = args[:7]
    face = font(path, ppem)
    image = Image.new("L", (int(width), int(height)), 0)
    draw = ImageDraw.Draw(image)
    if mono == "1":
        draw.fontmode = "1"
    for item in args[7:]:
        x, code = item.split(":")
        draw.text((int(x), int(baseline)), chr(int(code)), fill=255, font=face, anchor="ls")
    with open(out, "wb") as f:
        f.write(image.tobytes())


def lengths(args):
    path, ppem, out, text = args
    face = font(path, ppem)
    with open(out, "w") as f:
        for i in range(len(text) + 1):
            f.write("%d\n" % round(face.getlength(text[:i])))


if __name__ == "__main__":
    {"render": render, "lengths": lengths}[sys.argv[1]](sys.argv[2:])
