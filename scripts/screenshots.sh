#!/usr/bin/env bash
# Runs the launcher against a sample update site under a virtual X server and writes PNG
# pictures of each page and of each tab of the preferences dialog, once per language, into
# build/screenshots/<language>/.
#
#     scripts/screenshots.sh [site folder]      (default: demo/site)
#
# The site folder is served as the update server's web root with python3's http.server on
# 127.0.0.1. Each language runs in a private home of its own: a registry with a launcher entry
# and a state file that names the language; nothing of the user's home is read or written.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
site=$(cd "${1:-$root/demo/site}" && pwd)
languages=(en_US ja_JP)
out_root=$root/build/screenshots
program=$root/build/ZarmotLauncher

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
    exit 1
}

free_port() {
    python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

start_server() {
    local port
    port=$(free_port)
    python3 -m http.server --bind 127.0.0.1 --directory "$site" "$port" \
        >"$work/http.log" 2>&1 &
    pids+=($!)
    local tries=0
    until python3 -c "import socket; socket.create_connection(('127.0.0.1', $port), 1)" \
        2>/dev/null; do
        tries=$((tries + 1))
        ((tries < 50)) || fail "the site server did not start"
        sleep 0.1
    done
    export ZARMOT_UPDATE_HOST=127.0.0.1:$port
}

start_display() {
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" \
        >"$work/xvfb.log" 2>&1 &
    pids+=($!)
    local tries=0
    until [ -s "$work/display" ]; do
        tries=$((tries + 1))
        ((tries < 100)) || fail "Xvfb did not start"
        sleep 0.1
    done
    export DISPLAY=:$(cat "$work/display")
}

# A private home laid out like the demo's (the sample registry and its stand-in editors) whose
# state file names the language; the launcher completes the file itself.
make_home() {
    local home=$1 language=$2
    mkdir -p "$home/registry" "$home/.local/share/Pelmar/ZarmotLauncher"
    HOME="$home" ZARMOT_REGISTRY_DIR="$home/registry" bash "$root/demo/lay-out-home.sh" "$program"
    printf '{"1.0.0": {"locale": "%s"}}\n' "$language" \
        >"$home/.local/share/Pelmar/ZarmotLauncher/ZarmotManager.json"
}

# Waits up to 30 s for a visible top-level window of the process other than those given, and
# prints its id. Windows are found by process rather than by title, which is translated.
wait_window() {
    local pid=$1 tries=0 id
    shift
    while :; do
        for id in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null || true); do
            if [[ " $* " != *" $id "* ]]; then
                echo "$id"
                return
            fi
        done
        tries=$((tries + 1))
        ((tries < 300)) || fail "no new window of process $pid"
        sleep 0.1
    done
}

wait_log() {
    local log=$1 text=$2 count=$3 tries=0
    until [ "$(grep -c -F -- "$text" "$log" 2>/dev/null || true)" -ge "$count" ]; do
        tries=$((tries + 1))
        ((tries < 300)) || fail "the log never showed \"$text\" $count times"
        sleep 0.1
    done
}

shoot() {
    # Away from every button, so that no hover colour shows; then let the window repaint.
    xdotool mousemove 1279 799
    sleep 0.7
    import -window "$1" "$2"
    echo "  $2"
}

# The x centres of the six command buttons of the menu row, left to right: the framed runs
# (#2e2e2e) on a row near the bottom of the buttons, two edges per button. The brand image has
# no frame, so it is not among them.
menu_button_centres() {
    local window=$1 picture=$work/menu.png y
    import -window "$window" "$picture"
    for y in $(seq 84 -1 50); do
        local centres
        centres=$(convert "$picture" -crop "854x1+0+$y" +repage txt:- | python3 -c '
import re, sys
edges = []
for line in sys.stdin:
    m = re.match(r"(\d+),0: \((\d+),(\d+),(\d+)", line)
    if m and tuple(map(int, m.group(2, 3, 4))) == (46, 46, 46):
        edges.append(int(m.group(1)))
runs = []
for x in edges:
    if runs and x == runs[-1][1] + 1:
        runs[-1][1] = x
    else:
        runs.append([x, x])
runs = [r for r in runs if r[0] > 2 and r[1] < 851]
if len(runs) == 12:
    print(" ".join(str((runs[i][0] + runs[i + 1][1]) // 2) for i in range(0, 12, 2)))
')
        if [ -n "$centres" ]; then
            echo "$centres"
            return
        fi
    done
    fail "the menu buttons were not found"
}

# The x just right of the selected tab of a dialog's tab bar: the end of the run of the selected
# tab's colour (#474747) on a row above the tab texts.
next_tab_x() {
    local picture=$work/tabs.png
    import -window "$1" "$picture"
    convert "$picture" -crop "200x1+0+3" +repage txt:- | python3 -c '
import re, sys
selected = [int(m.group(1)) for m in (re.match(r"(\d+),0: \((\d+),(\d+),(\d+)", l) for l in sys.stdin)
            if m and tuple(map(int, m.group(2, 3, 4))) == (71, 71, 71)]
print(max(selected) + 6 if selected else "")
'
}

click_at() {
    xdotool mousemove --window "$1" "$2" "$3" click 1
}

run_language() {
    local language=$1 out=$out_root/$1 home=$work/home-$1
    mkdir -p "$out"
    rm -f "$out"/*.png
    make_home "$home" "$language"
    local log=$home/.local/share/Pelmar/ZarmotLauncher/ZarmotLauncher.log
    echo "$language:"
    (
        cd "$home"
        env HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config" \
            XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$work/runtime" \
            ZARMOT_REGISTRY_DIR="$home/registry" QT_QPA_PLATFORM=xcb QT_FONT_DPI=96 \
            LANG=C.UTF-8 "$program"
    ) >"$work/launcher-$language.out" 2>&1 &
    local launcher=$!
    pids+=($launcher)

    local window
    window=$(wait_window "$launcher")
    # Both web pages have loaded (or shown their offline copies).
    wait_log "$log" "WebBrowserWidget::loadFinished: HTML loaded:" 2
    shoot "$window" "$out/home.png"

    local centres
    read -r -a centres <<<"$(menu_button_centres "$window")"
    local y=44
    click_at "$window" "${centres[1]}" $y
    shoot "$window" "$out/information.png"
    click_at "$window" "${centres[2]}" $y
    shoot "$window" "$out/howto.png"
    click_at "$window" "${centres[3]}" $y
    shoot "$window" "$out/application.png"
    click_at "$window" "${centres[0]}" $y

    click_at "$window" "${centres[4]}" $y
    local dialog
    dialog=$(wait_window "$launcher" "$window")
    shoot "$dialog" "$out/preferences-application.png"
    local tab
    for tab in language version; do
        local x
        x=$(next_tab_x "$dialog")
        [ -n "$x" ] || fail "the preferences dialog shows no selected tab"
        click_at "$dialog" "$x" 12
        shoot "$dialog" "$out/preferences-$tab.png"
    done
    # The version tab's OK button closes the dialog; nothing is pending.
    click_at "$dialog" 325 183

    kill "$launcher" 2>/dev/null || true
    wait "$launcher" 2>/dev/null || true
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
