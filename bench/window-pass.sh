#!/usr/bin/env bash
# The Image pass timed in the program, click to picture shown, for one or
# more builds side by side: each case runs in a fresh process (so its first
# run is a true first run), pinned to one core, the builds alternating, and
# the median over the rounds of each build's "first" and "later median" is
# printed. Under Xvfb when DISPLAY is set, else Qt's offscreen platform.
# Usage: bench/window-pass.sh [-c CORE] [-r ROUNDS] [-n RUNS] [-s WxH] [-z ZOOM] [-k CASES] BUILD_DIR...
#   BUILD_DIR: Release builds with -DSUITE_BENCH=ON (the harness is
#   BUILD_DIR/bench/easelwin_window_timing; a file path is taken as it is).
set -euo pipefail
core=0 rounds=3 runs=4 size=4000x3000 zoom=100
cases="draw-normal draw-xor adjust-hsv filter3x3"
while getopts "c:r:n:s:z:k:" o; do
    case $o in
    c) core=$OPTARG ;; r) rounds=$OPTARG ;; n) runs=$OPTARG ;; s) size=$OPTARG ;; z) zoom=$OPTARG ;; k) cases=$OPTARG ;;
    *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))
[ $# -ge 1 ] || { echo "usage: $0 [-c CORE] [-r ROUNDS] [-n RUNS] [-s WxH] [-z ZOOM] [-k CASES] BUILD_DIR..." >&2; exit 2; }
if [ -n "${DISPLAY:-}" ]; then export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-xcb}; else export QT_QPA_PLATFORM=offscreen; fi

harness() { if [ -f "$1" ]; then echo "$1"; else echo "$1/bench/easelwin_window_timing"; fi; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
echo "load before: $(uptime)"
for ((r = 0; r < rounds; ++r)); do
    for k in $cases; do
        i=0
        for b in "$@"; do
            taskset -c "$core" "$(harness "$b")" "$k" --runs="$runs" --size="$size" --zoom="$zoom" >>"$WORK/$i.$k" 2>>"$WORK/err"
            i=$((i + 1))
        done
    done
done
echo "load after:  $(uptime)"
[ -s "$WORK/err" ] && { echo "harness complaints:"; sort "$WORK/err" | uniq -c; }

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
printf '%-12s' case
for b in "$@"; do printf ' | %-30s' "$b"; done
printf '\n%-12s' ''
for _ in "$@"; do printf ' | %13s %16s' "first (ms)" "later (ms)"; done
printf '\n'
for k in $cases; do
    printf '%-12s' "$k"
    i=0
    for _ in "$@"; do
        first=$(awk '{ print $3 }' "$WORK/$i.$k" | median)
        later=$(awk '{ print $7 }' "$WORK/$i.$k" | median)
        printf ' | %13.0f %16.0f' "$first" "$later"
        i=$((i + 1))
    done
    printf '\n'
done
