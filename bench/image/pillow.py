"""The converter benchmark's jobs done with Pillow, as a script of its own would do them.

    python3 pillow.py job IN OUT FIT FLOYD
        One job: open IN, pad it into the panel's landscape view on white when FIT is 1,
        quantize it to the three inks (Floyd-Steinberg when FLOYD is 1), save OUT.
    python3 pillow.py in-process IN OUT RUNS
        The same small job RUNS times within this process, Floyd-Steinberg and no padding;
        prints the median milliseconds of one.

The inks are given as the panel shows them, by the benchmark: INKS=FFFFFF,000000,C8102E.
"""
import os
import statistics
import sys
import time

from PIL import Image, ImageOps


def palette():
    inks = [bytes.fromhex(ink) for ink in os.environ["INKS"].split(",")]
    values = []
    for i in range(256):
        values += list(inks[i % len(inks)])
    picture = Image.new("P", (1, 1))
    picture.putpalette(values)
    return picture


def convert(source, out, inks, fit, floyd):
    picture = Image.open(source).convert("RGB")
    if fit:
        picture = ImageOps.pad(picture, (250, 122), color="white")
    dither = Image.Dither.FLOYDSTEINBERG if floyd else Image.Dither.NONE
    picture.quantize(palette=inks, dither=dither).save(out)


def main():
    mode, source, out = sys.argv[1:4]
    inks = palette()
    if mode == "job":
        convert(source, out, inks, sys.argv[4] == "1", sys.argv[5] == "1")
        return
    times = []
    for _ in range(int(sys.argv[4])):
        start = time.perf_counter()
        convert(source, out, inks, False, True)
        times.append((time.perf_counter() - start) * 1000)
    print(statistics.median(times))


main()
