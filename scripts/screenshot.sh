#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Remakes docs/screenshot.png, the window after a demo sweep, and docs/replay.png,
# that sweep replayed, on a virtual X display.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh xvfb xauth
scripts/build.sh
cmake --build build --target sonarshot
mkdir -p docs
xvfb-run -a -s "-screen 0 1280x800x24" build/scripts/sonarshot docs/screenshot.png docs/replay.png
echo "wrote docs/screenshot.png and docs/replay.png"
