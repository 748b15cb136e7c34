#!/usr/bin/env bash
# Whole-picture passes of the Adjust and Warp pages against ImageMagick on
# the same 4000x3000 picture, one thread each, in one run: Adjust's HSV mode
# against -modulate 110,120,100 and the Warp page's "Full twirl" against
# -swirl 90. Prints the CPU milliseconds of each side and ours as a share of
# ImageMagick's (a ratio below 1 means ours is faster).
#
# ImageMagick reads the picture from its own memory-mapped cache format, and
# the CPU time of a run that only opens it is taken off; ours is the median
# CPU time of the pass alone (see PagePassBench.cpp).
# Usage: bench/page-bench.sh BUILD_DIR   (a Release build with -DSUITE_BENCH=ON)
set -euo pipefail
BUILD=${1:?usage: $0 BUILD_DIR (Release, -DSUITE_BENCH=ON)}
BENCH="$BUILD/bench/easelwin_page_bench"
command -v convert >/dev/null || { echo "ImageMagick's convert is needed" >&2; exit 1; }
[ -x "$BENCH" ] || { echo "build the target easelwin_page_bench first" >&2; exit 1; }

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

base=$(magick_ms)
im_modulate=$(( $(magick_ms -modulate 110,120,100) - base ))
im_swirl=$(( $(magick_ms -swirl 90) - base ))

"$BENCH" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true --benchmark_format=csv \
    >"$WORK/ours.csv" 2>/dev/null
ours_ms() { awk -F, -v n="\"BM_$1_median\"" '$1 == n { printf "%d", $4 }' "$WORK/ours.csv"; }

printf '%-22s %10s %14s %8s\n' pass "ours (ms)" "ImageMagick (ms)" ratio
row() { awk -v name="$1" -v o="$2" -v m="$3" 'BEGIN { printf "%-22s %10d %14d %8.3f\n", name, o, m, (m > 0 ? o / m : 0) }'; }
row "Adjust HSV / modulate" "$(ours_ms AdjustHsv)" "$im_modulate"
row "Full twirl / swirl" "$(ours_ms WarpFullTwirl)" "$im_swirl"
