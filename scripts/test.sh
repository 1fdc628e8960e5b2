#!/usr/bin/env bash
# Installs what is needed, builds with AddressSanitizer + UndefinedBehaviorSanitizer, checks the
# formatting and runs every test. This is the command CI runs (.ci/run).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
bash scripts/check-format.sh

jobs=$(nproc)
cmake --preset asan
cmake --build --preset asan -j "$jobs"
# The benchmarks are built (not run) so that they never rot.
cmake --preset bench >/dev/null
cmake --build --preset bench -j "$jobs" --target match3_bench

ctest --preset asan -j "$jobs" --timeout 600
