#!/usr/bin/env bash
# Screenshots of the editing commands, under a private X server with a
# window manager:
#   docs/screenshots/replace-dialog.png  Edit > Replace over a document
#   docs/screenshots/zoomed-150.png      the same document zoomed to 150 %
# Usage: tools/screenshot-editing.sh [path/to/tulivo]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
binary=${1:-$here/build/tulivo}
out=$here/docs/screenshots
mkdir -p "$out"
. "$here/tests/smoke/xvfb-session.sh"
require_x_tools
start_x_session

launch_program "$binary"
frame=$(wait_for_window "Moravel : Tulivo" 30)
xdotool windowactivate --sync "$frame" key --clearmodifiers ctrl+n
wait_for_window "Moravel : Tulivo - \\[Tulivo Document 1\\]" 15 >/dev/null
sleep 1
# Glyph codes typed as the keys give them; two lines of text.
xdotool type --delay 20 "ekf kalam mnop ekf qrs ekf"
xdotool key Return
xdotool type --delay 20 "tuvw ekf xyz"
xdotool key --clearmodifiers ctrl+Home ctrl+h
dialog=$(wait_for_window "Replace" 15)
xdotool windowactivate --sync "$dialog"
xdotool type --delay 20 "ekf"
xdotool key Tab
xdotool type --delay 20 "FXd"
# Replace All: the dialog's own line says how many.
xdotool key --clearmodifiers alt+a
sleep 1
import -window root "$out/replace-dialog.png"
xdotool key Escape
sleep 0.5
xdotool windowactivate --sync "$frame"
xdotool key --clearmodifiers ctrl+equal ctrl+equal ctrl+equal
sleep 1
import -window root "$out/zoomed-150.png"
echo "wrote $out/replace-dialog.png and $out/zoomed-150.png"
