#!/usr/bin/env bash
# Files from the command line of the real binary: after "--" a name that
# looks like an option is a file, and a pipe gets the open error at once
# while the files after it still open.
set -u
binary=$1
. "$(dirname "$0")/xvfb-session.sh"
require_x_tools
start_x_session

# "tulivo -- --help -reverse" opens the files named --help and -reverse (a
# failed read gives no window): neither the converter nor Qt takes them.
prepare_program_dir "$binary"
printf '{\\rtf1\\ansi named like an option}' >"$APP_DIR/--help"
printf '{\\rtf1\\ansi named like an option of Qt}' >"$APP_DIR/-reverse"
(cd "$APP_DIR" && exec "$APP_BIN" -- --help -reverse >"$APP_DIR/out.log" 2>&1) &
APP_PID=$!
wait_for_window "Moravel : Tulivo - \\[Tulivo Document 2\\]" 40 >/dev/null \
  || fail "\"-- --help -reverse\" did not open both files"
grep -q "Usage" "$APP_DIR/out.log" && fail "\"-- --help\" printed the usage"
kill "$APP_PID"; wait "$APP_PID" 2>/dev/null

# A pipe nobody writes to, then a document: the pipe's error message comes
# at once, and once it is answered the document opens.
docs=$(mktemp -d)
mkfifo "$docs/pipe.TLO"
printf '{\\rtf1\\ansi after the pipe}' >"$docs/after.TLO"
launch_program "$binary" "$docs/pipe.TLO" "$docs/after.TLO"
# The message box is titled "Tulivo" like the splash window, but belongs to a window.
message_box() {
  local id
  for id in $(xdotool search --onlyvisible --name '^Tulivo$' 2>/dev/null); do
    xprop -id "$id" WM_TRANSIENT_FOR 2>/dev/null | grep -q 'window id' && { echo "$id"; return 0; }
  done
  return 1
}
wait_for_window "Moravel : Tulivo" 40 >/dev/null || fail "no main frame"
wait_until 20 message_box || fail "the pipe gave no error message (the program waits on it)"
message=$(message_box)
xdotool windowactivate --sync "$message" key --clearmodifiers Return
wait_for_window "Moravel : Tulivo - \\[Tulivo Document 1\\]" 20 >/dev/null \
  || fail "the file after the pipe gave no document window"
kill -0 "$APP_PID" 2>/dev/null || fail "program ended"
echo "PASS: \"--\" ends the options, and a pipe on the command line blocks nothing"
