#!/usr/bin/env bash
# Installs every Debian package the project needs to build, run and test.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config git lld
    clang-16 libclang-rt-16-dev llvm-16
    libgtest-dev libgmock-dev libbenchmark-dev clang-format
    libsqlite3-dev sqlite3 libpq-dev postgresql tzdata libssl-dev libcurl4-openssl-dev
    nlohmann-json3-dev libcpp-httplib-dev libboost-dev
    libsdl2-dev libx11-dev libsdl2-image-dev libsdl2-ttf-dev libvorbis-dev librsvg2-common
    fontconfig libfontconfig-dev fonts-wqy-microhei
    xvfb xauth imagemagick openbox xdotool x11-utils
    chromium
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
