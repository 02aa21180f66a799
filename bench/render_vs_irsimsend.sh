#!/usr/bin/env bash
# Renders 10,000 NEC1 keys with `corvale render` and has LIRC's irsimsend
# render an equivalent 10,000-key lircd.conf; prints both times and the ratio.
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

# The best of three runs of a command, in seconds.
seconds() {
    local best="" start end t i
    for i in 1 2 3; do
        start=$(date +%s.%N); "$@" > /dev/null 2>&1; end=$(date +%s.%N)
        t=$(echo "$end - $start" | bc)
        if [ -z "$best" ] || [ "$(echo "$t < $best" | bc)" = 1 ]; then best=$t; fi
    done
    echo "$best"
}
ours=$(seconds "$corvale" render --library "$work/Device Library" BENCH)
lines=$("$corvale" render --library "$work/Device Library" BENCH | wc -l)
theirs=$(cd "$work" && seconds irsimsend -c 2 bench.conf)
echo "corvale render: $lines keys in ${ours} s"
echo "irsimsend:      10000 keys in ${theirs} s"
echo "ratio:          $(echo "scale=1; $theirs / $ours" | bc) times faster"
