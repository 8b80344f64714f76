#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the Debian package, unpacks it into a scratch folder and runs the
# programs from there: they must work with nothing but the system's libraries.
# The programs are stripped, with their debug symbols in the -dbgsym package
# beside it, and lintian finds nothing to say of either.
set -euo pipefail
cd "$(dirname "$0")/.."
deb=$(scripts/package.sh)
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
version=$(dpkg-deb -f "$deb" Version)

fail() {
    echo "check-package: $*" >&2
    exit 1
}

# expect TEXT PROGRAM ARGS...: the unpacked PROGRAM exits 0 and its output
# starts with TEXT.
expect() {
    local text=$1 out
    shift
    out=$(QT_QPA_PLATFORM=offscreen "$root/usr/bin/$1" "${@:2}") || fail "$* failed"
    [[ $out == "$text"* ]] || fail "$*: printed '$out', expected '$text'"
    echo "check-package: $* ok"
}

depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6widgets6 libqt6serialport6; do
    [[ $depends == *"$lib"* ]] || fail "Depends lacks $lib: $depends"
done
suggests=$(dpkg-deb -f "$deb" Suggests)
[[ $suggests == *avrdude* ]] || fail "Suggests lacks avrdude, which flashes the firmware: $suggests"
expect "sonarpanel $version" sonarpanel --version
expect "sonarboard $version" sonarboard --version
expect "avrboard $version" avrboard --version
# avrboard finds the firmware installed beside it and runs it.
[ -f "$root/usr/share/sonarpanel/firmware/sonarfw.hex" ] || fail "the firmware's .hex is not packaged"
out=$(timeout 5 "$root/usr/bin/avrboard" --fast 2>&1 | head -n 1) || true
[[ $out == "avrboard: device /dev/pts/"* ]] || fail "avrboard --fast printed '$out'"
echo "check-package: avrboard --fast runs the packaged firmware"
# A headless sweep of the demo room from the unpacked files, without a display.
rows=$(env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/sonarscan" --demo --width 40 --csv - |
    grep -vc '^#') || fail "sonarscan --demo --width 40 --csv - failed"
[ "$rows" -eq 82 ] || fail "sonarscan --demo --width 40 --csv -: $((rows - 1)) data rows, expected 81"
echo "check-package: sonarscan --demo --width 40 --csv - ok, 81 rows"
# The link library is installed for developers by cmake --install only.
if dpkg-deb -c "$deb" | grep -qE '/usr/include/|\.a$|/cmake/'; then
    fail "the package carries the link library's development files"
fi

ddeb=${deb%/*}/sonarpanel-dbgsym_${version}_$(dpkg-deb -f "$deb" Architecture).ddeb
[ -f "$ddeb" ] || fail "no debug symbols package $ddeb"
[ "$(dpkg-deb -f "$ddeb" Depends)" = "sonarpanel (= $version)" ] ||
    fail "$(basename "$ddeb") depends on '$(dpkg-deb -f "$ddeb" Depends)'"
mkdir "$root/dbgsym"
dpkg-deb -x "$ddeb" "$root/dbgsym"
for program in "$root"/usr/bin/*; do
    name=${program##*/}
    readelf -S "$program" | grep -qE '\.debug_|\.comment' && fail "$name is not stripped"
    id=$(readelf -n "$program" | sed -n 's/.*Build ID: //p')
    debug=$root/dbgsym/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug
    readelf -S "$debug" 2>/dev/null | grep -q '\.debug_info' ||
        fail "$name: no debug symbols for build ID $id in $(basename "$ddeb")"
done
echo "check-package: the programs are stripped, their debug symbols in $(basename "$ddeb")"
scripts/check-lintian.sh "$deb" "$ddeb"
echo "check-package: $(basename "$deb") is sound"
