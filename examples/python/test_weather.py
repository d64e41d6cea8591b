"""Testing a drawing function on the emulated panel, with pytest: the pattern to copy.

    python3 -m pytest examples/python

Each test shows the drawing on the panel and asserts on what the panel then shows,
panel.frame(): a "P" picture whose indices are the inks, 0 white, 1 black, 2 red.
"""

import pytest
from PIL import Image, ImageDraw

import epaper213 as epd
from weather import draw_weather

WHITE, BLACK, RED = 0, 1, 2


@pytest.fixture
def panel():
    with epd.Panel(board="sim") as panel:  # the emulator, even on the Pi
        yield panel


def shown(panel, **weather) -> Image.Image:
    page = Image.new("RGB", (epd.WIDTH, epd.HEIGHT), "white")
    draw_weather(ImageDraw.Draw(page), **weather)
    panel.show(page)
    return panel.frame()


def inks(picture: Image.Image) -> set:
    return {ink for _, ink in picture.getcolors()}


def test_the_temperature_is_black_at_the_top_left(panel):
    frame = shown(panel, temperature=21, storm_warning=False)
    assert inks(frame.crop((0, 0, 125, 30))) == {WHITE, BLACK}
    assert inks(frame.crop((125, 0, epd.WIDTH, epd.HEIGHT))) == {WHITE}


def test_a_storm_warning_is_red_with_its_word_in_white(panel):
    frame = shown(panel, temperature=12, storm_warning=True)
    warning = frame.crop((200, 8, 243, 41))
    assert inks(warning) == {WHITE, RED}
    assert frame.getpixel((201, 9)) == RED


def test_the_panel_reports_nothing(panel):
    shown(panel, temperature=-5, storm_warning=True)
    assert panel.reports == ""
