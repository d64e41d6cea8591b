"""A drawing function of the kind a dashboard has: it draws on any Pillow canvas, so that it
can be tried on the emulated panel (test_weather.py) before it goes to the Pi."""

from PIL import ImageDraw


def draw_weather(draw: ImageDraw.ImageDraw, temperature: int, storm_warning: bool) -> None:
    draw.text((8, 8), f"{temperature} C", fill="black")
    draw.line((8, 24, 120, 24), fill="black", width=2)
    if storm_warning:
        draw.rectangle((200, 8, 242, 40), fill="red")
        draw.text((206, 18), "STORM", fill="white")
