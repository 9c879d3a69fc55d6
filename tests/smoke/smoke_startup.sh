#!/usr/bin/env bash
# The real binary under a real X server with a window manager: the splash
# window first, then the main frame maximized, and the program stays up until
# it is told to quit.
set -u
binary=$1
. "$(dirname "$0")/xvfb-session.sh"
require_x_tools
start_x_session
launch_program "$binary"

splash_gone() { ! xdotool search --onlyvisible --name '^Tulivo$' >/dev/null 2>&1; }
maximized() { xprop -id "$frame" _NET_WM_STATE | grep -q _NET_WM_STATE_MAXIMIZED; }
running() { kill -0 "$APP_PID" 2>/dev/null; }
ended() { ! running; }

wait_for_window "Tulivo" 30 >/dev/null || fail "no splash window"
frame=$(wait_for_window "Moravel : Tulivo" 30) || fail "no main frame after the splash"
wait_until 10 splash_gone || fail "splash window still shown"
wait_until 10 maximized || fail "frame is not maximized"

sleep 2
running || fail "program ended by itself"

# Told to quit through the window manager's close (Alt+F4): with no document
# open the frame closes and the program ends normally.
xdotool windowactivate --sync "$frame" key --clearmodifiers alt+F4
wait_until 30 ended || fail "program did not quit when its frame was closed"
wait "$APP_PID"; status=$?
APP_PID=
[ "$status" -eq 0 ] || fail "exit status $status"
echo "PASS: splash, then maximized frame, then a clean quit"
