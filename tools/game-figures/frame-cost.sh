#!/usr/bin/env bash
# Instructions of the headless game under callgrind:
#   - start-up: `--headless --autoplay 1 --frames 1` (the program up to its first frame and out);
#   - one frame at the 1/60 s step: the marginal cost of games 2 and 3 of
#     `--headless --autoplay 3 --seed SEED` over `--autoplay 1`, divided by their frames: the
#     frames of their game time (60 a second), and, on a second line, every frame the runs
#     stepped (the game time plus the screens and start of each game), counted by callgrind.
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
    local name=$1
    shift
    valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" "$game" --headless "$@" \
        >"$work/$name.txt" 2>"$work/cg.log"
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/cg.log"
    # The frames the games stepped: the calls of the runtime's Step from the autoplay loop.
    callgrind_annotate --inclusive=yes --tree=calling --threshold=100 "$work/cg.out" 2>/dev/null |
        awk 'index($0, "*  ") { p = !done && index($0, "Autoplay::PlayGame(") > 0; next }
             p && index($0, "HeadlessRuntime::Step(int)") {
                 match($0, /\(([0-9,]+)x\)/); n = substr($0, RSTART + 1, RLENGTH - 3)
                 gsub(",", "", n); print n; p = 0; done = 1 }' >"$work/steps.$name.txt"
}

start=$(instructions start --autoplay 1 --frames 1 --seed "$seed")
one=$(instructions one --autoplay 1 --seed "$seed")
three=$(instructions three --autoplay 3 --seed "$seed")
# Game seconds of games 2 and 3, at 60 frames a second.
frames=$(sed -n '2,3s/.*"gameSeconds":\([0-9.]*\).*/\1/p' "$work/three.txt" |
    awk '{s+=$1} END {printf "%d", s*60}')
echo "start-up: $start instructions"
echo "autoplay 1: $one, autoplay 3: $three instructions"
echo "games 2 and 3: $frames frames, $(( (three - one) / frames )) instructions a frame"
stepped=$(( $(cat "$work/steps.three.txt") - $(cat "$work/steps.one.txt") ))
echo "games 2 and 3 as stepped: $stepped frames, $(( (three - one) / stepped )) instructions a frame"
cat "$work/three.txt"
