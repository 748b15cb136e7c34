#!/usr/bin/env python3
"""Small picture files that claim far more than they hold, one set per kind
of attack on a reader, and what each costs the three programs' readers.

  bench/hostile-pictures.py make DIR
      writes the set into DIR (every file at most 1 MB)
  bench/hostile-pictures.py measure DIR BUILD [TOOL ...]
      runs each file through the tools (imageio-tool, weftgen6-render,
      easelwin; all by default) under /usr/bin/time -v and prints, per kind,
      the worst file's CPU seconds and peak memory in MB. easelwin runs on
      Qt's offscreen platform and is stopped after EASELWIN_SECONDS (40).

The kinds: arithmetic-coded JPEG, progressive JPEG (many scans, refinement,
4:4:4 coefficients), TIFF strips that share bytes (plain, LZW, Deflate Lab),
GIF made of empty blocks, run-length BMP and 1-bit PNG at the picture limit.
"""
import os
import struct
import subprocess
import sys
import zlib

LIMIT = 128_000_000  # the picture limit every reader keeps
EASELWIN_SECONDS = int(os.environ.get("EASELWIN_SECONDS", "40"))


# ---------------------------------------------------------------- JPEG
def seg(marker, payload=b""):
    return b"\xff" + bytes([marker]) + struct.pack(">H", len(payload) + 2) + payload


def dqt():
    return seg(0xDB, b"\x00" + bytes([1] * 64))


def sof(marker, width, height, comps):
    body = struct.pack(">BHHB", 8, height, width, len(comps))
    for cid, samp in comps:
        body += bytes([cid, samp, 0])
    return seg(marker, body)


def dht_eob_runs():
    # DC: one code '0' for category 0. AC: '0' is EOB14 (a run of 2^14 +
    # 14 bits of blocks), '10' is EOB0 (end of this block).
    dc = b"\x00" + bytes([1] + [0] * 15) + b"\x00"
    ac = b"\x10" + bytes([1, 1] + [0] * 14) + b"\xe0\x00"
    return seg(0xC4, dc + ac)


def sos(comp_ids, ss, se, ah, al):
    body = bytes([len(comp_ids)])
    for cid in comp_ids:
        body += bytes([cid, 0x00])
    body += bytes([ss, se, (ah << 4) | al])
    return seg(0xDA, body)


class Bits:
    def __init__(self):
        self.out, self.acc, self.n = bytearray(), 0, 0

    def put(self, value, count):
        for i in range(count - 1, -1, -1):
            self.acc = (self.acc << 1) | ((value >> i) & 1)
            self.n += 1
            if self.n == 8:
                self.out.append(self.acc)
                if self.acc == 0xFF:
                    self.out.append(0)
                self.acc, self.n = 0, 0

    def done(self):
        if self.n:
            self.put((1 << (8 - self.n)) - 1, 8 - self.n)
        return bytes(self.out)


def eob_run_data(blocks):
    bits = Bits()
    while blocks > 0:
        run = min(blocks, 32767)
        bits.put(0, 1)  # EOB14
        bits.put(run - 16384 if run >= 16384 else 0, 14)
        blocks -= max(run, 16384)
    return bits.done()


def blocks_of(width, height):
    return ((width + 7) // 8) * ((height + 7) // 8)


def jpeg_arith(width, height, progressive, scans=1):
    out = b"\xff\xd8" + dqt() + sof(0xCA if progressive else 0xC9, width, height, [(1, 0x11)])
    if progressive:
        out += sos([1], 0, 0, 0, 0) + b"\x00" * 4
        for _ in range(scans - 1):
            out += sos([1], 1, 63, 0, 0) + b"\x00" * 4
    else:
        out += sos([1], 0, 63, 0, 0) + b"\x00" * 4
    return out + b"\xff\xd9"


def jpeg_progressive(width, height, scans, refine, comps=1):
    ids = list(range(1, comps + 1))
    out = b"\xff\xd8" + dqt() + sof(0xC2, width, height, [(i, 0x11) for i in ids]) + dht_eob_runs()
    # DC: one bit a block, so the file holds as many bits as the picture has blocks.
    out += sos(ids, 0, 0, 0, 1) + b"\x00" * ((blocks_of(width, height) * comps + 7) // 8)
    runs = eob_run_data(blocks_of(width, height))
    for i in range(scans - 1):
        cid = ids[i % comps]
        if refine:
            out += sos([cid], 1, 63, 1, 0) + runs
        else:
            out += sos([cid], 1, 63, 0, 1) + runs
    return out + b"\xff\xd9"


# ---------------------------------------------------------------- TIFF
def tiff(width, height, strips, strip_data, photometric=1, samples=1, compression=1, extra=()):
    """A little-endian TIFF whose `strips` strips all point at the same bytes."""
    rows = max(1, (height + strips - 1) // strips)
    n_strips = (height + rows - 1) // rows
    entries = []
    data_at = 8
    body = bytearray(strip_data)
    offsets_at = data_at + len(body)
    body += struct.pack("<%dI" % n_strips, *([data_at] * n_strips))
    counts_at = data_at + len(body)
    body += struct.pack("<%dI" % n_strips, *([len(strip_data)] * n_strips))
    bits_at = data_at + len(body)
    body += struct.pack("<%dH" % samples, *([8] * samples))
    entries += [(256, 4, 1, width), (257, 4, 1, height),
                (258, 3, samples, bits_at if samples > 2 else 8),
                (259, 3, 1, compression), (262, 3, 1, photometric),
                (273, 4, n_strips, offsets_at), (277, 3, 1, samples),
                (278, 4, 1, rows), (279, 4, n_strips, counts_at)]
    entries += list(extra)
    entries.sort()
    ifd_at = data_at + len(body)
    out = b"II*\x00" + struct.pack("<I", ifd_at) + bytes(body)
    out += struct.pack("<H", len(entries))
    for tag, typ, count, value in entries:
        out += struct.pack("<HHII", tag, typ, count, value)
    return out + b"\x00\x00\x00\x00"


def lzw_zeros(count):
    """TIFF LZW codes for `count` zero bytes: strings of growing length,
    the table cleared before its codes need 10 bits."""
    codes, made = [], 0
    while made < count:
        codes.append(256)
        codes.append(0)
        made += 1
        for k in range(248):
            if made >= count:
                break
            codes.append(258 + k)
            made += k + 2
    codes.append(257)
    out, acc, n = bytearray(), 0, 0
    for code in codes:
        acc = (acc << 9) | code
        n += 9
        while n >= 8:
            out.append((acc >> (n - 8)) & 0xFF)
            n -= 8
    if n:
        out.append((acc << (8 - n)) & 0xFF)
    return bytes(out)


# ---------------------------------------------------------------- GIF, BMP, PNG
def gif_empty_blocks(count):
    head = b"GIF89a" + struct.pack("<HHBBB", 1, 1, 0x80, 0, 0) + b"\x00\x00\x00\xff\xff\xff"
    return head + b"\x21\xfe\x00" * count + b"\x3b"


def gif_sub_blocks(count):
    head = b"GIF89a" + struct.pack("<HHBBB", 1, 1, 0x80, 0, 0) + b"\x00\x00\x00\xff\xff\xff"
    return head + b"\x21\xfe" + b"\x01\x00" * count + b"\x00\x3b"


def bmp_rle8(width, height):
    # Runs of 255 pixels of colour 0 up every row, as few bytes as can be.
    data = bytearray()
    per_row = (width + 254) // 255
    row = b"\xff\x00" * per_row + b"\x00\x00"
    data = row * height + b"\x00\x01"
    palette = b"\x00\x00\xff\x00" + b"\xff\xff\xff\x00" * 255
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 1, len(data), 2835, 2835, 256, 0)
    offset = 14 + len(header) + len(palette)
    return b"BM" + struct.pack("<IHHI", offset + len(data), 0, 0, offset) + header + palette + data


def bmp_rle8_delta(width, height):
    # Deltas skip whole rows: a few bytes for the whole picture.
    data = bytearray()
    left = height
    while left > 1:
        step = min(255, left - 1)
        data += bytes([0, 2, 0, step])
        left -= step
    data += b"\x00\x01"
    palette = b"\x00\x00\xff\x00" + b"\xff\xff\xff\x00"
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 1, len(data), 2835, 2835, 2, 0)
    offset = 14 + len(header) + len(palette)
    return b"BM" + struct.pack("<IHHI", offset + len(data), 0, 0, offset) + header + palette + bytes(data)


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def png_1bit(width, height):
    row = b"\x00" + b"\x00" * ((width + 7) // 8)
    comp = zlib.compressobj(9)
    data = b"".join(comp.compress(row) for _ in range(height)) + comp.flush()
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 1, 3, 0, 0, 0))
            + png_chunk(b"PLTE", b"\xff\x00\x00\xff\xff\xff") + png_chunk(b"IDAT", data) + png_chunk(b"IEND", b""))


def make(folder):
    os.makedirs(folder, exist_ok=True)
    side = 11000  # a grey picture of 121 megapixels: within the limit
    files = {
        "jpeg-arith-baseline.jpg": jpeg_arith(16000, 16000, False),
        "jpeg-arith-progressive.jpg": jpeg_arith(11000, 11000, True, 60),
        "jpeg-prog-20000-scans.jpg": jpeg_progressive(2000, 2000, 20000, False),
        "jpeg-prog-many-scans-large.jpg": jpeg_progressive(side, side, 2000, False),
        "jpeg-prog-refine-large.jpg": jpeg_progressive(side, side, 99, True),
        "jpeg-prog-444-coefficients.jpg": jpeg_progressive(10000, 10000, 10, False, comps=3),
        "tiff-shared-strips.tif": tiff(11000, 11000, 11000, b"\x00" * 11000),
        "tiff-shared-lzw.tif": tiff(11000, 11000, 1100, lzw_zeros(110000), compression=5),
        "tiff-shared-lab-deflate.tif": tiff(10000, 10000, 10000, zlib.compress(b"\x80" * 30000, 9),
                                            photometric=8, samples=3, compression=8),
        "gif-empty-blocks.gif": gif_empty_blocks(330_000),
        "gif-one-byte-sub-blocks.gif": gif_sub_blocks(499_000),
        "bmp-rle8-runs.bmp": bmp_rle8(11000, 11000)[:1_000_000],
        "bmp-rle8-deltas.bmp": bmp_rle8_delta(11000, 11000),
        "png-1bit-limit.png": png_1bit(11300, 11300),
    }
    for name, data in files.items():
        if len(data) > 1_000_000:
            sys.exit(f"{name} is {len(data)} bytes, more than the 1 MB a hostile file may have")
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
        print(f"{len(data):>8}  {name}")


def time_v(cmd, env=None):
    r = subprocess.run(["/usr/bin/time", "-v"] + cmd, capture_output=True, text=True, env=env, timeout=600)
    cpu, peak = 0.0, 0
    for line in r.stderr.splitlines():
        line = line.strip()
        if line.startswith("User time") or line.startswith("System time"):
            cpu += float(line.split(":")[1])
        elif line.startswith("Maximum resident set size"):
            peak = int(line.split(":")[1]) // 1024
    return cpu, peak, r.returncode


def measure(folder, build, tools):
    kinds = {"jpeg-arith": ".jpg", "jpeg-prog": ".jpg", "tiff": ".tif", "gif": ".gif", "bmp": ".bmp",
             "png": ".png", "avi": ".avi"}
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    rows = []
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        for tool in tools:
            if tool == "imageio-tool":
                if name.endswith(".avi"):
                    continue
                cmd = [os.path.join(build, "easelwin/imageio-tool"), "info", path]
            elif tool == "weftgen6-render":
                if not name.endswith((".jpg", ".bmp", ".png", ".tga", ".pcx")):
                    continue
                # The Null effect draws nothing: the run reads the picture as
                # a document does and stops.
                cmd = [os.path.join(build, "weftgen6/weftgen6-render"), path, "Null", "1", "1", "/dev/null"]
            elif tool == "easelwin":
                # The program stays open with the picture (or a message): it
                # is stopped after a while long enough for any read.
                cmd = ["timeout", str(EASELWIN_SECONDS), os.path.join(build, "easelwin/easelwin"), path]
            else:
                continue
            cpu, peak, rc = time_v(cmd, env)
            rows.append((name, tool, cpu, peak, rc))
            print(f"{name:34} {tool:16} {cpu:7.2f} s {peak:6d} MB  exit {rc}", flush=True)
    print()
    print(f"{'kind':12} {'tool':16} {'worst CPU s':>11} {'peak MB':>8}")
    for kind, ext in kinds.items():
        for tool in tools:
            mine = [r for r in rows if r[0].startswith(kind) and r[1] == tool]
            if mine:
                print(f"{kind:12} {tool:16} {max(r[2] for r in mine):11.2f} {max(r[3] for r in mine):8d}")


if __name__ == "__main__":
    if len(sys.argv) >= 3 and sys.argv[1] == "make":
        make(sys.argv[2])
    elif len(sys.argv) >= 4 and sys.argv[1] == "measure":
        measure(sys.argv[2], sys.argv[3], sys.argv[4:] or ["imageio-tool", "weftgen6-render", "easelwin"])
    else:
        sys.exit(__doc__)
