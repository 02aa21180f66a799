#!/usr/bin/env bash
# Renders 10,000 keys of one protocol of each family with `corvale render`
# and compares each with 10,000 NEC1 keys: paired runs taking turns, the
# median of the pairs' ratios (goal: at most 1.5).
set -euo pipefail
corvale=$(realpath "${1:-build/corvale}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "Device Library" "$work/Device Library"

# protocol, device codes, function codes (within its domains)
families=(
    "NEC1 256 256" "NECx2 256 256" "Kaseikyo 16 256" "Denon-K 16 4096" "RC5x 32 64" "RC6-M-32 256 256"
    "XMP 256 256" "Nokia32 256 256" "DirecTV 16 256" "Sony20 32 128" "G.I.Cable 16 256" "RECS80 8 64"
)
for family in "${families[@]}"; do
    read -r name devices functions <<< "$family"
    {
        printf 'FORMAT=%s\r\n[KEYCODES]\r\n' "$name"
        for ((k = 0; k < 10000; k++)); do
            printf 'K%d=%d,%d\r\n' $k $(((k / functions) % devices)) $((k % functions))
        done
    } > "$work/Device Library/zz bench $name.dvc"
done

pairs=${PAIRS:-7}
now() { date +%s%N; }
run() { "$corvale" render --library "$work/Device Library" "zz bench $1" > /dev/null; }
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print a[int((NR + 1) / 2)]}'; }
printf '%-10s %10s %10s %7s\n' protocol "ms" "NEC1 ms" ratio
for family in "${families[@]:1}"; do
    read -r name _ <<< "$family"
    declare -a ours=() base=() ratios=()
    for ((i = 0; i < pairs; i++)); do
        t0=$(now); run "$name"; t1=$(now); run NEC1; t2=$(now)
        ours+=($(((t1 - t0) / 1000))); base+=($(((t2 - t1) / 1000)))
        ratios+=("$(echo "scale=3; ($t1 - $t0) / ($t2 - $t1)" | bc)")
    done
    printf '%-10s %10.1f %10.1f %7s\n' "$name" "$(echo "$(median "${ours[@]}") / 1000" | bc -l)" \
        "$(echo "$(median "${base[@]}") / 1000" | bc -l)" "$(median "${ratios[@]}")"
done
