#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Remakes docs/screenshot.png, the window after a demo sweep, and docs/replay.png,
# that sweep replayed, and docs/readout.png, the readout over an echo with a
# ruler laid, on a virtual X display: in English, and with the
# original Polish texts as docs/screenshot-pl.png and docs/replay-pl.png.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh xvfb xauth
scripts/build.sh
cmake --build build --target sonarshot
mkdir -p docs
shoot() {
    xvfb-run -a -s "-screen 0 1280x800x24" build/scripts/sonarshot "$@"
}
LANG=en_US.UTF-8 LC_ALL= LANGUAGE= shoot docs/screenshot.png docs/replay.png docs/readout.png
LC_ALL=C shoot docs/screenshot-pl.png docs/replay-pl.png
echo "wrote docs/screenshot.png, docs/replay.png, docs/readout.png and the first two in Polish -pl.png"
