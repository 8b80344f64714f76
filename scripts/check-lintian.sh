#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs Debian's lintian on the packages given (all of one build at once, so
# that it sees the -dbgsym package beside its program package). Every error and
# warning fails, and so does an informational tag unless packaging/lintian-allowed
# lists it, in its context, with its reason.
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
# An allowed tag is one listed with its context and, after " | ", its reason.
allows() {
    local hint=$1 entry
    while IFS= read -r entry; do
        [[ $entry == "$hint | "?* ]] && return 0
    done < <(grep -v '^#' "$allowed")
    return 1
}
failed=()
while read -r kind _ hint; do
    case $kind in
    E: | W:) failed+=("$hint") ;;
    I:) allows "$hint" || failed+=("$hint") ;;
    esac
done <<<"$report"
if [ ${#failed[@]} -gt 0 ]; then
    echo "check-lintian: to mend (or, if informational, list with a reason in $allowed):" >&2
    printf '  %s\n' "${failed[@]}" >&2
    exit 1
fi
echo "check-lintian: $(basename -a "$@" | tr '\n' ' ')clean"
