#!/bin/sh
# Uninstaller of one product of the launcher demo, installed as <product folder>/uninstall.sh:
# it removes the product's group from the uninstall key of the registry stand-in, then the
# product folder itself. The folder's name tells the group: zarmot-editor-<version> is
# "ZarmotEditor_<version>", zarmot-launcher is "ZarmotLauncher".
set -eu
prefix=$(cd "$(dirname "$0")" && pwd -P)
case ${prefix##*/} in
zarmot-editor-?*) subkey=ZarmotEditor_${prefix##*/zarmot-editor-} ;;
zarmot-launcher) subkey=ZarmotLauncher ;;
*)
    echo "uninstall.sh: $prefix is no Zarmot product folder; nothing removed." >&2
    exit 1
    ;;
esac
. "$prefix/lib/uninstall-ini.sh"
ini_edit "$(uninstall_ini_file)" "$subkey" remove
rm -rf "$prefix"
echo "Uninstalled $subkey from $prefix."
