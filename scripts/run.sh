#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds, and starts the program. Without arguments it
# talks to the built-in emulated board (--demo); any arguments go to sonarpanel.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh
[ $# -gt 0 ] || set -- --demo
exec build/src/app/sonarpanel "$@"
