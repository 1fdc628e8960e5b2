#!/usr/bin/env bash
# Instructions the headless game spends on making and letting go of its gems, per gem made, under
# callgrind on `--headless --autoplay 3 --seed SEED`:
#   - making: inside BoardController::CreateGem (the prefab copy, its creation steps, the gem's
#     cell, kind and "creating" state), divided by its calls;
#   - letting go: inside Destroy (asking for it), Player::RunDueDestroys (the destruction itself)
#     and Player::Compact (dropping the destroyed from the runtime's lists, and the destructors),
#     divided by the same count. Compact also tidies the per-frame list of behaviours that
#     paused, which is counted here too.
# Usage: tools/game-figures/gem-cost.sh BUILD_DIR [SEED]   (a release build with match3)
set -euo pipefail
build=${1:?usage: gem-cost.sh BUILD_DIR [SEED]}
seed=${2:-7}
game=$build/app/match3
[[ -x $game ]] || { echo "gem-cost.sh: no program at $game" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export MATCH3_ECHO_URL=http://127.0.0.1:9/echo MATCH3_NTP_SERVERS=127.0.0.1:9

create='BoardController::CreateGem(int, int, GemData const*, Engine::Vector3, float, float&, Engine::Ref<Engine::Prefab>)'

# collected NAME TOGGLE...: the instructions collected inside the TOGGLE functions.
collected() {
    local name=$1
    shift
    local toggles=()
    for t in "$@"; do toggles+=("--toggle-collect=$t"); done
    valgrind --tool=callgrind --compress-strings=no --callgrind-out-file="$work/$name.out" \
        "${toggles[@]}" "$game" --headless --autoplay 3 --seed "$seed" \
        >"$work/$name.txt" 2>"$work/$name.log"
    sed -n 's/^summary: \([0-9]*\).*/\1/p' "$work/$name.out"
}

made=$(collected make "$create")
# The gems made: the calls of CreateGem (the `calls=` lines under each call site naming it).
gems=$(awk -v fn="$create" '
    /^cfn=/ { callee = substr($0, 5) }
    /^calls=/ { if (callee == fn) { split(substr($0, 7), c, " "); calls += c[1] } }
    END { print calls + 0 }' "$work/make.out")
[[ $gems -gt 0 ]] || { echo "gem-cost.sh: no calls of CreateGem" >&2; exit 1; }
gone=$(collected gone 'Engine::Destroy(Engine::Ref<Engine::Object> const&, float)' \
    'Engine::Player::RunDueDestroys()*' 'Engine::Player::Compact()*')
echo "gems made: $gems"
echo "making: $(( made / gems )) instructions a gem"
echo "letting go: $(( gone / gems )) instructions a gem"
echo "both: $(( (made + gone) / gems )) instructions a gem"
