#!/usr/bin/env bash
# Counts the instructions of one pair of corvale_db_bench's insert loops
# (10,000 rows through SaveIRCode, the same rows through a plain SQLCipher
# loop) under callgrind, counting inside the timed loops alone; prints the
# instructions per row of each and their ratio. Repeatable, unlike times.
set -euo pipefail
bench=${1:-build/corvale_db_bench}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The instructions counted inside the functions matching the pattern.
count() {
    CORVALE_BENCH_PAIRS=1 valgrind --tool=callgrind --callgrind-out-file="$work/out" --toggle-collect="$1" \
        "$bench" --benchmark_filter=SaveIRCodeAgainstPlainLoop > /dev/null 2> "$work/log"
    sed -n 's/.*Collected : *//p' "$work/log" | tr -d ,
}
ours=$(count '*TimeSaveIRCode(*')
plain=$(count '*TimePlainLoop(*')
echo "SaveIRCode:         $((ours / 10000)) instructions a row"
echo "plain SQLCipher:    $((plain / 10000)) instructions a row"
echo "ratio:              $(echo "scale=3; $ours / $plain" | bc)"
