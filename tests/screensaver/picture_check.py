#!/usr/bin/env python3
"""Checks a screenshot of a window that the generator draws in.

    picture_check.py SHOT.png

The 320x200 picture must fill the largest 4:3 area centred in the window, black around it,
and be mirror-symmetric about both centre lines, as every pattern is. Prints one line,
"colours N", the number of colours in the picture, or names the fault and exits with 1.
"""
import subprocess
import sys


def read_rgb(path):
    size = subprocess.run(["identify", "-format", "%w %h", path], check=True,
                          capture_output=True, text=True).stdout.split()
    width, height = int(size[0]), int(size[1])
    raw = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], check=True,
                         capture_output=True).stdout
    rows = [[raw[(y * width + x) * 3:(y * width + x) * 3 + 3] for x in range(width)]
            for y in range(height)]
    return width, height, rows


def picture_area(width, height):
    if width * 3 >= height * 4:
        area_width = height * 4 // 3
        return (width - area_width) // 2, 0, area_width, height
    area_height = width * 3 // 4
    return 0, (height - area_height) // 2, width, area_height


def main():
    width, height, rows = read_rgb(sys.argv[1])
    x0, y0, area_width, area_height = picture_area(width, height)
    black = bytes(3)
    # Outside the area, a pixel's width away from its edge to allow for rounding.
    for y in range(height):
        for x in range(width):
            inside = x0 - 1 <= x <= x0 + area_width and y0 - 1 <= y <= y0 + area_height
            if not inside and rows[y][x] != black:
                sys.exit(f"not black outside the 4:3 area at ({x}, {y}) of {width}x{height}")
    # Each screen pixel sampled at its centre.
    screen = [[rows[y0 + int((sy + 0.5) * area_height / 200)][x0 + int((sx + 0.5) * area_width / 320)]
               for sx in range(320)] for sy in range(200)]
    pixels = 320 * 200
    across = sum(screen[y][x] == screen[y][319 - x] for y in range(200) for x in range(320))
    down = sum(screen[y][x] == screen[199 - y][x] for y in range(200) for x in range(320))
    if across < pixels * 0.98 or down < pixels * 0.98:
        sys.exit(f"not symmetric: {across} of {pixels} pixels match across, {down} down")
    print("colours", len({pixel for row in screen for pixel in row}))


main()
