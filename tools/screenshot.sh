#!/usr/bin/env bash
# Takes screenshots of the main frame with two document windows, under a
# private X server with a window manager:
#   docs/screenshots/two-documents.png  the second window maximized
#   docs/screenshots/cascaded.png       both windows cascaded
# Usage: tools/screenshot.sh [path/to/tulivo]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
binary=${1:-$here/build/tulivo}
out=$here/docs/screenshots
mkdir -p "$out"
"$here/tools/install-deps.sh" >/dev/null
. "$here/tests/xvfb-session.sh"
start_x_session

"$binary" >/dev/null 2>&1 &
APP_PID=$!
frame=$(wait_for_window "Moravel : Tulivo" 15)
xdotool windowactivate --sync "$frame"
xdotool key --clearmodifiers ctrl+n
sleep 0.5
xdotool key --clearmodifiers ctrl+n
sleep 1
import -window root "$out/two-documents.png"
# Window > Cascade: the menu titles carry no access keys, so click the menu
# (fourth in the bar) and walk down to its second item.
geometry=$(xdotool getwindowgeometry --shell "$frame")
eval "$geometry"
xdotool mousemove --window "$frame" 200 10 click 1
sleep 0.5
xdotool key Down Down Return
sleep 1
import -window root "$out/cascaded.png"
echo "wrote $out/two-documents.png and $out/cascaded.png"
