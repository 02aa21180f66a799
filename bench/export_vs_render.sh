#!/usr/bin/env bash
# Exports 10,000 NEC1 keys to each format with `corvale export` and renders
# the same keys with `corvale render`; prints the times and each ratio
# against render (goal: at most 1.5), in processor time.
set -euo pipefail
corvale=${1:-build/corvale}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/Device Library"
cp "Device Library/nec1.irp" "$work/Device Library/"
{
    printf 'MANUFACTURER=Bench\r\nDEVICE=TV\r\nMODEL=10000\r\nFORMAT=NEC1\r\n[KEYCODES]\r\n'
    for ((k = 0; k < 10000; k++)); do printf 'K%d=%d,%d\r\n' $k $((k / 256)) $((k % 256)); done
} > "$work/Device Library/bench.dvc"

# The best of ten runs of a command: processor time (user and system), in
# seconds, which other work on the machine disturbs less than the clock.
seconds() {
    local best="" t i
    for i in 1 2 3 4 5 6 7 8 9 10; do
        t=$( { TIMEFORMAT='%U %S'; time "$@" > /dev/null 2>&1; } 2>&1 | awk '{ print $1 + $2 }')
        if [ -z "$best" ] || [ "$(echo "$t < $best" | bc)" = 1 ]; then best=$t; fi
    done
    echo "$best"
}
library="$work/Device Library"
render=$(seconds "$corvale" render --library "$library" BENCH)
printf '%-22s %s s\n' "corvale render" "$render"
for to in lircd flipper broadlink pronto-hex; do
    t=$(seconds "$corvale" export --to $to --library "$library" --out "$work/out" BENCH)
    keys=$(grep -c -E '^    K|^name: |^K' "$work/out" || true)
    printf '%-22s %s s  (%s keys, ratio %s)\n' "corvale export $to" "$t" "$keys" "$(echo "scale=2; $t / $render" | bc)"
done
