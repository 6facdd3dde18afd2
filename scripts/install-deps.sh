#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the program and the tests need.
set -euo pipefail
PACKAGES=(cmake ninja-build g++ pkg-config juce-modules-source libhidapi-dev libexpat1-dev
          libgtest-dev libbenchmark-dev xvfb xauth libgl1-mesa-dri fonts-dejavu-core
          imagemagick clang libclang-rt-14-dev desktop-file-utils openbox libxtst-dev)
missing=()
for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    SUDO=""; [[ $(id -u) -ne 0 ]] && SUDO="sudo"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
