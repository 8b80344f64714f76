#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds the program alone (scripts/test.sh builds
# the rest), and starts it. Without arguments it talks to the built-in emulated
# board (--demo); any arguments go to sonarpanel.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh --target sonarpanel
[ $# -gt 0 ] || set -- --demo
exec build/src/app/sonarpanel "$@"
