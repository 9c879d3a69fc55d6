#!/usr/bin/env bash
# A save in place that is killed part-way is undone at the next start: in a
# folder that takes no new files, a conversion writes over an existing file
# and is killed (SIGKILL) with part of the new bytes written; the next start
# of the program puts the file's earlier content back and removes the
# journal that kept it.
set -u
binary=$1
. "$(dirname "$0")/xvfb-session.sh"
require_x_tools
start_x_session
prepare_program_dir "$binary"
: >"$APP_DIR/out.log"

docs=$(mktemp -d)
mkdir "$docs/in" "$docs/out"
printf '{\\rtf1\\ansi the new letter, written over the old one}' >"$docs/in/letter.TLO"
old_content="{\\rtf1\\ansi the old letter $(printf 'o%.0s' $(seq 1 3000))}"
printf '%s' "$old_content" >"$docs/out/letter.rtf"
cp "$docs/out/letter.rtf" "$docs/old.rtf"

# Closed to new files, its file still writable: permissions for a normal
# user; for root, whom they do not stop, the immutable attribute.
if [ "$(id -u)" -eq 0 ]; then
  chattr +i "$docs/out" 2>/dev/null || { echo "SKIP: chattr +i is not possible here"; exit 0; }
  trap 'chattr -i "$docs/out"; stop_x_session' EXIT
else
  chmod 555 "$docs/out"
  trap 'chmod 755 "$docs/out"; stop_x_session' EXIT
fi
touch "$docs/out/probe" 2>/dev/null && { rm -f "$docs/out/probe"; echo "SKIP: the folder cannot be closed"; exit 0; }

journals() { ls "$XDG_DATA_HOME"/Tulivo/recovery/inplace-*.journal 2>/dev/null | wc -l; }
head_changed() { ! cmp -s -n 40 "$docs/out/letter.rtf" "$docs/old.rtf"; }
paused() { [ "$(journals)" -ge 1 ] && head_changed; }

[ -f "${TULIVO_TEST_PAUSE_LIBRARY:-}" ] || fail "the write pause library is not built (TULIVO_TEST_PAUSE_LIBRARY)"
LD_PRELOAD=$TULIVO_TEST_PAUSE_LIBRARY TULIVO_TEST_PAUSE_WRITE_PATH="$docs/out/letter.rtf" \
  TULIVO_TEST_PAUSE_WRITE_AFTER_BYTES=40 "$APP_BIN" --convert-to rtf --outdir "$docs/out" \
  "$docs/in/letter.TLO" >>"$APP_DIR/out.log" 2>&1 &
writer=$!
wait_until 30 paused || { kill -9 "$writer" 2>/dev/null; fail "the write did not reach its pause"; }
kill -9 "$writer"
wait "$writer" 2>/dev/null
# What the kill left: new bytes in front of old ones.
grep -q 'oooooooooo}' "$docs/out/letter.rtf" && head_changed \
  || fail "the killed write left no mixed file to mend"

relaunch_program
wait_until 40 cmp -s "$docs/out/letter.rtf" "$docs/old.rtf" \
  || fail "the next start did not put the old content back: $(head -c 80 "$docs/out/letter.rtf")"
wait_until 10 test "$(journals)" -eq 0 || fail "the journal was left behind"
wait_for_window "Moravel : Tulivo" 40 >/dev/null || fail "the next start showed no frame"
kill -0 "$APP_PID" 2>/dev/null || fail "the program ended"
echo "PASS: a save in place killed part-way is undone at the next start"
