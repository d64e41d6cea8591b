"""The Python examples on the emulated panel: what they show is epd-image's preview."""

import os
import subprocess
import sys
from pathlib import Path

from PIL import Image

from conftest import run_tool, scene

EXAMPLES = Path(__file__).resolve().parents[2] / "examples" / "python"


def run_example(name, *args, cwd, **env):
    run = subprocess.run([sys.executable, EXAMPLES / name, *map(str, args)], cwd=cwd,
                         capture_output=True, env={**os.environ, **env})
    assert run.returncode == 0, run.stderr.decode()
    return run


def same_pixels(a: Path, b: Path) -> bool:
    return Image.open(a).convert("RGB").tobytes() == Image.open(b).convert("RGB").tobytes()


def test_hello_shows_exactly_the_preview_of_its_drawing(tmp_path):
    run_example("hello.py", "hello", cwd=tmp_path, EPD_SIM_OUT=str(tmp_path / "frames"))
    assert run_tool("EPD_IMAGE_TOOL", ["hello.png", "-o", "preview.png"], cwd=tmp_path).returncode == 0
    assert same_pixels(tmp_path / "hello-frame.png", tmp_path / "preview.png")
    assert same_pixels(tmp_path / "frames" / "001-base.png", tmp_path / "preview.png")


def test_show_photo_fits_and_dithers(tmp_path):
    scene((800, 600)).save(tmp_path / "photo.png")
    run_example("show_photo.py", "photo.png", cwd=tmp_path, EPD_SIM_OUT=str(tmp_path / "frames"))
    args = ["photo.png", "--fit", "--dither", "floyd", "-o", "preview.png"]
    assert run_tool("EPD_IMAGE_TOOL", args, cwd=tmp_path).returncode == 0
    assert same_pixels(tmp_path / "frames" / "001-base.png", tmp_path / "preview.png")


def test_the_dashboard_updates_what_changed_and_leaves_no_ghost(tmp_path):
    run = run_example("dashboard.py", "30", cwd=tmp_path, EPD_SIM_PARTIAL="keep")
    lines = run.stdout.decode().splitlines()[1:]  # after the driver's set-up line
    assert len(lines) == 30
    assert "full refresh" in lines[0]
    assert all("partial refresh" in line for line in lines[1:])
    assert "0 reports" in run.stderr.decode()
