#!/usr/bin/env bash
# Takes screenshots of File > Page Setup and File > Print Preview over a
# document of two pages, under a private X server with a window manager:
#   docs/screenshots/page-setup.png     the page set-up dialog
#   docs/screenshots/print-preview.png  the print preview of the same document
# Usage: tools/screenshot-print-preview.sh [path/to/tulivo]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
binary=${1:-$here/build/tulivo}
out=$here/docs/screenshots
mkdir -p "$out"
. "$here/tests/smoke/xvfb-session.sh"
require_x_tools
command -v import >/dev/null || { echo "import (imagemagick) is not installed" >&2; exit 1; }
start_x_session

# A document in the glyph font on A5 paper with wide margins, long enough
# for two pages.
doc=$(mktemp -d)/letter.TLO
{
  printf '{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fcharset2 Ombrita;}}'
  printf '\\paperw8391\\paperh11906\\margl1701\\margr1134\\margt1417\\margb1417\n'
  printf '\\pard\\qc\\f0\\fs40\\b kaTal\\b0\\par\n'
  for i in $(seq 1 26); do
    printf '\\pard\\f0\\fs28 kaTal mala kaTal vAnam nAdu pATTu mala kaTal vAnam nAdu %s\\par\n' "$i"
  done
  printf '}'
} >"$doc"

launch_program "$binary" "$doc"
frame=$(wait_for_window "Moravel : Tulivo - \\[Tulivo Document 1\\]" 30)
xdotool windowactivate --sync "$frame"
sleep 1
# The File menu is the first in the bar; its items carry access keys.
open_file_item() {
  xdotool mousemove --window "$frame" 35 10
  sleep 0.3
  xdotool click 1
  sleep 0.7
  xdotool key "$1"
}
open_file_item u
dialog=$(wait_for_window "Page Setup" 15)
sleep 0.5
import -window root "$out/page-setup.png"
xdotool windowactivate --sync "$dialog" key --clearmodifiers Escape
sleep 0.5
open_file_item v
preview=$(wait_for_window "Print Preview" 15)
sleep 1.5
import -window root "$out/print-preview.png"
xdotool windowactivate --sync "$preview" key --clearmodifiers Escape
echo "wrote $out/page-setup.png and $out/print-preview.png"
