#!/usr/bin/env bash
# The real binary under a window manager: three documents, Window > Tile
# Vertical and Window > Tile Horizondal through the keyboard, then Exit
# Program answered Yes, which ends the program without a save prompt.
set -u
binary=$1
. "$(dirname "$0")/xvfb-session.sh"
require_x_tools
start_x_session
launch_program "$binary"

frame=$(wait_for_window "Moravel : Tulivo" 30) || fail "no main frame"
xdotool windowactivate --sync "$frame"
for n in 1 2 3; do
  xdotool key --clearmodifiers ctrl+n
  wait_for_window "Moravel : Tulivo - \\[Tulivo Document $n\\]" 15 >/dev/null || fail "no document window $n"
done
xdotool type --delay 20 "kaTal"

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
# A tiling restores the maximized window: the frame's title loses its name.
choose_window_item 3  # Tile Vertical
wait_for_window "Moravel : Tulivo" 15 >/dev/null || fail "Tile Vertical left a window maximized"
choose_window_item 2  # Tile Horizondal
sleep 0.5
wait_for_window "Moravel : Tulivo" 5 >/dev/null || fail "Tile Horizondal changed the frame"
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
echo "PASS: tiled three windows both ways; Exit answered Yes ended the program"
