#!/usr/bin/env bash
# Measures the windowed game beside tools/sdl-probe (a bare SDL window opened the same way):
#   1. start-up to the first frame shown, under Xvfb, with SDL_RENDER_DRIVER=software and with
#      the default renderer (median of RUNS runs each, the probe's and the game's own figures);
#      both rows put the probe and the game on the same renderer with the same frame-buffer hint
#      (the software row sets SDL_FRAMEBUFFER_ACCELERATION=0, as the default path does for the
#      software renderer), and each row names the renderers the two reported;
#   2. resident memory after a minute of the demo (--autoplay) in the window, and the probe's;
#   3. CPU per frame off-screen: the busy demo, and the home screen left alone;
#   4. CPU share in the window under Xvfb: the home screen animating, and minimised (needs twm
#      and xdotool to minimise the window; skipped without them).
# Usage: tools/game-figures/measure.sh BUILD_DIR   (a release build with match3 and sdl-probe)
set -euo pipefail
build=${1:?usage: measure.sh BUILD_DIR}
game=$build/app/match3
probe=$build/tools/sdl-probe/sdl-probe
runs=${RUNS:-7}
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=dummy
# The game's outside services stay on this machine: nothing listens there.
export MATCH3_ECHO_URL=http://127.0.0.1:9/echo MATCH3_NTP_SERVERS=127.0.0.1:9

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
cpu_ticks() { awk '{print $14+$15}' "/proc/$1/stat"; }
now() { date +%s.%N; }
share() { echo "scale=2; 100*($2-$1)/$(getconf CLK_TCK)/($4-$3)" | bc; }

# A display of its own: Xvfb picks a free number and writes it to the pipe.
exec 3> >(cat >"$work/display")
Xvfb -displayfd 3 -screen 0 1280x1024x24 >/dev/null 2>&1 &
exec 3>&-
for _ in $(seq 50); do [[ -s $work/display ]] && break; sleep 0.1; done
export DISPLAY=:$(cat "$work/display")

echo "== first frame under Xvfb (median of $runs, ms)"
for driver in software default; do
    env=(); [[ $driver == software ]] && env=(SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0)
    env "${env[@]}" "$probe" >"$work/probe.out"
    env "${env[@]}" "$game" --frames 1 --data-dir "$work/first" >"$work/game.out" 2>&1
    pr=$(sed -n 's/.*renderer \([^;]*\);.*/\1/p' "$work/probe.out")
    gr=$(sed -n 's/.*SdlRuntime: video .*, renderer \(.*\)$/\1/p' "$work/game.out" | head -1)
    p=$(for _ in $(seq "$runs"); do env "${env[@]}" "$probe" | sed -n 's/.*first frame \([0-9.]*\) ms/\1/p'; done | median)
    g=$(for _ in $(seq "$runs"); do env "${env[@]}" "$game" --frames 1 --data-dir "$work/first" 2>&1 |
        sed -n 's/.*first frame shown \([0-9.]*\) ms.*/\1/p'; done | median)
    echo "$driver renderer: probe $p ($pr), game $g ($gr)"
done

echo "== resident memory (kB)"
/usr/bin/time -f "%M" "$probe" >/dev/null 2>"$work/probe.rss"
echo "probe: $(tail -1 "$work/probe.rss")"
/usr/bin/time -f "%M %U %S" "$game" --autoplay 100 --seed 7 --frames 3600 >/dev/null 2>"$work/game.rss"
read -r rss user sys < <(tail -1 "$work/game.rss")
echo "game after a minute of the demo in the window: $rss (cpu $(echo "$user+$sys" | bc) s over 60 s)"

echo "== CPU per frame off-screen (ms)"
offscreen() { SDL_VIDEODRIVER=offscreen /usr/bin/time -f "%U %S" "$game" --offscreen "$@" 2>&1 >/dev/null | tail -1 | awk '{print $1+$2}'; }
base=$(offscreen --autoplay 1 --seed 7 --frames 1)
busy=$(offscreen --autoplay 1 --seed 7 --frames 3000)
echo "busy demo: $(echo "scale=3; 1000*($busy-$base)/2999" | bc)"
reach=$(offscreen --seed 7 --frames 7800 --data-dir "$work/off")
stay=$(offscreen --seed 7 --frames 25800 --data-dir "$work/off2")
echo "home screen (frames 7800..25800 of a game left alone): $(echo "scale=3; 1000*($stay-$reach)/18000" | bc)"

echo "== CPU share in the window (%)"
"$game" --data-dir "$work/home" >"$work/home.log" 2>&1 &
pid=$!
sleep 130  # the game left alone ends after its 120 s; then the home screen animates
if ! kill -0 $pid 2>/dev/null; then
    echo "the game ended early:"; tail -5 "$work/home.log"; exit 1
fi
t1=$(cpu_ticks $pid); s1=$(now); sleep 30; t2=$(cpu_ticks $pid); s2=$(now)
echo "home screen animating: $(share "$t1" "$t2" "$s1" "$s2")"
if command -v twm >/dev/null && command -v xdotool >/dev/null; then
    twm >/dev/null 2>&1 &
    sleep 1
    xdotool windowminimize "$(xdotool search --name "Match 3" | head -1)"
    sleep 3
    t1=$(cpu_ticks $pid); s1=$(now); sleep 20; t2=$(cpu_ticks $pid); s2=$(now)
    echo "minimised: $(share "$t1" "$t2" "$s1" "$s2")"
else
    echo "minimised: skipped (needs twm and xdotool)"
fi
kill $pid
