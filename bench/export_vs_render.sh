#!/usr/bin/env bash
# Exports 10,000 NEC1 keys to each format with `corvale export` and renders
# the same keys with `corvale render`; prints the median processor times in
# seconds and each ratio against render (goal: at most 1.5).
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

library="$work/Device Library"
pairs=${PAIRS:-21}
pairs_of() { python3 "$(dirname "$0")/cpu_pairs.py" "$pairs" "$corvale" render --library "$library" BENCH -- "$@"; }
# Each export against render, by turns; first to standard output as render's,
# then with --out, which also writes, syncs and renames a file.
printf '%-30s %-9s %-9s %s\n' "" render export "ratio (median of $pairs pairs)"
for to in lircd flipper broadlink pronto-hex; do
    read -r r t ratio < <(pairs_of "$corvale" export --to $to --library "$library" BENCH)
    printf '%-30s %-9s %-9s %s\n' "export --to $to" "$r" "$t" "$ratio"
    read -r r t ratio < <(pairs_of "$corvale" export --to $to --library "$library" --out "$work/out" BENCH)
    keys=$(grep -c -E '^    K|^name: |^K' "$work/out" || true)
    printf '%-30s %-9s %-9s %s  (%s keys)\n' "export --to $to --out" "$r" "$t" "$ratio" "$keys"
done
