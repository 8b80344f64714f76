#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the build into a scratch prefix, builds examples/ from the
# installed files alone and runs its ping against the installed sonarboard.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
scratch=$(mktemp -d)
board=
cleanup() {
    if [ -n "$board" ]; then
        kill "$board" 2>/dev/null || true
        wait "$board" 2>/dev/null || true
    fi
    rm -rf "$scratch"
}
trap cleanup EXIT

fail() {
    echo "check-install: $*" >&2
    exit 1
}

prefix=$scratch/prefix
cmake --install "$build_dir" --prefix "$prefix" >/dev/null
[ -f "$prefix/include/sonarlink/boardlink.h" ] || fail "the link's headers are not installed"
[ -f "$prefix/include/sonarlink/shotcontroller.h" ] || fail "the controller's headers are not installed"
# Where the README's avrdude line finds it under the package's prefix, /usr.
[ -f "$prefix/share/sonarpanel/firmware/sonarfw.hex" ] || fail "the firmware's .hex is not installed"
cmake -S examples -B "$scratch/examples" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null ||
    fail "examples/ does not configure against $prefix"
cmake --build "$scratch/examples" >/dev/null || fail "examples/ does not build"

"$prefix/bin/sonarboard" --link "$scratch/board" >"$scratch/board.log" &
board=$!
for _ in $(seq 100); do
    [ -L "$scratch/board" ] && break
    sleep 0.1
done
[ -L "$scratch/board" ] || fail "sonarboard did not start: $(cat "$scratch/board.log")"
# In the language of the locale, from the translations the installed library carries.
out=$(LANG=en_US.UTF-8 LC_ALL= LANGUAGE= "$scratch/examples/ping/sonarping" "$scratch/board") ||
    fail "sonarping failed: $out"
[[ $out == "firmware 1.0"$'\n'"ahead: left "* ]] || fail "sonarping printed '$out'"
polish=$(LC_ALL=C "$scratch/examples/ping/sonarping" "$scratch/board") || fail "sonarping failed: $polish"
[[ $polish == "oprogramowanie 1.0"$'\n'"na wprost: lewy "* ]] || fail "sonarping printed '$polish' in C"
echo "check-install: examples/ping built from the installed files: ${out%%$'\n'*}"
kill "$board" 2>/dev/null || true
wait "$board" 2>/dev/null || true
board=
# The same over the network: the board served by its own --listen.
"$prefix/bin/sonarboard" --listen 0 >"$scratch/listen.log" &
board=$!
address=
for _ in $(seq 100); do
    address=$(sed -n 's/^sonarboard: listening //p' "$scratch/listen.log")
    [ -n "$address" ] && break
    sleep 0.1
done
[ -n "$address" ] || fail "sonarboard --listen did not start: $(cat "$scratch/listen.log")"
out=$(LANG=en_US.UTF-8 LC_ALL= LANGUAGE= "$scratch/examples/ping/sonarping" "$address") || fail "sonarping $address failed: $out"
[[ $out == "firmware 1.0"$'\n'"ahead: left "* ]] || fail "sonarping $address printed '$out'"
echo "check-install: examples/ping over $address: ${out%%$'\n'*}"
status=0
out=$("$scratch/examples/ping/sonarping" tcp://localhost 2>&1) || status=$?
[ "$status" -eq 2 ] && [[ $out == *":PORT"* ]] || fail "sonarping took a malformed address ($status): '$out'"
