"""A Pillow drawing on the panel: a frame, a red disc and a word, with one full refresh.

    python3 examples/python/hello.py            # on the emulated board: EPD_SIM_OUT=frames
    python3 examples/python/hello.py hello      # also saves hello.png and hello-frame.png

hello-frame.png, what the panel shows, is exactly epd-image's preview of hello.png.
"""

import sys

from PIL import Image, ImageDraw

import epaper213 as epd


def page() -> Image.Image:
    image = Image.new("RGB", (epd.WIDTH, epd.HEIGHT), "white")
    draw = ImageDraw.Draw(image)
    draw.rectangle((10, 10, 120, 60), outline="black", width=2)
    draw.ellipse((150, 30, 210, 90), fill="red")
    draw.text((20, 28), "Hello", fill="black")
    return image


def main() -> None:
    picture = page()
    with epd.Panel() as panel:
        panel.show(picture)
    if len(sys.argv) > 1:
        picture.save(f"{sys.argv[1]}.png")
        panel.frame().save(f"{sys.argv[1]}-frame.png")


if __name__ == "__main__":
    main()
