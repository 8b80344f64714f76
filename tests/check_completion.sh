#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# check_completion.sh COMPLETION SONARPANEL SONARSCAN SONARBOARD: sources the
# bash completion as bash-completion does and asks it for a few command lines,
# the programs found on the PATH by their names as once installed.
set -uo pipefail
completion=$1
scratch=$(mktemp -d)
board=
cleanup() {
    if [ -n "$board" ]; then
        kill "$board" 2>/dev/null
        wait "$board" 2>/dev/null
    fi
    rm -rf "$scratch"
}
trap cleanup EXIT

mkdir "$scratch/bin" "$scratch/files" "$scratch/files/old"
for program in "${@:2}"; do
    ln -s "$(realpath "$program")" "$scratch/bin/$(basename "$program")"
done
PATH=$scratch/bin:$PATH
files=$scratch/files
touch "$files/room.csv" "$files/notes.txt" "$files/view.png"

# shellcheck disable=SC1091
source /usr/share/bash-completion/bash_completion
# shellcheck disable=SC1090
source "$completion"

# offers_for WORD...: what the completion offers for the last WORD, one a line.
offers_for() {
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMP_LINE="$*"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    _sonarpanel "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" 2>/dev/null
    printf '%s\n' "${COMPREPLY[@]}" | sort
}

failed=0
# expect "WORD..." EXPECTED...: each EXPECTED ("!x" for "not x") among the offers.
expect() {
    local line=$1 offers wanted words
    shift
    # A line that ends in a space asks for the next word, which splitting alone would lose.
    read -ra words <<<"$line"
    [[ $line == *' ' ]] && words+=("")
    offers=$(offers_for "${words[@]}")
    for wanted in "$@"; do
        if [[ $wanted == !* ]]; then
            grep -qxF -- "${wanted#!}" <<<"$offers" || continue
        else
            grep -qxF -- "$wanted" <<<"$offers" && continue
        fi
        echo "'$line': expected $wanted among: $(tr '\n' ' ' <<<"$offers")" >&2
        failed=1
    done
}

# Options, as each program's --help has them.
expect "sonarpanel --" --port --demo --open --recordings --no-record --help --version
expect "sonarscan --s" --scene --sweep --shots --sector '!--port'
expect "sonarboard --fault" --fault-count
# A value that is a number offers nothing, not the options or the files.
expect "sonarscan --width " '!--port' "!$files/room.csv"
expect "sonarscan --size=1" 1024x600 1600x1000 '!831x561' '!--port'
expect "sonarscan --z" --zone
expect "sonarscan --pers" --persistence
expect "sonarscan --persistence " off 15s 30s 1min 3min cleared '!--port'
expect "sonarscan --persistence=1" 15s 1min '!3min'
expect "sonarscan --colours " yellow side age "!$files/view.png"
expect "sonarscan --zone " '!--port' "!$files/room.csv"
# Recordings for --open, --from and sonarpanel's bare argument; folders to go down.
expect "sonarpanel --open $files/" "$files/room.csv" "$files/old" "!$files/notes.txt"
expect "sonarpanel --open=$files/r" "$files/room.csv"
expect "sonarscan --from $files/" "$files/room.csv" "!$files/notes.txt"
expect "sonarpanel --demo $files/" "$files/room.csv" "!$files/notes.txt"
expect "sonarscan --png $files/" "$files/view.png" "!$files/room.csv"
expect "sonarpanel --recordings $files/" "$files/old" "!$files/room.csv"
expect "sonarscan --frames $files/" "$files/old" "!$files/view.png"
# A device under /dev for --port: a pseudo-terminal as a board makes it.
sonarboard >"$scratch/board.log" 2>&1 &
board=$!
for _ in $(seq 100); do
    grep -q '^sonarboard: device' "$scratch/board.log" && break
    sleep 0.1
done
device=$(sed -n 's/^sonarboard: device //p' "$scratch/board.log")
if [ -z "$device" ]; then
    echo "sonarboard did not start: $(cat "$scratch/board.log")" >&2
    exit 1
fi
expect "sonarscan --port ${device%/*}/" "$device" '!/dev/null'
expect "sonarpanel --port=$device" "$device"
expect "sonarscan --port $files/r" "$files/room.csv"

[ $failed -eq 0 ] && echo "check_completion: every command line completes as expected"
exit $failed
