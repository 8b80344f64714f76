#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
#   --sanitize   build into build-asan/ with AddressSanitizer and UBSan instead
# The plain run ends with the fuzzers (scripts/fuzz.sh, FUZZ_SECONDS each).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
if [ "${1:-}" = "--sanitize" ]; then
    export BUILD_DIR=build-asan
    scripts/build.sh -DCMAKE_BUILD_TYPE=Debug -DSONAR_SANITIZE=ON
else
    scripts/build.sh
fi
ctest --test-dir "${BUILD_DIR:-build}" --output-on-failure
[ "${1:-}" = "--sanitize" ] || scripts/fuzz.sh
