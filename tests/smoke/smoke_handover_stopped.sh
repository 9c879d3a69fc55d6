#!/usr/bin/env bash
# A handed-over file opens in exactly one program: while the running program
# is stopped, a second start with a file waits for its answer, gives up and
# opens the file itself. When the first program goes on, it must not open
# the file as well.
set -u
binary=$1
. "$(dirname "$0")/xvfb-session.sh"
require_x_tools
start_x_session

docs=$(mktemp -d)
printf '{\\rtf1\\ansi letter}' >"$docs/letter.TLO"

launch_program "$binary"
first=$APP_PID
wait_for_window "Moravel : Tulivo" 40 >/dev/null || fail "the first start showed no frame"
socket=$XDG_RUNTIME_DIR/tulivo-$(id -u).socket
wait_until 20 test -S "$socket" || fail "the first start is not listening"

# Windows of one process whose title matches $2.
windows_of() { xdotool search --all --pid "$1" --name "$2" 2>/dev/null | wc -l; }
has_document() { [ "$(windows_of "$1" '^Moravel : Tulivo - \[Tulivo Document 1\]$')" -ge 1 ]; }

kill -STOP "$first"
relaunch_program "$docs/letter.TLO"
second=$APP_PID
APP_PID=$first  # stopped on exit with the X server, like the other one
trap 'kill -CONT "$first" 2>/dev/null; kill "$second" 2>/dev/null; stop_x_session' EXIT
wait_until 60 has_document "$second" \
  || { kill -CONT "$first"; fail "the second start did not open the file itself"; }
kill -CONT "$first"

# The first program catches up with what was queued for it; give it time to
# open what it wrongly would.
sleep 4
kill -0 "$first" 2>/dev/null || fail "the first program ended"
[ "$(windows_of "$first" 'Tulivo Document')" -eq 0 ] \
  || fail "the file opened in the first program as well"
[ "$(windows_of "$second" 'Tulivo Document')" -ge 1 ] || fail "the second program lost its window"

# The first program still takes hand-overs afterwards.
kill "$second"
printf '{\\rtf1\\ansi later}' >"$docs/later.TLO"
(cd "$docs" && exec "$APP_BIN" later.TLO >>"$APP_DIR/out.log" 2>&1) &
later=$!
wait_until 20 has_document "$first" \
  || fail "the first program took no file handed over after it went on"
wait "$later" || fail "the start that handed its file over did not end cleanly"
# By now the first program has read all that was queued for it: the file it
# took is its first document, so the stopped hand-over opened nothing there.
sleep 1
[ "$(windows_of "$first" 'Tulivo Document 2')" -eq 0 ] \
  || fail "the first program opened the stopped hand-over's file as well"
echo "PASS: a stopped program's hand-over opens the file in one program only"
