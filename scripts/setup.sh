#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the demo need and generates the
# locale that the tests need (only when one is missing), then configures and builds into build/
# (or the folder given as $ZARMOT_BUILD_DIR, with extra CMake options in $ZARMOT_CMAKE_OPTIONS).
# Quiet when there is nothing to do.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${ZARMOT_BUILD_DIR:-$root/build}

packages=(
    cmake ninja-build g++ pkg-config
    qtbase5-dev qttools5-dev qttools5-dev-tools libqt5webkit5-dev libqt5svg5-dev
    libquazip1-qt5-dev libssl-dev zlib1g-dev openssl libbenchmark-dev
    xvfb xauth xdotool x11-utils libxcb1-dev imagemagick librsvg2-bin
    fonts-ipafont-gothic fonts-dejavu-core
    python3 curl zip unzip procps
    locales libc-l10n
)
# A locale in another language, in which the C library gives its messages in that language.
test_locale=ja_JP.UTF-8

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

sudo=()
if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
fi
if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
        "${missing[@]}" >/dev/null
fi
if ! grep -qix "${test_locale/UTF-8/utf8}" <<<"$(locale -a)"; then
    echo "Generating the locale $test_locale"
    "${sudo[@]}" localedef -i "${test_locale%%.*}" -f UTF-8 "$test_locale"
fi

if [ ! -f "$build_dir/build.ninja" ]; then
    # shellcheck disable=SC2086
    cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        ${ZARMOT_CMAKE_OPTIONS:-} >/dev/null
fi
if ! output=$(ninja -C "$build_dir" --quiet 2>&1); then
    printf '%s\n' "$output"
    exit 1
fi
printf '%s\n' "$output" | grep -v -e '^ninja: no work to do\.$' -e '^ninja: Entering directory' || true
