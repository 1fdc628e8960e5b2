#!/usr/bin/env bash
# Builds the libFuzzer targets (preset fuzz: clang 16, ASan + UBSan) and runs each one for
# SECONDS (default 20), as many at once as there are cores (or FUZZ_JOBS). A target that finds a
# crash, a sanitizer report, a leak or a time-out fails the run, and the input that did it is
# kept under build/fuzz/findings/<target>/ (replay it with build/fuzz/fuzz/fuzz_<target> FILE).
# What each target found worth keeping grows build/fuzz/corpus/<target>/, which later runs start
# from; the seeds are fuzz/seeds/<target>/ and the matching files of assets/.
#
# Usage: scripts/fuzz.sh [SECONDS] [TARGET...]      (targets: see fuzz/CMakeLists.txt)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-20}
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    targets=(config_loaders scene_file service_settings server_reply report_body http_request
             string_format ntp_reply)
fi

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)" --target fuzz_targets

root=build/fuzz
# Findings are reported with file and line when the symbolizer of the same LLVM is there.
if [ -x /usr/lib/llvm-16/bin/llvm-symbolizer ]; then
    export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-16/bin/llvm-symbolizer
fi
seeds() {  # the seed files of target $1: hand-made ones and those of assets/
    local dir=$root/seeds/$1
    rm -rf "$dir" && mkdir -p "$dir"
    cp fuzz/seeds/"$1"/* "$dir"/
    case $1 in
        config_loaders) cp assets/data/*.json "$dir"/ ;;
        scene_file) cp assets/data/scenes/*.json "$dir"/ ;;
        service_settings) cp assets/data/settings.default.json "$dir"/ ;;
    esac
    echo "$dir"
}

run() {  # runs target $1 for $seconds; its log is $root/logs/$1.log, its exit status beside it
    local target=$1 status=0 seedDir
    mkdir -p "$root/corpus/$target" "$root/findings/$target" "$root/logs"
    seedDir=$(seeds "$target")
    "$root/fuzz/fuzz_$target" "$root/corpus/$target" "$seedDir" \
        -dict=fuzz/json.dict -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$root/findings/$target/" \
        >"$root/logs/$target.log" 2>&1 || status=$?
    echo "$status" >"$root/logs/$target.status"
}

jobs=${FUZZ_JOBS:-$(nproc)}
[ "$jobs" -ge 1 ] || jobs=1
for target in "${targets[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
    rm -f "$root/logs/$target.status"
    run "$target" &
done
wait

failed=0
for target in "${targets[@]}"; do
    status=$(cat "$root/logs/$target.status" 2>/dev/null || echo "no status")
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$root/logs/$target.log" | tail -1)
    if [ "$status" != 0 ]; then
        failed=1
        echo "fuzz $target: FAILED (exit $status) after ${runs:-?} inputs; log $root/logs/$target.log"
        ls "$root/findings/$target"/* 2>/dev/null | sed 's/^/  kept: /'
        tail -40 "$root/logs/$target.log"
    else
        echo "fuzz $target: ${runs:-?} inputs in ${seconds} s, no finding"
    fi
done
exit "$failed"
