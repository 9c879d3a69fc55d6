#!/usr/bin/env bash
# Installs, from Debian's packages, whatever the build, the program and the
# tests need and this machine lacks. Runs as root, or through sudo.
set -euo pipefail

# What building, running and packaging need (dpkg-dev works out the
# package's dependencies, with file; help2man writes the manual page from
# --help); fonts-smc-manjari draws the Malayalam that other
# programs write as Unicode, which the glyph font does not hold.
run_packages=(cmake ninja-build g++ qt6-base-dev qt6-base-dev-tools libgl-dev fonts-liberation fonts-smc-manjari
  dpkg-dev file help2man
  # spell checking: the hunspell library (pkg-config finds it) and the Malayalam dictionary
  libhunspell-dev pkgconf hunspell-ml
  # the Unicode PDF's text, shaped and written cluster by cluster (optional in the build)
  libpango1.0-dev libcairo2-dev)
packages=(
  "${run_packages[@]}"
  # smoke tests and screenshots under a real X server
  xvfb openbox x11-utils xdotool imagemagick
  # print checks and the interoperability test
  poppler-utils libreoffice-writer-nogui
  # documents written by another program for the interoperability test
  pandoc
  # checks that the Windows-only sources compile against the platform headers
  g++-mingw-w64-x86-64-posix
  # the spelling benchmark compares with the hunspell program's own check
  hunspell
  # the installed tree, the desktop entry, the document type and the package;
  # python3 plays a misbehaving peer of the running program
  desktop-file-utils shared-mime-info xdg-utils libfile-mimeinfo-perl python3
  # the AppStream entry is checked with appstreamcli
  appstream
)
if [ "${1:-}" = "--run-only" ]; then
  packages=("${run_packages[@]}")
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
[ "$(id -u)" -ne 0 ] && as_root=(sudo)
echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
