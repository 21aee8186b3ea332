#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Quorvane need.
# Quick and silent when everything is already there: apt is only touched when a package is missing.
#
# Usage: bash scripts/install-deps.sh [--pinyin-dict]
#   --pinyin-dict  also installs golang-github-mozillazg-go-pinyin-dev, the reading dictionary that
#                  scripts/gen_pinyin_table.py reads. Only needed to regenerate src/core/PinyinTable.cpp,
#                  never for a build or a test run.
#
# Runs apt-get directly as root, through sudo otherwise.
#
# Note: firebird3.0-server (the server, used by the tests that start a private server on loopback)
# starts the system's Firebird service on port 3050 after installation where an init system runs.
# Nothing here uses that service: the program and its tests open databases embedded, and the server
# tests run their own instance on a free loopback port with a private configuration.
set -euo pipefail

PACKAGES=(
    build-essential clang cmake ninja-build ccache pkg-config mold
    qt6-base-dev qt6-charts-dev libqt6opengl6-dev qt6-translations-l10n
    libxlsxwriter-dev libfreexl-dev libzip-dev libzint-dev zlib1g-dev libsodium-dev
    fonts-noto-cjk fonts-dejavu-core
    xvfb xauth poppler-utils zbar-tools unzip imagemagick openssl
    firebird3.0-server-core firebird3.0-server libfbclient2 firebird3.0-utils firebird-dev
    systemd
)
PINYIN_DICT_PACKAGE=golang-github-mozillazg-go-pinyin-dev

for arg in "$@"; do
    case "$arg" in
    --pinyin-dict) PACKAGES+=("$PINYIN_DICT_PACKAGE") ;;
    -h | --help)
        sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'
        exit 0
        ;;
    *)
        echo "install-deps.sh: unknown option '$arg' (see --help)" >&2
        exit 2
        ;;
    esac
done

# Prints the given packages that are not fully installed, one dpkg-query call for all of them.
list_missing() {
    local -A installed=()
    local name status
    while IFS=$'\t' read -r name status; do
        [[ $status == *" ok installed" ]] && installed[$name]=1
    done < <(dpkg-query -W -f='${Package}\t${Status}\n' "$@" 2>/dev/null || true)
    for name in "$@"; do
        [[ -n ${installed[$name]:-} ]] || echo "$name"
    done
}

mapfile -t missing < <(list_missing "${PACKAGES[@]}")
if ((${#missing[@]} == 0)); then
    exit 0
fi

echo "install-deps.sh: installing ${missing[*]}"

if ((EUID == 0)); then
    as_root=(env)
elif command -v sudo >/dev/null 2>&1; then
    as_root=(sudo env)
else
    echo "install-deps.sh: these packages are missing and neither root nor sudo is available:" >&2
    echo "  apt-get install --no-install-recommends ${missing[*]}" >&2
    exit 1
fi

# No questions: firebird3.0-server's only one is SYSDBA's password, which then becomes a random one
# kept in /etc/firebird/3.0/SYSDBA.password. The program never uses it.
apt_env=(DEBIAN_FRONTEND=noninteractive)
"${as_root[@]}" "${apt_env[@]}" apt-get update -q
"${as_root[@]}" "${apt_env[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"

mapfile -t still_missing < <(list_missing "${missing[@]}")
if ((${#still_missing[@]} > 0)); then
    echo "install-deps.sh: still not installed: ${still_missing[*]}" >&2
    exit 1
fi
