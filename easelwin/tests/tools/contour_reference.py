#!/usr/bin/env python3
"""Independent reference for the seven contour detectors.

Computes, with plain Python integers and straight from the published
kernels, the contour that each detector makes of a small fixture picture,
and writes both as a C++ header (ContourReference.h) for the tests:

    python3 tests/tools/contour_reference.py > tests/ContourReference.h

Pictures are lists of rows, row 0 the bottom row as the picture memory
keeps them, each pixel [B, G, R]. Neighbours beyond the picture are 0 for
the library filters (the document's constant border) and the nearest edge
pixel for the 3x3 rule.
"""

W, H = 13, 11


def fixture():
    # A bright disc and a diagonal step on a noisy ramp.
    seed = 12345
    pic = []
    for y in range(H):
        row = []
        for x in range(W):
            seed = (seed * 1103515245 + 12345) % (1 << 31)
            noise = seed % 23
            inside = (x - 8) ** 2 + (y - 6) ** 2 <= 9
            step = x + y < 8
            base = 200 if inside else (60 if step else 120)
            row.append([min(255, base + noise), min(255, base // 2 + 3 * x + noise), min(255, base + 5 * y)])
        pic.append(row)
    return pic


def at(pic, x, y, c):
    if 0 <= x < W and 0 <= y < H:
        return pic[y][x][c]
    return 0


def convolve(pic, kernel, anchor, finish):
    """kernel: rows from the top as seen; row r weights picture row y + anchor - r."""
    n = len(kernel)
    out = [[[0, 0, 0] for _ in range(W)] for _ in range(H)]
    for y in range(H):
        for x in range(W):
            for c in range(3):
                s = 0
                for r in range(n):
                    for k in range(n):
                        s += kernel[r][k] * at(pic, x + k - anchor, y + anchor - r, c)
                out[y][x][c] = max(0, min(255, finish(s)))
    return out


def fixed(pic, name):
    kernels = {
        "sobel_h": ([[1, 2, 1], [0, 0, 0], [-1, -2, -1]], lambda s: s),
        "sobel_v": ([[-1, 0, 1], [-2, 0, 2], [-1, 0, 1]], lambda s: s),
        "laplace3": ([[0, -1, 0], [-1, 4, -1], [0, -1, 0]], lambda s: s),
        "laplace5": ([[-1, -3, -4, -3, -1], [-3, 0, 6, 0, -3], [-4, 6, 20, 6, -4], [-3, 0, 6, 0, -3],
                      [-1, -3, -4, -3, -1]], lambda s: s),
        "gauss3": ([[1, 2, 1], [2, 4, 2], [1, 2, 1]], lambda s: (s + 8) >> 4),
        "gauss5": ([[a * b for b in (1, 4, 6, 4, 1)] for a in (1, 4, 6, 4, 1)], lambda s: (s + 128) >> 8),
        "hipass5": ([[24 if (r, k) == (2, 2) else -1 for k in range(5)] for r in range(5)], lambda s: s),
    }
    kernel, finish = kernels[name]
    return convolve(pic, kernel, len(kernel) // 2, finish)


def median9(pic):
    out = [[[0, 0, 0] for _ in range(W)] for _ in range(H)]
    for y in range(H):
        for x in range(W):
            for c in range(3):
                v = sorted(at(pic, x + i, y + j, c) for i in range(-4, 5) for j in range(-4, 5))
                out[y][x][c] = v[len(v) // 2]
    return out


def difference3(pic):
    """The 3x3 page's "Difference" rule with nine -1 elements, divisor 1."""
    out = [[[0, 0, 0] for _ in range(W)] for _ in range(H)]
    for y in range(H):
        for x in range(W):
            for c in range(3):
                rows = [min(y + 1, H - 1), y, max(y - 1, 0)]
                cols = [max(x - 1, 0), x, min(x + 1, W - 1)]
                w = [-pic[r][k][c] for r in rows for k in cols]
                centre, d = w[4], 0
                for e in range(9):
                    if e != 4 and abs(abs(w[e]) - abs(centre)) > abs(d):
                        d = centre - w[e]
                out[y][x][c] = max(0, min(255, d))
    return out


def detect(pic, style):
    if style == 1:
        return fixed(pic, "sobel_h")
    if style == 2:
        return fixed(pic, "sobel_v")
    if style == 3:
        return fixed(fixed(pic, "gauss3"), "laplace3")
    if style == 4:
        blurred = convolve(pic, [[3] * 7 for _ in range(7)], 3, lambda s: s >> 7)
        return fixed(blurred, "hipass5")
    if style == 5:
        return fixed(median9(pic), "laplace5")
    if style == 6:
        return difference3(fixed(pic, "gauss5"))
    if style == 7:
        ring = [[1 if r in (0, 6) or k in (0, 6) else -1 for k in range(7)] for r in range(7)]
        return convolve(pic, ring, 3, lambda s: s)
    raise ValueError(style)


def grey(pic, weight):
    a = int(weight * 2147483648.0 * 0.999999999)
    out = []
    for row in pic:
        line = []
        for b, g, r in row:
            v = (a * (b + g + r) + (1 << 30)) >> 31
            line.append(max(0, min(255, v)))
        out.append(line)
    return out


def main():
    pic = fixture()
    weight = 33 * 0.99999999 * 0.01
    print("// Made by tests/tools/contour_reference.py; do not edit.")
    print("#pragma once\n\n#include <cstdint>\n")
    print(f"inline constexpr int kContourFixtureWidth = {W}, kContourFixtureHeight = {H};")
    print("inline constexpr double kContourFixtureWeight = 33 * 0.99999999 * 0.01;")
    print("// Bottom row first, B, G, R.")
    print(f"inline constexpr uint8_t kContourFixture[{H}][{W * 3}] = {{")
    for row in pic:
        print("    {" + ", ".join(str(v) for p in row for v in p) + "},")
    print("};")
    print("// The contour of each style 1..7, bottom row first.")
    print(f"inline constexpr uint8_t kContourExpected[7][{H}][{W}] = {{")
    for style in range(1, 8):
        print("    {")
        for row in grey(detect(pic, style), weight):
            print("        {" + ", ".join(str(v) for v in row) + "},")
        print("    },")
    print("};")


if __name__ == "__main__":
    main()
