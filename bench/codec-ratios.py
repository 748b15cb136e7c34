#!/usr/bin/env python3
"""The table of ratios from easelwin_codec_bench's JSON output: each of our
codecs against its reference library in the same run (BMP, PCX and TGA
against a plain copy of the picture), with the bound each must keep.

  build-rel/bench/easelwin_codec_bench --benchmark_repetitions=5 \\
      --benchmark_report_aggregates_only=true --benchmark_format=json > codec.json
  bench/codec-ratios.py codec.json
"""
import json
import sys

TIFF = ["none", "LZW", "PackBits", "Deflate", "G3", "G4"]
PLAIN = ["BMP", "PCX (RLE)", "TGA", "TGA (RLE)"]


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
    t = times(sys.argv[1])
    rows = []
    for op in ("Decode", "Encode"):
        for i, kind in enumerate(TIFF):
            rows.append((f"TIFF {kind} {op.lower()}", f"OurTiff{op}/{i}", f"Libtiff{op}/{i}", 1.0))
        rows.append((f"JPEG {op.lower()}", f"OurJpeg{op}", f"Turbo{op}", 1.05))
        rows.append((f"GIF {op.lower()}", f"OurGif{op}", f"Giflib{op}", 1.0))
        for i, kind in enumerate(PLAIN):
            rows.append((f"{kind} {op.lower()}", f"OurPlain{op}/{i}", "PlainCopy", 4.0 if "RLE" in kind else 2.0))
    print(f"{'codec':24} {'ours ms':>9} {'ref ms':>9} {'ratio':>6} {'bound':>6}")
    for label, ours, ref, bound in rows:
        if ours not in t or ref not in t:
            continue
        ratio = t[ours] / t[ref]
        mark = "" if ratio <= bound else "  over"
        print(f"{label:24} {t[ours]:9.1f} {t[ref]:9.1f} {ratio:6.2f} {bound:6.2f}{mark}")


if __name__ == "__main__":
    main()
