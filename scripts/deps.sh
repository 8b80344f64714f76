#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages the build needs, asking apt only for what is missing.
# Extra packages come as arguments: scripts/fuzz.sh asks for clang-14 and libclang-rt-14-dev.
set -euo pipefail

packages=(cmake ninja-build g++ qt6-base-dev qt6-serialport-dev libgl-dev fonts-dejavu-core "$@")
# The translations: Qt Linguist's tools and their CMake functions, and Qt's
# own texts in Polish and English for the tests that run the programs so.
packages+=(qt6-tools-dev qt6-l10n-tools qt6-translations-l10n)
# Checking the desktop entry and metainfo, and making the Debian package.
packages+=(desktop-file-utils appstream dpkg-dev)
# The board firmware (avr-gcc, avr-libc) and avrboard, which runs it in simavr.
packages+=(gcc-avr binutils-avr avr-libc simavr libsimavr-dev libelf-dev pkgconf)
# The firmware as an Arduino sketch, and avrdude, which flashes a board.
packages+=(arduino-mk arduino-core-avr avrdude)
# The shots as JSON Lines into a real MQTT broker; boards on the network through ser2net.
packages+=(mosquitto mosquitto-clients ser2net)
# Reading the echoes' point cloud with a PLY reader of its own.
packages+=(python3-open3d)
# Checking the package, the manual pages and the bash completions.
packages+=(lintian man-db groff-base bash-completion)
# Holding one program up at a chosen system call, to make a race happen in a test.
packages+=(strace)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

# As root apt-get runs directly, otherwise through sudo; a system with neither
# (a Debian installed with a root password) is told the one line to run as root.
if [ "$(id -u)" -eq 0 ]; then
    as_root=()
elif command -v sudo >/dev/null; then
    as_root=(sudo)
else
    echo "deps.sh: missing packages, and neither root nor sudo to install them; as root (su -), run:" >&2
    echo "apt-get install --no-install-recommends ${missing[*]}" >&2
    exit 1
fi
echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update -qq
# Through env, which sudo's reset of the environment leaves alone.
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
