#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The English translation is complete: lupdate run over the code again finds
# no text without a finished translation and none the code no longer has.
#   check_translations.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp "$source_dir/translations/sonarpanel_en.ts" "$scratch/"
"$source_dir/scripts/update-translations.sh" "$scratch/sonarpanel_en.ts"
ts=$scratch/sonarpanel_en.ts
status=0
if grep -q 'type="unfinished"' "$ts"; then
    echo "check_translations: texts without a finished English translation" \
        "(scripts/update-translations.sh, then translate them):" >&2
    grep -B2 'type="unfinished"' "$ts" | grep '<source>' >&2
    status=1
fi
if grep -q -E 'type="(vanished|obsolete)"' "$ts"; then
    echo "check_translations: texts the code no longer has (scripts/update-translations.sh drops them):" >&2
    grep -B2 -E 'type="(vanished|obsolete)"' "$ts" | grep '<source>' >&2
    status=1
fi
exit $status
