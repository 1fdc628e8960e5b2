#!/usr/bin/env bash
# Installs what is needed, builds the release programs and runs the game in operator mode against
# a reporting server of its own. Extra arguments go to match3; the package is
# com.example.match3.vip unless --package names another.
#
# The reporting server listens on 127.0.0.1 (a free port) with an access token made for this run
# (kept in a 0600 file beside its database, under the run's data folder, and never printed); the
# game is pointed at it through MATCH3_SERVER_URL and MATCH3_ACCESS_TOKEN. The server stops when
# the game ends.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"

bin=./build/release/app
args=("$@")
data_dir=""
has_package=no
for ((i = 0; i < ${#args[@]}; i++)); do
    case "${args[i]}" in
        --data-dir) data_dir="${args[i + 1]:-}" ;;
        --package) has_package=yes ;;
    esac
done
# The program's own default data folder (PrefsStore::DefaultPath) when none is named.
if [[ -z "$data_dir" ]]; then
    if [[ -n "${MATCH3_DATA_DIR:-}" ]]; then
        data_dir="$MATCH3_DATA_DIR"
    elif [[ "${XDG_DATA_HOME:-}" == /* ]]; then
        data_dir="$XDG_DATA_HOME/match3"
    else
        data_dir="$HOME/.local/share/match3"
    fi
fi
[[ "$has_package" == yes ]] || args+=(--package com.example.match3.vip)

server_dir="$data_dir/report-server"
mkdir -p "$server_dir"
chmod 700 "$server_dir"
token_file="$server_dir/token"
(umask 077 && openssl rand -hex 16 >"$token_file")
chmod 600 "$token_file"
token="$(<"$token_file")"

server_out="$server_dir/server.out"
: >"$server_out"
REPORT_SERVER_TOKEN="$token" "$bin/report-server/report-server" --bind 127.0.0.1 --port 0 \
    --db "$server_dir/reports.db" >"$server_out" 2>>"$server_dir/server.log" &
server_pid=$!
stop_server() {
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
}
trap stop_server EXIT
trap 'exit 130' INT TERM

port=""
for _ in $(seq 1 100); do
    port="$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9][0-9]*\)$/\1/p' "$server_out")"
    [[ -n "$port" ]] && break
    if ! kill -0 "$server_pid" 2>/dev/null; then
        echo "run.sh: the reporting server did not start (see $server_dir/server.log)" >&2
        exit 1
    fi
    sleep 0.1
done
if [[ -z "$port" ]]; then
    echo "run.sh: the reporting server named no port (see $server_dir/server.log)" >&2
    exit 1
fi
echo "run.sh: reporting server on 127.0.0.1:$port, reports in $server_dir/reports.db" >&2

# The game's other peers stay on this machine unless the caller names them: the public-address
# lookup is refused at once and the time server's name never resolves (device time is used).
status=0
MATCH3_SERVER_URL="http://127.0.0.1:$port" MATCH3_ACCESS_TOKEN="$token" \
    MATCH3_ECHO_URL="${MATCH3_ECHO_URL:-http://127.0.0.1:9/}" \
    MATCH3_NTP_SERVERS="${MATCH3_NTP_SERVERS:-time.match3-test.invalid}" \
    "$bin/match3" "${args[@]}" || status=$?
exit "$status"
