#!/usr/bin/env bash
# What the desktop reads of the installed program: the AppStream entry and
# the desktop entry pass their validators; the thumbnailer's own Exec line,
# run as a file manager runs it, previews a document, an empty file and a
# hostile one (a huge \bin) as PNGs of the asked size with something on
# them; the document icon and the manual page are there.
set -u
binary=$1
build=$(dirname "$binary")
for tool in appstreamcli desktop-file-validate identify convert; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 0; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "cmake --install"; }
share=$prefix/share

# Software centres.
metainfo=$share/metainfo/org.moravel.Tulivo.metainfo.xml
[ -f "$metainfo" ] || fail "no metainfo installed"
appstreamcli validate --no-net "$metainfo" >"$work/validate.log" 2>&1 || { cat "$work/validate.log"; fail "appstreamcli rejects the metainfo"; }
grep -qE '^(E|W):' "$work/validate.log" && { cat "$work/validate.log"; fail "appstreamcli warns"; }
entry=$share/applications/org.moravel.Tulivo.desktop
desktop-file-validate "$entry" || fail "desktop-file-validate rejects the entry"
grep -q '<launchable type="desktop-id">org.moravel.Tulivo.desktop</launchable>' "$metainfo" \
  || fail "the metainfo does not name the desktop entry"
grep -q '<binary>tulivo</binary>' "$metainfo" || fail "the metainfo does not provide the program"
grep -q '<mediatype>application/x-tulivo</mediatype>' "$metainfo" || fail "the metainfo does not provide the type"
grep -qx 'Actions=new-document;' "$entry" || fail "no New Document action"
grep -A3 '^\[Desktop Action new-document\]' "$entry" | grep -qx 'Name=New Document' || fail "the action's name"
grep -A3 '^\[Desktop Action new-document\]' "$entry" | grep -qx 'Exec=tulivo --new-document' || fail "the action's command"

# The document type names its icon, and the icon is there in every size.
grep -q '<icon name="application-x-tulivo"/>' "$share/mime/packages/tulivo.xml" || fail "the type names no icon"
for size in 16 22 24 32 48 64 128 256; do
  icon=$share/icons/hicolor/${size}x${size}/mimetypes/application-x-tulivo.png
  file "$icon" | grep -q "PNG image data, $size x $size" || fail "document icon $size"
  cmp -s "$icon" "$share/icons/hicolor/${size}x${size}/apps/tulivo.png" && fail "the document icon is the program's"
done

# The thumbnailer, by its own Exec line, with the installed program first on PATH.
thumbnailer=$share/thumbnailers/tulivo.thumbnailer
grep -qx 'MimeType=application/x-tulivo;' "$thumbnailer" || fail "the thumbnailer's type"
exec_line=$(sed -n 's/^Exec=//p' "$thumbnailer")
[ -n "$exec_line" ] || fail "the thumbnailer has no Exec line"
run_thumbnailer() { # input output size
  local line=${exec_line//%i/\'$1\'}
  line=${line//%o/\'$2\'}
  line=${line//%s/$3}
  (cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM PATH="$prefix/bin:$PATH" \
    XDG_RUNTIME_DIR="$work" sh -c "ulimit -v 4000000; $line")
}
printf '{\\rtf1\\ansi{\\fonttbl{\\f0 Ombrita;}}\\f0\\fs32 kaTal maRRam\\par oru katha\\par}' >"$work/sample.TLO"
: >"$work/empty.TLO"
{ printf '{\\rtf1\\ansi\\fs32 before the data\\par{\\*\\objdata \\bin4000000000 '; head -c 50000000 /dev/zero; printf '}}'; } \
  >"$work/hostile.TLO"
for doc in sample empty hostile; do
  for size in 128 256; do
    out=$work/$doc-$size.png
    run_thumbnailer "$work/$doc.TLO" "$out" "$size" || fail "the thumbnailer failed on $doc at $size"
    geometry=$(identify -format '%w %h' "$out") || fail "$doc at $size is no image"
    read -r w h <<<"$geometry"
    { [ "$w" -le "$size" ] && [ "$h" -le "$size" ] && { [ "$w" -eq "$size" ] || [ "$h" -eq "$size" ]; }; } \
      || fail "$doc at $size is ${w}x$h"
    # Distinct colours: paper and its edge at least; with text, many grey levels.
    colours=$(convert "$out" -format '%k' info:)
    [ "$colours" -ge 2 ] || fail "$doc at $size is blank"
    if [ "$doc" != empty ]; then
      [ "$colours" -ge 8 ] || fail "$doc at $size shows no text ($colours colours)"
    fi
  done
done
# A file it cannot preview: nothing written, a status that says so.
mkfifo "$work/pipe.TLO"
run_thumbnailer "$work/pipe.TLO" "$work/pipe.png" 128 2>/dev/null && fail "a pipe was previewed"
[ -e "$work/pipe.png" ] && fail "a PNG was written for a pipe"

# The manual page, from --help.
page=$share/man/man1/tulivo.1
[ -f "$page" ] || fail "no manual page"
text=$(sed 's/\\-/-/g' "$page") # roff writes a dash as \-
for word in --convert-to --outdir --from-unicode --glyph-map --thumbnail --new-document --version; do
  grep -q -- "$word" <<<"$text" || fail "the manual page does not describe $word"
done
grep -q 'Tulivo 3.0' <<<"$text" || fail "the manual page does not carry the version"
echo "PASS: metainfo, desktop entry, thumbnailer, document icon and manual page"
