#!/usr/bin/env bash
# The real binary killed while a document is unsaved: its recovery copy is
# written within the interval, the next start asks about it, Yes brings the
# text back in a document window, and saving that window gives the text.
set -u
binary=$1
. "$(dirname "$0")/xvfb-session.sh"
require_x_tools
start_x_session
export TULIVO_AUTOSAVE_SECONDS=2
launch_program "$binary"

frame=$(wait_for_window "Moravel : Tulivo" 30) || fail "no main frame"
press_until_window "$frame" ctrl+n "Moravel : Tulivo - \\[Tulivo Document 1\\]" 10 >/dev/null \
  || fail "no document window"
xdotool type --delay 20 "kaTal recovered"

copy_written() { grep -rlq --include='*.recovery' "kaTal recovered" "$APP_DIR/data" 2>/dev/null; }
wait_until 30 copy_written || fail "no recovery copy with the typed text"
kill -KILL "$APP_PID"
wait "$APP_PID" 2>/dev/null
APP_PID=

relaunch_program
wait_for_window "Moravel : Tulivo" 30 >/dev/null || fail "no main frame at the second start"
# The question is the window titled like the splash that belongs to the frame.
question() {
  local id
  for id in $(xdotool search --onlyvisible --name '^Tulivo$' 2>/dev/null); do
    xprop -id "$id" WM_TRANSIENT_FOR 2>/dev/null | grep -q 'window id' && { echo "$id"; return 0; }
  done
  return 1
}
wait_until 30 question >/dev/null || fail "the second start asked nothing"
xdotool windowactivate --sync "$(question)" key --clearmodifiers Return

restored=$(wait_for_window "Moravel : Tulivo - \\[Tulivo Document 1\\]" 15) || fail "no restored document window"
saved=$APP_DIR/restored.TLO
# The keys go to the frame, which a loaded window manager may not have
# given the focus back to yet when the question closed.
# (A second Ctrl+S in the dialog does nothing.)
dialog=$(press_until_window "$restored" ctrl+s "Tulivo: Save Document " 10) || fail "no save dialog"
xdotool windowactivate --sync "$dialog"
xdotool type --delay 10 "$saved"
xdotool key --clearmodifiers Return
saved_text() { grep -q "kaTal recovered" "$saved" 2>/dev/null; }
wait_until 15 saved_text || fail "the restored window does not hold the typed text"
no_copies_left() { ! find "$APP_DIR/data" -name '*.recovery' | grep -q .; }
wait_until 15 no_copies_left || fail "the saved window kept its recovery copy"
echo "PASS: a killed run's document comes back at the next start"
