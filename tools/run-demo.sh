#!/bin/sh
# Starts korvapp under Wine on a demo selection made in the build folder:
# a few files, a folder with a file, and a JPEG with an EXIF date.
# Without a display it runs on Xvfb and saves a screenshot instead.
# Usage: tools/run-demo.sh <windows-build-folder>
set -e
build=$(cd "$1" && pwd)
tools/wine-prefix.sh "$build"
export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all

demo="$build/demo"
rm -rf "$demo"
mkdir -p "$demo/Folder/Sub"
printf 'first\n' >"$demo/notes.txt"
printf 'second\n' >"$demo/Report.TXT"
printf 'inner\n' >"$demo/Folder/inside.txt"
printf 'deep\n' >"$demo/Folder/Sub/deep.log"
convert -size 320x240 gradient:navy-orange "$demo/photo.jpg"
exiftool -q -overwrite_original -DateTimeOriginal='2019:07:14 18:30:05' \
  -CreateDate='2019:07:14 18:30:05' -ModifyDate='2019:07:14 18:30:05' "$demo/photo.jpg"

win() { winepath -w "$1" 2>/dev/null; }
selection="0|$(win "$demo/notes.txt")|$(win "$demo/Report.TXT")|$(win "$demo/photo.jpg")|$(win "$demo/Folder")|"
printf 'Selection: %s\n' "$selection"

if [ -n "${DISPLAY:-}" ]; then
  exec wine "$build/app/korvapp.exe" "$selection"
fi

shot="$build/korvapp.png"
display=:97
Xvfb $display -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
sleep 1
# The prefix is headless for the tests; this run uses the X11 driver.
DISPLAY=$display WINEPREFIX="$WINEPREFIX" wine reg delete 'HKCU\Software\Wine\Drivers' /v Graphics /f >/dev/null 2>&1 || true
DISPLAY=$display wine "$build/app/korvapp.exe" "$selection" &
app=$!
sleep "${KORV_SHOT_DELAY:-4}"
DISPLAY=$display import -window root "$shot"
kill $app 2>/dev/null || true
wineserver -k 2>/dev/null || true
wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1 || true
echo "No display: korvapp ran on Xvfb; screenshot saved to $shot"
