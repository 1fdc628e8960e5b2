#!/usr/bin/env bash
# Installs what is needed, builds with AddressSanitizer + UndefinedBehaviorSanitizer, checks the
# formatting, runs every test, then runs each fuzz target for a short time (FUZZ_SECONDS, 20 by
# default; 0 skips them). This is the command CI runs (.ci/run).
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

# The fuzz targets, one per core at a time; a finding fails the run and is kept under
# build/fuzz/findings/ (see fuzz/README.md).
fuzz_seconds=${FUZZ_SECONDS:-20}
if [ "$fuzz_seconds" -gt 0 ]; then
    bash scripts/fuzz.sh "$fuzz_seconds"
fi
