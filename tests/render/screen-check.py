#!/usr/bin/env python3
# Checks a screen image of zintra-render against renders of each monitor alone:
#   screen-check.py SCREEN_DUMP WIDTH HEIGHT SCALE X,Y,W,H,MONITOR_DUMP ...
# Dumps are zintra-image-dump's output. The screen must be WIDTH by HEIGHT; inside each
# monitor's rectangle (X, Y, W, H in the image) pixel (x, y) must be pixel
# (x // SCALE, y // SCALE) of that monitor's own render, outside every monitor index 255
# (black), and every palette must be the screen's. Exits 1 with the first difference.
import sys


def read_dump(path):
    with open(path, 'rb') as f:
        data = f.read()
    header, _, rest = data.partition(b'\n')
    words = header.split()
    if len(words) != 3 or words[0] != b'image':
        sys.exit(f'{path}: not a zintra-image-dump image')
    width, height = int(words[1]), int(words[2])
    palette, pixels = rest[:768], rest[768:768 + width * height]
    if len(pixels) != width * height:
        sys.exit(f'{path}: truncated')
    return width, height, palette, pixels


def main(argv):
    if len(argv) < 6:
        sys.exit('usage: screen-check.py SCREEN_DUMP WIDTH HEIGHT SCALE X,Y,W,H,MONITOR_DUMP ...')
    width, height, palette, screen = read_dump(argv[1])
    want_width, want_height, scale = int(argv[2]), int(argv[3]), int(argv[4])
    if (width, height) != (want_width, want_height):
        print(f'screen is {width}x{height}, expected {want_width}x{want_height}')
        return 1
    expected = bytearray([255]) * (width * height)
    owner = {}  # first row index of each monitor, for the message
    for n, placement in enumerate(argv[5:]):
        x, y, w, h, path = placement.split(',', 4)
        x, y, w, h = int(x), int(y), int(w), int(h)
        mw, mh, mpalette, pixels = read_dump(path)
        if mpalette != palette:
            print(f'monitor {n + 1}: palette differs from the screen\'s')
            return 1
        if mw * scale < w or mh * scale < h:
            print(f'monitor {n + 1}: its {mw}x{mh} render does not cover {w}x{h} at scale {scale}')
            return 1
        owner[n] = (x, y, w, h)
        for row in range(h):
            source = pixels[(row // scale) * mw:(row // scale + 1) * mw]
            line = source[:w] if scale == 1 else bytes(source[i // scale] for i in range(w))
            start = (y + row) * width + x
            expected[start:start + w] = line
    if expected == screen:
        return 0
    first = next(i for i in range(width * height) if expected[i] != screen[i])
    px, py = first % width, first // width
    where = 'outside every monitor'
    for n, (x, y, w, h) in owner.items():
        if x <= px < x + w and y <= py < y + h:
            where = f'in monitor {n + 1} at ({px - x}, {py - y})'
    wrong = sum(1 for a, b in zip(expected, screen) if a != b)
    print(f'pixel ({px}, {py}) {where} is {screen[first]}, expected {expected[first]}; {wrong} pixels differ')
    return 1


sys.exit(main(sys.argv))
