"""What the suites share: a clean environment, the programs to compare with, pictures."""

import os
import subprocess
from pathlib import Path

import pytest
from PIL import Image, ImageDraw


@pytest.fixture(autouse=True)
def clean_environment(monkeypatch):
    """Every case starts with no EPD_ variable but those the build sets."""
    for name in list(os.environ):
        if name.startswith("EPD_") and not name.endswith("_TOOL"):
            monkeypatch.delenv(name)


def tool(name: str) -> str:
    path = os.environ.get(name)
    if not path:
        pytest.skip(f"{name} is not set: run the suites through ctest")
    return path


def run_tool(name: str, args, **kwargs) -> subprocess.CompletedProcess:
    return subprocess.run([tool(name), *map(str, args)], capture_output=True, **kwargs)


def scene(size=(250, 122), mode="RGB") -> Image.Image:
    """A picture with black, red, greys and a colour gradient: every ink and some tones."""
    width, height = size
    image = Image.new("RGB", size, "white")
    draw = ImageDraw.Draw(image)
    for x in range(width):
        draw.line((x, 0, x, height // 3), fill=(x * 255 // width, 90, 255 - x * 255 // width))
    draw.rectangle((width // 10, height // 2, width // 3, height - 10), fill="black")
    draw.ellipse((width // 2, height // 2, width // 2 + height // 3, height - 5), fill=(200, 20, 40))
    draw.text((width // 2, height // 3 + 4), "21:07", fill=(60, 60, 60))
    return image.convert(mode)


@pytest.fixture
def picture_file(tmp_path):
    """Saves a picture as a PNG and returns its path."""

    def save(image: Image.Image, name: str = "in.png") -> Path:
        path = tmp_path / name
        image.save(path)
        return path

    return save
