#!/usr/bin/env bash
# Resizing and rotation against ImageMagick on the same 4000x3000 picture,
# one thread each, in one run: resize to 3000x2250 and to 5000x3750 with
# each interpolation (ImageMagick's -resize with the matching filter: Point
# for nearest neighbour, Triangle for linear, Catrom for cubic convolution,
# Box for super-sampling), and a 30 degree turn (ours cubic with smooth
# edges into the same size; ImageMagick's -rotate, which shears and grows
# the canvas). Prints the CPU milliseconds of each side and ours as a share
# of ImageMagick's.
#
# ImageMagick reads the picture from its own memory-mapped cache format, and
# the CPU time of a run that only opens it is taken off; ours is the median
# CPU time of the pass alone (see IplGeometryBench.cpp).
# Usage: bench/geometry-bench.sh BUILD_DIR   (a Release build with -DSUITE_BENCH=ON)
set -euo pipefail
BUILD=${1:?usage: $0 BUILD_DIR (Release, -DSUITE_BENCH=ON)}
BENCH="$BUILD/bench/easelwin_geometry_bench"
command -v convert >/dev/null || { echo "ImageMagick's convert is needed" >&2; exit 1; }
[ -x "$BENCH" ] || { echo "build the target easelwin_geometry_bench first" >&2; exit 1; }

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
"$BENCH" --write-ppm="$WORK/photo.ppm"
convert "$WORK/photo.ppm" "$WORK/photo.mpc"
export MAGICK_THREAD_LIMIT=1 OMP_NUM_THREADS=1

# CPU milliseconds (user + system) of `convert photo.mpc ARGS null:`, the
# best of three runs.
magick_ms() {
    local best=""
    for _ in 1 2 3; do
        /usr/bin/time -f '%U %S' -o "$WORK/time" convert "$WORK/photo.mpc" "$@" null: >/dev/null 2>&1
        local ms
        ms=$(awk 'END { printf "%d", ($1 + $2) * 1000 }' "$WORK/time")
        if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
    done
    echo "$best"
}

"$BENCH" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true --benchmark_format=csv \
    >"$WORK/ours.csv" 2>/dev/null
# CSV: name,iterations,real_time,cpu_time,time_unit,...
ours_ms() { awk -F, -v n="\"BM_$1_median\"" '$1 == n { printf "%d", $4 }' "$WORK/ours.csv"; }

base=$(magick_ms)
printf '%-30s %10s %16s %8s\n' pass "ours (ms)" "ImageMagick (ms)" ratio
row() { awk -v name="$1" -v o="$2" -v m="$3" 'BEGIN { printf "%-30s %10d %16d %8.3f\n", name, o, m, (m > 0 ? o / m : 0) }'; }
filters=(Point Triangle Catrom Box)
names=(nearest linear cubic super-sampling)
for size in 3000x2250 5000x3750; do
    w=${size%x*} h=${size#*x}
    for mode in 0 1 2 3; do
        [ "$size" = 5000x3750 ] && [ "$mode" = 3 ] && continue
        im=$(( $(magick_ms -filter "${filters[$mode]}" -resize "${size}!") - base ))
        row "resize $size ${names[$mode]}" "$(ours_ms "Resize/$w/$h/$mode")" "$im"
    done
done
im=$(( $(magick_ms -filter Catrom -rotate 30) - base ))
row "rotate 30 cubic" "$(ours_ms Rotate30)" "$im"
