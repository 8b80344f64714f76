#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks the desktop entry, the AppStream metainfo and the icon as they are
# installed from build/ (or $BUILD_DIR), in a scratch folder.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
DESTDIR=$stage cmake --install "$build_dir" --prefix /usr >/dev/null
share=$stage/usr/share
desktop=$share/applications/sonarpanel.desktop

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
echo "check-data: desktop entry, metainfo and icon are valid"
