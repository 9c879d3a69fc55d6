#!/usr/bin/env bash
# The real binary under X opens a large file from its command line in the
# background: the frame comes and answers while the file is read, its window
# comes once the file is in, and typing in it then works (the layout made on
# the reading thread is used with this thread's fonts).
set -u
binary=$1
. "$(dirname "$0")/xvfb-session.sh"
require_x_tools
start_x_session
prepare_program_dir "$binary"
file=$APP_DIR/large.TLO
awk 'BEGIN {
  printf "{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil\\fcharset2 Ombrita;}}\\f0\\fs32 "
  for (i = 0; i < 120000; i++) printf "\\'"'"'e0\\'"'"'e1 {\\b kaa} plain words of a line %d\\par\n", i
  printf "endmarker}"
}' >"$file"
(cd "$APP_DIR" && exec "$APP_BIN" "$file" >"$APP_DIR/out.log" 2>&1) &
APP_PID=$!
running() { kill -0 "$APP_PID" 2>/dev/null; }

frame=$(wait_for_window "Moravel : Tulivo" 30) || fail "no main frame"
# Keys while the file is read reach the frame, not the window to come.
xdotool windowactivate --sync "$frame" type --delay 5 "abc" 2>/dev/null
document=$(wait_for_window "Moravel : Tulivo - \\[Tulivo Document 1\\]" 120) || fail "no window for the file"
sleep 1
xdotool windowactivate --sync "$document" key --clearmodifiers ctrl+End 2>/dev/null
xdotool type --delay 20 "typed" 2>/dev/null
xdotool key --clearmodifiers ctrl+Home Page_Down Page_Down 2>/dev/null
sleep 1
running || fail "the program ended after the file was opened"
echo "PASS: a large file from the command line opened in the background and took keys"
