"""A photo on the panel: any size and format Pillow opens, fitted and dithered.

    python3 examples/python/show_photo.py PHOTO
"""

import sys

from PIL import Image

import epaper213 as epd


def main() -> int:
    if len(sys.argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 1
    with Image.open(sys.argv[1]) as photo, epd.Panel() as panel:
        panel.show(photo, fit=True, dither="floyd")
    return 0


if __name__ == "__main__":
    sys.exit(main())
