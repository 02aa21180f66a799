#!/usr/bin/env bash
# A 10,000-key NEC1 run in the window (corvale_window_bench, the offscreen
# platform) against the same run as a command, an export (lircd.conf, as
# `corvale export --out`) and a Pronto run (`corvale pronto --new`), in a
# library of 4 devices and in one of 60,000; prints the medians of the wall
# times in seconds and the median of the pairs' ratios (goal: at most 1.5).
#
#   bench/window_vs_command.sh [BUILD-FOLDER]
set -euo pipefail
build=${1:-build}
corvale=$build/corvale
driver=$build/corvale_window_bench
pairs=${PAIRS:-11}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The window's settings and the command's library cache stay in the folder.
export XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache XDG_RUNTIME_DIR=$work/run
# PLATFORM=xcb (under xvfb-run) times the window on an X server instead.
export QT_QPA_PLATFORM=${PLATFORM:-offscreen}
mkdir -m 700 "$work/run"
# One line of figures, or what the driver said when it failed.
measure() { "$driver" "$@" 2> "$work/err" || { cat "$work/err" >&2; exit 1; }; }

library() {  # FOLDER DEVICES: the bench device and DEVICES - 1 of one key each
    mkdir -p "$1"
    cp "Device Library/nec1.irp" "$1/"
    {
        printf 'MANUFACTURER=Bench\r\nDEVICE=TV\r\nMODEL=10000\r\nFORMAT=NEC1\r\n[KEYCODES]\r\n'
        for ((k = 0; k < 10000; k++)); do printf 'K%d=%d,%d\r\n' $k $((k / 256)) $((k % 256)); done
    } > "$1/bench.dvc"
    python3 - "$1" "$2" <<'EOF'
import sys
folder, devices = sys.argv[1], int(sys.argv[2])
for i in range(1, devices):
    with open(f"{folder}/other {i:05d}.dvc", "w", newline="") as f:
        f.write(f"MANUFACTURER=Other\r\nDEVICE=TV\r\nMODEL={i}\r\nFORMAT=NEC1\r\n[KEYCODES]\r\nPOWER={i % 256},1\r\n")
EOF
}

printf '%-28s %-8s %-8s %s\n' "" window command "ratio (median of $pairs pairs)"
for devices in 4 60000; do
    lib="$work/lib$devices"
    library "$lib" $devices
    read -r w c ratio status < <(measure "$lib" BENCH export "$work/window.conf" "$pairs" -- \
        "$corvale" export --to lircd --library "$lib" --out "$work/command.conf" BENCH)
    [ -n "$ratio" ] || exit 1
    cmp -s "$work/window.conf" "$work/command.conf" && same="the same file" || same="FILES DIFFER"
    printf '%-28s %-8s %-8s %s  (%s; %s)\n' "export, $devices devices" "$w" "$c" "$ratio" "$status" "$same"
    read -r w c ratio status < <(measure "$lib" BENCH pronto "$work/window.mdb" "$pairs" -- \
        "$corvale" pronto --library "$lib" --db "$work/command.mdb" --new BENCH)
    [ -n "$ratio" ] || exit 1
    printf '%-28s %-8s %-8s %s  (%s)\n' "pronto, $devices devices" "$w" "$c" "$ratio" "$status"
    rm -rf "$lib"
done
