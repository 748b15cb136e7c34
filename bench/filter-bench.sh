#!/usr/bin/env bash
# Whole-picture passes of the filter pages against ImageMagick on the same
# 4000x3000 picture, one thread each, in one run: the 3x3 filter (Blur), the
# 7x7 convolution (Blur 7x7), the 3x3 median and the colour twist. Prints
# the CPU milliseconds of each side and ours as a share of ImageMagick's.
#
# ImageMagick reads the picture from its own memory-mapped cache format, and
# the CPU time of a run that only opens it is taken off; ours is the median
# CPU time of the pass alone (see IplFilterBench.cpp).
# Usage: bench/filter-bench.sh BUILD_DIR   (a Release build with -DSUITE_BENCH=ON)
set -euo pipefail
BUILD=${1:?usage: $0 BUILD_DIR (Release, -DSUITE_BENCH=ON)}
BENCH="$BUILD/bench/easelwin_filter_bench"
command -v convert >/dev/null || { echo "ImageMagick's convert is needed" >&2; exit 1; }
[ -x "$BENCH" ] || { echo "build the target easelwin_filter_bench first" >&2; exit 1; }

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

ones9=$(printf '1,%.0s' $(seq 9)); ones9=${ones9%,}
threes49=$(printf '3,%.0s' $(seq 49)); threes49=${threes49%,}
base=$(magick_ms)
im_3x3=$(( $(magick_ms -convolve "3x3: $ones9") - base ))
im_7x7=$(( $(magick_ms -convolve "7x7: $threes49") - base ))
im_median=$(( $(magick_ms -statistic Median 3x3) - base ))
im_twist=$(( $(magick_ms -color-matrix '1.1 -0.05 -0.05 -0.05 1.1 -0.05 -0.05 -0.05 1.1') - base ))

"$BENCH" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true --benchmark_format=csv \
    >"$WORK/ours.csv" 2>/dev/null
# CSV: name,iterations,real_time,cpu_time,time_unit,...
ours_ms() { awk -F, -v n="\"BM_$1_median\"" '$1 == n { printf "%d", $4 }' "$WORK/ours.csv"; }

printf '%-22s %10s %14s %8s\n' pass "ours (ms)" "ImageMagick (ms)" ratio
row() { awk -v name="$1" -v o="$2" -v m="$3" 'BEGIN { printf "%-22s %10d %14d %8.3f\n", name, o, m, (m > 0 ? o / m : 0) }'; }
row "3x3 convolution" "$(ours_ms Filter3x3)" "$im_3x3"
row "7x7 convolution" "$(ours_ms Convolve7x7)" "$im_7x7"
row "median 3x3" "$(ours_ms Median3x3)" "$im_median"
row "colour twist" "$(ours_ms ColorTwist)" "$im_twist"
