#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The translations are complete: lupdate run over the code again finds no
# text without a finished translation and none the code no longer has.
#   check_translations.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp "$source_dir"/translations/*.ts "$scratch/"
"$source_dir/scripts/update-translations.sh" "$scratch"
status=0
for ts in "$scratch"/*.ts; do
    name=${ts##*/}
    if grep -q 'type="unfinished"' "$ts"; then
        echo "check_translations: $name: texts without a finished translation" \
            "(scripts/update-translations.sh, then translate them):" >&2
        grep -B2 'type="unfinished"' "$ts" | grep '<source>' >&2
        status=1
    fi
    if grep -q -E 'type="(vanished|obsolete)"' "$ts"; then
        echo "check_translations: $name: texts the code no longer has" \
            "(scripts/update-translations.sh drops them):" >&2
        grep -B2 -E 'type="(vanished|obsolete)"' "$ts" | grep '<source>' >&2
        status=1
    fi
done
exit $status
