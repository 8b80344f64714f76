#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks the desktop entry, the AppStream metainfo and the icon as they are
# installed from build/ (or $BUILD_DIR), in a scratch folder, and that every
# program installed comes with its manual page, completion and metainfo entry.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
DESTDIR=$stage cmake --install "$build_dir" --prefix /usr >/dev/null
share=$stage/usr/share
desktop=$share/applications/sonarpanel.desktop
missing=()

desktop-file-validate "$desktop"
appstreamcli validate --no-net "$share"/metainfo/*.metainfo.xml
appstreamcli validate-tree --no-net "$stage"
# Neither validator looks for the icon the entry names.
icon=$(sed -n 's/^Icon=//p' "$desktop")
svg=$share/icons/hicolor/scalable/apps/$icon.svg
if ! grep -q '<svg' "$svg" 2>/dev/null; then
    echo "check-data: Icon=$icon, but no SVG at ${svg#"$stage"}" >&2
    exit 1
fi
# Every installed program is named by the metainfo and has its manual page
# and bash completion.
for program in "$stage"/usr/bin/*; do
    name=${program##*/}
    grep -q "<binary>$name</binary>" "$share"/metainfo/*.metainfo.xml ||
        missing+=("the metainfo's <binary>$name</binary>")
    [ -f "$share/man/man1/$name.1.gz" ] || missing+=("man/$name.1")
    [ -e "$share/bash-completion/completions/$name" ] || missing+=("a bash completion for $name")
done
if [ ${#missing[@]} -gt 0 ]; then
    printf 'check-data: missing %s\n' "${missing[@]}" >&2
    exit 1
fi
echo "check-data: desktop entry, metainfo and icon are valid; every program has its page and completion"
