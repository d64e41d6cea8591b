"""python3 -m epaper213: the options, messages and exit statuses of epd-show and epd-image."""

import os
import subprocess
import sys

import pytest
from PIL import Image

from conftest import run_tool, scene


def module(args, **env):
    return subprocess.run([sys.executable, "-m", "epaper213", *map(str, args)],
                          capture_output=True, env={**os.environ, **env})


def same_run(ours, theirs):
    assert (ours.returncode, ours.stderr) == (theirs.returncode, theirs.stderr)
    if theirs.returncode != 124:  # a program ended by its time-out may lose what it printed
        assert ours.stdout == theirs.stdout


SHOW_CASES = [
    ("shown", lambda pic: [pic], {}),
    ("shown fast and dithered", lambda pic: [pic, "--fast", "--dither=floyd"], {}),
    ("help", lambda pic: ["--help"], {}),
    ("unknown dither", lambda pic: ["--dither", "ordered", pic], {}),
    ("missing picture", lambda pic: ["missing.png"], {}),
    ("window off its byte boundaries", lambda pic: [pic, "--window", "0,3"], {}),
    ("set-up fails", lambda pic: [pic], {"EPD_SIM_FAULT": "setup"}),
    ("busy past the timeout", lambda pic: [pic, "--timeout", "0.05"], {"EPD_SIM_SPEED": "1"}),
    ("updated", lambda pic: ["--update", pic, "--state", pic.parent / "state"], {}),
    ("update with a window", lambda pic: ["--update", pic, "--window", "0,2"], {}),
]


@pytest.mark.parametrize("args,env", [c[1:] for c in SHOW_CASES], ids=[c[0] for c in SHOW_CASES])
def test_show_and_update_are_epd_show(args, env, picture_file, tmp_path):
    arguments = [str(a) for a in args(picture_file(scene()))]
    theirs = run_tool("EPD_SHOW_TOOL", arguments, env={**os.environ, **env})
    if arguments[0] == "--update":
        ours = module(["update", *arguments[1:]], **env)
    else:
        ours = module(["show", *arguments], **env)
    same_run(ours, theirs)


def test_show_puts_the_picture_on_the_boards_panel(picture_file, tmp_path):
    run = module(["show", picture_file(scene()), "--dither", "floyd"], EPD_SIM_OUT=str(tmp_path / "frames"))
    assert run.returncode == 0, run.stderr
    preview = tmp_path / "preview.png"
    assert run_tool("EPD_IMAGE_TOOL", [tmp_path / "in.png", "--dither", "floyd", "-o", preview]).returncode == 0
    frame = Image.open(tmp_path / "frames" / "001-base.png").convert("RGB")
    assert frame.tobytes() == Image.open(preview).convert("RGB").tobytes()


CONVERT_CASES = [
    ("raw planes", lambda pic, out: [pic, "--format", "raw", "--dither", "atkinson", "-o", out]),
    ("C source", lambda pic, out: [pic, "--name-black", "b", "--name-red", "r", "-o", out]),
    ("wrong size", lambda pic, out: [pic.parent / "small.png", "-o", out]),
    ("no output", lambda pic, out: [pic]),
]


@pytest.mark.parametrize("args", [c[1] for c in CONVERT_CASES], ids=[c[0] for c in CONVERT_CASES])
def test_convert_is_epd_image(args, picture_file, tmp_path):
    picture = picture_file(scene())
    picture_file(Image.new("RGB", (20, 20)), "small.png")
    ours = module(["convert", *args(picture, tmp_path / "ours.out")])
    theirs = run_tool("EPD_IMAGE_TOOL", args(picture, tmp_path / "theirs.out"))
    assert (ours.returncode, ours.stderr) == (theirs.returncode, theirs.stderr.replace(b"theirs", b"ours"))
    if theirs.returncode == 0:
        assert (tmp_path / "ours.out").read_bytes().replace(b"ours", b"theirs") == (
            tmp_path / "theirs.out").read_bytes()


@pytest.mark.parametrize("args,status,says", [
    ([], 1, "Usage: python3 -m epaper213 COMMAND"),
    (["--help"], 0, "Usage: python3 -m epaper213 COMMAND"),
    (["flash"], 1, "epaper213: unknown command 'flash'"),
])
def test_the_commands(args, status, says):
    run = module(args)
    assert run.returncode == status
    assert says in (run.stdout + run.stderr).decode()
