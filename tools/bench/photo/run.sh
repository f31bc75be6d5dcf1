#!/bin/sh
# Times the photo date store beside a minimal loop of the same system calls,
# jhead, exiv2 and exiftool, in one run, on two photos: today's small sample
# and a camera-sized one (1600 x 1200, quality 85, EXIF dates with
# sub-seconds, XMP twins and a thumbnail; made with ImageMagick and exiftool).
# Each tool works on its own fresh copies of N photos (written just before,
# so the cache is warm): it reads the date of each, then shifts every date
# by one hour. The machine may be busy, so the fast tools (the loop, jhead,
# korvane) take turns REPEAT times and each one's best time counts; a
# repeated shift is the same work again (one hour more). exiv2 and exiftool,
# ten to a thousand times slower, run once.
# Usage: tools/bench/photo/run.sh [count] [repeat]   (default 2000 7)
#
# RAW mode: tools/bench/photo/run.sh raw [formats] [count] [MiB]
# (default dng,nef,orf,pef,arw,cr2,rw2,raf,cr3 20 30): one format at a time,
# `count` synthetic files of about MiB each per tool, made by the benchmark
# from the test builder. It clears the page cache first where the machine
# allows it (else says the cache is warm), then times korvane, exiftool
# (-overwrite_original -AllDates+=1) and, where exiv2 writes the format in
# place, exiv2 -a, each shifting every date by +1 h on its own copies (whole
# process runs, start-up included); and
# reading the date, korvane against exiftool -fast2. It prints the ratios,
# the bytes korvane read per file, and the dates each tool's copy holds
# after the shift as exiftool and exiv2 read them. Another format joins by
# teaching `photo_bench makeraw` to make it. HEIC: run.sh raw heic 20 8.
set -e
src=$(cd "$(dirname "$0")/../../.." && pwd)
build=${BENCH_BUILD:-$src/build/bench}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=clang \
      -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" --target photo_bench -j 2 >/dev/null
bench=$build/tools/bench/photo/photo_bench

now() { date +%s.%N; }
# Seconds a command takes (its output dropped).
timed() {
  t0=$(now); "$@" >/dev/null 2>&1 || true; t1=$(now)
  echo "$t1 - $t0" | bc
}
ms() { echo "scale=1; $1 * 1000 / 1" | bc; }
ratio() { echo "scale=2; $1 / $2" | bc; }

if [ "${1:-}" = raw ]; then
  formats=$(echo "${2:-dng,nef,orf,pef,arw,cr2,rw2,raf,cr3}" | tr , ' ')
  count=${3:-20}
  mib=${4:-30}
  cold() {
    sync
    if (echo 3 >/proc/sys/vm/drop_caches) 2>/dev/null; then echo cold; else echo warm; fi
  }
  printf '%-4s %-5s %10s %10s %10s %8s %8s   %9s %10s %7s %9s\n' fmt cache korvane exiftool exiv2 \
    "tool/k" "exiv2/k" "k read" "-fast2" "-fast2/k" "read/file"
  for f in $formats; do
    rm -rf "$work/korv" "$work/exiftool" "$work/exiv2"
    for tool in korv exiftool exiv2; do
      mkdir -p "$work/$tool"
      $bench makeraw "$work/$tool" "$count" "$f" "$mib" >/dev/null
    done
    cache=$(cold)
    korv_r=$(timed "$bench" read "$work/korv" "$count" ".$f")
    cold >/dev/null
    exiftool_r=$(timed exiftool -q -fast2 -DateTimeOriginal "$work/exiftool")
    cold >/dev/null
    t0=$(now); out=$($bench shift "$work/korv" "$count" ".$f"); t1=$(now)
    korv_w=$(echo "$t1 - $t0" | bc)
    read_per_file=$(echo "$out" | cut -d' ' -f4)
    cold >/dev/null
    # -m: the synthetic files have minor faults that exiftool otherwise stops at.
    exiftool_w=$(timed exiftool -q -m -overwrite_original -AllDates+=1 "$work/exiftool")
    case $f in
      dng|nef|orf|pef|arw)
        cold >/dev/null
        exiv2_w=$(timed sh -c "exiv2 -q -a +01:00:00 ad '$work'/exiv2/*.$f")
        exiv2_ms=$(ms "$exiv2_w"); exiv2_ratio=$(ratio "$exiv2_w" "$korv_w") ;;
      *) exiv2_ms=-; exiv2_ratio=- ;;
    esac
    printf '%-4s %-5s %8sms %8sms %8sms %7sx %7sx   %7sms %8sms %6sx %9s\n' "$f" "$cache" \
      "$(ms "$korv_w")" "$(ms "$exiftool_w")" "$exiv2_ms" "$(ratio "$exiftool_w" "$korv_w")" \
      "$exiv2_ratio" "$(ms "$korv_r")" "$(ms "$exiftool_r")" "$(ratio "$exiftool_r" "$korv_r")" \
      "$read_per_file"
    for tool in korv exiftool exiv2; do
      [ "$tool" = exiv2 ] && [ "$exiv2_ms" = - ] && continue
      file=$work/$tool/photo0.$f
      echo "     $tool copy: exiftool [$(exiftool -s3 -EXIF:DateTimeOriginal -EXIF:CreateDate -EXIF:ModifyDate -XMP-exif:DateTimeOriginal "$file" | tr '\n' ' ')]" \
           "exiv2 [$(exiv2 -q -K Exif.Photo.DateTimeOriginal -K Exif.Photo.DateTimeDigitized -K Exif.Image.DateTime -Pv pr "$file" 2>/dev/null | tr '\n' ' ')]"
    done
  done
  exit 0
fi

count=${1:-2000}
repeat=${2:-7}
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

less() { [ -z "$2" ] || [ "$(echo "$1 < $2" | bc)" = 1 ]; }

# Fresh copies of the photo set $2 ("small" or "camera") in folder $1.
fresh() {
  mkdir -p "$1"
  if [ "$2" = small ]; then $bench make "$1" "$count" >/dev/null; else $bench make "$1" "$count" "$camera" >/dev/null; fi
}
# The files of folder $1, one a line, as the shell hands them to a tool.
files() { i=0; while [ $i -lt "$count" ]; do echo "$1/photo$i.jpg"; i=$((i + 1)); done; }

for set in small camera; do
  rm -rf "$work/loop" "$work/korv" "$work/jhead" "$work/exiv2" "$work/exiftool"
  for tool in loop korv jhead exiv2 exiftool; do fresh "$work/$tool" $set; done
  files "$work/jhead" >"$work/jhead.list"
  files "$work/exiv2" >"$work/exiv2.list"
  sync
  size=$(stat -c %s "$work/korv/photo0.jpg")

  loop_r=; korv_r=; jhead_r=; loop_w=; korv_w=; jhead_w=
  n=0
  while [ $n -lt "$repeat" ]; do
    t=$(timed "$loop" read "$work/loop" "$count"); if less "$t" "$loop_r"; then loop_r=$t; fi
    t=$(timed "$bench" read "$work/korv" "$count"); if less "$t" "$korv_r"; then korv_r=$t; fi
    t=$(timed sh -c "xargs jhead <'$work/jhead.list'"); if less "$t" "$jhead_r"; then jhead_r=$t; fi
    n=$((n + 1))
  done
  n=0
  while [ $n -lt "$repeat" ]; do
    t=$(timed "$loop" patch "$work/loop" "$count"); if less "$t" "$loop_w"; then loop_w=$t; fi
    t=$(timed "$bench" shift "$work/korv" "$count"); if less "$t" "$korv_w"; then korv_w=$t; fi
    t=$(timed sh -c "xargs jhead -q -ta+1:00 <'$work/jhead.list'"); if less "$t" "$jhead_w"; then jhead_w=$t; fi
    n=$((n + 1))
  done
  exiv2_r=$(timed sh -c "xargs exiv2 -q -K Exif.Photo.DateTimeOriginal -Pv pr <'$work/exiv2.list'")
  exiv2_w=$(timed sh -c "xargs exiv2 -q -a +01:00:00 ad <'$work/exiv2.list'")
  exiftool_r=$(timed exiftool -q -fast2 -DateTimeOriginal "$work/exiftool")
  exiftool_w=$(timed exiftool -q -overwrite_original -AllDates+=1 "$work/exiftool")

  dates() { exiftool -s3 -DateTimeOriginal -CreateDate -ModifyDate -SubSecTimeOriginal "$1/photo7.jpg" | tr '\n' ' '; }
  echo "$set photo ($size bytes), $count copies, best of $repeat; photo7 after $repeat shifts:" \
       "korvane [$(dates "$work/korv")] jhead [$(dates "$work/jhead")]; after one: exiv2 [$(dates "$work/exiv2")]"
  printf '%-6s %14s %9s %9s %10s %9s   %s\n' "" "minimal loop" jhead exiv2 exiftool korvane "korvane/loop korvane/jhead"
  printf '%-6s %12sms %7sms %7sms %8sms %7sms   %s %s\n' read "$(ms "$loop_r")" "$(ms "$jhead_r")" "$(ms "$exiv2_r")" \
    "$(ms "$exiftool_r")" "$(ms "$korv_r")" "$(ratio "$korv_r" "$loop_r")" "$(ratio "$korv_r" "$jhead_r")"
  printf '%-6s %12sms %7sms %7sms %8sms %7sms   %s %s\n' shift "$(ms "$loop_w")" "$(ms "$jhead_w")" "$(ms "$exiv2_w")" \
    "$(ms "$exiftool_w")" "$(ms "$korv_w")" "$(ratio "$korv_w" "$loop_w")" "$(ratio "$korv_w" "$jhead_w")"
done
