#!/usr/bin/env bash
# tests/stress_run.sh N [ctest options...]: the CTest stage of ./quillon test (the built tree in
# `build`, QUILLON_STRESS_TREE to name another) N times in a row while every processor also runs a busy
# loop; each batch that failed is printed with its output, and the run ends non-zero when any did.
#   QUILLON_TEST_JOBS   batches at a time (default four per processor, as ./quillon test)
#   QUILLON_STRESS_LOAD busy loops beside the tests (default one per processor)
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
runs=${1:-}
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || { echo "usage: tests/stress_run.sh N [ctest options...]" >&2; exit 2; }
shift
tree=${QUILLON_STRESS_TREE:-$top/build}
[ -f "$tree/CTestTestfile.cmake" ] || { echo "no built tree in $tree (./quillon test builds it)" >&2; exit 2; }
cores=$(nproc)
jobs=${QUILLON_TEST_JOBS:-$((cores * 4))}
load=${QUILLON_STRESS_LOAD:-$cores}
logs=$(mktemp -d "${TMPDIR:-/tmp}/quillon-stress.XXXXXX")

loops=()
stop_load() {
    local pid
    for pid in "${loops[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${loops[@]}"; do wait "$pid" 2>/dev/null || true; done
    loops=()
}
trap 'stop_load; rm -rf "$logs"' EXIT
while [ "${#loops[@]}" -lt "$load" ]; do
    sh -c 'while :; do :; done' &
    loops+=($!)
done
echo "stress run: $runs x ctest -j $jobs in $tree beside $load busy loops on $cores processors"

# The batches of one run that did not pass, each with the output CTest gave it.
failed_batches() {
    awk '
        /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / { show = $0 !~ / Passed / && $0 !~ /\*\*\*Skipped|Not Run.*Disabled/ }
        /^ *Start +[0-9]+: / || /^[0-9]+% tests passed/ { show = 0 }
        show { print }
    ' "$1"
}

bad=0
run=0
while [ "$run" -lt "$runs" ]; do
    run=$((run + 1))
    log=$logs/run-$run.log
    start=$SECONDS
    status=0
    ctest --test-dir "$tree" -j "$jobs" --timeout 300 --output-on-failure "$@" >"$log" 2>&1 || status=$?
    summary=$(grep -E '^[0-9]+% tests passed' "$log" || echo "no summary (ctest status $status)")
    echo "run $run/$runs: $summary in $((SECONDS - start)) s"
    if [ "$status" -ne 0 ]; then
        bad=$((bad + 1))
        failed_batches "$log"
        sed -n '/^The following tests FAILED:/,$p' "$log"
    fi
done
echo "stress run: $((runs - bad)) of $runs runs passed"
[ "$bad" -eq 0 ]
