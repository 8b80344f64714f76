#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the libFuzzer targets of fuzz/ into build-fuzz/ (clang, ASan, UBSan)
# and runs each for FUZZ_SECONDS (default 30) from a copy of its seed corpus in
# fuzz/corpus/<target>/, so that the committed corpus never grows by itself.
# Any finding fails the run; its input is kept in build-fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh clang-14 libclang-rt-14-dev
seconds=${FUZZ_SECONDS:-30}
build_dir=build-fuzz
CC=clang-14 CXX=clang++-14 cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DSONAR_FUZZ=ON >/dev/null
cmake --build "$build_dir" -j8 --target fuzzers

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$build_dir/findings"
failed=()
for seeds in fuzz/corpus/*/; do
    name=$(basename "$seeds")
    mkdir "$work/$name"
    cp -- "$seeds"* "$work/$name/"
    log="$work/$name.log"
    if ! "$build_dir/fuzz/$name" "$work/$name" -max_total_time="$seconds" -timeout=10 \
        -print_final_stats=1 -artifact_prefix="$build_dir/findings/$name-" >"$log" 2>&1; then
        tail -n 40 "$log"
        failed+=("$name")
    fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "$name: ${runs:-no} executions in $seconds s"
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "Findings in: ${failed[*]}; inputs in $build_dir/findings/" >&2
    exit 1
fi
