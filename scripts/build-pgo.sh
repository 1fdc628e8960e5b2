#!/usr/bin/env bash
# Builds the programs with profile-guided optimisation: an instrumented build plays training
# games headless (every bot style, two frame steps, the extra-time ad, an operator's hours of the
# ad shell), and the programs are built again from the profile that wrote. The results are the
# same bytes as a plain build's; the headless game runs faster (README, "Building by hand").
# Usage: scripts/build-pgo.sh [BUILD_DIR]   (default build/release-pgo; PRESET=bench for the
# benchmarks too). Run scripts/install-deps.sh first on a fresh machine.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release-pgo}
preset=${PRESET:-release}
profile=$(realpath -m "$build/pgo-profile")
# The training games reach no other machine and read none of the user's settings: no reporting
# server, local addresses for the network clock and the IP echo, a settings folder of their own.
unset MATCH3_SERVER_URL MATCH3_ACCESS_TOKEN MATCH3_ALLOW_INSECURE_HTTP MATCH3_DATA_DIR
export MATCH3_ECHO_URL=http://127.0.0.1:9/echo MATCH3_NTP_SERVERS=127.0.0.1:9

rm -rf "$profile"
cmake --preset "$preset" -B "$build" -DMATCH3_PGO=GENERATE -DMATCH3_PGO_DIR="$profile" >/dev/null
cmake --build "$build" -j "$(nproc)" --target match3
game=$build/app/match3
train=$(mktemp -d)
trap 'rm -rf "$train"' EXIT
export XDG_CONFIG_HOME=$train/config XDG_DATA_HOME=$train/data
"$game" --headless --autoplay 8 --seed 1 >/dev/null
"$game" --headless --autoplay 4 --seed 2 --bot greedy --extra-time >/dev/null
"$game" --headless --autoplay 4 --seed 3 --bot random --step 0.05 >/dev/null
"$game" --headless --autoplay 2 --seed 4 --bot idle --summary >/dev/null
"$game" --headless --operator-bot 6 --seed 5 --data-dir "$train/operator" >/dev/null
[[ -n $(find "$profile" -name '*.gcda' -print -quit) ]] ||
    { echo "build-pgo.sh: the training wrote no profile under $profile" >&2; exit 1; }

cmake "$build" -DMATCH3_PGO=USE >/dev/null
cmake --build "$build" -j "$(nproc)"
echo "built $build with the profile in $profile"
