#!/usr/bin/env bash
# Takes screenshots of the main frame with two document windows, under a
# private X server with a window manager:
#   docs/screenshots/two-documents.png  the second window maximized
#   docs/screenshots/cascaded.png       both windows cascaded
#   docs/screenshots/scale-100.png      a document window on a 100 % screen
#   docs/screenshots/scale-200.png      the same on a 200 % screen, twice as big
#   docs/screenshots/restored-100.png   that window restored, at 100 %
#   docs/screenshots/restored-200.png   and at 200 %
#   docs/screenshots/splash.png         the splash window alone
#   docs/screenshots/about-box.png      the about box over a document window
#   docs/screenshots/spelling.png       misspelt words underlined, a word's context menu
# Usage: tools/screenshot.sh [path/to/tulivo]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
binary=${1:-$here/build/tulivo}
out=$here/docs/screenshots
mkdir -p "$out"
"$here/tools/install-deps.sh" >/dev/null
. "$here/tests/smoke/xvfb-session.sh"
start_x_session

# Each start is a private copy with its own counter file and user folders
# (launch_program), so no welcome shows and a Tulivo the user runs does not
# take these starts over.
launch_program "$binary"
frame=$(wait_for_window "Moravel : Tulivo" 15)
xdotool windowactivate --sync "$frame"
xdotool key --clearmodifiers ctrl+n
sleep 0.5
xdotool key --clearmodifiers ctrl+n
sleep 1
import -window root "$out/two-documents.png"
# Window > Cascade: the menu titles carry no access keys, so click the menu
# (fourth in the bar) and walk down to its second item.
geometry=$(xdotool getwindowgeometry --shell "$frame")
eval "$geometry"
xdotool mousemove --window "$frame" 200 10 click 1
sleep 0.5
xdotool key Down Down Return
sleep 1
import -window root "$out/cascaded.png"
echo "wrote $out/two-documents.png and $out/cascaded.png"

# --- The splash window and the about box, each from a fresh start ---
#   docs/screenshots/splash.png     the splash window alone
#   docs/screenshots/about-box.png  the about box over a document window
[ -n "${APP_PID:-}" ] && { kill "$APP_PID" 2>/dev/null || true; wait "$APP_PID" 2>/dev/null || true; }
# The splash window lasts two seconds: a shot counts only when the window is
# still there after it was taken; a slow start is tried again.
splash_taken=false
for _ in 1 2 3 4 5; do
  launch_program "$binary"
  if splash=$(wait_for_window "Tulivo" 15); then
    import -window "$splash" "$out/splash.png" 2>/dev/null || true
    if xdotool search --onlyvisible --name '^Tulivo$' 2>/dev/null | grep -qx "$splash"; then
      splash_taken=true
    fi
  fi
  wait_for_window "Moravel : Tulivo" 15 >/dev/null || true
  kill "$APP_PID" 2>/dev/null || true
  wait "$APP_PID" 2>/dev/null || true
  $splash_taken && break
done
$splash_taken || { echo "could not catch the splash window" >&2; exit 1; }

launch_program "$binary"
frame=$(wait_for_window "Moravel : Tulivo" 15)
xdotool windowactivate --sync "$frame"
xdotool key --clearmodifiers ctrl+n
sleep 0.5
xdotool key --clearmodifiers F2
sleep 1
import -window root "$out/about-box.png"
echo "wrote $out/splash.png and $out/about-box.png"

# --- The layout at 100 % and at 200 %: the same document window, on a screen
# twice as dense (and twice as many pixels each way) for the second shot.
stop_x_session
APP_PID=
for factor in 1 2; do
  XVFB_SCREEN=$((1280 * factor))x$((1024 * factor))x24
  start_x_session
  QT_SCALE_FACTOR=$factor launch_program "$binary"
  frame=$(wait_for_window "Moravel : Tulivo" 30)
  xdotool windowactivate --sync "$frame" key --clearmodifiers ctrl+n
  wait_for_window "Moravel : Tulivo - \\[Tulivo Document 1\\]" 15 >/dev/null
  sleep 1
  import -window root "$out/scale-$((factor * 100)).png"
  # Window > Cascade restores the window to its own size (the menu bar is
  # twice as big at 200 %).
  xdotool mousemove --window "$frame" $((200 * factor)) $((10 * factor)) click 1
  sleep 0.5
  xdotool key Down Down Return
  sleep 1
  import -window root "$out/restored-$((factor * 100)).png"
  stop_x_session
  APP_PID=
done
echo "wrote $out/scale-100.png, scale-200.png, restored-100.png and restored-200.png"

# --- Spelling: words of the installed ml_IN dictionary in the sample map's
# glyph codes, a few made wrong with a doubled vowel sign (ff), a Latin run
# left alone; F7 twice goes to the second misspelt word and the menu key
# opens its context menu.
#   docs/screenshots/spelling.png
start_x_session
prepare_program_dir "$binary"
sample=$APP_DIR/spelling.TLO
printf '%s' '{\rtf1\ansi\deff0{\fonttbl{\f0\fnil Ombrita;}{\f1\fswiss Liberation Sans;}}\f0\fs32 ' \
  "kfPVkyuet ekfzuvlVlUff\\'b6 prmISVvrnfSfri RIEme\\'acVcyVqu \\'a3t\\'b6\\'b3 dbVbuecyVyuEmf " \
  "\\'a4pgupVqff\\'b5 XpWfnXgh\\'af\\'afLuMEkqu\\'ac\\'b8 BfgVyvuM, EjVyfqixmf\\'b6gVg ekfNVtU\\'b6 " \
  "Evwfsfr EXSyffMsVkumf\\'b6 sMgIq\\'b0iEl\\'acV klfsMbnVWiyfy {\\f1 Tulivo} c\\'af\\'aflkilu\\'acM\\par}" >"$sample"
relaunch_program --glyph-map "$here/tests/data/unicode/sample-glyphs.map" "$sample"
frame=$(wait_for_window "Moravel : Tulivo - .*" 30)
xdotool windowactivate --sync "$frame"
sleep 2
xdotool key --clearmodifiers ctrl+Home F7 F7
sleep 0.5
xdotool key --clearmodifiers Menu
sleep 1.5
import -window root "$out/spelling.png"
stop_x_session
APP_PID=
echo "wrote $out/spelling.png"
