#!/usr/bin/env bash
# Installs what is needed, builds the release program and runs it. Extra arguments go to match3.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
exec ./build/release/app/match3 "$@"
