#!/usr/bin/env bash
# The real binary's first start from what a fresh build places beside it:
# the welcome message, the help page handed to the browser, then the frame.
# The next start, after placing the counter file again as a rebuild does, is
# an ordinary one.
set -u
binary=$1
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
. "$here/xvfb-session.sh"
require_x_tools
[ -f "$(dirname "$binary")/021rtlv.olx" ] || fail "the build placed no usage counter file beside the program"
start_x_session
prepare_program_dir "$binary"

# The counter file exactly as the build places it: copied only when none is there.
place_counter_file() {
  cmake -DSOURCE="$source_dir/resources/021rtlv.olx" -DDESTINATION="$APP_DIR/bin/021rtlv.olx" \
    -P "$source_dir/cmake/CounterFile.cmake" || fail "placing the counter file failed"
}
rm "$APP_DIR/bin/021rtlv.olx"
place_counter_file

# A stand-in browser: Qt on a plain X session opens pages through xdg-open.
mkdir "$APP_DIR/browser"
opened=$APP_DIR/opened.log
: >"$opened"
cat >"$APP_DIR/browser/xdg-open" <<SCRIPT
#!/bin/sh
printf '%s\n' "\$*" >>"$opened"
SCRIPT
chmod +x "$APP_DIR/browser/xdg-open"
export PATH="$APP_DIR/browser:$PATH"
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID BROWSER

start_program() {
  (cd "$APP_DIR" && exec "$APP_BIN" >>"$APP_DIR/out.log" 2>&1) &
  APP_PID=$!
}
frame_shown() { xdotool search --onlyvisible --name '^Moravel : Tulivo$' >/dev/null 2>&1; }
page_opened() { [ -s "$opened" ]; }
running() { kill -0 "$APP_PID" 2>/dev/null; }
ended() { ! running; }
quit_program() {
  xdotool windowactivate --sync "$1" key --clearmodifiers alt+F4
  wait_until 30 ended || fail "program did not quit when its frame was closed"
  wait "$APP_PID" || fail "exit status $?"
  APP_PID=
}

start_program
welcome=$(wait_for_window "Welcome" 60) || fail "no welcome message on the first start"
frame_shown && fail "the frame came before the welcome message"
page_opened && fail "the help page opened before the welcome message was read"
xdotool windowactivate --sync "$welcome" key --clearmodifiers Return

wait_until 30 page_opened || fail "the help page was not handed to the browser"
page="$APP_DIR/cache/Tulivo/Help.htm"
[ "$(cat "$opened")" = "file://$page" ] || fail "browser was asked for: $(cat "$opened")"
grep -q '<title>Moravel</title>' "$page" || fail "no help page at $page"
[ "$(stat -c %a "$APP_DIR/cache/Tulivo")" = 700 ] || fail "the page's folder is open to others"
frame=$(wait_for_window "Moravel : Tulivo" 30) || fail "no main frame after the welcome"
quit_program "$frame"

# A rebuild keeps the count; the second start greets no one and opens no page.
place_counter_file
start_program
frame=$(wait_for_window "Moravel : Tulivo" 60) || fail "no main frame on the second start"
xdotool search --name '^Welcome$' >/dev/null 2>&1 && fail "welcome shown on the second start"
[ "$(wc -l <"$opened")" -eq 1 ] || fail "the help page opened again: $(cat "$opened")"
running || fail "program ended by itself"
quit_program "$frame"
echo "PASS: first start greets and opens the help page, the next start does not"
