#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Collects every translatable text into translations/ with Qt's lupdate: new
# texts come in unfinished, for Qt Linguist (linguist-qt6) or an editor; texts
# no longer in the code are dropped. Two files:
#   sonarpanel_en.ts  the programs, the library and examples/, written in Polish
#   sonarpanel_pl.ts  the texts written in English: the emulated board's scene
#                     errors, which sonarscan shows (sonarboard speaks English
#                     only), and the image export's dialog
#   scripts/update-translations.sh [FOLDER]   (copies in FOLDER, obsolete entries kept: the
#                                              test's check)
set -euo pipefail
cd "$(dirname "$0")/.."
lupdate=${LUPDATE:-/usr/lib/qt6/bin/lupdate}
folder=translations
drop=(-no-obsolete)
if [ $# -gt 0 ]; then
    folder=$1
    drop=()
fi
# No line numbers: a file changes only when a text does.
update() {
    "$lupdate" -silent -locations none -source-language "$1" -target-language "$2" "${drop[@]}" \
        -extensions cpp,h,ui "${@:4}" -ts "$folder/$3"
}
update pl en sonarpanel_en.ts src examples
update en pl sonarpanel_pl.ts sim/scene.cpp src/window/imageexportdialog.cpp
