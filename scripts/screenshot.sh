#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Remakes docs/screenshot.png, the window after a demo sweep, and docs/replay.png,
# that sweep replayed, docs/readout.png, the readout over an echo with a
# ruler laid, and docs/zone.png, a guard zone flashing as the sweep comes over
# the post in it, on a virtual X display: in English, and with the
# original Polish texts as docs/screenshot-pl.png and docs/replay-pl.png;
# then the whole screen of a 1024 x 600 netbook and of a 1600 x 1000 monitor,
# the window filling it, as docs/screen-1024x600.png and docs/screen-1600x1000.png;
# and docs/trails.png, the echoes of a sweep fading over 15 s, coloured by age.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh xvfb xauth imagemagick
scripts/build.sh
cmake --build build --target sonarshot
mkdir -p docs
# shoot SCREEN SONARSHOT-ARGUMENTS...: on a virtual screen of SCREEN pixels.
shoot() {
    xvfb-run -a -s "-screen 0 ${1}x24" build/scripts/sonarshot "${@:2}"
}
LANG=en_US.UTF-8 LC_ALL= LANGUAGE= shoot 1280x800 docs/screenshot.png docs/replay.png docs/readout.png \
    docs/zone.png
LC_ALL=C shoot 1280x800 docs/screenshot-pl.png docs/replay-pl.png
LANG=en_US.UTF-8 LC_ALL= LANGUAGE= shoot 1280x800 --trails docs/trails.png
for screen in 1024x600 1600x1000; do
    LANG=en_US.UTF-8 LC_ALL= LANGUAGE= shoot $screen --screen "docs/screen-$screen.png"
done
echo "wrote docs/screenshot.png, docs/replay.png, docs/readout.png, docs/zone.png," \
    "the first two in Polish -pl.png," \
    "docs/screen-1024x600.png, docs/screen-1600x1000.png and docs/trails.png"
