#!/bin/sh
# Installs the build into a temporary prefix and runs the installed program
# from another folder, as a user would: the library is found in the prefix,
# copied into the user's data folder, and the outputs are written there.
# Usage: installed.sh BUILD_FOLDER VERSION
set -eu
build=$1
version=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/prefix
fail() { echo "FAILED: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
# A library above the prefix would be found first, as a build folder's is.
folder=$prefix/bin
while [ "$folder" != / ]; do
    folder=$(dirname "$folder")
    [ ! -d "$folder/Device Library" ] || { echo "skipped: $folder/Device Library is above the prefix"; exit 77; }
done

for file in bin/corvale lib/corvale/libcorvale_window.so "share/corvale/Device Library/nec tv.dvc" \
    share/corvale/Empty_Tamsel.mdb share/man/man1/corvale.1.gz share/bash-completion/completions/corvale \
    share/applications/corvale.desktop share/icons/hicolor/scalable/apps/corvale.svg share/doc/corvale/copyright; do
    [ -f "$prefix/$file" ] || fail "$file is not installed"
done

export XDG_DATA_HOME="$tmp/data" XDG_CACHE_HOME="$tmp/cache" HOME="$tmp/home"
unset CORVALE_LIBRARY
mkdir "$tmp/elsewhere" "$HOME"
cd "$tmp/elsewhere"
corvale=$prefix/bin/corvale
data=$XDG_DATA_HOME/corvale

[ "$("$corvale" --version)" = "corvale $version" ] || fail "--version says $("$corvale" --version)"

"$corvale" render "nec tv" >render.out || fail "render"
grep -q '^{"key":"POWER"' render.out || fail "render wrote $(head -c 200 render.out)"
[ -f "$data/Device Library/nec tv.dvc" ] || fail "the library was not copied into $data"

slinke=$("$corvale" slinke "nec tv") || fail "slinke"
case $slinke in "$data/Slinke Library/"*.cde) ;; *) fail "slinke wrote $slinke" ;; esac
[ -s "$slinke" ] || fail "$slinke is empty"

"$corvale" pronto --new --db tv.mdb "nec tv" >pronto.out || fail "pronto: $(cat pronto.out)"
tail -n 1 pronto.out | grep -q '^[1-9][0-9]* rows written$' || fail "pronto said $(tail -n 1 pronto.out)"
[ -s tv.mdb ] || fail "pronto wrote no database"

# Nothing was written among the installed files.
for folder in "Slinke Library" "Generated Corvales" "ADI Library"; do
    [ ! -e "$prefix/bin/$folder" ] || fail "$folder was made in the prefix"
done

# The window opens: the installed window library is found and loaded.
if QT_QPA_PLATFORM=offscreen timeout 5 "$corvale" 2>window.err; then status=0; else status=$?; fi
[ "$status" = 124 ] || fail "the window ended at once ($status): $(cat window.err)"

# The manual page holds every command's help.
for command in render pronto slinke adi export import send; do
    gzip -dc "$prefix/share/man/man1/corvale.1.gz" | grep -q "^\.SS $command\$" || fail "no $command in the manual page"
done

# The completion offers the commands and a command's options.
complete() {
    bash -c '. "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _corvale; echo "${COMPREPLY[*]}"' \
        completion "$prefix/share/bash-completion/completions/corvale" "$corvale" "$@"
}
[ "$(complete ren)" = render ] || fail "completion of ren: $(complete ren)"
[ "$(complete pronto --n)" = --new ] || fail "completion of pronto --n: $(complete pronto --n)"
echo "installed program ran from $tmp/elsewhere"
