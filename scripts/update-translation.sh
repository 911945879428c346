#!/usr/bin/env bash
# Merges the source texts of the code (core/, net/, launcher/, ui/: sources and forms) and the Qt button texts
# of resources/i18n/QtButtonTexts.h into the committed Japanese translation, for running after the user interface has changed. Existing translations
# are kept. New texts come in unfinished and tst_translation fails until they are translated.
#
# Texts that the code no longer holds keep their translation too, so that a partial scan never
# drops finished work; they are counted at the end. Once the code is complete, run the script
# with --drop-vanished to remove them.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
ts=resources/i18n/launcherapp_ja_JP.ts
lupdate=$(command -v lupdate || echo /usr/lib/qt5/bin/lupdate)
options=(-locations none -extensions cpp,h,ui -source-language en_US -target-language ja_JP)

drop_vanished=false
case "${1:-}" in
    "") ;;
    --drop-vanished) drop_vanished=true; options+=(-no-obsolete) ;;
    *) echo "usage: $0 [--drop-vanished]" >&2; exit 2 ;;
esac

cd "$root"
"$lupdate" "${options[@]}" core net launcher ui resources/i18n/QtButtonTexts.h -ts "$ts"

vanished=$(grep -c 'type="vanished"' "$ts" || true)
if [ "$vanished" -gt 0 ]; then
    # lrelease leaves vanished messages out of the compiled translation; keep them in.
    sed -i 's/<translation type="vanished">/<translation>/' "$ts"
    echo "Kept $vanished translations of texts that the code does not hold (--drop-vanished removes them)."
fi
unfinished=$(grep -c 'type="unfinished"' "$ts" || true)
echo "$unfinished texts to translate in $ts."
