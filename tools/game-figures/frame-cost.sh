#!/usr/bin/env bash
# Instructions of the headless game under callgrind:
#   - start-up: `--headless --autoplay 1 --frames 1` (the program up to its first frame and out);
#   - one frame at the 1/60 s step: the marginal cost of games 2 and 3 of
#     `--headless --autoplay 3 --seed SEED` over `--autoplay 1`, divided by their frames.
# Usage: tools/game-figures/frame-cost.sh BUILD_DIR [SEED]   (a release build with match3)
set -euo pipefail
build=${1:?usage: frame-cost.sh BUILD_DIR [SEED]}
seed=${2:-7}
game=$build/app/match3
[[ -x $game ]] || { echo "frame-cost.sh: no program at $game" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export MATCH3_ECHO_URL=http://127.0.0.1:9/echo MATCH3_NTP_SERVERS=127.0.0.1:9

instructions() {
    local out=$1
    shift
    valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" "$game" --headless "$@" \
        >"$out" 2>"$work/cg.log"
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/cg.log"
}

start=$(instructions "$work/start.txt" --autoplay 1 --frames 1 --seed "$seed")
one=$(instructions "$work/one.txt" --autoplay 1 --seed "$seed")
three=$(instructions "$work/three.txt" --autoplay 3 --seed "$seed")
# Game seconds of games 2 and 3, at 60 frames a second.
frames=$(sed -n '2,3s/.*"gameSeconds":\([0-9.]*\).*/\1/p' "$work/three.txt" |
    awk '{s+=$1} END {printf "%d", s*60}')
echo "start-up: $start instructions"
echo "autoplay 1: $one, autoplay 3: $three instructions"
echo "games 2 and 3: $frames frames, $(( (three - one) / frames )) instructions a frame"
cat "$work/three.txt"
