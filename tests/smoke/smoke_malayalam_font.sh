#!/usr/bin/env bash
# Malayalam that other programs write as Unicode (\uN) is not in the glyph
# font; it must reach the page in a Malayalam font rather than as boxes:
# whichever one fontconfig picks among those it lists for Malayalam
# (fonts-smc-manjari is installed for it; Rachana, Noto and others may come
# with it). Checked on the headless PDF conversion.
set -u
binary=$1
for tool in pdffonts pdftotext fc-list; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 0; }
done
# The PostScript names of the Malayalam fonts, as a PDF names its fonts.
malayalam_fonts=$(fc-list :lang=ml postscriptname | sed -n 's/^:postscriptname=//p' | sort -u)
[ -n "$malayalam_fonts" ] || { echo "FAIL: no Malayalam font is installed (fonts-smc-manjari, tools/install-deps.sh)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# "Letter" and the Malayalam word kaalam as Unicode escapes, in a Latin face.
printf '{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}}\\f0 Letter \\u3349?\\u3390?\\u3378?\\u3330?\\par}' >"$work/letter.rtf"
(cd "$work" && env -u DISPLAY "$binary" --convert-to pdf --outdir "$work/out" letter.rtf) || { echo "FAIL: conversion"; exit 1; }
fonts=$(pdffonts "$work/out/letter.pdf")
echo "$fonts"
# Font names without the subset tag ("ABCDEF+") a PDF may put in front.
used=$(echo "$fonts" | tail -n +3 | awk '{print $1}' | sed 's/^[A-Z]\{6\}+//' | sort -u)
malayalam_used=$(comm -12 <(echo "$used") <(echo "$malayalam_fonts"))
[ -n "$malayalam_used" ] || {
  echo "FAIL: the Malayalam text is not set in a Malayalam font; fonts used: $used; Malayalam fonts: $malayalam_fonts"
  exit 1
}
text=$(pdftotext -enc UTF-8 "$work/out/letter.pdf" - | tr -d '\n\f')
[ "$text" = "Letter $(printf '\xe0\xb4\x95\xe0\xb4\xbe\xe0\xb4\xb2\xe0\xb4\x82')" ] || { echo "FAIL: the page reads: $text"; exit 1; }
echo "PASS: Unicode Malayalam printed in a Malayalam font:" $malayalam_used
