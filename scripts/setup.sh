#!/usr/bin/env bash
# Installs what Pemlyn needs on Debian 12 (as root, or through sudo) and builds it into build/.
#   --packages-only   installs, builds nothing
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(build-essential cmake ninja-build pkg-config
          qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev
          libsqlite3-dev sqlite3 libicu-dev libgtest-dev libbenchmark-dev mdbtools-dev
          fortune-mod fortunes-min
          fonts-dejavu-core xvfb xauth groff-base man-db
          # the Debian package and its test: dpkg-shlibdeps, lintian, systemd-analyze and the
          # checkers of the AppStream description and the menu entry
          dpkg-dev lintian systemd appstream desktop-file-utils)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

[ "${1:-}" = --packages-only ] && exit 0

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --parallel "$(nproc)"
