#!/usr/bin/env bash
# The real binary under a window manager: Ctrl+N opens a maximized document,
# Ctrl+F4 closes it through the save prompt, whose Cancel keeps it and whose
# No lets it close.
set -u
binary=$1
. "$(dirname "$0")/xvfb-session.sh"
require_x_tools
start_x_session
launch_program "$binary"

frame=$(wait_for_window "Moravel : Tulivo" 30) || fail "no main frame"
xdotool windowactivate --sync "$frame"
xdotool key --clearmodifiers ctrl+n
wait_for_window "Moravel : Tulivo - \\[Tulivo Document 1\\]" 15 >/dev/null || fail "no maximized document window"
xdotool type --delay 20 "kaTal"

xdotool key --clearmodifiers ctrl+F4
prompt=$(wait_for_window "Save program" 15) || fail "Ctrl+F4 showed no save prompt"
xdotool windowactivate --sync "$prompt" key --clearmodifiers Escape
prompt_gone() { ! xdotool search --onlyvisible --name '^Save program$' >/dev/null 2>&1; }
wait_until 15 prompt_gone || fail "Cancel left the prompt open"
wait_for_window "Moravel : Tulivo - \\[Tulivo Document 1\\]" 2 >/dev/null || fail "Cancel did not keep the document"

xdotool key --clearmodifiers ctrl+F4
prompt=$(wait_for_window "Save program" 15) || fail "second Ctrl+F4 showed no save prompt"
xdotool windowactivate --sync "$prompt" key --clearmodifiers alt+n
wait_for_window "Moravel : Tulivo" 15 >/dev/null || fail "No did not close the document"
kill -0 "$APP_PID" 2>/dev/null || fail "program ended"
echo "PASS: Ctrl+F4 closes the document through its save prompt"
