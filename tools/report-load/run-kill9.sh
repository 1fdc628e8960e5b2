#!/usr/bin/env bash
# Kills report-server with SIGKILL under load, again and again on one database, and checks that
# every acknowledged report was stored exactly once. Usage: run-kill9.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail

build=${1:-build/reportsrv-release}
rounds=${2:-40}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

REPORT_SERVER_TOKEN=$(head -c 96 /dev/urandom | base64 -w0 | tr '+/' '-_' | head -c 128)
export REPORT_SERVER_TOKEN

: >"$work/acked.txt"
for round in $(seq "$rounds"); do
    rm -f "$work/out.txt"
    "$build/app/report-server/report-server" --port 0 --db "$work/load.db" \
        >"$work/out.txt" 2>>"$work/server.log" &
    server=$!
    for _ in $(seq 100); do grep -q '^listening on' "$work/out.txt" && break; sleep 0.05; done
    port=$(sed -n 's/^listening on .*:\([0-9]*\)$/\1/p' "$work/out.txt")
    "$build/tools/report-load/report-load" --port "$port" --threads 16 --requests 1000000 \
        --run-id "r$round" --acked "$work/acked-$round.txt" >"$work/load-$round.txt" 2>&1 &
    load=$!
    sleep "0.$((RANDOM % 9 + 3))"
    kill -KILL "$server"
    wait "$server" 2>/dev/null || true
    wait "$load" 2>/dev/null || true
    cat "$work/acked-$round.txt" >>"$work/acked.txt"
done

acked=$(wc -l <"$work/acked.txt")
sqlite3 "$work/load.db" "CREATE TEMP TABLE acked(adId TEXT PRIMARY KEY);" \
    ".mode csv" ".import $work/acked.txt acked" \
    "SELECT 'acknowledged', COUNT(*) FROM acked;" \
    "SELECT 'stored', COUNT(*), 'distinct', COUNT(DISTINCT adId) FROM reports;" \
    "SELECT 'lost', COUNT(*) FROM acked WHERE adId NOT IN (SELECT adId FROM reports);" \
    "SELECT 'duplicated', COUNT(*) - COUNT(DISTINCT adId) FROM reports;" \
    "PRAGMA integrity_check;" | tee "$work/check.txt"
lost=$(sed -n 's/^lost,//p' "$work/check.txt")
duplicated=$(sed -n 's/^duplicated,//p' "$work/check.txt")
echo "$rounds kills, $acked acknowledged"
[ "$lost" = 0 ] && [ "$duplicated" = 0 ] && [ "$acked" -gt 0 ]
