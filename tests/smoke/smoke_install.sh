#!/usr/bin/env bash
# The installed program: `cmake --install` into a temporary prefix gives the
# expected tree, a valid desktop entry and a document type the desktop's MIME
# database maps .TLO files to; the Debian package built with CPack carries the
# same files, needs only libraries its dependencies provide, and its program
# converts a document from the unpacked tree.
set -u
binary=$1
build=$(dirname "$binary")
for tool in desktop-file-validate update-mime-database xdg-mime mimetype dpkg-deb dpkg-shlibdeps cpack; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 0; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "cmake --install"; }

expected=(
  bin/tulivo
  share/applications/org.moravel.Tulivo.desktop
  share/metainfo/org.moravel.Tulivo.metainfo.xml
  share/thumbnailers/tulivo.thumbnailer
  share/man/man1/tulivo.1
  share/mime/packages/tulivo.xml
  share/tulivo/021rtlv.olx
)
for size in 16 22 24 32 48 64 128 256; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/tulivo.png")
  expected+=("share/icons/hicolor/${size}x${size}/mimetypes/application-x-tulivo.png")
done
for file in "${expected[@]}"; do
  [ -f "$prefix/$file" ] || fail "not installed: $file"
done
[ -x "$prefix/bin/tulivo" ] || fail "the program is not executable"
extra=$(cd "$prefix" && find . -type f | sed 's|^\./||' | sort | comm -23 - <(printf '%s\n' "${expected[@]}" | sort))
[ -z "$extra" ] || fail "installed beyond the expected tree: $extra"
for size in 16 22 24 32 48 64 128 256; do
  file "$prefix/share/icons/hicolor/${size}x${size}/apps/tulivo.png" | grep -q "PNG image data, $size x $size" \
    || fail "the ${size}x${size} icon is no PNG of that size"
done
cmp -s "$prefix/share/tulivo/021rtlv.olx" "$(dirname "$0")/../../resources/021rtlv.olx" \
  || fail "the installed seed differs from the never-run file"

# The desktop entry.
entry=$prefix/share/applications/org.moravel.Tulivo.desktop
desktop-file-validate "$entry" || fail "desktop-file-validate rejects the entry"
grep -qx 'Name=Tulivo' "$entry" || fail "entry: no Name=Tulivo"
grep -q '^Comment=.' "$entry" || fail "entry: no comment"
grep -qx 'Categories=Office;WordProcessor;' "$entry" || fail "entry: categories"
grep -qx 'Exec=tulivo %F' "$entry" || fail "entry: Exec does not pass the files"
grep -q '^MimeType=.*application/x-tulivo;' "$entry" || fail "entry: not offered for .TLO files"

# The document type, in a private copy of the MIME database.
data=$work/data
mkdir -p "$data"
cp -r "$prefix/share/mime" "$data/"
update-mime-database "$data/mime" >/dev/null 2>&1 || fail "update-mime-database"
grep -qx 'application/x-tulivo text/rtf' "$data/mime/subclasses" || fail "the type is no subclass of text/rtf"
printf '{\\rtf1\\ansi letter}' >"$work/Letter.TLO"
cp "$work/Letter.TLO" "$work/lower.tlo"
cp "$work/Letter.TLO" "$work/other.rtf"
for f in Letter.TLO lower.tlo; do
  type=$(XDG_DATA_HOME=$data XDG_DATA_DIRS=/usr/share xdg-mime query filetype "$work/$f")
  [ "$type" = application/x-tulivo ] || fail "xdg-mime gives $type for $f"
done
type=$(XDG_DATA_HOME=$data XDG_DATA_DIRS=/usr/share xdg-mime query filetype "$work/other.rtf")
[ "$type" != application/x-tulivo ] || fail "an .rtf file taken for a Tulivo document"

# The Debian package.
(cd "$build" && cpack -G DEB -B "$work/package" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack -G DEB"; }
deb=$work/package/tulivo_3.0_$(dpkg --print-architecture).deb
[ -f "$deb" ] || { ls "$work/package"; fail "no package named $(basename "$deb")"; }
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libqt6widgets6 libqt6network6 libqt6printsupport6 libc6; do
  [[ "$depends" == *"$lib"* ]] || fail "Depends lacks $lib"
done
[ "$(dpkg-deb -f "$deb" Recommends)" = "fonts-smc-manjari, hunspell-ml" ] \
  || fail "does not recommend fonts-smc-manjari and hunspell-ml"
[ "$(dpkg-deb -f "$deb" Package)" = tulivo ] || fail "package name"
packaged=$(dpkg-deb -c "$deb" | awk '{print $6}' | grep -v '/$' | sed 's|^\./usr/||' | sort)
[ "$packaged" = "$(printf '%s\n' "${expected[@]}" | sort)" ] || fail "the package holds other files: $packaged"

root=$work/root
dpkg -x "$deb" "$root"
program=$root/usr/bin/tulivo
missing=$(ldd "$program" | grep 'not found')
[ -z "$missing" ] || fail "libraries not found: $missing"
printf '{\\rtf1\\ansi{\\fonttbl{\\f0 Ombrita;}}\\f0 kaTal}' >"$work/doc.TLO"
(cd "$work" && env -u DISPLAY "$program" --convert-to txt --outdir "$work/out" doc.TLO) \
  || fail "tulivo --convert-to txt failed from the unpacked package"
grep -q kaTal "$work/out/doc.txt" || fail "the converted text is wrong: $(cat "$work/out/doc.txt")"
echo "PASS: installed tree, desktop entry, document type and package"
