#!/usr/bin/env bash
# Recording benchmark: a private 1920x1080 Xvfb, then the recorder and
# `ffmpeg -f x11grab` record it in turn (see RecordBench.cpp).
# Usage: bench/record-bench.sh BUILD_DIR [seconds]
set -euo pipefail
BUILD=${1:?build dir with -DSUITE_BENCH=ON}
RECORD_SECONDS=${2:-10}
NUMBER_FILE=$(mktemp)
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$NUMBER_FILE" 2>/dev/null &
XVFB_PID=$!
trap 'kill "$XVFB_PID" 2>/dev/null || true; rm -f "$NUMBER_FILE"' EXIT
for _ in $(seq 100); do [ -s "$NUMBER_FILE" ] && break; sleep 0.1; done
DISPLAY=":$(tr -d '\n' <"$NUMBER_FILE")" "$BUILD/bench/flickwell_record_bench" "$RECORD_SECONDS"
