# Sourced by the smoke tests and the screenshot script: starts a private X
# server with a window manager, and stops both on exit.

# Exits the test as skipped when the X tools are missing.
require_x_tools() {
  for tool in Xvfb openbox xdotool xprop; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 0; }
  done
}

# Starts a copy of the program from a fresh folder, its output kept for
# fail(). The copy sits beside its own usage counter file (a count of
# ${COUNTER_TEXT:-7}, so no welcome), and the user's folders (data, cache,
# runtime) are private to this run, so tests side by side never meet.
# Arguments after the binary are passed to the program.
launch_program() {
  prepare_program_dir "$1"
  shift
  (cd "$APP_DIR" && exec "$APP_BIN" "$@" >"$APP_DIR/out.log" 2>&1) &
  APP_PID=$!
}

# The folder and environment launch_program uses, without starting anything.
prepare_program_dir() {
  APP_DIR=$(mktemp -d)
  mkdir -p "$APP_DIR/bin" "$APP_DIR/data" "$APP_DIR/cache" "$APP_DIR/config" "$APP_DIR/runtime"
  chmod 700 "$APP_DIR/runtime"
  cp "$1" "$APP_DIR/bin/tulivo"
  APP_BIN=$APP_DIR/bin/tulivo
  printf '{\\rtf1\\ansi %s}' "${COUNTER_TEXT:-7}" >"$APP_DIR/bin/021rtlv.olx"
  export XDG_DATA_HOME=$APP_DIR/data XDG_CACHE_HOME=$APP_DIR/cache
  export XDG_CONFIG_HOME=$APP_DIR/config XDG_RUNTIME_DIR=$APP_DIR/runtime
}

fail() {
  echo "FAIL: $*"
  [ -n "${APP_DIR:-}" ] && cat "$APP_DIR/out.log"
  exit 1
}
start_x_session() {
  unset QT_QPA_PLATFORM  # the program must talk to this X server
  local fd_file
  fd_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "${XVFB_SCREEN:-1280x1024x24}" -nolisten tcp 3>"$fd_file" >/dev/null 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 1 100); do
    [ -s "$fd_file" ] && break
    sleep 0.05
  done
  export DISPLAY=":$(head -n1 "$fd_file")"
  rm -f "$fd_file"
  openbox >/dev/null 2>&1 &
  WM_PID=$!
  trap stop_x_session EXIT
  # Activating a window needs the window manager's _NET_ACTIVE_WINDOW, which
  # a loaded machine's openbox may announce seconds after it started.
  local deadline=$((SECONDS + 30))
  while [ $SECONDS -le $deadline ]; do
    xprop -root _NET_SUPPORTED 2>/dev/null | grep -q '_NET_ACTIVE_WINDOW' && return 0
    sleep 0.05
  done
  fail "the window manager did not come up within 30 s"
}

stop_x_session() {
  [ -n "${APP_PID:-}" ] && kill "$APP_PID" 2>/dev/null || true
  [ -n "${WM_PID:-}" ] && kill "$WM_PID" 2>/dev/null || true
  [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null || true
  # The program's folder holds a copy of the binary: left behind, every run
  # of the suite would leave a hundred megabytes per smoke test.
  if [ -n "${APP_DIR:-}" ] && [ -d "$APP_DIR" ]; then
    [ -n "${APP_PID:-}" ] && wait "$APP_PID" 2>/dev/null
    rm -rf "$APP_DIR"
  fi
  return 0
}

# Runs the command given after $1 until it succeeds, for up to $1 seconds.
# Generous limits: a loaded machine (tests run in parallel) is slow to map windows.
wait_until() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ $SECONDS -ge $deadline ] && return 1
    sleep 0.1
  done
}

# Waits up to $2 seconds for a window titled exactly $1; prints its id.
wait_for_window() {
  local deadline=$((SECONDS + $2)) id
  while [ $SECONDS -le $deadline ]; do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

# Activates window $1 and presses key $2 until a window titled $3 shows,
# waiting $4 seconds each time, three times at most; prints its id. A window
# manager on a busy machine can lose a key sent as its focus moves.
press_until_window() {
  local attempt id
  for attempt in 1 2 3; do
    xdotool windowactivate --sync "$1"
    xdotool key --clearmodifiers "$2"
    id=$(wait_for_window "$3" "$4") && { echo "$id"; return 0; }
  done
  return 1
}

# Starts the program again from the folder and with the user's folders of the
# last launch_program, as the same user's next start would.
relaunch_program() {
  (cd "$APP_DIR" && exec "$APP_BIN" "$@" >>"$APP_DIR/out.log" 2>&1) &
  APP_PID=$!
}
