#!/usr/bin/env bash
# The real save dialog: for a window opened from a file it offers that file,
# so Enter saves over it with no question; another file that exists, chosen
# in the dialog, is replaced only after Yes, and No goes back to the dialog.
set -u
binary=$1
. "$(dirname "$0")/xvfb-session.sh"
require_x_tools
start_x_session
docs=$(mktemp -d)
own=$docs/own.TLO
other=$docs/other.TLO
printf '{\\rtf1\\ansi old\\par}' >"$own"
printf '{\\rtf1\\ansi other\\par}' >"$other"
launch_program "$binary" "$own"

frame=$(wait_for_window "Moravel : Tulivo - \\[Tulivo Document 1\\]" 30) || fail "no document window for $own"
xdotool windowactivate --sync "$frame"
xdotool type --delay 20 "N"
dialog=$(press_until_window "$frame" ctrl+s "Tulivo: Save Document " 10) || fail "Ctrl+S showed no save dialog"
sleep 0.5
xdotool windowactivate --sync "$dialog" key --clearmodifiers Return
own_saved() { grep -q 'Nold' "$own"; }
wait_until 15 own_saved || fail "Enter did not save over the window's own file: $(cat "$own")"
! wait_for_window "Tulivo: Save Document" 2 >/dev/null || fail "saving over the window's own file asked a question"

# Another file: No leaves it and shows the dialog again, which is cancelled.
choose_other() {
  dialog=$(press_until_window "$frame" ctrl+s "Tulivo: Save Document " 10) || fail "Ctrl+S showed no save dialog"
  sleep 0.5
  xdotool windowactivate --sync "$dialog" key --clearmodifiers ctrl+a
  xdotool type --delay 10 "$other"
  xdotool key --clearmodifiers Return
  question=$(wait_for_window "Tulivo: Save Document" 15) || fail "no question before replacing $other"
}
choose_other
xdotool windowactivate --sync "$question" key --clearmodifiers Escape
again=$(wait_for_window "Tulivo: Save Document " 15) || fail "No did not go back to the save dialog"
xdotool windowactivate --sync "$again" key --clearmodifiers Escape
sleep 1
grep -q 'other' "$other" || fail "No replaced the other file"

# Yes replaces it.
choose_other
xdotool windowactivate --sync "$question" key --clearmodifiers Return
other_saved() { grep -q 'Nold' "$other"; }
wait_until 15 other_saved || fail "Yes did not replace the other file: $(cat "$other")"
kill -0 "$APP_PID" 2>/dev/null || fail "program ended"
# Both are recent files, in the user's settings, the last one saved first.
conf=$APP_DIR/config/Tulivo/Tulivo.conf
grep -q "^recent=$other, $own\$" "$conf" 2>/dev/null || fail "the recent files are not in $conf: $(cat "$conf" 2>&1)"
rm -rf "$docs"
echo "PASS: Save offers the window's own file and asks before replacing another"
