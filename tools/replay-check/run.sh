#!/usr/bin/env bash
# A game recorded in the window under Xvfb with scripted mouse drags (xdotool), then replayed
# headless: prints the window's game line and the replay's, and fails when they differ.
# Needs a release build (bash scripts/run.sh builds one) and the packages of
# scripts/install-deps.sh (xvfb, xdotool). Takes a little over two minutes of real time.
#
#   bash tools/replay-check/run.sh [match3 binary]
set -euo pipefail
cd "$(dirname "$0")/../.."
bin=${1:-build/release/app/match3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/config"
export MATCH3_ECHO_URL=http://127.0.0.1:9/ MATCH3_NTP_SERVERS=127.0.0.1:9 \
       MATCH3_SERVER_URL=http://127.0.0.1:9 XDG_CONFIG_HOME="$work/config" SDL_AUDIODRIVER=dummy

cat > "$work/play.sh" <<PLAY
#!/usr/bin/env bash
"$bin" --package com.example.match3.store --data-dir "$work/data" --seed 42 \\
    --record "$work/game.jsonl" > "$work/out.txt" 2> "$work/err.txt" &
pid=\$!
sleep 4
drag() { xdotool mousemove \$1 \$2 mousedown 1; sleep 0.05
         xdotool mousemove \$(( (\$1+\$3)/2 )) \$(( (\$2+\$4)/2 )); sleep 0.05
         xdotool mousemove \$3 \$4; sleep 0.05; xdotool mouseup 1; }
# The board's cell centres in a 600x1000 screen (the window 540x960 at 30,20).
xs=(107 185 262 338 415 492); ys=(425 500 578 655 732 808)
i=0
while ! grep -q '^{"game":1' "$work/err.txt" && kill -0 \$pid 2>/dev/null && [ \$i -lt 400 ]; do
    c=\$(( (i * 7) % 6 )); r=\$(( (i * 5 + i / 6) % 6 )); x=\${xs[\$c]}; y=\${ys[\$r]}
    case \$(( i % 4 )) in 0) drag \$x \$y \$((x+77)) \$y;; 1) drag \$x \$y \$((x-77)) \$y;;
                           2) drag \$x \$y \$x \$((y-77));; 3) drag \$x \$y \$x \$((y+77));; esac
    sleep 1.2
    i=\$((i+1))
done
sleep 6
xdotool key Escape
sleep 2
kill -0 \$pid 2>/dev/null && kill \$pid
wait \$pid
PLAY
xvfb-run -a -s "-screen 0 600x1000x24" bash "$work/play.sh"
window=$(grep '^{"game"' "$work/err.txt" || true)
replay=$("$bin" --headless --replay "$work/game.jsonl" 2>"$work/replay.err") || {
    echo "the replay failed:"; tail -3 "$work/replay.err"; exit 1; }
echo "window: $window"
echo "replay: $replay"
[ -n "$window" ] && [ "$window" = "$replay" ]
