"""Waiting for the panel: the GIL released, Ctrl-C and the time-out, each leaving it asleep.

At EPD_SIM_SPEED=1 the emulated panel takes its own time: 15 s for a full refresh.
"""

import os
import signal
import subprocess
import sys
import threading
import time

import pytest
from PIL import Image

import epaper213 as epd


@pytest.fixture
def real_time(monkeypatch):
    monkeypatch.setenv("EPD_SIM_SPEED", "1")


def picture():
    return Image.new("RGB", (250, 122), "black")


@pytest.fixture
def log(monkeypatch, tmp_path):
    path = tmp_path / "run.log"
    monkeypatch.setenv("EPD_SIM_LOG", str(path))
    return path


def last_command(log) -> str:
    commands = [line.split(maxsplit=1)[1] for line in log.read_text().splitlines()
                if line.split()[1:2] and len(line.split()[1]) == 2]
    return commands[-1]


def test_a_panel_busy_past_the_timeout_is_a_timeout_error(real_time, log):
    with epd.Panel() as panel:
        start = time.monotonic()
        with pytest.raises(TimeoutError, match=r"still busy after 0.2 s; check the BUSY wiring \(pin 5\)"):
            panel.show(picture(), timeout=0.2)
        assert time.monotonic() - start < 1
        assert panel.reports == ""
    assert last_command(log).startswith("10 deep sleep mode: 01")
    with epd.Panel(timeout=0.1) as panel:
        with pytest.raises(TimeoutError, match="after 0.1 s"):
            panel.clear()


def test_ctrl_c_in_a_wait_is_a_keyboard_interrupt_within_a_tenth_of_a_second(real_time, log):
    sent = []

    def interrupt():
        time.sleep(0.3)
        sent.append(time.monotonic())
        os.kill(os.getpid(), signal.SIGINT)

    with epd.Panel() as panel:
        threading.Thread(target=interrupt).start()
        with pytest.raises(KeyboardInterrupt):
            panel.show(picture())
        assert time.monotonic() - sent[0] < 0.1
        assert panel.reports == ""
    assert last_command(log).startswith("10 deep sleep mode: 01")


def test_other_threads_go_on_while_the_panel_is_busy(real_time):
    ticks = []
    done = threading.Event()

    def tick():
        while not done.is_set():
            ticks.append(time.monotonic())
            time.sleep(0.005)

    with epd.Panel() as panel:
        ticker = threading.Thread(target=tick)
        ticker.start()
        start = time.monotonic()
        with pytest.raises(TimeoutError):
            panel.show(picture(), timeout=0.3)
        done.set()
        ticker.join()
    during = [t for t in ticks if t > start + 0.05]
    assert len(during) > 20, "the ticker barely ran while the panel was busy"


def test_the_interpreters_signals_stay_its_own(tmp_path):
    """With outputs to finish, the emulator of a C program catches SIGTERM; in a script the
    signal ends the interpreter as it always does, and Ctrl-C stays a KeyboardInterrupt."""
    script = tmp_path / "script.py"
    script.write_text(
        "import os, signal, time\n"
        "import epaper213 as epd\n"
        "panel = epd.Panel()\n"
        "assert signal.getsignal(signal.SIGINT) is signal.default_int_handler\n"
        "os.kill(os.getpid(), signal.SIGTERM)\n"
        "time.sleep(5)\n")
    start = time.monotonic()
    run = subprocess.run([sys.executable, script], capture_output=True,
                         env={**os.environ, "EPD_SIM_OUT": str(tmp_path / "frames")})
    assert run.returncode == -signal.SIGTERM, run.stderr.decode()
    assert time.monotonic() - start < 4
