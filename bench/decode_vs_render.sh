#!/usr/bin/env bash
# `corvale decode` of 10,000 captures of mixed bundled protocols against
# `corvale render` of the same 10,000 codes (processor time, paired runs,
# median ratio; the goal: at most 3 times), and `corvale decode` against
# LIRC's irsimreceive on the NEC1 captures irsimsend sends for a 10,000-key
# lircd.conf (the first 1,000 of them, as irsimreceive takes some 40 ms a
# capture there; the goal: at least 10 times faster).
set -euo pipefail
corvale=$(realpath "${1:-build/corvale}")
here=$(dirname "$(realpath "$0")")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/lib"
cp "Device Library"/*.irp "$work/lib/"
cd "$work"

# One device whose keys send codes of ten protocols in turn (each key names
# its protocol), codes within every protocol's domain.
python3 - <<'PY'
protocols = "NEC1 NEC2 NECX JVC PANASONIC RC5 RC6 SHARP SONY12 SONY15".split()
with open("lib/bench.dvc", "w", newline="") as f:
    f.write("MANUFACTURER=Bench\r\nDEVICE=Mixed\r\nMODEL=10000\r\nFORMAT=NEC1\r\n[KEYCODES]\r\n")
    for k in range(10000):
        f.write("K%d=%s:%d,%d,1\r\n" % (k, protocols[k % 10], (k * 7) % 32, (k // 10) % 64))
PY
"$corvale" render --library lib BENCH > codes.jsonl
# Each code's first frame as mode2 text, a blank line after each capture.
python3 - <<'PY'
import json
with open("codes.jsonl") as codes, open("captures.mode2", "w") as out:
    for line in codes:
        for d in json.loads(line)["once"]:
            out.write(("pulse %d\n" if d > 0 else "space %d\n") % abs(d))
        out.write("\n")
PY
recognised=$("$corvale" decode --library lib captures.mode2 | grep -vc '"protocol":null' || true)
echo "decode: $recognised of 10000 captures recognised"
echo "render (A) against decode (B) of the same 10,000 codes:"
python3 "$here/cpu_pairs.py" "${PAIRS:-21}" "$corvale" render --library lib BENCH -- \
    "$corvale" decode --library lib captures.mode2

# LIRC: a 10,000-key NEC1 lircd.conf, its codes as irsimsend sends them.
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
} > bench.conf
irsimsend -c 1 bench.conf > /dev/null 2>&1
# 68 lines a code, the last its gap: made a silence of 200 ms, which ends a
# capture for both programs.
head -n 68000 simsend.out | awk 'NR % 68 == 0 {print "space 200000"; next} {print}' > lirc.mode2
named=$("$corvale" decode --library lib lirc.mode2 | grep -c '"protocol":"NEC1"' || true)
echo "decode: $named of the 1000 LIRC captures named NEC1; irsimreceive: $(irsimreceive bench.conf lirc.mode2 | wc -l)"
echo "decode (A) against irsimreceive (B) of the same 1,000 NEC1 captures:"
python3 "$here/cpu_pairs.py" "${LIRC_PAIRS:-3}" "$corvale" decode --library lib lirc.mode2 -- \
    irsimreceive bench.conf lirc.mode2
