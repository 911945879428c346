#!/usr/bin/env bash
# Writes the sample installers that the demo site's update document lists for "linux64" (from
# demo/installers/<type>-installer.sh.in, with the stand-in programs of demo/registry/ built in)
# at the paths it gives, then signs them. Run it after changing the update document, a template
# or a stand-in program. Writes into demo/site, or into the site folder given.
set -euo pipefail

demo=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
site=${1:-$demo/site}
document=$site/Zarmot/Launcher/UpdateInfo/updateinfo.json

# The template with "@VERSION@" filled in and each "@INCLUDE <file below demo/>@" line replaced
# by that file.
render() {
    local template=$1 version=$2 line
    while IFS= read -r line || [[ -n $line ]]; do
        if [[ $line =~ ^@INCLUDE\ (.+)@$ ]]; then
            cat "$demo/${BASH_REMATCH[1]}"
        else
            printf '%s\n' "${line//@VERSION@/"$version"}"
        fi
    done <"$template"
}

# One "<type> <version> <path>" line per installer of the update document for this platform.
listed_installers() {
    python3 - "$document" <<'PYTHON'
import json
import sys

with open(sys.argv[1], encoding="utf-8") as file:
    updates = json.load(file)["1.0.0"]["app_versions"]["updates"]
for update in updates:
    for target in update.get("targets", []):
        if target.get("target") == "linux64" and target.get("url", "").startswith("/"):
            print(update["appl_type"], update["version"], target["url"])
PYTHON
}

while read -r type version path; do
    installer=$site$path
    mkdir -p "$(dirname "$installer")"
    render "$demo/installers/$type-installer.sh.in" "$version" >"$installer"
    chmod 755 "$installer"
    echo "Wrote ${installer#"$site"/}"
done < <(listed_installers)

"$demo/sign-installers.sh" "$site"
