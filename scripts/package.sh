#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package into build/package/ (or $BUILD_DIR/package/) and
# prints its path; its debug symbols package, sonarpanel-dbgsym_*.ddeb, is made
# beside it. Any arguments go to cmake, as with build.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
build_dir=${BUILD_DIR:-build}
BUILD_DIR=$build_dir scripts/build.sh "$@" >&2
rm -rf "$build_dir/package"
cpack --config "$build_dir/CPackConfig.cmake" -G DEB -B "$build_dir/package" >&2
ls "$build_dir"/package/*.deb
