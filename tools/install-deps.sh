#!/usr/bin/env bash
# Installs what building and testing Quizora needs on Debian or Ubuntu, skipping what is
# already there. Runs as root, or through sudo.
set -euo pipefail

packages=(
    g++ cmake ninja-build pkg-config
    qt6-base-dev qt6-multimedia-dev qt6-svg-dev libgl-dev
    qt6-qpa-plugins libqt6svg6 libqt6multimedia6
    libcsv-dev libxml2-dev
    libbenchmark-dev
    desktop-file-utils appstream groff-base dpkg-dev file lintian
    fonts-liberation fonts-blankenburg
)
missing=()
for p in "${packages[@]}"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -q
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
