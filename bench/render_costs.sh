#!/usr/bin/env bash
# The command line's own costs, measured from outside in paired runs:
#   1. `corvale render` of 100,000 NEC1 keys against a floor program that
#      writes the same JSON lines from durations worked out beforehand
#      (goal: at most 2 times the floor's processor time);
#   2. the peak memory of render at 1,000,000 keys (goal: at most 10 MB);
#   3. a one-key render in a library of 20,000 devices against the same
#      render in a library of 4 (goal: at most 2 times).
#
#     bench/render_costs.sh [CORVALE [FLOOR]]
set -euo pipefail
here=$(dirname "$0")
corvale=$(realpath "${1:-build/corvale}")
floor=$(realpath "${2:-$(dirname "$corvale")/corvale_render_floor}")
pairs=${PAIRS:-21}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CACHE_HOME="$work/cache"  # the libraries' caches go with them

# A device of N NEC1 keys K0 ... K(N-1), device k / 256 and function k % 256.
device() {
    printf 'MANUFACTURER=Bench\r\nDEVICE=TV\r\nMODEL=%s\r\nFORMAT=NEC1\r\n[KEYCODES]\r\n' "$1"
    awk -v n="$1" 'BEGIN { for (k = 0; k < n; k++) printf "K%d=%d,%d\r\n", k, int(k / 256), k % 256 }'
}
library() { mkdir -p "$1" && cp "Device Library/nec1.irp" "$1/"; }

library "$work/keys"
device 100000 > "$work/keys/bench.dvc"
device 1000000 > "$work/keys/million.dvc"
"$corvale" render --library "$work/keys" BENCH > "$work/render.jsonl"
"$floor" 100000 > "$work/floor.jsonl"
cmp -s "$work/render.jsonl" "$work/floor.jsonl" || { echo "the floor's output is not render's"; exit 1; }

pairs_of() { python3 "$here/cpu_pairs.py" "$pairs" "$@"; }
printf '%-44s %-9s %-9s %s\n' "" A B "B / A (median of $pairs pairs)"
read -r a b ratio < <(pairs_of "$floor" 100000 -- "$corvale" render --library "$work/keys" BENCH)
printf '%-44s %-9s %-9s %s\n' "floor (A), render (B), 100,000 keys" "$a" "$b" "$ratio"

peak() { /usr/bin/time -f %M "$@" 2>&1 > /dev/null | tail -n 1; }
printf '%-44s %s kB (floor %s kB)\n' "peak memory of render, 1,000,000 keys" \
    "$(peak "$corvale" render --library "$work/keys" MILLION)" "$(peak "$floor" 1000000)"

# Two libraries with the same one-key device, one of them with 20,000 more
# devices; the device is named as the list shows it, in upper case.
library "$work/small"
library "$work/large"
for lib in small large; do printf 'MANUFACTURER=Bench\r\nMODEL=ONE\r\nFORMAT=NEC1\r\n[KEYCODES]\r\nPOWER=4,8\r\n' \
    > "$work/$lib/bench one.dvc"; done
for i in 1 2 3; do cp "$work/small/bench one.dvc" "$work/small/device $i.dvc"; done
(cd "$work/large" && for ((i = 0; i < 20000; i++)); do printf 'x' > "device $i.dvc"; done)
# A library's cache is written once it has stood still for a few seconds, as
# a user's library mostly has; the first run of each writes it.
sleep 4
for lib in small large; do "$corvale" render --library "$work/$lib" "BENCH ONE" > /dev/null; done
read -r a b ratio < <(pairs_of "$corvale" render --library "$work/small" "BENCH ONE" -- \
    "$corvale" render --library "$work/large" "BENCH ONE")
printf '%-44s %-9s %-9s %s\n' "one key, 4 devices (A), 20,004 devices (B)" "$a" "$b" "$ratio"
