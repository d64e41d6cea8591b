#!/usr/bin/env bash
# Runs the programs under valgrind's memcheck and fails on any error or leak: the whole
# demo with every emulator output and the terminal preview on, epd-image converting PNG
# and JPEG pictures and refusing damaged ones, epd-replay replaying the demo's trace in part,
# and epd-show --update on a panel that remembers, its state file damaged once.
#
#   tests/memcheck/run.sh BUILD_DIR        (a build without sanitizers, such as build/demo)
#
# Every leak kind counts, still-reachable blocks included: the programs free everything
# they take, so any block left at exit is a fault to look at. valgrind's own status (99)
# stays apart from the programs' statuses, which are checked on their own.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source_dir="$(cd "$here/../.." && pwd)"
build="$(cd "${1:?usage: tests/memcheck/run.sh BUILD_DIR}" && pwd)"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

memcheck() {
  local name="$1" expected="$2"
  shift 2
  local status=0
  valgrind --quiet --error-exitcode=99 --leak-check=full --show-leak-kinds=all \
    --errors-for-leak-kinds=all --track-origins=yes --log-file="$scratch/$name.valgrind" \
    "$@" >"$scratch/$name.out" 2>"$scratch/$name.err" || status=$?
  if [[ -s "$scratch/$name.valgrind" || "$status" != "$expected" ]]; then
    echo "memcheck: $name: status $status (expected $expected)"
    cat "$scratch/$name.valgrind" "$scratch/$name.err"
    return 1
  fi
  echo "memcheck: $name clean"
}

echo "== valgrind memcheck"
EPD_SIM_OUT="$scratch/frames" EPD_SIM_LOG="$scratch/demo.log" EPD_SIM_VCD="$scratch/demo.vcd" \
  EPD_SIM_TRACE="$scratch/demo.trace" EPD_SIM_PREVIEW=1 \
  memcheck demo 0 "$build/demo/epd-demo"

memcheck image 0 "$build/tools/image/epd-image" "$source_dir/assets/lighthouse.png" \
  --dither floyd -o "$scratch/lighthouse.png"
# A damaged byte in the picture's header, which libpng refuses by a long jump out of its
# reading, and one in the picture's data, which the converter's own reading refuses.
for damage in header:20 data:200; do
  cp "$source_dir/assets/lighthouse.png" "$scratch/damaged.png"
  printf '\xA5' | dd of="$scratch/damaged.png" bs=1 seek="${damage#*:}" conv=notrunc status=none
  memcheck "image-refused-${damage%%:*}" 1 "$build/tools/image/epd-image" "$scratch/damaged.png" \
    -o "$scratch/damaged.cpp"
done

# A phone's JPEG, turned by its EXIF orientation and filled; one cut short, which libjpeg
# refuses by a long jump; an interlaced PNG, read by a reader for each of its passes.
memcheck image-jpeg 0 "$build/tools/image/epd-image" "$source_dir/docs/framing-source.jpg" \
  --fill --dither floyd -o "$scratch/photo.png"
head -c 20000 "$source_dir/docs/framing-source.jpg" >"$scratch/cut.jpg"
memcheck image-jpeg-refused 1 "$build/tools/image/epd-image" "$scratch/cut.jpg" --fit \
  -o "$scratch/cut.cpp"
tail -c +4 "$source_dir/tests/fuzz/converter/seeds/interlaced-rgb-atkinson-raw" \
  >"$scratch/interlaced.png"  # the seed less its three bytes of options
memcheck image-interlaced 0 "$build/tools/image/epd-image" "$scratch/interlaced.png" \
  -o "$scratch/interlaced.bin"

head -n 20000 "$scratch/demo.trace" >"$scratch/part.trace"
memcheck replay 0 "$build/tools/replay/epd-replay" "$scratch/part.trace" \
  --out "$scratch/replayed" --log "$scratch/replay.log"

# The test card (nothing known: a full refresh), the same again (nothing to send), the
# lighthouse (red changed: a full refresh), and the lighthouse after the state file was
# damaged (refused, and a full refresh).
export EPD_SIM_STATE="$scratch/panel.state"
update() {
  local name="$1"
  shift
  memcheck "update-$name" 0 "$build/tools/show/epd-show" --update --state "$scratch/shown.state" \
    --policy-min-interval 0 "$@"
}
update first "$source_dir/assets/test_card.png"
update same "$source_dir/assets/test_card.png"
update red "$source_dir/assets/lighthouse.png"
printf 'damaged' | dd of="$scratch/shown.state" bs=1 seek=100 conv=notrunc status=none
update refused "$source_dir/assets/lighthouse.png"
unset EPD_SIM_STATE
