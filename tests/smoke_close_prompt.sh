#!/usr/bin/env bash
# The real binary under a window manager: Ctrl+N opens a maximized document,
# Ctrl+F4 closes it through the save prompt, whose Cancel keeps it and whose
# No lets it close.
set -u
binary=$1
for tool in Xvfb openbox xdotool xprop; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 0; }
done
. "$(dirname "$0")/xvfb-session.sh"
start_x_session

workdir=$(mktemp -d)
cd "$workdir"
"$binary" >"$workdir/out.log" 2>&1 &
APP_PID=$!
fail() { echo "FAIL: $*"; cat "$workdir/out.log"; exit 1; }

frame=$(wait_for_window "Moravel : Tulivo" 15) || fail "no main frame"
xdotool windowactivate --sync "$frame"
xdotool key --clearmodifiers ctrl+n
wait_for_window "Moravel : Tulivo - \\[Tulivo Document 1\\]" 5 >/dev/null || fail "no maximized document window"
xdotool type --delay 20 "kaTal"

xdotool key --clearmodifiers ctrl+F4
prompt=$(wait_for_window "Save program" 5) || fail "Ctrl+F4 showed no save prompt"
xdotool windowactivate --sync "$prompt" key --clearmodifiers Escape
sleep 0.5
wait_for_window "Moravel : Tulivo - \\[Tulivo Document 1\\]" 2 >/dev/null || fail "Cancel did not keep the document"

xdotool key --clearmodifiers ctrl+F4
prompt=$(wait_for_window "Save program" 5) || fail "second Ctrl+F4 showed no save prompt"
xdotool windowactivate --sync "$prompt" key --clearmodifiers alt+n
wait_for_window "Moravel : Tulivo" 5 >/dev/null || fail "No did not close the document"
kill -0 "$APP_PID" 2>/dev/null || fail "program ended"
echo "PASS: Ctrl+F4 closes the document through its save prompt"
