#!/usr/bin/env bash
# Measures the windowed game beside tools/sdl-probe (a bare SDL window opened the same way):
#   1. start-up to the first frame shown, under Xvfb, with SDL_RENDER_DRIVER=software and with
#      the default renderer: milliseconds from each program's launch (so the loading of its
#      libraries and modules counts) to the first frame it showed, over RUNS launches of each,
#      the two taking turns so that a change in the machine's load falls on both; the median
#      and the least of each, and the median of the game/probe ratios of the launches side by
#      side. Both rows put the probe and the game on the same renderer with the same frame-buffer
#      hint (the software row sets SDL_FRAMEBUFFER_ACCELERATION=0, as the default path does for
#      the software renderer), and each row names the renderers the two reported. With valgrind
#      (and INSTR unset or 1), the instructions of each up to the end of its first
#      SDL_RenderPresent on its main thread, and those of its other threads (callgrind; about
#      the same from run to run);
#   2. resident memory (VmRSS) after a minute of the demo (--autoplay) in the window, beside
#      the probe presenting at 60 Hz over the same minute, the peak of each (VmHWM), and the
#      goal: 1.5 times the probe plus the decoded pictures and texts the game had on screen;
#      the pictures and texts the game held (drawn lately or not) and its painter's layer, as
#      the game's last line tells them; then where the two differ, mapping by mapping
#      (/proc/PID/smaps: each file mapped, the heap, the other anonymous memory), largest
#      difference first;
#   3. CPU per frame off-screen: the busy demo, and the home screen left alone;
#   4. CPU share in the window under Xvfb: the home screen animating, and minimised (needs twm
#      and xdotool to minimise the window; skipped without them).
# Usage: tools/game-figures/measure.sh BUILD_DIR   (a release build with match3 and sdl-probe)
#        QUICK=1: parts 1 and 2 only; RUNS=N launches of each in part 1 (7 by default);
#        MAPS=N mappings in the breakdown of part 2 (25 by default).
set -euo pipefail
build=${1:?usage: measure.sh BUILD_DIR}
game=$build/app/match3
probe=$build/tools/sdl-probe/sdl-probe
runs=${RUNS:-7}
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=dummy
# Numbers with a decimal point, whatever the language (the programs keep the rest of it: the
# input method that SDL opens at start-up follows the language, as it does for a player).
export LC_NUMERIC=C
# The game's outside services stay on this machine: nothing listens there.
export MATCH3_ECHO_URL=http://127.0.0.1:9/echo MATCH3_NTP_SERVERS=127.0.0.1:9

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
least() { sort -n | head -1; }
cpu_ticks() { awk '{print $14+$15}' "/proc/$1/stat"; }
now() { date +%s.%N; }
share() { echo "scale=2; 100*($2-$1)/$(getconf CLK_TCK)/($4-$3)" | bc; }
# A field of /proc/PID/status in kB (VmRSS, VmHWM).
status_kb() { awk -v k="$2:" '$1 == k {print $2}' "/proc/$1/status"; }
# The resident kB of each mapping of process $1 ("NAME KB" lines: a file by its base name,
# [heap], [stack], [anon] for the other anonymous memory).
mapping_kb() {
    awk '/^[0-9a-f]+-[0-9a-f]+ / {n = $6; sub(/.*\//, "", n); if (n == "") n = "[anon]"}
         /^Rss:/ {kb[n] += $2}
         END {for (n in kb) if (kb[n] > 0) print n, kb[n]}' "/proc/$1/smaps" | LC_ALL=C sort
}

# Milliseconds from launching "$@" to the first frame it showed (its line "shown at S s").
launch_to_first() {
    local t0 at
    t0=$EPOCHREALTIME
    at=$("$@" 2>&1 | sed -n 's/.*shown at \([0-9.]*\) s.*/\1/p' | head -1)
    [[ -n $at ]] || { echo "no first frame from: $*" >&2; return 1; }
    awk -v a="$at" -v t="$t0" 'BEGIN {printf "%.1f\n", (a - t) * 1000}'
}

# Instructions of "$@" (env VAR=VALUE... PROGRAM ARGS...) up to the end of its first
# SDL_RenderPresent on its main thread, then those of its other threads over the whole run
# (a search or a picture made beside the main thread; the sound's thread).
first_frame_instructions() {
    local out=$work/cg.$RANDOM vars=()
    shift  # env
    while [[ $1 == *=* ]]; do vars+=("$1"); shift; done
    env "${vars[@]}" valgrind --tool=callgrind --separate-threads=yes \
        --dump-after=SDL_RenderPresent --callgrind-out-file="$out" "$@" >/dev/null 2>&1
    echo "$(awk '/^summary:/ {print $2}' "$out.1-01")" \
        "$(cat "$out"-[0-9]* 2>/dev/null | awk '/^summary:/ {n++; if (n > 1) s += $2} END {print s + 0}')"
}

# A display of its own: Xvfb picks a free number and writes it to the pipe.
exec 3> >(cat >"$work/display")
Xvfb -displayfd 3 -screen 0 1280x1024x24 >/dev/null 2>&1 &
exec 3>&-
for _ in $(seq 50); do [[ -s $work/display ]] && break; sleep 0.1; done
export DISPLAY=:$(cat "$work/display")

echo "== first frame under Xvfb, from launch ($runs launches of each, taking turns; ms)"
for driver in software default; do
    env=(); [[ $driver == software ]] && env=(SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0)
    gameRun=(env "${env[@]}" "$game" --frames 1 --data-dir "$work/first")
    probeRun=(env "${env[@]}" "$probe")
    "${probeRun[@]}" >"$work/probe.out"
    "${gameRun[@]}" >"$work/game.out" 2>&1
    pr=$(sed -n 's/.*renderer \([^;]*\);.*/\1/p' "$work/probe.out")
    gr=$(sed -n 's/.*SdlRuntime: video .*, renderer \(.*\)$/\1/p' "$work/game.out" | head -1)
    : >"$work/p.ms"; : >"$work/g.ms"; : >"$work/ratio"
    for i in $(seq "$runs"); do
        if (( i % 2 )); then
            p=$(launch_to_first "${probeRun[@]}"); g=$(launch_to_first "${gameRun[@]}")
        else
            g=$(launch_to_first "${gameRun[@]}"); p=$(launch_to_first "${probeRun[@]}")
        fi
        echo "$p" >>"$work/p.ms"; echo "$g" >>"$work/g.ms"
        awk -v g="$g" -v p="$p" 'BEGIN {printf "%.3f\n", g / p}' >>"$work/ratio"
    done
    echo "$driver renderer: probe median $(median <"$work/p.ms") least $(least <"$work/p.ms") ($pr);" \
        "game median $(median <"$work/g.ms") least $(least <"$work/g.ms") ($gr);" \
        "game/probe median x$(median <"$work/ratio")"
    if [[ $driver == software && ${INSTR:-1} == 1 ]] && command -v valgrind >/dev/null; then
        read -r pi ph < <(first_frame_instructions "${probeRun[@]}")
        read -r gi gh < <(first_frame_instructions "${gameRun[@]}")
        echo "$driver renderer, instructions to the first frame shown (main thread):" \
            "probe $pi, game $gi (x$(awk -v g="$gi" -v p="$pi" 'BEGIN {printf "%.2f", g / p}'));" \
            "other threads over the run: probe $ph, game $gh"
    fi
done

echo "== resident memory after a minute in the window (kB)"
"$probe" --frames 3600 >"$work/probe.rss" 2>&1 &
ppid=$!
"$game" --autoplay 100 --seed 7 --frames 3600 >/dev/null 2>"$work/game.rss" &
gpid=$!
sleep 58
prss=$(status_kb $ppid VmRSS); phwm=$(status_kb $ppid VmHWM)
grss=$(status_kb $gpid VmRSS); ghwm=$(status_kb $gpid VmHWM)
mapping_kb $ppid >"$work/probe.maps"; mapping_kb $gpid >"$work/game.maps"
gcpu=$(cpu_ticks $gpid)
wait $ppid $gpid
pics=$(sed -n 's/.*pictures on screen \([0-9]*\) kB.*/\1/p' "$work/game.rss" | tail -1)
held=$(sed -n 's/.*pictures held \([0-9]*\) kB.*/\1/p' "$work/game.rss" | tail -1)
layer=$(sed -n "s/.*painter's layer \([0-9]*\) kB.*/\1/p" "$work/game.rss" | tail -1)
echo "probe presenting at 60 Hz: $prss (peak $phwm)"
echo "game after a minute of the demo in the window: $grss (peak $ghwm; cpu" \
    "$(echo "scale=2; $gcpu/$(getconf CLK_TCK)" | bc) s over 58 s)"
echo "goal: 1.5 x probe + pictures on screen ($pics) = $(( prss * 3 / 2 + ${pics:-0} ))" \
    "(game/probe x$(awk -v g="$grss" -v p="$prss" 'BEGIN {printf "%.2f", g / p}'))"
echo "pictures and texts held at the end: ${held:-?} (on screen ${pics:-?}); the painter's" \
    "layer: ${layer:-?}"
echo "where they differ (kB, game minus probe; the ${MAPS:-25} largest differences):"
LC_ALL=C join -a1 -a2 -e0 -o 0,1.2,2.2 "$work/game.maps" "$work/probe.maps" |
    awk '{d = $2 - $3; if (d != 0) printf "%8d  game %6d  probe %6d  %s\n", d, $2, $3, $1}' |
    sort -k1,1nr | head -"${MAPS:-25}"

[[ ${QUICK:-0} == 1 ]] && exit 0  # the window's two goals only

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
