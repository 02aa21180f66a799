#!/usr/bin/env bash
# Starts a 30,000-row `corvale pronto` run (an Auto Generate range into a new
# database), kills it with -9 part way and checks with the sqlcipher command
# what it left: the integrity check, the rows stored, their FunctionIDs
# without gaps, and that every row the run reported is there.
#   bench/kill_during_pronto_run.sh [CORVALE [SECONDS_BEFORE_THE_KILL]]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
corvale=${1:-$root/build/corvale}
after=${2:-1}
# The key is the program's password setting; it is given on standard input only.
password=${CORVALE_DB_PASSWORD-8e3b17f6e5a2c}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
db="$work/killed.mdb"

"$corvale" pronto --library "$root/Device Library" --db "$db" --new --format NEC1 --device-code 1 \
    --functions 1-30000 --manufacturer M --model X --type T > "$work/out" 2> "$work/err" &
pid=$!
sleep "$after"
if ! kill -9 "$pid" 2> /dev/null; then
    echo "the run ended before the kill; give fewer seconds" >&2
    exit 1
fi
wait "$pid" 2> /dev/null || true
# A row is reported after it is committed (the output comes in blocks).
reported=$(grep -c $'\t' "$work/out" || true)

query() {
    sqlcipher -batch "$db" << EOF
PRAGMA key = '${password//\'/\'\'}';
$1
EOF
}
integrity=$(query 'PRAGMA integrity_check;')
IFS='|' read -r rows first last <<< "$(query 'SELECT count(*), min(FunctionID), max(FunctionID) FROM "IR Codes";')"

echo "killed after $after s: integrity_check $integrity; $rows rows stored (FunctionID $first to $last);" \
    "$reported reported before the kill"
[ "$integrity" = ok ] && [ "$rows" -gt 0 ] && [ "$rows" -lt 30000 ] && [ "$first" = 1 ] && [ "$last" = "$rows" ] &&
    [ "$rows" -ge "$reported" ]
