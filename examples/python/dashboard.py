"""A dashboard: the time to the minute and a counter, drawn on panel.canvas() and shown
each minute by panel.update(), which sends only what changed.

    python3 examples/python/dashboard.py          # every minute, on the clock, until Ctrl-C
    python3 examples/python/dashboard.py 60       # 60 minutes from now, one after another

Each update prints what it did: a full refresh first, then partial refreshes of the digits
that changed, and a full one every so often. With EPD_SIM_OUT=frames the emulated panel
keeps every frame.
"""

import sys
import time

from PIL import ImageDraw, ImageFont

import epaper213 as epd



def font(size: int) -> ImageFont.ImageFont:
    """DejaVu Sans where it is installed (Debian: fonts-dejavu-core), else Pillow's own."""
    try:
        return ImageFont.truetype("DejaVuSans.ttf", size)
    except OSError:
        return ImageFont.load_default()


TITLE, BIG, SMALL = font(16), font(36), font(12)


def draw_page(draw: ImageDraw.ImageDraw, now: time.struct_time, count: int) -> None:
    draw.text((8, 4), "Dashboard", fill="black", font=TITLE)
    draw.line((0, 26, epd.WIDTH, 26), fill="black", width=2)
    draw.text((8, 40), time.strftime("%H:%M", now), fill="black", font=BIG)
    draw.text((150, 36), "Count", fill="black", font=SMALL)
    draw.text((150, 52), str(count), fill="black", font=BIG)


def show(panel: epd.Panel, seconds: float, count: int) -> None:
    now = time.localtime(seconds)
    canvas = panel.canvas()
    with canvas as draw:
        draw_page(draw, now, count)
    print(time.strftime("%H:%M", now), canvas.result)


def main() -> int:
    minutes = int(sys.argv[1]) if len(sys.argv) > 1 else None
    start = time.time()
    with epd.Panel() as panel:
        if minutes is not None:
            for minute in range(minutes):
                show(panel, start + 60 * minute, count=minute * 7)
            return 0
        count = 0
        try:
            while True:
                show(panel, time.time(), count)
                count += 1
                time.sleep(60 - time.time() % 60)
        except KeyboardInterrupt:
            return 0


if __name__ == "__main__":
    sys.exit(main())
