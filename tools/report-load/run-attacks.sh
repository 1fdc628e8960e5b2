#!/usr/bin/env bash
# Runs report-server (pinned to core 0, default limits, fresh database) under each hostile load
# of report-attack while an honest client posts a report every 0.2 s, and prints per attack the
# honest client's worst answer time and the server's peak resident memory (VmHWM).
# Usage: run-attacks.sh [BUILD_DIR] [SECONDS]
set -euo pipefail

build=${1:-build/reportsrv-release}
seconds=${2:-30}
work=$(mktemp -d)
server=""
cleanup() {
    [ -n "$server" ] && kill -TERM "$server" 2>/dev/null && wait "$server" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
ulimit -n "$(ulimit -Hn)"

REPORT_SERVER_TOKEN=$(head -c 96 /dev/urandom | base64 -w0 | tr '+/' '-_' | head -c 128)
export REPORT_SERVER_TOKEN

# name and report-attack arguments; the hostile connections come from 16 loopback addresses
# (127.0.1.1-16), as from 16 machines, so the per-address limit (256) lets 4,000 in.
attacks=(
    "idle+trickle|--idle 2000 --trickle 2000 --sources 16"
    "chunked-256MiB-wrong-token|--chunked 16 --sources 16"
    "chunked-4MiB-right-token|--oversize 16 --sources 16"
    "endless-header-lines|--header-flood 16 --sources 16"
)

status=0
printf '%-28s %-12s %s\n' attack peak-rss result
for entry in "${attacks[@]}"; do
    name=${entry%%|*}
    args=${entry#*|}
    rm -f "$work"/load.db* "$work/out.txt"
    taskset -c 0 "$build/app/report-server/report-server" --port 0 --db "$work/load.db" \
        >"$work/out.txt" 2>"$work/server-$name.log" &
    server=$!
    for _ in $(seq 50); do grep -q '^listening on' "$work/out.txt" && break; sleep 0.1; done
    port=$(sed -n 's/^listening on .*:\([0-9]*\)$/\1/p' "$work/out.txt")
    # shellcheck disable=SC2086
    result=$(taskset -c 1-7 "$build/tools/report-load/report-attack" --port "$port" \
        --seconds "$seconds" $args) || status=1
    peak=$(awk '/^VmHWM/ {print $2 " " $3}' "/proc/$server/status")
    kill -TERM "$server"
    wait "$server" || status=1
    server=""
    printf '%-28s %-12s %s\n' "$name" "$peak" "$(echo "$result" | tr '\n' ' ')"
done
exit $status
