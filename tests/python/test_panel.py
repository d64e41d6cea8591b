"""Panel on the emulated board: what it shows, what it says, the boards and their errors."""

import os
import subprocess
import sys
import warnings

import pytest
from PIL import Image

import epaper213 as epd
from conftest import scene


def white():
    return Image.new("RGB", (250, 122), "white")


SHOWN = [
    ("whole picture", dict(), lambda: scene()),
    ("fast refresh", dict(refresh="fast"), lambda: scene()),
    ("portrait", dict(dither="floyd"), lambda: scene((122, 250))),
    ("fitted", dict(fit=True, dither="atkinson"), lambda: scene((640, 480))),
]


@pytest.mark.parametrize("options,make", [s[1:] for s in SHOWN], ids=[s[0] for s in SHOWN])
def test_show_then_frame_is_the_picture(options, make):
    image = make()
    fit, dither = options.get("fit", False), options.get("dither", "none")
    with epd.Panel(board="sim") as panel:
        panel.show(image, **options)
        assert panel.frame().tobytes() == epd.convert(image, fit=fit, dither=dither).tobytes()
        assert panel.reports == ""


def test_a_window_goes_onto_what_the_panel_shows():
    page = scene()
    patch = Image.new("RGB", (40, 16), "black")
    with epd.Panel() as panel:
        panel.show(page)
        panel.show(patch, window=(100, 10))
        expected = epd.convert(page)
        expected.paste(epd.convert(Image.new("RGB", (250, 122), "black")).crop((0, 0, 40, 16)), (100, 10))
        assert panel.frame().tobytes() == expected.tobytes()
        assert panel.reports == ""


def test_clear_makes_it_white():
    with epd.Panel() as panel:
        panel.show(scene())
        panel.clear()
        panel.sleep()
        assert panel.frame().tobytes() == bytes(250 * 122)


def test_the_frame_and_the_reports_outlive_the_panel():
    with epd.Panel() as panel:
        panel.show(scene())
    assert panel.closed
    assert panel.frame().tobytes() == epd.convert(scene()).tobytes()
    assert panel.reports == ""
    with pytest.raises(RuntimeError, match="the panel is closed"):
        panel.show(scene())


def test_one_panel_at_a_time():
    with epd.Panel():
        with pytest.raises(RuntimeError, match="a Panel is open already"):
            epd.Panel()
    with epd.Panel() as again:
        assert again.board == "sim"


def test_the_board_is_board_else_epd_board_else_the_builds(monkeypatch):
    monkeypatch.setenv("EPD_BOARD", "linux")
    with epd.Panel(board="sim") as panel:
        assert panel.board == "sim"
    monkeypatch.setenv("EPD_BOARD", "sim")
    with epd.Panel() as panel:
        assert panel.board == "sim"
    with pytest.raises(ValueError, match='board takes "sim"'):
        epd.Panel(board="pi")


def test_the_emulators_outputs_are_in_place_when_the_panel_closes(monkeypatch, tmp_path):
    monkeypatch.setenv("EPD_SIM_OUT", str(tmp_path / "frames"))
    monkeypatch.setenv("EPD_SIM_LOG", str(tmp_path / "run.log"))
    with epd.Panel() as panel:
        panel.show(scene())
        panel.clear()
    assert sorted(p.name for p in (tmp_path / "frames").iterdir()) == [
        ".epd-sim-frames", "001-base.png", "002-base.png", "index.html"]
    first = Image.open(tmp_path / "frames" / "001-base.png")
    assert first.convert("RGB").tobytes() == epd.convert(scene()).convert("RGB").tobytes()
    assert "end: 2 refreshes shown" in (tmp_path / "run.log").read_text()


def test_a_panel_left_open_finishes_the_outputs_when_the_interpreter_exits(tmp_path):
    script = ("import epaper213 as epd\n"
              "from PIL import Image\n"
              "panel = epd.Panel()\n"
              "panel.show(Image.new('RGB', (250, 122), 'red'))\n")
    env = {**os.environ, "EPD_SIM_OUT": str(tmp_path / "frames"),
           "EPD_SIM_LOG": str(tmp_path / "run.log")}
    run = subprocess.run([sys.executable, "-c", script], capture_output=True, env=env)
    assert run.returncode == 0, run.stderr.decode()
    assert sorted(p.name for p in (tmp_path / "frames").iterdir()) == [
        ".epd-sim-frames", "001-base.png", "index.html"]
    assert "end: 1 refresh shown" in (tmp_path / "run.log").read_text()


def test_with_a_state_file_the_emulated_panel_remembers_between_panels(monkeypatch, tmp_path):
    monkeypatch.setenv("EPD_SIM_STATE", str(tmp_path / "panel.state"))
    with epd.Panel() as panel:
        panel.show(scene())
    with epd.Panel() as panel:
        assert panel.frame().tobytes() == epd.convert(scene()).tobytes()
        panel.show(Image.new("L", (16, 16)), window=(0, 2))
        assert panel.reports == ""


def test_a_failed_set_up_is_an_os_error(monkeypatch):
    monkeypatch.setenv("EPD_SIM_FAULT", "setup")
    with pytest.raises(OSError, match="the emulated board's set-up failed"):
        epd.Panel()
    monkeypatch.delenv("EPD_SIM_FAULT")
    with epd.Panel():  # and the failed one let the board go
        pass


@pytest.mark.parametrize("chip, words", [
    ("/nonexistent/gpiochip0", "epd-linux: cannot open /nonexistent/gpiochip0: "),
    ("no-such-label", "epd-linux: no GPIO chip named or labelled no-such-label among "),
])
def test_a_real_board_that_cannot_be_had_is_an_os_error_in_its_own_words(monkeypatch, chip, words):
    monkeypatch.setenv("EPD_GPIOCHIP", chip)
    with pytest.raises(OSError) as raised:
        epd.Panel(board="linux")
    assert str(raised.value).startswith(words)


def test_errors_before_anything_reaches_the_panel():
    with epd.Panel() as panel:
        for call, error, message in [
            (lambda: panel.show(Image.new("RGB", (10, 10))), ValueError, "fit=True"),
            (lambda: panel.show(scene(), refresh="slow"), ValueError, 'refresh takes "full" or "fast"'),
            (lambda: panel.show(scene(), window=(0, 0), fit=True), ValueError, "fit=True does not apply to window"),
            (lambda: panel.show(scene(), window=(0, 0), refresh="fast"), ValueError, 'refresh="fast" does not'),
            (lambda: panel.show(scene(), fit=True, fill=True), ValueError, "fit=True and fill=True exclude"),
            (lambda: panel.show(scene(), gravity="north"), ValueError, "gravity goes with fit=True or fill=True"),
            (lambda: panel.show(Image.new("L", (8, 8)), window=(0, 3)), ValueError, "byte boundaries"),
            (lambda: panel.show(scene(), timeout=0), ValueError, "timeout takes a number of seconds"),
        ]:
            with pytest.raises(error, match=message):
                call()
        assert panel.frame().tobytes() == bytes(250 * 122)
        assert panel.reports == ""
