#!/bin/sh
# Times the photo date store beside exiv2 and exiftool on copies of the same
# photos, in one run: reading the date of N photos, then shifting it by one
# hour. Usage: tools/bench/photo/run.sh [count]   (default 2000)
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

mkdir -p "$work/korv" "$work/exiv2" "$work/exiftool"
$bench make "$work/korv" "$count" >/dev/null
cp "$work/korv/"*.jpg "$work/exiv2/"
cp "$work/korv/"*.jpg "$work/exiftool/"
sync

now() { date +%s.%N; }
elapsed() { echo "$2 - $1" | bc; }
ratio() { echo "scale=1; $2 / $1" | bc; }

t0=$(now); $bench read "$work/korv" "$count" >/dev/null; t1=$(now)
korv_read=$(elapsed "$t0" "$t1")
t0=$(now); (cd "$work/exiv2" && exiv2 -q -K Exif.Photo.DateTimeOriginal -Pv pr ./*.jpg >/dev/null); t1=$(now)
exiv2_read=$(elapsed "$t0" "$t1")
t0=$(now); exiftool -q -fast2 -DateTimeOriginal "$work/exiftool" >/dev/null; t1=$(now)
exiftool_read=$(elapsed "$t0" "$t1")

t0=$(now); $bench shift "$work/korv" "$count" >/dev/null; t1=$(now)
korv_shift=$(elapsed "$t0" "$t1")
t0=$(now); (cd "$work/exiv2" && exiv2 -q -a +01:00:00 ad ./*.jpg); t1=$(now)
exiv2_shift=$(elapsed "$t0" "$t1")
t0=$(now); exiftool -q -overwrite_original -AllDates+=1 "$work/exiftool" >/dev/null; t1=$(now)
exiftool_shift=$(elapsed "$t0" "$t1")

# All three must have produced the same dates.
$bench read "$work/korv" 1 >/dev/null
k=$(exiftool -s3 -DateTimeOriginal "$work/korv/photo7.jpg")
e=$(exiftool -s3 -DateTimeOriginal "$work/exiv2/photo7.jpg")
x=$(exiftool -s3 -DateTimeOriginal "$work/exiftool/photo7.jpg")
echo "photo7 after the shift: korvane $k, exiv2 $e, exiftool $x"

printf '%-8s %10s %10s %10s   %s\n' "$count" korvane exiv2 exiftool "ratios (exiv2/korvane, exiftool/korvane)"
printf '%-8s %9.3fs %9.3fs %9.3fs   %sx %sx\n' read "$korv_read" "$exiv2_read" "$exiftool_read" \
  "$(ratio "$korv_read" "$exiv2_read")" "$(ratio "$korv_read" "$exiftool_read")"
printf '%-8s %9.3fs %9.3fs %9.3fs   %sx %sx\n' shift "$korv_shift" "$exiv2_shift" "$exiftool_shift" \
  "$(ratio "$korv_shift" "$exiv2_shift")" "$(ratio "$korv_shift" "$exiftool_shift")"
