#!/usr/bin/env bash
# The real binary under a window manager: three documents, stepped through
# with Ctrl+Tab, Window > Tile Vertical and Window > Tile Horizondal through
# the keyboard, then Exit Program answered Yes, which ends the program
# without a save prompt, keeps the recovery copy of the one window typed in
# and leaves no lock file.
set -u
binary=$1
. "$(dirname "$0")/xvfb-session.sh"
require_x_tools
for tool in import convert; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool (imagemagick) is not installed"; exit 0; }
done
start_x_session
launch_program "$binary"

frame=$(wait_for_window "Moravel : Tulivo" 30) || fail "no main frame"
xdotool windowactivate --sync "$frame"
for n in 1 2 3; do
  xdotool key --clearmodifiers ctrl+n
  wait_for_window "Moravel : Tulivo - \\[Tulivo Document $n\\]" 15 >/dev/null || fail "no document window $n"
done
xdotool type --delay 20 "kaTal"
# From the text of the third window, Ctrl+Tab goes round to the first and
# Ctrl+Shift+Tab back.
xdotool key --clearmodifiers ctrl+Tab
wait_for_window "Moravel : Tulivo - \\[Tulivo Document 1\\]" 15 >/dev/null || fail "Ctrl+Tab did not reach the first window"
xdotool key --clearmodifiers ctrl+shift+Tab
wait_for_window "Moravel : Tulivo - \\[Tulivo Document 3\\]" 15 >/dev/null || fail "Ctrl+Shift+Tab did not come back"

# The menu titles have no access keys: Alt reaches the menu bar, and Window
# is the seventh entry counting the empty spacers.
choose_window_item() {
  xdotool key --clearmodifiers alt
  sleep 0.3
  xdotool key Right Right Right Right Right Right Down
  sleep 0.3
  for _ in $(seq 1 "$1"); do xdotool key Down; done
  xdotool key Return
}
# Where the active window's title bar (the highlight colour) is on screen,
# below the toolbar: "width height left top".
active_title_box() {
  import -window root "$APP_DIR/shot.png"
  convert "$APP_DIR/shot.png" -crop 1280x900+0+70 +repage -fuzz 8% -fill black \
    +opaque "srgb(48,140,198)" -trim -format "%w %h %X %Y\n" info: 2>/dev/null | tr -d '+'
}
# The active window is the third: after Tile Vertical its title bar is the
# right-hand third of the top edge, after Tile Horizondal the whole width of
# the lowest strip. A tiling restores the maximized window, so the frame's
# title loses the document's name.
choose_window_item 3  # Tile Vertical
wait_for_window "Moravel : Tulivo" 15 >/dev/null || fail "Tile Vertical left a window maximized"
columns() { read -r w h x y < <(active_title_box) && [ "$w" -gt 380 ] && [ "$w" -lt 470 ] && [ "$x" -gt 800 ]; }
wait_until 15 columns || fail "no columns after Tile Vertical: $(active_title_box)"
choose_window_item 2  # Tile Horizondal
strips() { read -r w h x y < <(active_title_box) && [ "$w" -gt 1200 ] && [ "$y" -gt 400 ]; }
wait_until 15 strips || fail "no strips after Tile Horizondal: $(active_title_box)"
kill -0 "$APP_PID" 2>/dev/null || fail "program ended while tiling"

xdotool key --clearmodifiers alt+BackSpace
question=$(wait_for_window "Exit program" 15) || fail "Alt+Backspace showed no exit question"
xdotool windowactivate --sync "$question" key --clearmodifiers alt+y
ended() { ! kill -0 "$APP_PID" 2>/dev/null; }
# A save prompt would keep it running.
wait_until 15 ended || fail "Yes did not end the program"
wait "$APP_PID"
status=$?
[ "$status" -eq 0 ] || fail "the program ended with status $status"
APP_PID=
recovery=$APP_DIR/data/Tulivo/recovery
copies=$(find "$recovery" -name '*.recovery' | wc -l)
[ "$copies" -eq 1 ] || fail "Exit kept $copies recovery copies, not the one of the changed window"
grep -lq kaTal "$recovery"/*.recovery || fail "the kept copy does not hold the typed text"
locks=$(find "$recovery" -name '*.lock')
[ -z "$locks" ] || fail "Exit left its lock file: $locks"
echo "PASS: Ctrl+Tab stepped, three windows tiled both ways; Exit answered Yes ended the program, kept the unsaved window's copy and no lock"
