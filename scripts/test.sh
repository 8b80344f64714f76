#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds, and runs every test; then checks the
# desktop entry, metainfo and icon, the installed link library (built against
# by examples/) and the Debian package.
#   --sanitize   build into build-asan/ with AddressSanitizer and UBSan instead,
#                and run the tests only
# The plain run ends with the fuzzers (scripts/fuzz.sh, FUZZ_SECONDS each).
# With CI=true compiler warnings fail the build.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh python3-pandas # read_recording.py
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
# CI always has the AVR tools: there, their absence fails the build.
require_avr=$werror
if [ "${1:-}" = "--sanitize" ]; then
    export BUILD_DIR=build-asan
    scripts/build.sh -DCMAKE_BUILD_TYPE=Debug -DSONAR_SANITIZE=ON -DSONAR_WERROR=$werror \
        -DSONAR_REQUIRE_AVR=$require_avr
else
    scripts/build.sh -DSONAR_WERROR=$werror -DSONAR_REQUIRE_AVR=$require_avr
fi
ctest --test-dir "${BUILD_DIR:-build}" --output-on-failure -j"$(nproc)"
if [ "${1:-}" != "--sanitize" ]; then
    scripts/check-data.sh
    scripts/check-install.sh
    scripts/check-package.sh
    scripts/fuzz.sh
fi
