#!/usr/bin/env bash
# Lists the functions of the program and of its window module that a run in the window executes,
# by their linker names, into app/match3/window-functions.txt. A release build links them side by
# side at the start of each file's code (lld's symbol ordering), so that a window's run maps a
# few hundred kilobytes of the program's code instead of pages scattered over all of it. The
# list is only a layout: a name no longer in the program is skipped, and a function missing from
# it is laid out after the listed ones, so a stale list costs memory, never correctness. Run it
# again after large changes to what a window's run calls.
# Runs under Xvfb and callgrind: the demo (--autoplay) for a minute (3,600 frames), and a plain start (the
# game scene left alone, then its end) for 300 frames.
# Usage: scripts/list-window-functions.sh [BUILD_DIR]   (a release build: default build/bench)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/bench}
game=$build/app/match3
out=app/match3/window-functions.txt
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=dummy LC_NUMERIC=C
export MATCH3_ECHO_URL=http://127.0.0.1:9/echo MATCH3_NTP_SERVERS=127.0.0.1:9
unset MATCH3_SERVER_URL MATCH3_ACCESS_TOKEN
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data

exec 3> >(cat >"$work/display")
Xvfb -displayfd 3 -screen 0 1280x1024x24 >/dev/null 2>&1 &
exec 3>&-
for _ in $(seq 50); do [[ -s $work/display ]] && break; sleep 0.1; done
export DISPLAY=:$(cat "$work/display")

run() {
    valgrind --tool=callgrind --demangle=no --callgrind-out-file="$work/cg.$1" "$game" "${@:2}" \
        >/dev/null 2>&1
}
run demo --autoplay 100 --seed 7 --frames 3600
run plain --seed 7 --frames 300 --data-dir "$work/settings"

# The functions with a cost of their own in the program's or the module's code, in a run's
# callgrind file $1 ("ob=" names the file of the functions that follow; callgrind writes each
# name once, then its number), sorted.
functions() {
    awk '
        match($0, /^c?ob=\([0-9]+\)/) {
            id = substr($0, index($0, "(")); id = substr(id, 1, index(id, ")"))
            rest = substr($0, RLENGTH + 2)
            if (rest != "") obs[id] = rest
            if ($0 ~ /^ob=/) ours = obs[id] ~ /\/match3(-window\.so)?$/
            next
        }
        match($0, /^c?fn=\([0-9]+\)/) {
            id = substr($0, index($0, "(")); id = substr(id, 1, index(id, ")"))
            rest = substr($0, RLENGTH + 2)
            if (rest != "") fns[id] = rest
            if ($0 ~ /^fn=/ && ours) print fns[id]
        }' "$1" | grep -E '^[A-Za-z_][A-Za-z0-9_.$]*$' | LC_ALL=C sort -u
}
functions "$work/cg.demo" >"$work/demo"
functions "$work/cg.plain" >"$work/plain"
[[ -s $work/demo && -s $work/plain ]] || { echo "list-window-functions.sh: no functions found" >&2; exit 1; }
# The demo's functions first, then those only the plain start runs: each run's code is one
# stretch from the start.
{
    echo "# The functions a run in the window executes, by their linker names: written by"
    echo "# scripts/list-window-functions.sh, read by the linker (app/CMakeLists.txt). The"
    echo "# demo's come first, then those only a plain start runs."
    cat "$work/demo"
    LC_ALL=C comm -13 "$work/demo" "$work/plain"
} >"$out"
echo "$(grep -vc "^#" "$out") functions in $out"
