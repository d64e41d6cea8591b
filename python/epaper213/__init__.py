"""The 2.13-inch three-colour e-paper panel (250 x 122, white, black and red) from Python.

Pictures are Pillow images of any mode and size; the panel shows them as the converter
makes them, exactly as ``epd-image`` previews them::

    import epaper213 as epd

    with epd.Panel() as panel:
        panel.show(image, fit=True, dither="floyd")
    picture = epd.convert(image, fit=True, dither="floyd")  # what the panel shows

A Panel drives the emulated board or a Raspberry Pi's panel through the Linux kernel:
``Panel(board="sim")`` or ``Panel(board="linux")``, else the EPD_BOARD variable, else the
build's choice. On the emulated board the EPD_SIM_* variables work as for C programs, and
``frame()`` and ``reports`` tell what the panel shows and what it noticed.
"""

from __future__ import annotations

import os
import warnings
import weakref
from typing import Optional, Tuple

from PIL import Image, ImageOps

from . import _native

__all__ = [
    "Panel",
    "convert",
    "planes",
    "WIDTH",
    "HEIGHT",
    "INKS",
    "DITHERS",
    "DEFAULT_TIMEOUT",
]

#: The panel seen in landscape: 250 pixels wide, 122 high.
WIDTH: int = _native.WIDTH
HEIGHT: int = _native.HEIGHT
#: The inks as sRGB, in the order of the palette of every picture this module returns:
#: white, black, red.
INKS: Tuple[Tuple[int, int, int], ...] = _native.INKS
#: The dithers, as epd-image and epd-show name them.
DITHERS: Tuple[str, ...] = _native.DITHERS
#: Seconds a call may wait for the panel's busy line before it raises TimeoutError.
DEFAULT_TIMEOUT: float = _native.DEFAULT_TIMEOUT

_PALETTE = [sample for ink in INKS for sample in ink]
_REFRESHES = ("full", "fast")

# The converter speaks of the programs' options; here they are keyword arguments.
_PYTHON_WORDS = (("--dither floyd", 'dither="floyd"'), ("--dither", "dither"), ("--fit", "fit=True"))


def _python_words(text: str) -> str:
    for option, keyword in _PYTHON_WORDS:
        text = text.replace(option, keyword)
    return text


def _rgba(image: Image.Image) -> Tuple[bytes, int, int]:
    """The picture's pixels as the converter takes them: upright, RGBA, 8 bits a sample."""
    if not isinstance(image, Image.Image):
        raise TypeError(f"a picture is a PIL.Image, not {type(image).__name__}")
    if image.getexif().get(0x0112, 1) != 1:  # the EXIF orientation, as epd-image applies it
        image = ImageOps.exif_transpose(image)
    if image.mode.startswith("I;16"):
        # Sixteen bits of grey: scaled to eight, where Pillow's own conversion would clip.
        image = image.convert("I").point(lambda value: value * (1 / 257)).convert("L")
    if image.mode != "RGBA":
        image = image.convert("RGBA")
    return image.tobytes(), image.width, image.height


def _inks(image: Image.Image, fit: bool, dither: str) -> bytes:
    pixels, width, height = _rgba(image)
    try:
        inks, warning = _native.convert(pixels, width, height, fit, dither)
    except ValueError as error:
        raise ValueError(_python_words(str(error))) from None
    if warning:
        warnings.warn(_python_words(warning), stacklevel=3)
    return inks


def _picture(inks: bytes, width: int = WIDTH, height: int = HEIGHT) -> Image.Image:
    picture = Image.frombytes("P", (width, height), inks)
    picture.putpalette(_PALETTE)
    return picture


def convert(image: Image.Image, *, fit: bool = False, dither: str = "none") -> Image.Image:
    """What the panel shows of ``image``: a 250 x 122 "P" picture in the three inks.

    ``image`` is 250 x 122 (landscape) or 122 x 250 (portrait, turned a quarter clockwise),
    or, with ``fit=True``, any size, scaled to fit on white. ``dither`` is one of DITHERS.
    The result is byte for byte what ``epd-image --format png`` previews of the same
    picture with the same options. A wrong size is a ValueError saying which sizes fit.
    """
    return _picture(_inks(image, fit, dither))


def planes(image: Image.Image, *, fit: bool = False, dither: str = "none") -> Tuple[bytes, bytes]:
    """The black and red planes of ``image`` (4000 bytes each), as epd-image's raw output.

    Each is 250 rows of 16 bytes, a 0 bit black (or red), the six padding bits of a row 1.
    """
    return _native.planes(_inks(image, fit, dither))


def _close(native: _native.Panel) -> None:
    native.close()


class Panel:
    """The panel on a board, from opening to close(); a context manager.

    Each call blocks until the panel has finished, with the GIL released; Ctrl-C raises
    KeyboardInterrupt within a tenth of a second and leaves the panel asleep, and a panel
    whose busy line stays high raises TimeoutError after ``timeout`` seconds. A board that
    fails is an OSError in the board's own words. Only one Panel is open at a time.
    """

    def __init__(self, board: Optional[str] = None, *, timeout: float = DEFAULT_TIMEOUT) -> None:
        chosen = board or os.environ.get("EPD_BOARD") or _native.DEFAULT_BOARD
        self._native = _native.Panel(chosen, timeout)
        self._board: str = self._native.board
        self._timeout = timeout
        self._last_frame: Optional[bytes] = None
        self._last_reports: Optional[str] = None
        self._finalizer = weakref.finalize(self, _close, self._native)

    def __enter__(self) -> "Panel":
        return self

    def __exit__(self, *exception: object) -> None:
        self.close()

    def __repr__(self) -> str:
        state = "closed" if self.closed else "open"
        return f"<epaper213.Panel board={self.board!r} {state}>"

    @property
    def board(self) -> str:
        """ "sim" (the emulated board) or "linux" (a Raspberry Pi through the Linux kernel)."""
        return self._board

    @property
    def closed(self) -> bool:
        return self._native.closed

    def close(self) -> None:
        """Lets the board go: the emulator's outputs (frames, page, log, state) are put in
        place, a real panel's lines released. frame() and reports still tell the last."""
        if self._native.closed:
            return
        self._last_frame = self._native.frame()
        self._last_reports = self._native.reports()
        self._finalizer()

    def show(
        self,
        image: Image.Image,
        *,
        fit: bool = False,
        dither: str = "none",
        refresh: str = "full",
        window: Optional[Tuple[int, int]] = None,
        timeout: Optional[float] = None,
    ) -> None:
        """Shows ``image`` as epd-show does, then puts the panel into deep sleep.

        A whole picture (see convert()) goes in with the full refresh, which also keeps it
        as the previous picture of partial refreshes; ``refresh="fast"`` uses the fast
        one. ``window=(x, y)`` refreshes a picture of any size partially at landscape
        pixel (x, y) onto what the panel shows, as ``epd-show --window X,Y``.
        """
        if refresh not in _REFRESHES:
            raise ValueError(f'refresh takes "full" or "fast", not {refresh!r}')
        if window is not None:
            self._show_window(image, window, fit, dither, refresh, timeout)
            return
        inks = _inks(image, fit, dither)
        self._native.show(inks, refresh == "fast", self._timeout_of(timeout))

    def _show_window(self, image, window, fit, dither, refresh, timeout) -> None:
        if fit:
            raise ValueError("fit does not apply to window: a window is taken at its size")
        if refresh != "full":
            raise ValueError("refresh does not apply to window: a window has its partial refresh")
        x, y = window
        pixels, width, height = _rgba(image)
        inks, warning = _native.convert_window(pixels, width, height, dither)
        if warning:
            warnings.warn(_python_words(warning), stacklevel=4)
        self._native.show_window(inks, width, height, x, y, self._timeout_of(timeout))

    def clear(self, *, timeout: Optional[float] = None) -> None:
        """White, with the full refresh, then deep sleep."""
        self._native.clear(self._timeout_of(timeout))

    def sleep(self, *, timeout: Optional[float] = None) -> None:
        """Deep sleep, unless the panel sleeps already (every picture ends in it)."""
        self._native.sleep(self._timeout_of(timeout))

    def frame(self) -> Image.Image:
        """Emulated board: what the panel shows now, a 250 x 122 "P" picture in the inks."""
        frame = self._native.frame() if not self._native.closed else self._last_frame
        if frame is None:
            raise RuntimeError("frame() needs the emulated board (board=\"sim\")")
        return _picture(frame)

    @property
    def reports(self) -> str:
        """Emulated board: every protocol mistake the panel noticed so far, a line each."""
        reports = self._native.reports() if not self._native.closed else self._last_reports
        if reports is None:
            raise RuntimeError("reports need the emulated board (board=\"sim\")")
        return reports

    def _timeout_of(self, timeout: Optional[float]) -> float:
        return self._timeout if timeout is None else timeout
