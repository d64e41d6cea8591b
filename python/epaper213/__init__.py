"""The 2.13-inch three-colour e-paper panel (250 x 122, white, black and red) from Python.

Pictures are Pillow images of any mode and size; the panel shows them as the converter
makes them, exactly as ``epd-image`` previews them::

    import epaper213 as epd

    with epd.Panel() as panel:
        panel.show(image, fit=True, dither="floyd")
        result = panel.update(page)          # nothing, partial windows or a full refresh
    picture = epd.convert(image, fit=True, dither="floyd")  # what the panel shows

A Panel drives the emulated board or a Raspberry Pi's panel through the Linux kernel:
``Panel(board="sim")`` or ``Panel(board="linux")``, else the EPD_BOARD variable, else the
build's choice. On the emulated board the EPD_SIM_* variables work as for C programs, and
``frame()`` and ``reports`` tell what the panel shows and what it noticed.

The keyword arguments are epd-show's and epd-image's options of the same names, with
their meanings and defaults: ``fit=True`` is ``--fit``, ``dither="floyd"`` is
``--dither floyd``, ``refresh="fast"`` is ``--fast``, ``window=(x, y)`` is
``--window X,Y``.
"""

from __future__ import annotations

import os
import re
import threading
import warnings
import weakref
from dataclasses import dataclass
from typing import Any, List, Optional, Tuple

from PIL import Image, ImageDraw, ImageOps

from . import _native

__all__ = [
    "Panel",
    "Canvas",
    "Update",
    "convert",
    "planes",
    "WIDTH",
    "HEIGHT",
    "INKS",
    "DITHERS",
    "GRAVITIES",
    "DEFAULT_TIMEOUT",
]

#: The panel seen in landscape: 250 pixels wide, 122 high.
WIDTH: int = _native.WIDTH
HEIGHT: int = _native.HEIGHT
#: The inks as sRGB, in the order of the palette of every picture this module returns:
#: white, black, red.
INKS: Tuple[Tuple[int, int, int], ...] = _native.INKS
#: The dithers and the gravities, as epd-image and epd-show name them.
DITHERS: Tuple[str, ...] = _native.DITHERS
GRAVITIES: Tuple[str, ...] = _native.GRAVITIES
#: Seconds a call may wait for the panel's busy line before it raises TimeoutError.
DEFAULT_TIMEOUT: float = _native.DEFAULT_TIMEOUT

_PALETTE = [sample for ink in INKS for sample in ink]
_REFRESHES = ("full", "fast")

# The converter and epd-show speak of their options; here they are keyword arguments of the
# same names: --fit is fit=True, --policy-full-every is policy_full_every.
_PYTHON_WORDS = (
    (" (see --help)", ""),
    ("--dither floyd", 'dither="floyd"'),
    ("--fit", "fit=True"),
    ("--fill", "fill=True"),
    ("--fast", 'refresh="fast"'),
    ("--update", "update()"),
)
_OPTION = re.compile(r"--([a-z][a-z-]*)")


def _python_words(text: str) -> str:
    for option, keyword in _PYTHON_WORDS:
        text = text.replace(option, keyword)
    return _OPTION.sub(lambda option: option.group(1).replace("-", "_"), text)


def _options(
    *,
    fit: bool = False,
    fill: bool = False,
    gravity: Optional[str] = None,
    rotate: int = 0,
    background: Optional[str] = None,
    dither: str = "none",
    refresh: str = "full",
    window: Optional[Tuple[int, int]] = None,
    timeout: Optional[float] = None,
    update: bool = False,
    **policy: Optional[object],
) -> List[str]:
    """The keyword arguments as the epd-show options they stand for; `policy` holds the
    policy_... ones."""
    if refresh not in _REFRESHES:
        raise ValueError(f'refresh takes "full" or "fast", not {refresh!r}')
    flags = [("--fit", fit), ("--fill", fill), ("--fast", refresh == "fast"), ("--update", update)]
    options = [flag for flag, given in flags if given]
    valued = [("gravity", gravity), ("background", background), ("timeout", timeout),
              *policy.items()]
    options += [f"--{name.replace('_', '-')}={value}" for name, value in valued
                if value is not None]
    options += [f"--dither={dither}", f"--rotate={rotate}"]
    if window is not None:
        x, y = window
        options.append(f"--window={int(x)},{int(y)}")
    return options


def _pixels(image: Image.Image) -> Tuple[bytes, int, int, str]:
    """The picture's pixels as the converter takes them: upright, L, RGB or RGBA."""
    if not isinstance(image, Image.Image):
        raise TypeError(f"a picture is a PIL.Image, not {type(image).__name__}")
    if image.getexif().get(0x0112, 1) != 1:  # the EXIF orientation, as epd-image applies it
        image = ImageOps.exif_transpose(image)
    if image.mode.startswith("I;16"):
        # Sixteen bits of grey: scaled to eight, where Pillow's own conversion would clip.
        image = image.convert("I").point(lambda value: value * (1 / 257)).convert("L")
    if image.mode not in ("L", "RGB", "RGBA"):
        transparent = "A" in image.mode or "a" in image.mode or "transparency" in image.info
        image = image.convert("RGBA" if transparent else "L" if image.mode == "1" else "RGB")
    return image.tobytes(), image.width, image.height, image.mode


def _call(native_call, image: Image.Image, options: List[str]) -> Any:
    pixels, width, height, mode = _pixels(image)
    try:
        return native_call(pixels, width, height, mode, options)
    except ValueError as error:
        raise ValueError(_python_words(str(error))) from None


def _warn(warning: str, stacklevel: int = 3) -> None:
    """Warns at the script's line that called the module (`stacklevel` frames up)."""
    if warning:
        warnings.warn(_python_words(warning), stacklevel=stacklevel)


def _picture(inks: bytes) -> Image.Image:
    picture = Image.frombytes("P", (WIDTH, HEIGHT), inks)
    picture.putpalette(_PALETTE)
    return picture


def _inks(image: Image.Image, **options: Any) -> bytes:
    inks, warning = _call(_native.convert, image, _options(**options))
    _warn(warning, stacklevel=4)
    return inks


def convert(
    image: Image.Image,
    *,
    fit: bool = False,
    fill: bool = False,
    gravity: Optional[str] = None,
    rotate: int = 0,
    background: Optional[str] = None,
    dither: str = "none",
) -> Image.Image:
    """What the panel shows of ``image``: a 250 x 122 "P" picture in the three inks.

    ``image`` is 250 x 122 (landscape) or 122 x 250 (portrait, turned a quarter
    clockwise); ``fit=True`` scales any other size to lie whole within the panel (on
    margins of ``background``), ``fill=True`` to cover it, cutting off what overflows, and
    ``gravity`` (one of GRAVITIES) says where it lies or what is kept. ``rotate`` turns the
    picture clockwise first; ``dither`` is one of DITHERS. The result is byte for byte what
    ``epd-image --format png`` previews of the same picture with the same options. A wrong
    size is a ValueError saying which sizes fit.
    """
    return _picture(
        _inks(image, fit=fit, fill=fill, gravity=gravity, rotate=rotate, background=background,
              dither=dither))


def planes(
    image: Image.Image,
    *,
    fit: bool = False,
    fill: bool = False,
    gravity: Optional[str] = None,
    rotate: int = 0,
    background: Optional[str] = None,
    dither: str = "none",
) -> Tuple[bytes, bytes]:
    """The black and red planes of ``image`` (4000 bytes each), as epd-image's raw output.

    Each is 250 rows of 16 bytes, a 0 bit black (or red), the six padding bits of a row 1;
    the options are convert()'s.
    """
    inks = _inks(image, fit=fit, fill=fill, gravity=gravity, rotate=rotate,
                 background=background, dither=dither)
    return _native.planes(inks)


@dataclass(frozen=True)
class Update:
    """What panel.update() did, and why; str() of it is one line for a log."""

    #: "none" (nothing changed), "partial", "full", or "deferred": a full refresh was
    #: needed sooner than the policy's interval allows, and nothing was sent.
    refresh: str
    #: Why a full refresh was made or deferred: "unknown" (what the panel shows is not
    #: known), "red" (red changed), "area" (much of the panel changed), "count" (after the
    #: policy's number of partial ones) or "age"; for a partial refresh, a full one that was
    #: due but held back by the interval; else "".
    reason: str
    #: The partial windows, (x, y, width, height) in the landscape view.
    windows: Tuple[Tuple[int, int, int, int], ...]
    changed_pixels: int
    window_bytes: int
    #: Seconds until a full refresh may come (deferred, or held back).
    wait_s: int
    #: Partial refreshes since the last full one, before this update.
    partial_count: int
    #: Seconds from the last full refresh to this update; 0: none, or unknown.
    since_full_s: int
    text: str

    def __str__(self) -> str:
        return self.text


def _close(native: _native.Panel) -> None:
    native.close()


class Panel:
    """The panel on a board, from opening to close(); a context manager.

    Each call blocks until the panel has finished, with the GIL released, and leaves the
    panel in deep sleep. Ctrl-C raises KeyboardInterrupt within a tenth of a second and a
    panel whose busy line stays high raises TimeoutError after ``timeout`` seconds, both
    after the panel was reset and put to sleep. A board that fails is an OSError in the
    board's own words. Only one Panel is open at a time; calls from several threads take
    turns.

    ``state`` names a file that keeps what the refresh policy knows of the panel from one
    Panel, and one run of a script, to the next (as ``epd-show --update --state FILE``).
    """

    def __init__(
        self,
        board: Optional[str] = None,
        *,
        timeout: float = DEFAULT_TIMEOUT,
        state: Optional[os.PathLike | str] = None,
    ) -> None:
        chosen = board or os.environ.get("EPD_BOARD") or _native.DEFAULT_BOARD
        options = _options(timeout=timeout)
        try:
            self._native = _native.Panel(chosen, options, os.fspath(state) if state else "")
        except ValueError as error:
            raise ValueError(_python_words(str(error))) from None
        self._board: str = self._native.board
        _warn(self._native.note())
        self._timeout = timeout
        self._turn = threading.RLock()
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
        with self._turn:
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
        fill: bool = False,
        gravity: Optional[str] = None,
        rotate: int = 0,
        background: Optional[str] = None,
        dither: str = "none",
        refresh: str = "full",
        window: Optional[Tuple[int, int]] = None,
        timeout: Optional[float] = None,
    ) -> None:
        """Shows ``image`` as epd-show does, then puts the panel into deep sleep.

        A whole picture (framed as convert() says) goes in with the full refresh, which
        also keeps it as the previous picture of partial refreshes; ``refresh="fast"`` uses
        the fast one. ``window=(x, y)`` refreshes a picture of any size that fits partially
        at landscape pixel (x, y) onto what the panel shows, its top and bottom on the
        panel's byte boundaries (0, 2, 10, ... 122).
        """
        options = _options(fit=fit, fill=fill, gravity=gravity, rotate=rotate,
                           background=background, dither=dither, refresh=refresh,
                           window=window, timeout=self._timeout_of(timeout))
        with self._turn:
            warning = _call(self._native.show, image, options)
            note = self._native.note()
        _warn(warning)
        _warn(note)

    def update(
        self,
        image: Image.Image,
        *,
        fit: bool = False,
        fill: bool = False,
        gravity: Optional[str] = None,
        rotate: int = 0,
        background: Optional[str] = None,
        dither: str = "none",
        policy_full_every: Optional[int] = None,
        policy_full_after: Optional[int | str] = None,
        policy_full_above: Optional[int] = None,
        policy_min_interval: Optional[int | str] = None,
        timeout: Optional[float] = None,
    ) -> Update:
        """Shows ``image`` with the least the panel needs to show it exactly, by the refresh
        policy, as ``epd-show --update`` does, and says what it did: nothing when nothing
        changed, partial refreshes of the windows that changed when only black and white
        did, else a full refresh (when what the panel shows is not known, when red changed,
        and by the policy's rules). The framing options are convert()'s; the policy's are
        epd-show's: ``policy_full_every`` partial refreshes (10), ``policy_full_after`` a
        time since the last full one (24h), ``policy_full_above`` a share of the panel in
        per cent (50), ``policy_min_interval`` the least time between full refreshes (3min);
        times are seconds, or text such as "90s", "3min", "24h", "2d"."""
        options = _options(fit=fit, fill=fill, gravity=gravity, rotate=rotate,
                           background=background, dither=dither,
                           timeout=self._timeout_of(timeout), update=True,
                           policy_full_every=policy_full_every,
                           policy_full_after=policy_full_after,
                           policy_full_above=policy_full_above,
                           policy_min_interval=policy_min_interval)
        with self._turn:
            report, warning = _call(self._native.update, image, options)
            note = self._native.note()
        _warn(warning)
        _warn(note)
        report["windows"] = tuple(report["windows"])
        return Update(**report)

    def canvas(self, **update_options: Any) -> "Canvas":
        """A white 250 x 122 RGB page to draw on with PIL.ImageDraw; update() shows it when
        the with block ends (unless it ends by an exception), with these keyword arguments
        of update()'s::

            with panel.canvas() as draw:
                draw.text((10, 10), "21:07", fill="black")
        """
        return Canvas(self, **update_options)

    def clear(self, *, timeout: Optional[float] = None) -> None:
        """White, with the full refresh, then deep sleep."""
        options = _options(timeout=self._timeout_of(timeout))
        with self._turn:
            self._native.clear(options)
            note = self._native.note()
        _warn(note)

    def sleep(self) -> None:
        """Deep sleep. Every call already leaves the panel in it, so nothing is left to do:
        here for scripts that say so."""

    def frame(self) -> Image.Image:
        """Emulated board: what the panel shows now, a 250 x 122 "P" picture in the inks."""
        with self._turn:
            frame = self._last_frame if self._native.closed else self._native.frame()
        if frame is None:
            raise RuntimeError('frame() needs the emulated board (board="sim")')
        return _picture(frame)

    @property
    def reports(self) -> str:
        """Emulated board: every protocol mistake the panel noticed so far, a line each."""
        with self._turn:
            reports = self._last_reports if self._native.closed else self._native.reports()
        if reports is None:
            raise RuntimeError('reports need the emulated board (board="sim")')
        return reports

    def _timeout_of(self, timeout: Optional[float]) -> float:
        return self._timeout if timeout is None else timeout


class Canvas:
    """A white page to draw on, shown by panel.update() when its with block ends.

    ``image`` is the page, ``result`` what the update did (an Update), once it has.
    """

    def __init__(self, panel: Panel, **update_options: Any) -> None:
        self.image = Image.new("RGB", (WIDTH, HEIGHT), "white")
        self.result: Optional[Update] = None
        self._panel = panel
        self._options = update_options

    def __enter__(self) -> ImageDraw.ImageDraw:
        return ImageDraw.Draw(self.image)

    def __exit__(self, kind: object, *rest: object) -> None:
        if kind is None:
            self.result = self._panel.update(self.image, **self._options)
