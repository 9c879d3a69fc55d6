#!/usr/bin/env bash
# One running program per user: a second start with a file hands it to the
# running program, which opens it in one more window, and ends at once with
# status 0, with no frame or start count of its own. Peers that send garbage
# or an overlong list change nothing, and the program goes on taking files
# and comes to the front when it does.
set -u
binary=$1
. "$(dirname "$0")/xvfb-session.sh"
require_x_tools
command -v python3 >/dev/null || { echo "SKIP: python3 is not installed"; exit 0; }
start_x_session

docs=$(mktemp -d)
for name in first second third; do
  printf '{\\rtf1\\ansi %s}' "$name" >"$docs/$name.TLO"
done

# The first start opens its file from the command line.
launch_program "$binary" "$docs/first.TLO"
wait_for_window "Moravel : Tulivo - \\[Tulivo Document 1\\]" 40 >/dev/null \
  || fail "the command line's file gave no document window"
counter_before=$(cat "$APP_DIR/bin/021rtlv.olx")

frames() { xdotool search --name '^Moravel : Tulivo' 2>/dev/null | wc -l; }
splash_shown() { xdotool search --onlyvisible --name '^Tulivo$' >/dev/null 2>&1; }

# A later start of the same program, for the same user (same runtime folder),
# given a relative path from another folder.
second_start() {
  local file=$1 started pid status
  started=$(date +%s%N)
  (cd "$docs" && exec "$APP_BIN" "$file" >>"$APP_DIR/second.log" 2>&1) &
  pid=$!
  for _ in $(seq 1 300); do
    splash_shown && fail "a second start showed a splash window"
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  kill -0 "$pid" 2>/dev/null && { kill "$pid"; fail "a second start with $file did not end"; }
  wait "$pid"; status=$?
  [ "$status" -eq 0 ] || fail "a second start ended with status $status"
  echo "second start with $file ended after $((($(date +%s%N) - started) / 1000000)) ms"
}

second_start second.TLO
wait_for_window "Moravel : Tulivo - \\[Tulivo Document 2\\]" 20 >/dev/null \
  || fail "the handed-over file gave no new window"
[ "$(frames)" -eq 1 ] || fail "more than one main frame"
[ "$(cat "$APP_DIR/bin/021rtlv.olx")" = "$counter_before" ] || fail "the second start was counted"

# Peers that do not send a well-formed list of paths.
socket=$XDG_RUNTIME_DIR/tulivo-$(id -u).socket
[ -S "$socket" ] || fail "no socket in the runtime folder"
python3 - "$socket" <<'PY' || fail "the program dropped no bad peer"
import socket, struct, sys
path = sys.argv[1]
def send(data):
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    s.settimeout(20)
    s.connect(path)
    try:
        s.sendall(data)
        reply = s.recv(16)
    except (BrokenPipeError, ConnectionResetError):
        reply = b''
    s.close()
    if reply:
        sys.exit("a bad peer was answered: %r" % reply)
send(b'\x00\xffgarbage; rm -rf ~\n' * 50)
entry = b'/' + b'p' * 1023
send(b'TLVO' + struct.pack('>I', 1000) + (struct.pack('>I', len(entry)) + entry) * 1000)
send(b'TLVO' + struct.pack('>I', 1) + struct.pack('>I', 5) + b'a.TLO')
PY
kill -0 "$APP_PID" 2>/dev/null || fail "the program ended after bad peers"
sleep 1
xdotool search --name "Tulivo Document 3" >/dev/null 2>&1 && fail "a bad peer opened a window"
[ "$(frames)" -eq 1 ] || fail "more than one main frame after bad peers"

# Minimized, the running program comes back to the front with the new file.
frame=$(xdotool search --name '^Moravel : Tulivo' | head -n1)
xdotool windowminimize --sync "$frame"
second_start third.TLO
wait_for_window "Moravel : Tulivo - \\[Tulivo Document 3\\]" 20 >/dev/null \
  || fail "no new window for a file handed over after the bad peers"
in_front() {
  ! xprop -id "$frame" _NET_WM_STATE | grep -q _NET_WM_STATE_HIDDEN &&
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$frame" ]
}
wait_until 20 in_front || fail "the running program did not come to the front"
# The desktop entry's "New Document", by its own command line: the running
# program opens the new window.
entry=$(dirname "$0")/../../resources/desktop/org.moravel.Tulivo.desktop
action=$(grep -A3 '^\[Desktop Action new-document\]' "$entry" | sed -n 's/^Exec=tulivo //p')
[ "$action" = --new-document ] || fail "the New Document action runs \"$action\""
second_start "$action"
wait_for_window "Moravel : Tulivo - \\[Tulivo Document 4\\]" 20 >/dev/null \
  || fail "New Document gave no new window in the running program"
[ "$(frames)" -eq 1 ] || fail "New Document started a second frame"
echo "PASS: second starts hand their files over and end; bad peers change nothing; New Document opens there"
