#!/usr/bin/env bash
# Instructions per call of the board's costly steps, each beside its plain reference, under
# callgrind on the benchmarks of match3_bench:
#   - a swap turn with its cascades and settling (BoardController::TryMatch and the frames it
#     runs, BM_SwapTurnWithCascades) beside the same turn on a plain array board with the same
#     rules and refills (ArrayBoard::Turn, BM_SwapTurnArrayBoard);
#   - HintController::FindHints on a full 6×6 board (BM_FindHints_Full6x6/1) beside the bitboard
#     move finder on the same board (MoveFinder::FindByMasks, BM_MoveFinderMasks_SameBoard/1).
# Each figure is the instructions collected inside the named functions divided by their calls.
# Usage: tools/game-figures/turn-cost.sh BUILD_DIR   (a bench build: cmake --preset bench)
set -euo pipefail
build=${1:?usage: turn-cost.sh BUILD_DIR}
bench=$build/bench/match3_bench
[[ -x $bench ]] || { echo "turn-cost.sh: no benchmarks at $bench" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export MATCH3_ECHO_URL=http://127.0.0.1:9/echo MATCH3_NTP_SERVERS=127.0.0.1:9

# per_call NAME FUNCTION BENCH_FILTER MIN_TIME TOGGLE...: prints the instructions per call of
# FUNCTION (a part of its demangled name) with collection on inside the TOGGLE functions.
per_call() {
    local name=$1 function=$2 filter=$3 min_time=$4
    shift 4
    local toggles=()
    for t in "$@"; do toggles+=("--toggle-collect=$t"); done
    valgrind --tool=callgrind --compress-strings=no --callgrind-out-file="$work/$name.out" \
        "${toggles[@]}" "$bench" --benchmark_filter="$filter" --benchmark_min_time="$min_time" \
        >"$work/$name.txt" 2>"$work/$name.log"
    # The calls of FUNCTION: the `calls=` lines under each call site whose callee is it.
    awk -v fn="$function" '
        /^summary:/ { total = $2 }
        /^cfn=/ { callee = substr($0, 5) }
        /^calls=/ { if (index(callee, fn)) { split(substr($0, 7), c, " "); calls += c[1] } }
        END {
            if (calls == 0) { print "no calls of " fn > "/dev/stderr"; exit 1 }
            printf "%d\n", total / calls
        }' "$work/$name.out"
}

turn=$(per_call turn 'BoardController::TryMatch(' 'BM_SwapTurnWithCascades$' 0.2 \
    'BoardController::TryMatch*' 'Engine::HeadlessRuntime::Step*')
array=$(per_call array 'ArrayBoard::Turn' 'BM_SwapTurnArrayBoard' 0.05 \
    '(anonymous namespace)::ArrayBoard::Turn*')
hints=$(per_call hints 'HintController::FindHints(' 'BM_FindHints_Full6x6/1$' 0.05 \
    'HintController::FindHints*')
masks=$(per_call masks 'MoveFinder::FindByMasks' 'BM_MoveFinderMasks_SameBoard/1$' 0.05 \
    'MoveFinder::FindByMasks*')
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
echo "swap turn: $turn instructions; array board: $array; ratio $(ratio "$turn" "$array")"
echo "FindHints: $hints instructions; bitboard finder: $masks; ratio $(ratio "$hints" "$masks")"
