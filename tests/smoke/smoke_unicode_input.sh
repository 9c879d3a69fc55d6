#!/usr/bin/env bash
# The real binary under a window manager, with the tests' sample glyph map as
# the user's own: Unicode Malayalam put on the clipboard by another program
# and pasted with Ctrl+V, and Malayalam key presses (as an xkb Malayalam
# layout sends them: key events whose text is Unicode), arrive as the glyph
# codes of the map. The document is saved through the real save dialog and
# its text compared.
set -u
binary=$1
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
. "$(dirname "$0")/xvfb-session.sh"
require_x_tools
python3 -c 'import tkinter' 2>/dev/null || { echo "SKIP: python3-tk is not installed"; exit 0; }
start_x_session
prepare_program_dir "$binary"
mkdir -p "$XDG_DATA_HOME/Tulivo"
cp "$source_dir/tests/data/unicode/sample-glyphs.map" "$XDG_DATA_HOME/Tulivo/glyphs.map"
(cd "$APP_DIR" && exec "$APP_BIN" >"$APP_DIR/out.log" 2>&1) &
APP_PID=$!
saved=$APP_DIR/typed.TLO
saved_complete() { [ -s "$saved" ] && grep -q '}[[:space:]]*$' "$saved"; }

frame=$(wait_for_window "Moravel : Tulivo" 30) || fail "no main frame"
xdotool windowactivate --sync "$frame"
xdotool key --clearmodifiers ctrl+n
wait_for_window "Moravel : Tulivo - \\[Tulivo Document 1\\]" 15 >/dev/null || fail "no document window"

# Another program owns the clipboard, holding "കേരളം " as UTF-8 text.
python3 - <<'PY' &
import tkinter
root = tkinter.Tk()
root.withdraw()
root.clipboard_clear()
root.clipboard_append("\u0d15\u0d47\u0d30\u0d33\u0d02 ")
root.after(20000, root.destroy)
root.mainloop()
PY
clipboard_pid=$!
sleep 1.5
xdotool key --clearmodifiers ctrl+v
sleep 0.5
# ക then െ: the sign goes before its consonant.
xdotool type --delay 100 "$(printf '\xe0\xb4\x95\xe0\xb5\x86')"
sleep 0.5
kill "$clipboard_pid" 2>/dev/null

xdotool key --clearmodifiers ctrl+s
dialog=$(wait_for_window "Tulivo: Save Document " 30) || fail "Ctrl+S showed no save dialog"
xdotool windowactivate --sync "$dialog"
sleep 0.5
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 10 "$saved"
xdotool key --clearmodifiers Return
wait_until 30 saved_complete || fail "no saved file at $saved"
text=$(cd "$APP_DIR" && "$APP_BIN" --convert-to txt --outdir "$APP_DIR/txt" "$saved" >/dev/null 2>&1 && cat "$APP_DIR/txt/typed.txt")
[ "$text" = "EkrLM ek" ] || fail "the document holds \"$text\", not the glyph codes \"EkrLM ek\""
grep -q 'Ombrita' "$saved" || fail "the glyph codes are not in the glyph font: $(cat "$saved")"
kill -0 "$APP_PID" 2>/dev/null || fail "program ended"
echo "PASS: pasted and typed Unicode Malayalam went in as glyph codes"
