#!/usr/bin/env bash
# Starts a `corvale import` of large Flipper files (10,000 learned keys each,
# every file on a carrier of its own, so each device brings its protocol)
# into an empty library, kills it with -9 at a random moment and checks what
# it left: every library file whole (byte for byte what an import run to its
# end writes) or absent, no protocol without its device, no device without
# its protocol, every path it printed there. Then an import into the same
# library runs to its end and leaves no partial file behind.
#   bench/kill_during_import.sh [CORVALE [KILLS [FILES]]]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
corvale=${1:-$root/build/corvale}
kills=${2:-50}
count=${3:-6}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work/in" "$count" << 'EOF'
import os, sys
folder, count = sys.argv[1], int(sys.argv[2])
os.makedirs(folder + "/TVs/Acme")
for f in range(count):
    with open(f"{folder}/TVs/Acme/Model {f}.ir", "w") as out:
        out.write("Filetype: IR signals file\nVersion: 1\n")
        for k in range(10000):
            bits = " ".join(f"560 {1690 if (k >> (b % 14)) & 1 else 560}" for b in range(32))
            out.write(f"# \nname: Key_{k}\ntype: raw\nfrequency: {36000 + f}\nduty_cycle: 0.330000\n"
                      f"data: 9024 4512 {bits} 560\n")
EOF
files=("$work"/in/TVs/Acme/*.ir)

mkdir "$work/whole"
start=$(date +%s%N)
"$corvale" import --library "$work/whole" "${files[@]}" > /dev/null
took=$((($(date +%s%N) - start) / 1000000))
echo "the whole import of ${#files[@]} files: $took ms; $(du -sh "$work/whole" | cut -f1) written"

failures=0 partials=0 pending=0 tries=0
fail() {
    echo "kill $i: $*" >&2
    failures=$((failures + 1))
}
# An import that ends before its kill is run again: every kill counted
# lands during an import.
for ((i = 1; i <= kills && tries < 4 * kills; tries++)); do
    lib="$work/lib$i"
    rm -rf "$lib"
    mkdir "$lib"
    "$corvale" import --library "$lib" "${files[@]}" > "$work/out" 2> "$work/err" &
    pid=$!
    sleep "$(awk -v seed="$RANDOM" -v ms="$took" 'BEGIN { srand(seed); printf "%.3f", rand() * ms / 1000 }')"
    if ! kill -9 "$pid" 2> /dev/null; then
        wait "$pid" || true
        continue
    fi
    wait "$pid" 2> /dev/null || true

    formats=""
    for file in "$lib"/* "$lib"/.[!.]*; do
        [ -e "$file" ] || continue
        name=$(basename "$file")
        case "$name" in
            .import.partial-*)
                partials=$((partials + 1))
                continue
                ;;
        esac
        if ! cmp -s "$file" "$work/whole/$name"; then fail "$name is not whole"; fi
        case "$name" in
            *.dvc)
                format=$(grep -a '^FORMAT=' "$file" | tr -d '\r' | cut -d= -f2 || true)
                formats+="$format"$'\n'
                [ -e "$lib/${format,,}.irp" ] || fail "$name names the protocol $format, which is not there"
                ;;
        esac
    done
    for file in "$lib"/*.irp; do
        [ -e "$file" ] || continue
        protocol=$(head -n 1 "$file" | tr -d '\r' | cut -d= -f2 || true)
        if grep -qxF "$protocol" <<< "$formats"; then continue; fi
        # Killed between the protocol and its device: its partial file still
        # links to it, and the next import takes it away.
        if [ "$(stat -c %h "$file")" -gt 1 ]; then
            pending=$((pending + 1))
            continue
        fi
        fail "$(basename "$file") has no device"
    done
    while IFS= read -r path; do
        [ -e "$path" ] || fail "it printed $path, which is not there"
    done < "$work/out"

    # The next import runs to its end and removes what the killed one left.
    "$corvale" import --library "$lib" "${files[@]}" > /dev/null || fail "the import after it failed"
    if compgen -G "$lib/.import.partial-*" > /dev/null; then fail "the import after it left partial files"; fi
    rm -rf "$lib"
    i=$((i + 1))
done

echo "$((i - 1)) kills during an import ($tries imports started): $failures faults; $partials partial files left by the kills" \
    "and $pending protocols kept out of their device, all removed by the next import"
[ "$failures" -eq 0 ] && [ "$i" -gt "$kills" ]
