#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Collects every translatable text of the programs, the library and examples/
# into translations/sonarpanel_en.ts with Qt's lupdate: new texts come in
# unfinished, for Qt Linguist (linguist-qt6) or an editor; texts no longer in
# the code are dropped. The source texts are the Polish ones.
#   scripts/update-translations.sh [TS_FILE]   (another copy, kept obsolete entries: the test's check)
set -euo pipefail
cd "$(dirname "$0")/.."
lupdate=${LUPDATE:-/usr/lib/qt6/bin/lupdate}
ts=translations/sonarpanel_en.ts
drop=(-no-obsolete)
if [ $# -gt 0 ]; then
    ts=$1
    drop=()
fi
# No line numbers: the file changes only when a text does.
"$lupdate" -silent -locations none -source-language pl -target-language en "${drop[@]}" \
    -extensions cpp,h,ui src examples -ts "$ts"
