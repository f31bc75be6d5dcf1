#!/bin/sh
# Times the photo date store beside a minimal loop of the same system calls,
# jhead, exiv2 and exiftool, in one run, on two photos: today's small sample
# and a camera-sized one (1600 x 1200, quality 85, EXIF dates with
# sub-seconds, XMP twins and a thumbnail; made with ImageMagick and exiftool).
# Each tool gets fresh copies of N photos (written just before, so the cache
# is warm), reads the date of each, then shifts every date by one hour.
# Usage: tools/bench/photo/run.sh [count]   (default 2000)
set -e
count=${1:-2000}
src=$(cd "$(dirname "$0")/../../.." && pwd)
build=${BENCH_BUILD:-$src/build/bench}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=clang \
      -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" --target photo_bench -j 2 >/dev/null
bench=$build/tools/bench/photo/photo_bench
loop=$work/minimal_loop
cc -O2 -o "$loop" "$src/tools/bench/photo/minimal_loop.c"

# The camera-sized photo.
camera=$work/camera.jpg
convert -seed 7 -size 1600x1200 plasma:fractal -quality 85 "$camera"
convert "$camera" -resize 160x120 -quality 80 "$work/thumb.jpg"
exiftool -q -overwrite_original -Make=Camera -Model="Model 1600" \
  -DateTimeOriginal="2015:08:13 12:34:56" -CreateDate="2015:08:13 12:34:57" -ModifyDate="2015:08:14 09:00:00" \
  -SubSecTimeOriginal=120 -SubSecTimeDigitized=345 -SubSecTime=678 \
  -XMP-exif:DateTimeOriginal="2015:08:13 12:34:56.120" -XMP-exif:DateTimeDigitized="2015:08:13 12:34:57.345" \
  -XMP-tiff:DateTime="2015:08:14 09:00:00.678" "-ThumbnailImage<=$work/thumb.jpg" "$camera"

now() { date +%s.%N; }
# Seconds taken by a command (its output dropped).
timed() {
  t0=$(now); "$@" >/dev/null 2>&1 || true; t1=$(now)
  echo "$t1 - $t0" | bc
}
ms() { echo "scale=1; $1 * 1000 / 1" | bc; }
ratio() { echo "scale=2; $1 / $2" | bc; }

dir=$work/photos
mkdir -p "$dir"
fresh() {  # fresh copies of the photo set $1 ("small" or "camera")
  if [ "$1" = small ]; then $bench make "$dir" "$count" >/dev/null; else $bench make "$dir" "$count" "$camera" >/dev/null; fi
  sync
}
# The files as the shell passes them to the tools.
files() { i=0; while [ $i -lt "$count" ]; do echo "$dir/photo$i.jpg"; i=$((i + 1)); done; }

for set in small camera; do
  fresh $set
  size=$(stat -c %s "$dir/photo0.jpg")
  files >"$work/list"
  loop_r=$(timed "$loop" read "$dir" "$count")
  loop_w=$(timed "$loop" patch "$dir" "$count")
  korv_r=$(timed "$bench" read "$dir" "$count")
  korv_w=$(timed "$bench" shift "$dir" "$count")
  korv_date=$(exiftool -s3 -DateTimeOriginal -CreateDate -ModifyDate -SubSecTimeOriginal "$dir/photo7.jpg" | tr '\n' ' ')
  fresh $set
  jhead_r=$(timed sh -c "xargs jhead <'$work/list'")
  jhead_w=$(timed sh -c "xargs jhead -q -ta+1:00 <'$work/list'")
  fresh $set
  exiv2_r=$(timed sh -c "xargs exiv2 -q -K Exif.Photo.DateTimeOriginal -Pv pr <'$work/list'")
  exiv2_w=$(timed sh -c "xargs exiv2 -q -a +01:00:00 ad <'$work/list'")
  exiv2_date=$(exiftool -s3 -DateTimeOriginal -CreateDate -ModifyDate -SubSecTimeOriginal "$dir/photo7.jpg" | tr '\n' ' ')
  fresh $set
  exiftool_r=$(timed exiftool -q -fast2 -DateTimeOriginal "$dir")
  exiftool_w=$(timed exiftool -q -overwrite_original -AllDates+=1 "$dir")

  echo "$set photo ($size bytes), $count copies; photo7 after the shift: korvane [$korv_date] exiv2 [$exiv2_date]"
  printf '%-6s %14s %9s %9s %10s %9s   %s\n' "" "minimal loop" jhead exiv2 exiftool korvane "korvane/loop korvane/jhead"
  printf '%-6s %12sms %7sms %7sms %8sms %7sms   %s %s\n' read "$(ms "$loop_r")" "$(ms "$jhead_r")" "$(ms "$exiv2_r")" \
    "$(ms "$exiftool_r")" "$(ms "$korv_r")" "$(ratio "$korv_r" "$loop_r")" "$(ratio "$korv_r" "$jhead_r")"
  printf '%-6s %12sms %7sms %7sms %8sms %7sms   %s %s\n' shift "$(ms "$loop_w")" "$(ms "$jhead_w")" "$(ms "$exiv2_w")" \
    "$(ms "$exiftool_w")" "$(ms "$korv_w")" "$(ratio "$korv_w" "$loop_w")" "$(ratio "$korv_w" "$jhead_w")"
done
