#!/bin/sh
# Starts korvapp under Wine on a demo selection made in the build folder:
# a few files, a folder with a sub-folder, and a JPEG with an EXIF date.
# With a display the window opens there. Without one it runs on Xvfb: a
# helper (korv_demo_driver) ticks "Simulation mode" and presses Apply, so the
# demo files stay as they are, and the window is saved with the log of that
# run at 96 and at 144 DPI to the build folder. Then a real run (detailed
# logging on) in which two items fail for real, a file the driver holds open
# without sharing and a selected folder removed just before the run, so that
# both pages of the detailed report window are saved with their failure
# areas open and their splitters red. That run writes the demo files (made
# anew at every start).
# The demo has a Wine prefix of its own (wineprefix-demo), with the X11
# driver, so that a run never disturbs the headless prefix of the tests.
# Usage: tools/run-demo.sh <windows-build-folder>
set -e
build=$(cd "$1" && pwd)
app="$build/app/korvapp.exe"
[ -f "$app" ] || { echo "korvapp.exe not built in $build/app" >&2; exit 1; }
driver="$build/tests/win/app/korv_demo_driver.exe"
export WINEPREFIX="$build/wineprefix-demo" WINEDEBUG=-all

demo="$build/demo"
rm -rf "$demo"
mkdir -p "$demo/Folder/Sub"
printf 'first\n' >"$demo/notes.txt"
printf 'second\n' >"$demo/Report.TXT"
printf 'inner\n' >"$demo/Folder/inside.txt"
printf 'deep\n' >"$demo/Folder/Sub/deep.log"
printf 'held\n' >"$demo/held.txt"
convert -size 320x240 gradient:navy-orange "$demo/photo.jpg"
exiftool -q -overwrite_original -DateTimeOriginal='2019:07:14 18:30:05' \
  -CreateDate='2019:07:14 18:30:05' -ModifyDate='2019:07:14 18:30:05' "$demo/photo.jpg"

win() { winepath -w "$1" 2>/dev/null; }

# The prefix and its services must exist before winepath can answer.
if [ ! -f "$WINEPREFIX/.korv-ready" ]; then
  echo "Creating the demo Wine prefix in $WINEPREFIX (once, about 10 s)"
  WINEDLLOVERRIDES="mscoree,mshtml=" wineboot -i </dev/null >/dev/null 2>&1 || true
  # Unmanaged windows: with a window manager absent, managed ones stall on close.
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1
  wineserver -w
  touch "$WINEPREFIX/.korv-ready"
fi

selection="0|$(win "$demo/notes.txt")|$(win "$demo/Report.TXT")|$(win "$demo/photo.jpg")|$(win "$demo/Folder")|$(win "$demo/held.txt")|$(win "$demo/Gone")|"
printf 'Selection: %s\n' "$selection"

set_dpi() {
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f \
    </dev/null >/dev/null 2>&1
}

if [ -n "${DISPLAY:-}" ]; then
  set_dpi 96
  exec wine "$app" "$selection"
fi

# Xvfb picks a free display itself and tells its number.
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; rm -f "$fifo"' EXIT
read -r number <"$fifo"
export DISPLAY=":$number"

# One screenshot per DPI: start korvapp, wait for its window, let the driver
# run a simulation, take the window alone (the whole screen when it cannot be
# told apart), end korvapp.
[ -f "$driver" ] || { echo "korv_demo_driver.exe not built in $build/tests/win/app" >&2; exit 1; }
failed=0
# The screen area of a window, as ImageMagick's geometry WxH+X+Y.
window_area() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
    /Width:/ { w = $2 } /Height:/ { h = $2 } END { printf "%dx%d+%d+%d", w, h, x, y }'
}
shoot() {
  dpi=$1 shot=$2
  wineserver -k 2>/dev/null || true
  set_dpi "$dpi"
  mkdir -p "$demo/Gone"  # removed again by the run with failures
  wine "$app" "$selection" </dev/null >/dev/null 2>&1 &
  app_pid=$!
  id=""
  tries=0
  while [ -z "$id" ] && [ $tries -lt 60 ]; do
    sleep 0.5
    tries=$((tries + 1))
    id=$(xwininfo -root -tree 2>/dev/null | awk '/"Korvane 8/ { print $1; exit }')
  done
  # The properties pages, in basic and in advanced mode.
  for stage in folder file menu file-advanced folder-advanced; do
    wine "$driver" "$stage" </dev/null >/dev/null || failed=1
    sleep 1
    if [ -n "$id" ] && [ "$stage" = menu ]; then
      # The date/time menu is a window of its own over the main window:
      # take the screen where the main window lies, then close the menu.
      import -window root -crop "$(window_area "$id")" +repage "$build/korvapp-$stage-${dpi}dpi.png"
      wine "$driver" menu-close </dev/null >/dev/null || failed=1
      echo "Screenshot: $build/korvapp-$stage-${dpi}dpi.png"
    elif [ -n "$id" ]; then
      import -window "$id" "$build/korvapp-$stage-${dpi}dpi.png"
      echo "Screenshot: $build/korvapp-$stage-${dpi}dpi.png"
    fi
  done
  if ! wine "$driver" </dev/null >/dev/null; then
    echo "The simulated run did not complete at $dpi DPI; the screenshot shows the window as it was" >&2
    failed=1
  fi
  sleep "${KORV_SHOT_DELAY:-2}"  # let the window finish painting
  # The report window that the simulation showed covers part of the main
  # window: closed, then the main window alone with the simulation's log.
  wine "$driver" report hide </dev/null >/dev/null || failed=1
  sleep 1
  if [ -n "$id" ]; then
    import -window "$id" "$shot"
  else
    import -window root "$shot"
  fi
  # The detailed report window after a real run with failures: both pages.
  if ! wine "$driver" failures "$(win "$demo/held.txt")" "$(win "$demo/Gone")" </dev/null >/dev/null; then
    echo "The run with failures did not complete at $dpi DPI" >&2
    failed=1
  fi
  sleep "${KORV_SHOT_DELAY:-2}"
  for page in folders files; do
    report_shot="$build/korvapp-report-$page-${dpi}dpi.png"
    if wine "$driver" report $page </dev/null >/dev/null; then
      sleep 1
      rid=$(xwininfo -root -tree 2>/dev/null | awk '/"Detailed Reporting"/ { print $1; exit }')
      import -window "${rid:-root}" "$report_shot"
      echo "Screenshot at $dpi DPI: $report_shot"
    else
      echo "The report window did not show its $page page at $dpi DPI" >&2
      failed=1
    fi
  done
  wine "$driver" report hide </dev/null >/dev/null || failed=1
  sleep 1
  # The Settings and About pages of the same window (tabs 3 and 4).
  for page in 3:settings 4:about; do
    page_shot="$build/korvapp-${page#*:}-${dpi}dpi.png"
    if wine "$driver" --page "${page%%:*}" </dev/null >/dev/null; then
      sleep 1
      import -window "${id:-root}" "$page_shot"
      echo "Screenshot at $dpi DPI: $page_shot"
    else
      echo "The ${page#*:} page could not be shown at $dpi DPI" >&2
      failed=1
    fi
  done
  kill $app_pid 2>/dev/null || true
  wineserver -k 2>/dev/null || true
  echo "Screenshot at $dpi DPI: $shot"
}

shoot 96 "$build/korvapp-96dpi.png"
shoot 144 "$build/korvapp-144dpi.png"

# The filter dialogs, each of their two tabs, open over the main window
# (korv_filter_demo shows one with every test switched on).
filters="$build/tests/win/app/korv_filter_demo.exe"
shoot_filter() {
  dpi=$1 side=$2 tab=$3 title=$4 shot=$5
  wineserver -k 2>/dev/null || true
  set_dpi "$dpi"
  wine "$filters" "$side" "$tab" "$selection" </dev/null >/dev/null 2>&1 &
  demo_pid=$!
  id=""
  tries=0
  while [ -z "$id" ] && [ $tries -lt 60 ]; do
    sleep 0.5
    tries=$((tries + 1))
    id=$(xwininfo -root -tree 2>/dev/null | awk -v t="\"$title\"" 'index($0, t) { print $1; exit }')
  done
  sleep "${KORV_SHOT_DELAY:-2}"
  if [ -n "$id" ]; then
    import -window "$id" "$shot"
    echo "Screenshot at $dpi DPI: $shot"
  else
    echo "No \"$title\" window at $dpi DPI" >&2
    failed=1
  fi
  kill $demo_pid 2>/dev/null || true
  wineserver -k 2>/dev/null || true
}
for dpi in 96 144; do
  for tab in attributes names; do
    shoot_filter $dpi file $tab "Configure File Filter" "$build/filter-file-$tab-${dpi}dpi.png"
    shoot_filter $dpi folder $tab "Configure Folder Filter" "$build/filter-folder-$tab-${dpi}dpi.png"
  done
done
set_dpi 96
echo "No display: korvapp ran on Xvfb; screenshots saved in $build"
exit $failed
