#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# check_manpage.sh PROGRAM PAGE: PAGE renders without a single groff warning,
# gives every option that PROGRAM --help lists an entry of its own, has no
# entry for an option that PROGRAM does not know, and names the options'
# values as --help does. --help is run in the locale the test sets, the
# page's language.
set -euo pipefail
program=$1
page=$2
name=$(basename "$page")
failed=0
fail() {
    echo "$name: $*" >&2
    failed=1
}

warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings=w -E UTF-8 -l -Tutf8 "$page" 2>&1 >/dev/null) ||
    fail "man -l failed"
[ -z "$warnings" ] || fail "groff warns: $warnings"

# Qt's --help gives each option a line starting with two spaces and a dash:
# "  -h, --help  Displays ...", "  --port <URZADZENIE>  Otwiera ...".
help=$(QT_QPA_PLATFORM=offscreen "$program" --help) || fail "$program --help failed"
mapfile -t listed < <(sed -n 's/^  \(-[^ <,]*\(, -[^ <,]*\)*\).*/\1/p' <<<"$help" | sed 's/, /\n/g')
[ ${#listed[@]} -gt 0 ] || fail "$program --help lists no options"

# An entry is the line after .TP; its options are the words that start with a
# dash once the font changes and escaped minus signs are undone.
mapfile -t documented < <(sed -n '/^\.TP/{n;p}' "$page" |
    sed -e 's/\\f[BIRP]//g' -e 's/\\-/-/g' -e 's/\\c//g' -e 's/"//g' |
    grep -oE '(^|[ ,])--?[[:alnum:]][[:alnum:]-]*' | tr -d ' ,' | sort -u)

contains() {
    local word=$1
    shift
    for item in "$@"; do
        [ "$item" = "$word" ] && return 0
    done
    return 1
}
for option in "${listed[@]}"; do
    contains "$option" "${documented[@]}" ||
        fail "$option is in $(basename "$program") --help but has no entry (.TP) in the page"
done
for option in "${documented[@]}"; do
    contains "$option" "${listed[@]}" ||
        fail "$option has an entry in the page but is not in $(basename "$program") --help"
done
# The values the options take are named as --help names them, in its language
# ("--port <DEVICE>" in English, "--port <URZADZENIE>" in Polish).
mapfile -t values < <(grep -oE '^  -[^ ]*( -[^ ]*)* <[^>]+>' <<<"$help" | sed 's/.*<\(.*\)>/\1/' | sort -u)
for value in "${values[@]}"; do
    # Each word of it, as the page sets it in its fonts ("[HOST:]PORT").
    for word in $(tr -c '[:alnum:]' ' ' <<<"$value"); do
        grep -qw -- "$word" "$page" ||
            fail "$(basename "$program") --help names a value $value that the page does not"
    done
done
[ $failed -eq 0 ] && echo "$name: renders cleanly and documents ${#listed[@]} options"
exit $failed
