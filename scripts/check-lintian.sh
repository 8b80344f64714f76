#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs Debian's lintian on the packages given (all of one build at once, so
# that it sees the -dbgsym package beside its program package). Every error and
# warning fails, and so does an informational tag unless packaging/lintian-allowed
# lists it with its reason.
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -gt 0 ] || { echo "usage: scripts/check-lintian.sh PACKAGE..." >&2; exit 2; }
allowed=packaging/lintian-allowed

out=$(lintian --display-info --fail-on none "$@" 2>&1) || {
    echo "$out"
    echo "check-lintian: lintian could not check $*" >&2
    exit 1
}
# Its complaint about running as root says nothing about the packages.
report=$(grep -v '^running with root privileges' <<<"$out" || true)
[ -z "$report" ] || echo "$report"
failed=()
while read -r kind _ tag _; do
    case $kind in
    E: | W:) failed+=("$tag") ;;
    I:) grep -qE "^$tag[[:space:]]+[^[:space:]]" "$allowed" || failed+=("$tag") ;;
    esac
done <<<"$report"
if [ ${#failed[@]} -gt 0 ]; then
    echo "check-lintian: to mend (or, if informational, list with a reason in $allowed):" \
        "$(printf '%s\n' "${failed[@]}" | sort -u | tr '\n' ' ')" >&2
    exit 1
fi
echo "check-lintian: $(basename -a "$@" | tr '\n' ' ')clean"
