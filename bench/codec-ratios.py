#!/usr/bin/env python3
"""The table of ratios from the JSON output of easelwin_codec_bench (and of
easelwin_imageio_bench for PNG): each of our codecs against its reference
library in the same run (BMP, PCX and TGA against a plain copy of the
picture), with the bound each must keep. One core, repetitions interleaved,
medians; the warm-up keeps the first touches of fresh memory out of the
figures.

  for b in codec imageio; do
    taskset -c 7 build-rel/bench/easelwin_${b}_bench --benchmark_repetitions=5 \\
        --benchmark_enable_random_interleaving=true --benchmark_min_warmup_time=0.3 \\
        --benchmark_report_aggregates_only=true --benchmark_format=json > $b.json
  done
  bench/codec-ratios.py codec.json imageio.json
"""
import json
import sys

TIFF = ["none", "LZW", "PackBits", "Deflate", "G3", "G4"]
PLAIN = ["BMP", "PCX (RLE)", "TGA", "TGA (RLE)"]
PNG = ["fast", "default"]


def times(path):
    """Median (or only) CPU time in ms of every benchmark, by name."""
    out = {}
    for b in json.load(open(path))["benchmarks"]:
        if b.get("error_occurred"):
            continue
        agg = b.get("aggregate_name")
        if agg not in (None, "median"):
            continue
        name = b.get("run_name", b["name"])
        out[name] = b["cpu_time"]
    return out


def main():
    t = {}
    for path in sys.argv[1:]:
        t.update(times(path))
    rows = []
    for op in ("Decode", "Encode"):
        for i, kind in enumerate(TIFF):
            rows.append((f"TIFF {kind} {op.lower()}", f"OurTiff{op}/{i}", f"Libtiff{op}/{i}", 1.0))
            if kind == "Deflate" and op == "Decode":
                # zlib's bare inflate of the same strips: the floor of a reader on zlib.
                rows.append(("  zlib floor", "ZlibFloorDecode", f"Libtiff{op}/{i}", None))
        rows.append((f"JPEG {op.lower()}", f"OurJpeg{op}", f"Turbo{op}", 1.05))
        rows.append((f"GIF {op.lower()}", f"OurGif{op}", f"Giflib{op}", 1.0))
        for i, kind in enumerate(PNG):
            rows.append((f"PNG {kind} {op.lower()}", f"OurPng{op}/{i}", f"Libpng{op}/{i}", 1.05))
        for i, kind in enumerate(PLAIN):
            rows.append((f"{kind} {op.lower()}", f"OurPlain{op}/{i}", "PlainCopy", 4.0 if "RLE" in kind else 2.0))
    print(f"{'codec':24} {'ours ms':>9} {'ref ms':>9} {'ratio':>6} {'bound':>6}")
    for label, ours, ref, bound in rows:
        if ours not in t or ref not in t:
            continue
        ratio = t[ours] / t[ref]
        if bound is None:
            print(f"{label:24} {t[ours]:9.1f} {t[ref]:9.1f} {ratio:6.2f} {'-':>6}")
            continue
        mark = "" if ratio <= bound else "  over"
        print(f"{label:24} {t[ours]:9.1f} {t[ref]:9.1f} {ratio:6.2f} {bound:6.2f}{mark}")


if __name__ == "__main__":
    main()
