#!/usr/bin/env bash
# Easelwin's codecs against the reference tools on the same 4000 x 3000
# files, as whole processes: imageio-tool (from a Release build) and the
# netpbm, libjpeg-turbo and libtiff tools, run alternately, RUNS times each.
# Prints the median times, their ratio (ours / reference) and our peak
# memory against the size of the picture in memory.
#
# Usage: bench/codec-bench.sh RELEASE_BUILD_DIR [RUNS] [WORK_DIR] [ONLY]
#   ONLY: a regular expression; only the operations it matches are timed.
#   cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release
#   cmake --build build-rel --target imageio-tool
#   bench/codec-bench.sh build-rel 7
# The test files are made once in WORK_DIR (ImageMagick, netpbm, libtiff
# tools) and kept for later runs.
set -euo pipefail
BUILD=${1:?Release build dir holding easelwin/imageio-tool}
RUNS=${2:-7}
WORK=${3:-${TMPDIR:-/tmp}/codec-bench}
ONLY=${4:-}
TOOL=$(realpath "$BUILD/easelwin/imageio-tool")
[ -x "$TOOL" ] || { echo "no imageio-tool in $BUILD" >&2; exit 1; }
for t in /usr/bin/convert pnmquant ppmtobmp bmptopnm giftopnm pamtogif ppmtopcx pcxtoppm tiffcp \
         pamthreshold ppmtopgm pnmtotiff cjpeg djpeg pnmtopng pngtopnm ppmtotga tgatoppm; do
  command -v "$t" >/dev/null || { echo "missing $t (scripts/setup-deps installs it)" >&2; exit 1; }
done
mkdir -p "$WORK"
cd "$WORK"

# ---- test files ------------------------------------------------------------
make_files() {
  [ -e files.done ] && return
  echo "making the test files in $WORK ..." >&2
  # A photograph-like picture: a plasma fractal, slightly blurred.
  /usr/bin/convert -seed 7 -size 4000x3000 plasma:fractal -blur 0x1 -depth 8 photo.ppm
  pnmquant 256 photo.ppm > pal.ppm 2>/dev/null
  ppmtobmp photo.ppm > photo.bmp 2>/dev/null
  ppmtobmp pal.ppm > pal8.bmp 2>/dev/null
  /usr/bin/convert pal.ppm -type Palette -compress RLE bmp3:rle8.bmp
  /usr/bin/convert pal.ppm -type TrueColor pal24.bmp
  pamtogif pal.ppm > photo.gif 2>/dev/null
  ppmtopcx -8bit pal.ppm > pal8.pcx 2>/dev/null
  ppmtopcx -24bit photo.ppm > photo.pcx 2>/dev/null
  pnmtotiff -none photo.ppm > photo.tif 2>/dev/null
  tiffcp -c lzw photo.tif lzw.tif
  tiffcp -c packbits photo.tif packbits.tif
  # A scanned page: mostly white, black where the fractal is dark.
  ppmtopgm photo.ppm | pamthreshold -simple -threshold=0.3 > page.pbm 2>/dev/null
  pnmtotiff -none page.pbm > page.tif 2>/dev/null
  tiffcp -c g3 page.tif g3.tif
  tiffcp -c g4 page.tif g4.tif
  cjpeg -quality 75 photo.ppm > photo.jpg
  pnmtopng photo.ppm > photo.png 2>/dev/null
  ppmtotga -rgb photo.ppm > photo.tga 2>/dev/null
  touch files.done
}
make_files

# ---- timing ----------------------------------------------------------------
# Milliseconds one run of a command takes, from bash's microsecond clock.
run_ms() {
  local t0=$EPOCHREALTIME
  bash -c "$1" >/dev/null 2>&1 || { echo "failed: $1" >&2; exit 1; }
  local t1=$EPOCHREALTIME
  echo $(( (${t1/./} - ${t0/./}) / 1000 ))
}

median() { tr ' ' '\n' <<<"$*" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# Our peak resident memory in MB (/usr/bin/time).
peak_mb() {
  /usr/bin/time -f %M bash -c "$1 >/dev/null 2>&1" 2>&1 >/dev/null | tail -1 | awk '{printf "%.0f", $1 / 1024}'
}

# Picture sizes in memory (rows padded to four bytes).
PICTURE_MB=$(awk 'BEGIN {printf "%.0f", 4000 * 3000 * 3 / 1048576}')
PAGE_MB=$(awk 'BEGIN {printf "%.1f", 500 * 3000 / 1048576}')

printf '%-22s %10s %10s %7s  %-22s %s\n' operation ours_ms ref_ms ratio reference "peak_MB/picture_MB"
bench() {
  local name=$1 ours=$2 ref=$3 refname=$4 pic=$5
  if [ -n "$ONLY" ] && ! [[ $name =~ $ONLY ]]; then return; fi
  local a=() b=()
  for _ in $(seq "$RUNS"); do
    a+=("$(run_ms "$ours")")
    b+=("$(run_ms "$ref")")
  done
  local ma mb
  ma=$(median "${a[@]}")
  mb=$(median "${b[@]}")
  printf '%-22s %10d %10d %7.2f  %-22s %s/%s\n' "$name" "$ma" "$mb" "$(awk -v x="$ma" -v y="$mb" 'BEGIN {print x / y}')" \
         "$refname" "$(peak_mb "$ours")" "$pic"
}

T=$TOOL
# Decoding: ours writes the pixels as PPM (PBM for bilevel), as the netpbm
# readers do; tiffcp writes the pixels uncompressed.
bench "BMP 24-bit decode" "$T raw photo.bmp out.ppm" "bmptopnm photo.bmp > ref.ppm" bmptopnm "$PICTURE_MB"
bench "BMP 8-bit decode" "$T raw pal8.bmp out.ppm" "bmptopnm pal8.bmp > ref.ppm" bmptopnm "$PICTURE_MB"
bench "BMP RLE8 decode" "$T raw rle8.bmp out.ppm" "bmptopnm rle8.bmp > ref.ppm" bmptopnm "$PICTURE_MB"
bench "GIF decode" "$T raw photo.gif out.ppm" "giftopnm photo.gif > ref.ppm" giftopnm "$PICTURE_MB"
bench "PCX 8-bit decode" "$T raw pal8.pcx out.ppm" "pcxtoppm pal8.pcx > ref.ppm" pcxtoppm "$PICTURE_MB"
bench "PCX 24-bit decode" "$T raw photo.pcx out.ppm" "pcxtoppm photo.pcx > ref.ppm" pcxtoppm "$PICTURE_MB"
bench "TIFF LZW decode" "$T raw lzw.tif out.ppm" "tiffcp -c none lzw.tif ref.tif" tiffcp "$PICTURE_MB"
bench "TIFF PackBits decode" "$T raw packbits.tif out.ppm" "tiffcp -c none packbits.tif ref.tif" tiffcp "$PICTURE_MB"
bench "TIFF G3 decode" "$T raw g3.tif out.pbm" "tiffcp -c none g3.tif ref.tif" tiffcp "$PAGE_MB"
bench "TIFF G4 decode" "$T raw g4.tif out.pbm" "tiffcp -c none g4.tif ref.tif" tiffcp "$PAGE_MB"
bench "JPEG decode" "$T raw photo.jpg out.ppm" "djpeg photo.jpg > ref.ppm" djpeg "$PICTURE_MB"
bench "PNG decode" "$T raw photo.png out.ppm" "pngtopnm photo.png > ref.ppm" pngtopnm "$PICTURE_MB"
bench "TGA decode" "$T raw photo.tga out.ppm" "tgatoppm photo.tga > ref.ppm" tgatoppm "$PICTURE_MB"
# Encoding: ours reads a BMP or an uncompressed TIFF, the reference the same
# pixels as PPM or TIFF.
# cjpeg streams PPM rows without holding the picture; from the same BMP
# (stored bottom-up) it holds the whole picture first, as ours does.
bench "JPEG encode" "$T convert photo.bmp out.jpg JPEG_Quality=75" "cjpeg -quality 75 photo.ppm > ref.jpg" cjpeg "$PICTURE_MB"
bench "JPEG encode from BMP" "$T convert photo.bmp out.jpg JPEG_Quality=75" "cjpeg -quality 75 photo.bmp > ref.jpg" \
      "cjpeg (same BMP)" "$PICTURE_MB"
bench "GIF encode" "$T convert pal24.bmp out.gif" "pamtogif pal.ppm > ref.gif" pamtogif "$PICTURE_MB"
bench "TIFF LZW encode" "$T convert photo.tif out.tif TIFF_Compression=5" "tiffcp -c lzw photo.tif ref.tif" tiffcp "$PICTURE_MB"
bench "TIFF PackBits encode" "$T convert photo.tif out.tif TIFF_Compression=8" "tiffcp -c packbits photo.tif ref.tif" tiffcp "$PICTURE_MB"
bench "TIFF G3 encode" "$T convert page.tif out.tif TIFF_Compression=2" "tiffcp -c g3 page.tif ref.tif" tiffcp "$PAGE_MB"
bench "TIFF G4 encode" "$T convert page.tif out.tif TIFF_Compression=4" "tiffcp -c g4 page.tif ref.tif" tiffcp "$PAGE_MB"
bench "BMP encode" "$T convert photo.tif out.bmp" "ppmtobmp photo.ppm > ref.bmp" ppmtobmp "$PICTURE_MB"
bench "PCX encode" "$T convert photo.bmp out.pcx" "ppmtopcx -24bit photo.ppm > ref.pcx" ppmtopcx "$PICTURE_MB"
bench "TGA encode" "$T convert photo.bmp out.tga TGA_Compressed=0" "ppmtotga -rgb photo.ppm > ref.tga" ppmtotga "$PICTURE_MB"
bench "PNG encode" "$T convert photo.bmp out.png PNG_Compression=6 PNG_Filter=3" "pnmtopng photo.ppm > ref.png" pnmtopng "$PICTURE_MB"
rm -f out.* ref.*
