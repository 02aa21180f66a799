#!/usr/bin/env bash
# Renders 10,000 NEC1 keys with `corvale render` and has LIRC's irsimsend
# render an equivalent 10,000-key lircd.conf; prints both median times and the
# ratio of paired runs.
set -euo pipefail
corvale=$(realpath "${1:-build/corvale}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/Device Library"
cp "Device Library/nec1.irp" "$work/Device Library/"

{
    printf 'MANUFACTURER=Bench\r\nDEVICE=TV\r\nMODEL=10000\r\nFORMAT=NEC1\r\n[KEYCODES]\r\n'
    for ((k = 0; k < 10000; k++)); do printf 'K%d=%d,%d\r\n' $k $((k / 256)) $((k % 256)); done
} > "$work/Device Library/bench.dvc"

# The same codes for LIRC: device, ~device, function, ~function, bits least
# significant first (lircd.conf sends the most significant first).
reverse8() { local v=$1 r=0 i; for ((i = 0; i < 8; i++)); do r=$(( (r << 1) | ((v >> i) & 1) )); done; echo $r; }
{
    printf 'begin remote\n  name BENCH\n  bits 32\n  flags SPACE_ENC|CONST_LENGTH\n  eps 30\n  aeps 100\n'
    printf '  header 9024 4512\n  one 564 1692\n  zero 564 564\n  ptrail 564\n  repeat 9024 2256\n'
    printf '  gap 108000\n  toggle_bit_mask 0x0\n  frequency 38000\n  begin codes\n'
    declare -a rev
    for ((v = 0; v < 256; v++)); do rev[v]=$(reverse8 $v); done
    for ((k = 0; k < 10000; k++)); do
        d=$((k / 256)); f=$((k % 256))
        printf '    K%d 0x%02X%02X%02X%02X\n' $k ${rev[d]} ${rev[255 - d]} ${rev[f]} ${rev[255 - f]}
    done
    printf '  end codes\nend remote\n'
} > "$work/bench.conf"

# Paired runs, the two programs taking turns (A B A B ...), so that a change
# of the machine's load falls on both; the times are the medians of the runs,
# the ratio the median of the pairs' ratios.
pairs=${PAIRS:-21}
cd "$work"
now() { date +%s%N; }
declare -a ours theirs ratios
for ((i = 0; i < pairs; i++)); do
    start=$(now); "$corvale" render --library "Device Library" BENCH > /dev/null; end=$(now)
    a=$((end - start))
    start=$(now); irsimsend -c 2 bench.conf > /dev/null 2>&1; end=$(now)
    b=$((end - start))
    ours+=("$a"); theirs+=("$b"); ratios+=("$(echo "scale=4; $b / $a" | bc)")
done
median() { printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
lines=$("$corvale" render --library "Device Library" BENCH | wc -l)
printf 'corvale render: %d keys, median %.4f s\n' "$lines" "$(echo "scale=6; $(median "${ours[@]}") / 1000000000" | bc)"
printf 'irsimsend -c 2: 10000 keys, median %.4f s\n' "$(echo "scale=6; $(median "${theirs[@]}") / 1000000000" | bc)"
printf 'ratio:          %.1f times faster (median of %d paired runs)\n' "$(median "${ratios[@]}")" "$pairs"
