#!/usr/bin/env bash
# The real binary under a window manager: a typed word is selected, made
# 20 pt from the Format menu and bold from the toolbar, copied with the
# toolbar's Copy and pasted with Ctrl+V into a second document window, which
# is saved through the real save dialog. The saved file must hold the word
# with both formats.
set -u
binary=$1
. "$(dirname "$0")/xvfb-session.sh"
require_x_tools
start_x_session
launch_program "$binary"
saved=$APP_DIR/copied.TLO

# Places in the frame's client area, for Qt's default style and font under
# this X server: the Format menu's title, and the toolbar's Copy and Bold.
format_menu="146 10"
copy_button="154 35"
bold_button="308 35"
click_at() { xdotool mousemove --window "$frame" $1 click 1; }
menu_open() { xdotool search --onlyvisible --class tulivo 2>/dev/null | while read -r id; do
    xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q -E 'POPUP_MENU|DROPDOWN_MENU' && echo "$id"; done | grep -q .; }
menu_closed() { ! menu_open; }
saved_complete() { [ -s "$saved" ] && grep -q '}[[:space:]]*$' "$saved"; }

frame=$(wait_for_window "Moravel : Tulivo" 30) || fail "no main frame"
xdotool windowactivate --sync "$frame"
xdotool key --clearmodifiers ctrl+n
wait_for_window "Moravel : Tulivo - \\[Tulivo Document 1\\]" 15 >/dev/null || fail "no first document window"
xdotool type --delay 20 "kaTal"
xdotool key --clearmodifiers ctrl+a

# Format > Character Size > 20: the submenu opens on "5", the seventh item is "20".
click_at "$format_menu"
wait_until 15 menu_open || fail "the Format menu did not open"
xdotool key c
sleep 0.5
xdotool key Down Down Down Down Down Down Return
wait_until 15 menu_closed || fail "the size menu stayed open"
click_at "$bold_button"
click_at "$copy_button"

xdotool key --clearmodifiers ctrl+n
wait_for_window "Moravel : Tulivo - \\[Tulivo Document 2\\]" 15 >/dev/null || fail "no second document window"
xdotool key --clearmodifiers ctrl+v
xdotool key --clearmodifiers ctrl+s
dialog=$(wait_for_window "Tulivo: Save Document " 30) || fail "Ctrl+S showed no save dialog"
xdotool windowactivate --sync "$dialog"
sleep 0.5
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 10 "$saved"
xdotool key --clearmodifiers Return
wait_until 30 saved_complete || fail "no saved file at $saved"

grep -q 'kaTal' "$saved" || fail "the saved file lacks the word: $(cat "$saved")"
grep -q '\\b[^a-z0-9]' "$saved" || fail "the word is not bold in the saved file: $(cat "$saved")"
grep -q '\\fs40' "$saved" || fail "the word is not 20 pt in the saved file: $(cat "$saved")"
text=$(cd "$APP_DIR" && "$APP_BIN" --convert-to txt --outdir "$APP_DIR/txt" "$saved" >/dev/null 2>&1 && cat "$APP_DIR/txt/copied.txt")
[ "$text" = "kaTal" ] || fail "the saved file reads back as \"$text\""
kill -0 "$APP_PID" 2>/dev/null || fail "program ended"
echo "PASS: 20 pt from the menu, bold from the toolbar, copied into a second window and saved"
