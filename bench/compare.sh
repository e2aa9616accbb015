#!/usr/bin/env bash
# Times our whole-process meme render against the tools people know, on the same deterministic inputs, in
# paired runs (ours, theirs, ours, theirs...), and prints ratios, peak memory, output sizes and GIF SSIM.
#   bench/compare.sh [RUNS]        (default 5 runs of each)
# Installs what it needs (ImageMagick, libjpeg-turbo's cjpeg, gifski from the npm registry) and builds the
# `bench` preset. Not part of script/test. Pin it to quiet cores with BENCH_CPUS (default "0,1").
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
cpus=${BENCH_CPUS:-0,1}
work=${BENCH_WORK:-$PWD/build/bench/compare}
mkdir -p "$work"

need_apt=()
command -v magick >/dev/null 2>&1 || dpkg -s imagemagick >/dev/null 2>&1 || need_apt+=(imagemagick)
command -v cjpeg >/dev/null 2>&1 || need_apt+=(libjpeg-turbo-progs)
command -v ffmpeg >/dev/null 2>&1 || need_apt+=(ffmpeg)
command -v npm >/dev/null 2>&1 || need_apt+=(npm)
command -v bc >/dev/null 2>&1 || need_apt+=(bc)
if ((${#need_apt[@]})); then
  sudo_cmd=""; [ "$(id -u)" -ne 0 ] && sudo_cmd=sudo
  $sudo_cmd apt-get update -qq && $sudo_cmd apt-get install -y -qq "${need_apt[@]}" >/dev/null
fi
# Debian's ImageMagick 6 ships `convert`; a stand-in earlier on PATH must not shadow it.
im=/usr/bin/convert
[ -x "$im" ] || im=$(command -v magick)
gifski="$work/npm/node_modules/gifski/bin/debian/gifski"
[ -x "$gifski" ] || npm install --silent --prefix "$work/npm" gifski >/dev/null
chmod +x "$gifski"

cmake --preset bench >/dev/null
cmake --build build/bench --target render-meme --parallel "$(nproc)" >/dev/null
ours=$PWD/build/bench/bench/render-meme
font=$(fc-match -f '%{file}' 'DejaVu Sans:bold')

# Inputs, made once and the same on every machine.
in=$work/input
mkdir -p "$in"
[ -f "$in/photo.png" ] || ffmpeg -v error -f lavfi -i testsrc2=size=1280x960 -frames:v 1 "$in/photo.png"
# The GIF's true-colour source frames, against which the GIFs' quality is measured.
[ -f "$in/source/045.png" ] || { mkdir -p "$in/source" && ffmpeg -v error -f lavfi \
  -i testsrc2=size=480x360:rate=15:duration=3 "$in/source/%03d.png"; }
[ -f "$in/clip.gif" ] || ffmpeg -v error -f lavfi -i testsrc2=size=480x360:rate=15:duration=3 \
  -filter_complex "split[a][b];[a]palettegen[p];[b][p]paletteuse" "$in/clip.gif"
# Tagged BT.709, limited range, as phones write it.
[ -f "$in/clip.mp4" ] || ffmpeg -v error -f lavfi -i testsrc2=size=720x1280:rate=30:duration=15 -f lavfi -i sine=frequency=440:duration=15 \
  -vf scale=out_color_matrix=bt709:out_range=tv -c:v libx264 -preset veryfast -crf 20 -pix_fmt yuv420p \
  -colorspace bt709 -color_primaries bt709 -color_trc bt709 -c:a aac -shortest "$in/clip.mp4"
top="WHEN THE BUILD PASSES"; bottom="FIRST TRY"
# The captions as one transparent layer, for the tools that overlay a picture.
caption_layer() { # WIDTH HEIGHT OUT
  "$im" -size "$1x$2" xc:none -font "$font" -pointsize $(($2 / 10)) -fill white -stroke black -strokewidth 3 \
    -gravity north -annotate +0+10 "$top" -gravity south -annotate +0+10 "$bottom" "$3"
}
[ -f "$in/captions-720x1280.png" ] || caption_layer 720 1280 "$in/captions-720x1280.png"
[ -f "$in/captions-480x360.png" ] || caption_layer 480 360 "$in/captions-480x360.png"
[ -f "$in/photo.ppm" ] || "$im" "$in/photo.png" "$in/photo.ppm"

# One timed run: prints "wall cpu peakKiB". Times come from wait4, to the microsecond (/usr/bin/time counts in
# hundredths of a second, which rounds a bare encode to nothing); the peak from /usr/bin/time, whose child does not
# start as a copy of the timing program.
timed() {
  python3 -c 'import os, subprocess, sys, time
start = time.perf_counter()
child = subprocess.Popen(sys.argv[2:], stdout=subprocess.DEVNULL)
_, status, use = os.wait4(child.pid, 0)
with open(sys.argv[1]) as peak:
    print("%.4f %.4f %s" % (time.perf_counter() - start, use.ru_utime + use.ru_stime, peak.read().split()[-1]))
sys.exit(os.waitstatus_to_exitcode(status))' "$work/peak.txt" /usr/bin/time -o "$work/peak.txt" -f '%M' \
    taskset -c "$cpus" "$@" 2>"$work/stderr.txt" || { echo "failed: $*" >&2; cat "$work/stderr.txt" >&2; exit 1; }
}

declare -A wall cpu peak
measure() { # NAME COMMAND...
  local name=$1; shift
  read -r w c m < <(timed "$@")
  wall[$name]="${wall[$name]:-} $w"; cpu[$name]="${cpu[$name]:-} $c"
  local p=${peak[$name]:-0}; ((m > p)) && peak[$name]=$m || true
}
median() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }
ratio() { echo "scale=2; $1 / $2" | bc; }

o=$work/out; rm -rf "$o"; mkdir -p "$o"/{still,gif,video}
mkdir -p "$o/frames" && ffmpeg -v error -i "$in/clip.gif" -i "$in/captions-480x360.png" \
  -filter_complex overlay "$o/frames/%03d.png"
# Quality is measured without captions, whose fonts differ between the tools: the GIF meme of the bare clip
# against the true-colour frames the clip was made from, next to the clip's own quantisation.
"$ours" gif "$in/clip.gif" 480x360 "$o/bare" "" ""

for ((i = 0; i < runs; i++)); do
  measure ours-still "$ours" still "$in/photo.png" 1280x960 "$o/still" "$top" "$bottom"
  measure magick-still "$im" "$in/photo.png" -font "$font" -pointsize 96 -fill white -stroke black -strokewidth 3 \
    -gravity north -annotate +0+10 "$top" -gravity south -annotate +0+10 "$bottom" -quality 90 "$o/magick.jpg"
  measure cjpeg taskset -c "$cpus" cjpeg -quality 90 -outfile "$o/cjpeg.jpg" "$in/photo.ppm"
  measure ours-gif "$ours" gif "$in/clip.gif" 480x360 "$o/gif" "$top" "$bottom"
  measure ffmpeg-gif ffmpeg -v error -y -i "$in/clip.gif" -i "$in/captions-480x360.png" -filter_complex \
    "[0][1]overlay,split[a][b];[a]palettegen[p];[b][p]paletteuse" "$o/ffmpeg.gif"
  measure gifski "$gifski" --quiet --fps 15 --width 480 -o "$o/gifski.gif" "$o"/frames/*.png
  measure ours-video "$ours" video "$in/clip.mp4" 720x1280 "$o/video" "$top" "$bottom"
  measure ffmpeg-video ffmpeg -v error -y -i "$in/clip.mp4" -i "$in/captions-720x1280.png" -filter_complex overlay \
    -c:v libx264 -profile:v high -preset veryfast -crf 20 -pix_fmt yuv420p -c:a aac -movflags +faststart "$o/ffmpeg.mp4"
done

ssim() { ffmpeg -v info -i "$1" -i "$in/source/%03d.png" -lavfi "[0][1]ssim" -f null - 2>&1 | sed -n 's/.*All:\([0-9.]*\).*/\1/p' | tail -1; }
m() { echo "${!1}" | median; }
report() { # NAME
  printf '%-13s wall %7.4f s  cpu %7.4f s  peak %6.1f MiB\n' "$1" "$(echo "${wall[$1]}" | median)" \
    "$(echo "${cpu[$1]}" | median)" "$(echo "${peak[$1]} / 1024" | bc -l)"
}
echo "cores: $(nproc) on the machine, runs pinned to $cpus; $runs paired runs, medians"
for name in ours-still magick-still cjpeg ours-gif ffmpeg-gif gifski ours-video ffmpeg-video; do report "$name"; done
w() { echo "${wall[$1]}" | median; }
c() { echo "${cpu[$1]}" | median; }
echo
echo "still  wall vs ImageMagick: $(ratio "$(w ours-still)" "$(w magick-still)")x   peak: $(ratio "${peak[ours-still]}" "${peak[magick-still]}")x"
echo "still  wall vs cjpeg:       $(ratio "$(w ours-still)" "$(w cjpeg)")x"
echo "gif    cpu vs ffmpeg:       $(ratio "$(c ours-gif)" "$(c ffmpeg-gif)")x   wall: $(ratio "$(w ours-gif)" "$(w ffmpeg-gif)")x"
echo "gif    peak vs gifski:      $(ratio "${peak[ours-gif]}" "${peak[gifski]}")x"
echo "video  wall vs ffmpeg:      $(ratio "$(w ours-video)" "$(w ffmpeg-video)")x   cpu: $(ratio "$(c ours-video)" "$(c ffmpeg-video)")x"
echo
printf 'sizes: ours.jpg %s  magick.jpg %s  ours.gif %s  ffmpeg.gif %s  gifski.gif %s  ours.mp4 %s  ffmpeg.mp4 %s\n' \
  "$(stat -c %s "$o/still/meme.jpg")" "$(stat -c %s "$o/magick.jpg")" "$(stat -c %s "$o/gif/meme.gif")" \
  "$(stat -c %s "$o/ffmpeg.gif")" "$(stat -c %s "$o/gifski.gif")" "$(stat -c %s "$o/video/meme.mp4")" \
  "$(stat -c %s "$o/ffmpeg.mp4")"
echo "GIF SSIM against the source frames, without captions: ours $(ssim "$o/bare/meme.gif")  input $(ssim "$in/clip.gif")"
