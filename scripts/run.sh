#!/usr/bin/env bash
# Runs the launcher against the demo: builds it (scripts/setup.sh), serves demo/site on
# 127.0.0.1 at a free port as the update server, and starts build/ZarmotLauncher in a private
# demo home, build/demo-home, with the demo's registry, stand-in editors and trusted key. The
# other arguments go to the launcher, so `scripts/run.sh demo/projects/sample.zrm` opens that
# project (a relative path counts from the caller's folder). The demo home is laid out on the
# first run and kept afterwards, so installs, pins and recent projects persist; `--reset` lays it
# out afresh. The server stops when the launcher ends.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
demo=$root/demo
demo_home=$root/build/demo-home
launcher=$root/build/ZarmotLauncher
server_log=$root/build/demo-site.log
# Written last by the lay-out, so that a lay-out cut short is done again on the next run.
ready_mark=$demo_home/.demo-home-ready

reset=false
arguments=()
for argument in "$@"; do
    if [[ $argument == --reset ]]; then
        reset=true
    else
        arguments+=("$argument")
    fi
done

ZARMOT_BUILD_DIR=$root/build bash "$root/scripts/setup.sh"

export HOME=$demo_home
export XDG_DATA_HOME=$demo_home/.local/share
export XDG_CONFIG_HOME=$demo_home/.config
export XDG_CACHE_HOME=$demo_home/.cache
export ZARMOT_REGISTRY_DIR=$XDG_DATA_HOME/Pelmar/Registry
export ZARMOT_TRUSTED_KEYS=$demo/keys/demo-trusted-keys.pem
export ZARMOT_SITE_HOST=localhost

if $reset || [[ ! -e $ready_mark ]]; then
    rm -rf "$demo_home"
    mkdir -p "$HOME/Downloads" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
    "$demo/lay-out-home.sh" "$launcher"
    touch "$ready_mark"
    echo "run.sh: laid out a new demo home in $demo_home" >&2
fi

runtime_dir=$(mktemp -d)
chmod 0700 "$runtime_dir"
export XDG_RUNTIME_DIR=$runtime_dir

server_pid=''
launcher_pid=''
cleanup() {
    if [[ -n $server_pid ]]; then
        kill "$server_pid" 2>/dev/null || true
        wait "$server_pid" 2>/dev/null || true
    fi
    rm -rf "$runtime_dir"
}
stop_launcher() {
    if [[ -n $launcher_pid ]]; then
        kill "$launcher_pid" 2>/dev/null || true
        # Reaped here, so that no ended launcher is left behind as a zombie.
        wait "$launcher_pid" 2>/dev/null || true
    fi
    exit "$1"
}
trap cleanup EXIT
trap 'stop_launcher 130' INT
trap 'stop_launcher 143' TERM

# The offline copies are kept per address, port included: the demo home keeps its port from run
# to run, so its copies still show once the sample server is stopped. Port 0 lets the system
# choose a free one, when there is none yet or the kept one is busy; the server names it in its
# first line.
port_file=$demo_home/.demo-site-port
start_server() {
    python3 -u -m http.server "$1" --bind 127.0.0.1 --directory "$demo/site" >"$server_log" 2>&1 &
    server_pid=$!
    port=''
    while [[ -z $port ]]; do
        if ! kill -0 "$server_pid" 2>/dev/null; then
            wait "$server_pid" 2>/dev/null || true
            server_pid=''
            return 1
        fi
        sleep 0.1
        port=$(sed -n 's/^Serving HTTP on 127\.0\.0\.1 port \([0-9]*\) .*/\1/p' "$server_log")
    done
}
kept_port=$(cat "$port_file" 2>/dev/null || true)
if ! [[ $kept_port =~ ^[0-9]+$ ]] || ! start_server "$kept_port"; then
    if ! start_server 0; then
        echo "run.sh: the demo site's server did not start:" >&2
        cat "$server_log" >&2
        exit 1
    fi
    if [[ -n $kept_port ]]; then
        echo "run.sh: port $kept_port is busy, the demo site moves to port $port" >&2
    fi
    echo "$port" >"$port_file"
fi
export ZARMOT_UPDATE_HOST=127.0.0.1:$port
echo "run.sh: demo site at http://$ZARMOT_UPDATE_HOST/ (log: $server_log)," \
    "launcher log in $XDG_DATA_HOME/Pelmar/ZarmotLauncher/" >&2

# Opening a project shows no window, so it works without a display too.
if [[ -z ${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-} ]]; then
    export QT_QPA_PLATFORM=offscreen
    echo "run.sh: no display, so the launcher runs offscreen: its windows are not seen" >&2
fi

# In the background, so that a signal to this script reaches its trap at once and is passed on.
"$launcher" "${arguments[@]}" &
launcher_pid=$!
status=0
wait "$launcher_pid" || status=$?
launcher_pid=''
exit "$status"
