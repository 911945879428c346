#!/bin/sh
# Installer of Zarmot Editor 1.3.02 for the launcher demo, written by demo/make-installers.sh
# and signed with the demo key. It installs a stand-in editor that only reports how it was
# started, in $HOME/opt/pelmar/zarmot-editor-1.3.02, with an uninstaller beside it, and
# registers both in the uninstall key of the registry stand-in ($ZARMOT_REGISTRY_DIR, else the
# launcher's default folder). Installing the same version again replaces it.
set -eu
version=1.3.02
prefix=$HOME/opt/pelmar/zarmot-editor-$version

mkdir -p "$prefix/bin" "$prefix/lib"
cat >"$prefix/lib/uninstall-ini.sh" <<'ZARMOT_DEMO_PAYLOAD'
# Shell functions (POSIX sh) that edit the uninstall key of the launcher's registry stand-in, as
# the demo's installers and uninstallers do. Each edit reads the file as it is on disk, keeps
# every other group and line, and replaces the file by one rename, so the launcher never reads
# half a file. Values are given raw and written as QSettings writes them in UTF-8: "\", '"' and
# tabs escaped, and the whole value in double quotes when it holds ";", "," or "=" or begins or
# ends with a space.

# The uninstall key's file below the registry folder that the launcher reads.
uninstall_ini_file() {
    ini_registry=${ZARMOT_REGISTRY_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/Pelmar/Registry}
    printf '%s\n' "$ini_registry/HKEY_LOCAL_MACHINE/Software/Microsoft/Windows/CurrentVersion/Uninstall.ini"
}

# ini_edit FILE GROUP MODE, with "Name=value" lines on standard input for the last two modes:
#   remove   drops the group (standard input is not read);
#   replace  drops the group and appends it anew with the given values;
#   merge    sets the given values in the group, keeping its other values (a missing group is
#            appended).
ini_edit() {
    ini_file=$1
    ini_folder=$(dirname "$ini_file")
    ini_entries=
    if [ "$3" != remove ]; then
        ini_entries=$(cat)
    fi
    mkdir -p "$ini_folder"
    ini_input=$ini_file
    if [ ! -e "$ini_file" ]; then
        ini_input=/dev/null
    fi
    ini_temp=$(mktemp "$ini_folder/.Uninstall.ini.XXXXXX")
    if ZARMOT_INI_GROUP=$2 ZARMOT_INI_MODE=$3 ZARMOT_INI_ENTRIES=$ini_entries \
        awk "$ini_awk_program" "$ini_input" >"$ini_temp"; then
        chmod 644 "$ini_temp"
        mv -f "$ini_temp" "$ini_file"
    else
        rm -f "$ini_temp"
        return 1
    fi
}

# The values come in through the environment: awk -v would take backslashes as escapes.
ini_awk_program='
function quoted(value,   needsQuotes) {
    needsQuotes = value ~ /[;,=]/ || value ~ /^ / || value ~ / $/
    if (value ~ /^@/)
        value = "@" value
    gsub(/\\/, "&&", value)
    gsub(/"/, "\\\\&", value)
    gsub(/\t/, "\\\\t", value)
    gsub(/\r/, "\\\\r", value)
    return needsQuotes ? "\"" value "\"" : value
}
function emit(line) {
    print line
    lastBlank = line ~ /^[ \t]*$/
}
function emitPending(   i) {
    for (i = 1; i <= count; i++) {
        if (!written[i])
            emit(names[i] "=" quoted(values[i]))
        written[i] = 1
    }
}
BEGIN {
    header = "[" ENVIRON["ZARMOT_INI_GROUP"] "]"
    mode = ENVIRON["ZARMOT_INI_MODE"]
    count = 0
    lineCount = split(ENVIRON["ZARMOT_INI_ENTRIES"], lines, "\n")
    for (i = 1; i <= lineCount; i++) {
        equals = index(lines[i], "=")
        if (equals > 1) {
            count++
            names[count] = substr(lines[i], 1, equals - 1)
            values[count] = substr(lines[i], equals + 1)
        }
    }
    inside = found = 0
    lastBlank = 1
}
/^\[/ {
    if (inside && mode == "merge")
        emitPending()
    inside = $0 == header
    found = found || inside
}
inside && mode != "merge" { next }
inside && /^[ \t]*$/ { emitPending() }
inside {
    equals = index($0, "=")
    for (i = 1; equals > 1 && i <= count; i++) {
        if (names[i] == substr($0, 1, equals - 1) && !written[i]) {
            emit(names[i] "=" quoted(values[i]))
            written[i] = 1
            next
        }
    }
}
{ emit($0) }
END {
    if (inside && mode == "merge")
        emitPending()
    if (mode == "replace" || (mode == "merge" && !found)) {
        if (!lastBlank)
            print ""
        print header
        emitPending()
    }
}
'
ZARMOT_DEMO_PAYLOAD
cat >"$prefix/bin/zarmot-editor" <<'ZARMOT_DEMO_PAYLOAD'
#!/bin/sh
# Stand-in for one installed version of Zarmot Editor in the launcher demo. It tells which
# version was started on which files, as a line in editor-launches.log in the home folder and on
# standard output, and ends. Its version is that of the folder it is installed in,
# .../zarmot-editor-<version>/bin/zarmot-editor.
prefix=$(cd "$(dirname "$0")/.." && pwd -P)
version=${prefix##*/zarmot-editor-}
arguments=
for argument in "$@"; do
    arguments="$arguments [$argument]"
done
printf '%s %s%s\n' "$(date '+%Y/%m/%d %H:%M:%S')" "$version" "$arguments" >>"$HOME/editor-launches.log"
printf 'Zarmot Editor %s (demo stand-in) started with:%s\n' "$version" "${arguments:- no arguments}"
ZARMOT_DEMO_PAYLOAD
cat >"$prefix/uninstall.sh" <<'ZARMOT_DEMO_PAYLOAD'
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
ZARMOT_DEMO_PAYLOAD
chmod 755 "$prefix/bin/zarmot-editor" "$prefix/uninstall.sh"

. "$prefix/lib/uninstall-ini.sh"
ini_edit "$(uninstall_ini_file)" "ZarmotEditor_$version" replace <<ZARMOT_DEMO_ENTRY
DisplayName=Pelmar Zarmot Editor $version
AppType=editor
AppName=Zarmot Editor ${version%.*}
AppEdition=release
AppVersion=$version
EditorPath=$prefix/bin/zarmot-editor
UninstallString=$prefix/uninstall.sh
ZARMOT_DEMO_ENTRY
echo "Installed Zarmot Editor $version in $prefix."
