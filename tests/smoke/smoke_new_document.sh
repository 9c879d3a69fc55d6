#!/usr/bin/env bash
# The desktop entry's "New Document" when Tulivo is not running yet: the
# program starts as usual and, once its frame is up, opens one new empty
# document window after the files it was given.
set -u
binary=$1
. "$(dirname "$0")/xvfb-session.sh"
require_x_tools
start_x_session

docs=$(mktemp -d)
printf '{\\rtf1\\ansi letter}' >"$docs/letter.TLO"
launch_program "$binary" --new-document "$docs/letter.TLO"
wait_for_window "Moravel : Tulivo - \\[Tulivo Document 2\\]" 40 >/dev/null \
  || fail "no new document window after the file's"
sleep 1
xdotool search --name "Tulivo Document 3" >/dev/null 2>&1 && fail "more than one new window"
kill -0 "$APP_PID" 2>/dev/null || fail "the program ended"
echo "PASS: a first start with --new-document opens a new document window"
