#!/usr/bin/env bash
# Measures reports accepted per second by two report-server processes sharing one PostgreSQL
# database, then checks the database for lost or duplicated reports.
# Usage: run-bench-postgres.sh [BUILD_DIR] [REQUESTS_PER_SERVER] [THREADS_PER_SERVER]
#
# A PostgreSQL 15 cluster of its own is made in a temporary folder, listening only on a Unix
# socket there (as the postgres user when run as root), and removed at the end. Each server is
# pinned to a core of its own (0 and 1), the database to cores 2-5, the loads to cores 6-13.
set -euo pipefail

build=${1:-build/reportsrv-release}
requests=${2:-20000}
threads=${3:-8}
pgbin=/usr/lib/postgresql/15/bin
work=$(mktemp -d)
as_pg=()
if [ "$(id -u)" -eq 0 ]; then
    chown postgres "$work"
    as_pg=(runuser -u postgres --)
fi
cleanup() {
    "${as_pg[@]}" "$pgbin/pg_ctl" -D "$work/data" -m fast -w stop >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT

"${as_pg[@]}" "$pgbin/initdb" -D "$work/data" -U postgres -A trust -E UTF8 --locale=C.UTF-8 \
    >"$work/initdb.log"
"${as_pg[@]}" taskset -c 2-5 "$pgbin/pg_ctl" -D "$work/data" -l "$work/postgres.log" -w \
    -o "-c listen_addresses='' -k $work" start >/dev/null
uri="postgresql://postgres@/reports?host=$work&port=5432"
psql -q "postgresql://postgres@/postgres?host=$work&port=5432" -c "CREATE DATABASE reports"

REPORT_SERVER_TOKEN=$(head -c 96 /dev/urandom | base64 -w0 | tr '+/' '-_' | head -c 128)
export REPORT_SERVER_TOKEN

ports=()
servers=()
for n in 0 1; do
    taskset -c "$n" "$build/app/report-server/report-server" --port 0 --db "$uri" \
        >"$work/out-$n.txt" 2>"$work/server-$n.log" &
    servers+=($!)
    for _ in $(seq 100); do grep -q '^listening on' "$work/out-$n.txt" && break; sleep 0.1; done
    ports+=("$(sed -n 's/^listening on .*:\([0-9]*\)$/\1/p' "$work/out-$n.txt")")
done

status=0
loads=()
for n in 0 1; do
    taskset -c "$((6 + 4 * n))-$((9 + 4 * n))" "$build/tools/report-load/report-load" \
        --port "${ports[$n]}" --threads "$threads" --requests "$requests" --run-id "server$n" \
        >"$work/load-$n.txt" &
    loads+=($!)
done
for pid in "${loads[@]}"; do wait "$pid" || status=1; done
cat "$work/load-0.txt" "$work/load-1.txt"

for pid in "${servers[@]}"; do kill -TERM "$pid"; done
for pid in "${servers[@]}"; do wait "$pid" || status=1; done
# Both loads ran at once: their sum is the pair's rate over the longer of the two runs.
awk '/accepted\/s/ { for (i = 1; i <= NF; i++) { if ($i == "accepted,") n += $(i - 1); \
    if ($i == "s:") t = ($(i - 1) > t ? $(i - 1) : t) } } \
    END { printf "both servers: %d accepted in %.3f s: %d accepted/s\n", n, t, n / t }' \
    "$work/load-0.txt" "$work/load-1.txt"
# One row per server: the rows stored and the distinct adIds among them (both = REQUESTS).
psql -At "$uri" -c "SELECT substr(adId, 1, strpos(adId, '-') - 1) AS run, COUNT(*), \
    COUNT(DISTINCT adId) FROM reports GROUP BY run ORDER BY run"
exit $status
