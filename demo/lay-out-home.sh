#!/usr/bin/env bash
# Lays the sample registry of demo/registry/Uninstall.ini.in into the home folder $HOME: writes
# each of its products into the uninstall key of the registry stand-in ($ZARMOT_REGISTRY_DIR,
# else the launcher's default folder), with @DEMO_HOME@ standing for $HOME and @LAUNCHER@ for
# the launcher program given as the one argument, and installs the stand-in programs (editor and
# uninstaller) at the paths that the products name. scripts/run.sh runs it for a new demo home.
set -euo pipefail

demo=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
launcher=${1:?usage: lay-out-home.sh <launcher program>}
# shellcheck source=SCRIPTDIR/registry/uninstall-ini.sh
. "$demo/registry/uninstall-ini.sh"

# One product: its stand-in programs, then its group in the uninstall key.
install_product() {
    local group=$1 entries=$2 type editor uninstaller
    type=$(sed -n 's/^AppType=//p' <<<"$entries")
    editor=$(sed -n 's/^EditorPath=//p' <<<"$entries")
    uninstaller=$(sed -n 's/^UninstallString=//p' <<<"$entries")
    install -D -m 644 "$demo/registry/uninstall-ini.sh" "${uninstaller%/*}/lib/uninstall-ini.sh"
    install -D -m 755 "$demo/registry/uninstall.sh" "$uninstaller"
    if [[ $type == editor ]]; then
        install -D -m 755 "$demo/registry/zarmot-editor" "$editor"
    fi
    printf '%s' "$entries" | ini_edit "$(uninstall_ini_file)" "$group" replace
}

group=''
entries=''
while IFS= read -r line || [[ -n $line ]]; do
    line=${line//@DEMO_HOME@/"$HOME"}
    line=${line//@LAUNCHER@/"$launcher"}
    case $line in
    \;*) ;;
    \[*\])
        if [[ -n $group ]]; then
            install_product "$group" "$entries"
        fi
        group=${line:1:-1}
        entries=''
        ;;
    *=*) entries+=$line$'\n' ;;
    esac
done <"$demo/registry/Uninstall.ini.in"
install_product "$group" "$entries"
