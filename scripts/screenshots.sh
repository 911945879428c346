#!/usr/bin/env bash
# Runs the launcher against a sample update site under a virtual X server, drives it as a user
# would with xdotool, and writes PNG pictures of its windows, once per language, into
# build/screenshots/<dpi>dpi/<language>/:
#
#     scripts/screenshots.sh [--dpi N] [site folder]      (defaults: 96 and demo/site)
#
# The X server reports the density N as a desktop does (its screen size and the Xft.dpi
# resource), and the launcher scales its windows by N/96; the screen grows with N, so that it
# holds the same windows at every density.
#
#   home-start.png             the home page as it opens: badges, launch buttons, recent projects
#   application.png            the application page: rows with a pinned and a default version
#   application-install-list.png  the same with the list of installable versions open
#   application-row-menu.png   the same with a row's context menu open
#   history.png                a version's update history
#   history-install.png        the update history before an installation
#   install-confirm.png        the question before the download
#   download.png               the download dialog, half-way
#   install-finished.png       the question after the installer has run
#   application-installed.png  the application page with the new version
#   home.png                   the home page after that: the pinned version's button first
#   information.png, howto.png the news and how-to pages
#   preferences-*.png          the three tabs of the preferences dialog
#   launcher-update.png        the launcher-update window (the installed launcher is older)
#   launcher-update-confirm.png, launcher-download.png  its question and its download
#
# The site folder is served as the update server's web root on 127.0.0.1 by
# scripts/site-server.py, which holds every installer download half-way until the script lets it
# go, so that the download dialog is seen in progress. Each language runs in a private home of
# its own, laid out like the demo's (demo/lay-out-home.sh) with a state file that names the
# language; its recent projects are opened through the launcher with a file argument first.
# In English a "thumbnail.png" lies in the launcher's working directory, so the projects show it;
# in Japanese they show the default thumbnail. Nothing of the user's home is read or written.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
dpi=96
if [ "${1:-}" = "--dpi" ]; then
    dpi=${2:?"--dpi needs a number"}
    shift 2
fi
[[ "$dpi" =~ ^[0-9]+$ ]] && ((dpi >= 48 && dpi <= 480)) || {
    echo "screenshots: the density must be a number of dots per inch from 48 to 480" >&2
    exit 2
}
site=$(cd "${1:-$root/demo/site}" && pwd)
languages=(en_US ja_JP)
out_root=$root/build/screenshots/${dpi}dpi
program=$root/build/ZarmotLauncher

# A length of the windows' 96-DPI layout in pixels of the screen.
px() {
    echo $((($1 * dpi + 48) / 96))
}
screen_width=$(px 1280)
screen_height=$(px 800)

bash "$root/scripts/setup.sh"

work=$(mktemp -d)
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "screenshots: $*" >&2
    if [ -n "${launcher_log:-}" ] && [ -f "$launcher_log" ]; then
        echo "screenshots: the launcher's log ends with:" >&2
        tail -n 5 "$launcher_log" >&2
    fi
    exit 1
}

# Waits up to 30 s for a command to succeed.
wait_for() {
    local what=$1 tries=0
    shift
    until "$@"; do
        tries=$((tries + 1))
        ((tries < 300)) || fail "$what"
        sleep 0.1
    done
}

start_server() {
    python3 -u "$root/scripts/site-server.py" --directory "$site" --hold-installers "$work/gate" \
        >"$work/http.log" 2>&1 &
    pids+=("$!")
    local port=''
    local tries=0
    while [ -z "$port" ]; do
        tries=$((tries + 1))
        ((tries < 100)) || fail "the site server did not start"
        sleep 0.1
        port=$(sed -n 's/^Serving HTTP on 127\.0\.0\.1 port \([0-9]*\)$/\1/p' "$work/http.log")
    done
    export ZARMOT_UPDATE_HOST=127.0.0.1:$port
}

held_downloads() {
    grep -c '^held ' "$work/http.log" || true
}

held_at_least() {
    (($(held_downloads) >= $1))
}

# Waits until the server holds the given number of installer downloads half-way.
wait_held() {
    wait_for "no installer download was held" held_at_least "$1"
}

release_download() {
    touch "$work/gate"
}

start_display() {
    Xvfb -displayfd 3 -screen 0 "${screen_width}x${screen_height}x24" -dpi "$dpi" -nolisten tcp \
        3>"$work/display" >"$work/xvfb.log" 2>&1 &
    pids+=("$!")
    wait_for "Xvfb did not start" test -s "$work/display"
    DISPLAY=:$(cat "$work/display")
    export DISPLAY
    # What a desktop session sets; without it the density comes from the screen's size in whole
    # millimetres, a little off.
    xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "Xft.dpi: $dpi"
}

# The pointer out of the way, so that no hover colour shows.
park_pointer() {
    xdotool mousemove $((screen_width - 1)) $((screen_height - 1))
}

# Pixel probes of a picture taken with import, each printing what it found or nothing:
#   runs PICTURE Y X0 X1 COLOUR MIN    the centres of the runs of that colour on row Y between
#                                      X0 and X1 that are at least MIN pixels long
#   tops PICTURE X Y0 Y1 EDGE INSIDE   the rows between Y0 and Y1 in column X where a pixel of
#                                      colour EDGE is followed by four of colour INSIDE
# A colour is RRGGBB, or "dark" for the frame lines (#2e2e2e) and, on a scaled screen, their
# blends with what they border, or "panel" for the panel colour (#474747) and its near blends.
cat >"$work/probe.py" <<'PYTHON'
import subprocess
import sys


def pixels(picture, geometry):
    text = subprocess.run(["convert", picture, "-crop", geometry, "+repage", "txt:-"],
                          check=True, capture_output=True, text=True).stdout
    found = []
    for line in text.splitlines()[1:]:
        colour = line.split("#", 1)[1][:6].lower()
        found.append(colour)
    return found


def matches(found, colour):
    if found is None:
        return False
    channels = [int(found[i:i + 2], 16) for i in (0, 2, 4)]
    if colour == "dark":
        return max(channels) < 60
    if colour == "panel":
        return all(abs(c - 71) <= 12 for c in channels)
    return found == colour.lower()


command, picture = sys.argv[1:3]
if command == "runs":
    y, x0, x1, colour, least = sys.argv[3:8]
    x0, x1 = int(x0), int(x1)
    row = pixels(picture, "%dx1+%d+%s" % (x1 - x0, x0, y))
    centres, start = [], None
    for x, found in enumerate(row + [None]):
        if matches(found, colour) and start is None:
            start = x
        elif not matches(found, colour) and start is not None:
            if x - start >= int(least):
                centres.append(str(x0 + (start + x - 1) // 2))
            start = None
    print(" ".join(centres))
elif command == "tops":
    x, y0, y1, edge, inside = sys.argv[3:8]
    y0 = int(y0)
    column = pixels(picture, "1x%d+%s+%d" % (int(y1) - y0, x, y0))
    # Four pixels of the inside colour, so that the blended edge of a glyph does not count.
    print(" ".join(str(y0 + i) for i in range(1, len(column) - 3)
                   if matches(column[i - 1], edge)
                   and all(matches(found, inside) for found in column[i:i + 4])))
PYTHON

probe() {
    python3 "$work/probe.py" "$@"
}

# A private home laid out like the demo's (the sample registry and its stand-in editors) whose
# state file names the language; the launcher completes the file itself. Its recent projects
# are copies of the demo's projects, opened one after the other through the launcher.
make_home() {
    local home=$1 language=$2
    mkdir -p "$home/registry" "$home/Downloads" "$home/.local/share/Pelmar/ZarmotLauncher"
    HOME="$home" ZARMOT_REGISTRY_DIR="$home/registry" bash "$root/demo/lay-out-home.sh" "$program"
    printf '{"1.0.0": {"locale": "%s"}}\n' "$language" \
        >"$home/.local/share/Pelmar/ZarmotLauncher/ZarmotManager.json"
    local projects=("$home/Projects/harbour-bridge.zrm" "$home/Projects/station-square.zrm"
        "$home/Projects/city-library.zrm")
    if [ "$language" = ja_JP ]; then
        projects=("$home/プロジェクト/港の橋.zrm" "$home/プロジェクト/駅前広場.zrm"
            "$home/プロジェクト/市立図書館.zrm")
    else
        draw_thumbnail "$home/thumbnail.png"
    fi
    mkdir -p "$(dirname "${projects[0]}")"
    cp "$root/demo/projects/sample-1.2.zrm" "${projects[0]}"
    cp "$root/demo/projects/sample.zrm" "${projects[1]}"
    cp "$root/demo/projects/sample.zrm" "${projects[2]}"
    local project
    for project in "${projects[@]}"; do
        (launch "$home" "$project") >>"$work/open-$language.out" 2>&1 ||
            fail "the launcher did not open $project"
        # A second apart, so that the cards show different times.
        sleep 1
    done
}

# A picture of a project as an editor might save it: a blueprint-like drawing.
draw_thumbnail() {
    convert -size 256x192 gradient:'#2f5f8f-#1b3550' \
        -stroke '#9cc3e6' -strokewidth 2 -fill none \
        -draw 'rectangle 28,118 228,150' -draw 'line 28,118 78,62' -draw 'line 228,118 178,62' \
        -draw 'line 78,62 178,62' -draw 'line 78,62 78,118' -draw 'line 178,62 178,118' \
        -draw 'line 128,62 128,118' -stroke '#e5e5e5' -strokewidth 1 \
        -draw 'line 20,166 236,166' "$1"
}

# Becomes the launcher, run in a home with the given arguments: call it in a subshell (or in the
# background, whose process id is then the launcher's).
launch() {
    local home=$1
    shift
    cd "$home"
    exec env HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config" \
        XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$work/runtime" \
        ZARMOT_REGISTRY_DIR="$home/registry" ZARMOT_SITE_HOST=localhost \
        ZARMOT_TRUSTED_KEYS="$root/demo/keys/demo-trusted-keys.pem" QT_QPA_PLATFORM=xcb \
        LANG=C.UTF-8 "$program" "$@"
}

launcher=''
launcher_log=''
start_launcher() {
    local home=$1 language=$2
    launcher_log=$home/.local/share/Pelmar/ZarmotLauncher/ZarmotLauncher.log
    launch "$home" >"$work/launcher-$language.out" 2>&1 &
    launcher=$!
    pids+=("$launcher")
}

# The visible top-level windows of the launcher, one id a line.
windows() {
    xdotool search --onlyvisible --pid "$launcher" 2>/dev/null || true
}

# Waits up to 30 s for a visible top-level window of the launcher other than those given, and
# prints its id. Windows are found by process rather than by title, which is translated.
new_window() {
    local tries=0 id
    while :; do
        for id in $(windows); do
            if [[ " $* " != *" $id "* ]]; then
                echo "$id"
                return
            fi
        done
        tries=$((tries + 1))
        ((tries < 300)) || fail "no new window of the launcher"
        sleep 0.1
    done
}

# Waits until the given window is no longer shown.
gone() {
    local id=$1
    [[ " $(windows | tr '\n' ' ') " != *" $id "* ]]
}

log_count() {
    grep -c -F -- "$1" "$launcher_log" 2>/dev/null || true
}

logged_at_least() {
    (($(log_count "$1") >= $2))
}

wait_log() {
    wait_for "the log never showed \"$1\" $2 times" logged_at_least "$1" "$2"
}

# The log line of a web page that has loaded (or shown its offline copy).
loaded='WebBrowserWidget::loadFinished: HTML loaded:'

# Waits for one more page load than the given count.
wait_loaded() {
    wait_log "$loaded" $(($1 + 1))
}

# The window's place on the screen: sets X, Y, WIDTH and HEIGHT.
geometry() {
    eval "$(xdotool getwindowgeometry --shell "$1")"
}

# Pictures of whole windows; with more than one id, of the screen area that holds them all
# (a window and the popup or message box in front of it).
shoot() {
    local file=$1
    shift
    # Away from every button; then let the window repaint.
    park_pointer
    sleep 0.7
    take "$file" "$@"
    echo "  $file"
}

# The same, keeping the pointer where it is (over a menu item, which shows its highlight).
take() {
    local file=$1 left=100000 top=100000 right=0 bottom=0 id
    shift
    if (($# == 1)); then
        import -window "$1" "$file"
        return
    fi
    for id in "$@"; do
        geometry "$id"
        ((X < left)) && left=$X
        ((Y < top)) && top=$Y
        ((X + WIDTH > right)) && right=$((X + WIDTH))
        ((Y + HEIGHT > bottom)) && bottom=$((Y + HEIGHT))
    done
    import -window root -crop "$((right - left))x$((bottom - top))+$left+$top" +repage "$file"
}

# Clicks at a point of the window in screen pixels, or in the 96-DPI layout's pixels.
click_at() {
    xdotool mousemove --window "$1" "$2" "$3" click "${4:-1}"
}

click_layout() {
    click_at "$1" "$(px "$2")" "$(px "$3")" "${4:-1}"
}

# The x centres of the six command buttons of the menu row, left to right: the framed runs
# (#2e2e2e, blended on a scaled screen) on a row near the bottom of the buttons, two edges per
# button. The brand image has no frame, so it is not among them.
menu_button_centres() {
    local window=$1 tries centres
    # The window may not have painted its menu row yet.
    for tries in $(seq 50); do
        centres=$(menu_button_centres_once "$window")
        if [ -n "$centres" ]; then
            echo "$centres"
            return
        fi
        sleep 0.2
    done
    fail "the menu buttons were not found"
}

menu_button_centres_once() {
    local window=$1 picture=$work/menu.png y
    import -window "$window" "$picture"
    for y in $(seq "$(px 84)" -1 "$(px 50)"); do
        local centres
        centres=$(convert "$picture" -crop "$(px 854)x1+0+$y" +repage txt:- | python3 -c '
import re, sys
left, right = int(sys.argv[1]), int(sys.argv[2])
edges = []
for line in sys.stdin:
    m = re.match(r"(\d+),0: \((\d+),(\d+),(\d+)", line)
    if m and max(map(int, m.group(2, 3, 4))) < 60:
        edges.append(int(m.group(1)))
runs = []
for x in edges:
    if runs and x == runs[-1][1] + 1:
        runs[-1][1] = x
    else:
        runs.append([x, x])
runs = [r for r in runs if r[0] > left and r[1] < right]
if len(runs) == 12:
    print(" ".join(str((runs[i][0] + runs[i + 1][1]) // 2) for i in range(0, 12, 2)))
' "$(px 2)" "$(px 851)")
        if [ -n "$centres" ]; then
            echo "$centres"
            return
        fi
    done
}

# The x just right of the selected tab of a dialog's tab bar: the end of the run of the selected
# tab's colour (#474747) on a row above the tab texts.
next_tab_x() {
    local picture=$work/tabs.png
    import -window "$1" "$picture"
    convert "$picture" -crop "$(px 200)x1+0+$(px 3)" +repage txt:- | python3 -c '
import re, sys
selected = [int(m.group(1)) for m in (re.match(r"(\d+),0: \((\d+),(\d+),(\d+)", l) for l in sys.stdin)
            if m and tuple(map(int, m.group(2, 3, 4))) == (71, 71, 71)]
print(max(selected) + int(sys.argv[1]) if selected else "")
' "$(px 6)"
}

# Clicks a button of a message box, counted from the left: the buttons are the panel-coloured
# runs on a row near the box's bottom.
answer_box() {
    local box=$1 index=$2 picture=$work/box.png y centres=()
    import -window "$box" "$picture"
    geometry "$box"
    for y in $(seq $((HEIGHT - $(px 8))) -1 $((HEIGHT - $(px 40)))); do
        read -r -a centres <<<"$(probe runs "$picture" "$y" 0 "$WIDTH" 474747 "$(px 40)")"
        if ((${#centres[@]} >= 2)); then
            click_at "$box" "${centres[$index]}" "$y"
            wait_for "the message box stayed open" gone "$box"
            return
        fi
    done
    fail "the buttons of the message box were not found"
}

# The top-left corners of the installed-version cards of the application page, "x,y" in
# window coordinates, in list order: the cards' 2-pixel frames (#2e2e2e) above their panel
# colour, in the columns of the four cards a line can hold.
card_corners() {
    local window=$1 picture=$work/cards.png column y
    # Away from the cards: the one under the pointer has a frame of another colour.
    park_pointer
    sleep 0.3
    import -window "$window" "$picture"
    for column in 0 1 2 3; do
        for y in $(probe tops "$picture" "$(px $((60 + 210 * column)))" "$(px 128)" "$(px 593)" \
            dark panel); do
            echo "$(px $((12 + 210 * column))),$((y - $(px 2)))"
        done
    done | sort -t, -k2,2n -k1,1n
}

# Clicks in the installed-version card of the given index at a place given from its top-left
# corner (in the layout's pixels), with the given mouse button.
click_card() {
    local window=$1 index=$2 dx=$3 dy=$4 button=${5:-1} corners
    mapfile -t corners < <(card_corners "$window")
    ((${#corners[@]} > index)) || fail "the application page shows no card $index"
    click_at "$window" $((${corners[$index]%,*} + $(px "$dx"))) \
        $((${corners[$index]#*,} + $(px "$dy"))) "$button"
}

# The centre of a button of an update-history or launcher-update window, counted from the
# right: fixed 90x30 buttons, 6 pixels apart, in a frame with 11-pixel margins inside a layout
# with 11-pixel margins.
click_dialog_button() {
    local window=$1 from_right=$2
    geometry "$window"
    click_at "$window" $((WIDTH - $(px $((11 + 1 + 11 + 45 + 96 * from_right))))) \
        $((HEIGHT - $(px $((11 + 22)))))
}

run_language() {
    local language=$1 out=$out_root/$1 home=$work/home-$1
    mkdir -p "$out"
    rm -f "$out"/*.png
    echo "$language:"
    make_home "$home" "$language"
    start_launcher "$home" "$language"

    local window
    window=$(new_window)
    # Both web pages have loaded (or shown their offline copies).
    wait_log "$loaded" 2
    local centres
    read -r -a centres <<<"$(menu_button_centres "$window")"
    local y
    y=$(px 44)

    shoot "$out/home-start.png" "$window"
    click_at "$window" "${centres[3]}" $y
    shoot_application "$window" "$out"
    shoot_install "$window" "$out" "$language"
    click_at "$window" "${centres[0]}" $y
    shoot "$out/home.png" "$window"
    click_at "$window" "${centres[1]}" $y
    shoot "$out/information.png" "$window"
    click_at "$window" "${centres[2]}" $y
    shoot "$out/howto.png" "$window"
    click_at "$window" "${centres[0]}" $y
    shoot_preferences "$window" "$out" "${centres[4]}" $y

    kill "$launcher" 2>/dev/null || true
    wait "$launcher" 2>/dev/null || true
    shoot_launcher_update "$home" "$language" "$out"
}

# The application page with a pinned and a default version, its install list and a row's
# context menu, and a version's update history.
shoot_application() {
    local window=$1 out=$2 popup menu dialog
    # Pins 1.2.03 with its pin icon (its card moves to the front), then makes 1.3.01, now
    # second, the default with its round button.
    click_card "$window" 1 21 21
    sleep 0.5
    click_card "$window" 1 15 48
    sleep 0.5
    shoot "$out/application.png" "$window"

    click_layout "$window" 772 105
    popup=$(new_window "$window")
    shoot "$out/application-install-list.png" "$window" "$popup"
    xdotool key Escape
    wait_for "the install list stayed open" gone "$popup"

    click_card "$window" 0 95 50 3
    menu=$(new_window "$window")
    geometry "$menu"
    # Over the fourth of the five items, "Show update histories"; a menu takes the first move
    # after it opened for none.
    xdotool mousemove --window "$menu" $((WIDTH / 2 - 2)) $((HEIGHT * 7 / 10))
    sleep 0.2
    xdotool mousemove --window "$menu" $((WIDTH / 2)) $((HEIGHT * 7 / 10))
    sleep 0.5
    take "$out/application-row-menu.png" "$window" "$menu"
    echo "  $out/application-row-menu.png"
    local loads
    loads=$(log_count "$loaded")
    xdotool click 1
    dialog=$(new_window "$window" "$menu")
    wait_loaded "$loads"
    shoot "$out/history.png" "$dialog"
    click_dialog_button "$dialog" 0
    wait_for "the history dialog stayed open" gone "$dialog"
}

# Installs the newest version from the install list: its history, the question, the download
# half-way and the question after the installer.
shoot_install() {
    local window=$1 out=$2 language=$3 popup dialog box download
    local held loads
    held=$(held_downloads)
    loads=$(log_count "$loaded")
    click_layout "$window" 772 105
    popup=$(new_window "$window")
    click_layout "$popup" 50 12
    dialog=$(new_window "$window" "$popup")
    wait_loaded "$loads"
    shoot "$out/history-install.png" "$dialog"
    click_dialog_button "$dialog" 1
    box=$(new_window "$window" "$dialog")
    shoot "$out/install-confirm.png" "$dialog" "$box"
    answer_box "$box" 0
    download=$(new_window "$window" "$dialog")
    wait_held $((held + 1))
    sleep 0.5
    shoot "$out/download.png" "$download"
    release_download
    box=$(new_window "$window" "$download")
    shoot "$out/install-finished.png" "$window" "$box"
    answer_box "$box" 0
    shoot "$out/application-installed.png" "$window"
}

shoot_preferences() {
    local window=$1 out=$2 x=$3 y=$4 dialog
    click_at "$window" "$x" "$y"
    dialog=$(new_window "$window")
    shoot "$out/preferences-application.png" "$dialog"
    local tab
    for tab in language version; do
        local tab_x
        tab_x=$(next_tab_x "$dialog")
        [ -n "$tab_x" ] || fail "the preferences dialog shows no selected tab"
        click_at "$dialog" "$tab_x" "$(px 12)"
        shoot "$out/preferences-$tab.png" "$dialog"
    done
    # The version tab's OK button closes the dialog; nothing is pending.
    click_layout "$dialog" 325 183
    wait_for "the preferences dialog stayed open" gone "$dialog"
}

# The same home with an older launcher entry: the launcher-update window, its question and its
# download; the launcher's installer then sets the entry back and the launcher ends.
shoot_launcher_update() {
    local home=$1 language=$2 out=$3 window box download held
    (
        export ZARMOT_REGISTRY_DIR="$home/registry"
        # shellcheck source=SCRIPTDIR/../demo/registry/uninstall-ini.sh
        . "$root/demo/registry/uninstall-ini.sh"
        printf 'AppVersion=0.9.2\n' | ini_edit "$(uninstall_ini_file)" ZarmotLauncher merge
    )
    held=$(held_downloads)
    local loads
    loads=$(log_count "$loaded")
    start_launcher "$home" "$language"
    window=$(new_window)
    wait_loaded "$loads"
    shoot "$out/launcher-update.png" "$window"
    click_dialog_button "$window" 1
    box=$(new_window "$window")
    shoot "$out/launcher-update-confirm.png" "$window" "$box"
    answer_box "$box" 0
    download=$(new_window "$window")
    wait_held $((held + 1))
    sleep 0.5
    shoot "$out/launcher-download.png" "$download"
    release_download
    local status=0
    wait "$launcher" || status=$?
    ((status == 0)) || fail "the launcher ended with $status after its update"
    # The installer runs on after the launcher, which does not wait for it.
    wait_for "the launcher's installer did not set its entry back to 1.0.0" grep -qx \
        'AppVersion=1.0.0' "$home/registry/HKEY_LOCAL_MACHINE/Software/Microsoft/Windows/CurrentVersion/Uninstall.ini"
}

[ -f "$site/Zarmot/Launcher/UpdateInfo/updateinfo.json" ] ||
    fail "$site holds no Zarmot/Launcher/UpdateInfo/updateinfo.json"
mkdir -p "$work/runtime"
chmod 0700 "$work/runtime"
start_server
start_display
for language in "${languages[@]}"; do
    run_language "$language"
done
