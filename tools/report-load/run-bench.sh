#!/usr/bin/env bash
# Measures reports accepted per second by report-server pinned to one core, then checks the
# database for lost or duplicated reports. Usage: run-bench.sh [BUILD_DIR] [REQUESTS] [THREADS]
set -euo pipefail

build=${1:-build/reportsrv-release}
requests=${2:-40000}
threads=${3:-16}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A random 128-character token, passed through the environment only.
REPORT_SERVER_TOKEN=$(head -c 96 /dev/urandom | base64 -w0 | tr '+/' '-_' | head -c 128)
export REPORT_SERVER_TOKEN

taskset -c 0 "$build/app/report-server/report-server" --port 0 --db "$work/load.db" \
    >"$work/out.txt" 2>"$work/server.log" &
server=$!
for _ in $(seq 50); do grep -q '^listening on' "$work/out.txt" && break; sleep 0.1; done
port=$(sed -n 's/^listening on .*:\([0-9]*\)$/\1/p' "$work/out.txt")

status=0
for mode in keepalive newconn; do
    flag=""
    [ "$mode" = newconn ] && flag=--no-keep-alive
    taskset -c 1-7 "$build/tools/report-load/report-load" --port "$port" --threads "$threads" \
        --requests "$requests" --run-id "$mode" $flag || status=1
done

kill -TERM "$server"
wait "$server" || status=1
# One row per run: the rows stored and the distinct adIds among them (both must equal REQUESTS).
sqlite3 "$work/load.db" "SELECT substr(adId, 1, instr(adId, '-') - 1) AS run, COUNT(*), \
    COUNT(DISTINCT adId) FROM reports GROUP BY run; PRAGMA integrity_check;"
exit $status
