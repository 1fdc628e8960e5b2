#!/usr/bin/env bash
# Instructions of a frame in which nothing moves, under callgrind: four seconds of frames of the
# idle bot's game (seed 5, 1/60 s frames) after its board has settled and before its first hint,
# stepped as the autoplay loop steps them (the frame, then the bot's look at it;
# BM_RestingFrames of match3_bench). The figure is the instructions collected inside
# RestingFrames divided by the frames it stepped.
# Usage: tools/game-figures/rest-cost.sh BUILD_DIR   (a bench build: cmake --preset bench)
set -euo pipefail
build=${1:?usage: rest-cost.sh BUILD_DIR}
bench=$build/bench/match3_bench
[[ -x $bench ]] || { echo "rest-cost.sh: no benchmarks at $bench" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export MATCH3_ECHO_URL=http://127.0.0.1:9/echo MATCH3_NTP_SERVERS=127.0.0.1:9

valgrind --tool=callgrind --callgrind-out-file="$work/rest.out" \
    --toggle-collect='(anonymous namespace)::RestingFrames*' "$bench" \
    --benchmark_filter='BM_RestingFrames' >"$work/rest.txt" 2>"$work/rest.log"
total=$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/rest.log")
frames=$(sed -n 's/.*frames=\([0-9.]*\)\([kM]\{0,1\}\).*/\1 \2/p' "$work/rest.txt" |
    awk '{ n = $1; if ($2 == "k") n *= 1000; if ($2 == "M") n *= 1000000; printf "%d", n }')
echo "resting frames: $frames, $(( total / frames )) instructions a frame"
