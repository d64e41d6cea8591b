"""python3 -m epaper213 show|update|convert ...: epd-show and epd-image in the module.

The same options, messages and exit statuses as the programs (``update`` is
``epd-show --update``); ``show`` and ``update`` drive the board that EPD_BOARD names (sim or
linux), else the build's own.
"""

from __future__ import annotations

import os
import sys
from typing import List, Optional

from . import _native

USAGE = f"""Usage: python3 -m epaper213 COMMAND [options]

Commands:
  show      put a picture on the panel, as epd-show does (show --help tells its options)
  update    show it by the refresh policy, as epd-show --update does
  convert   make the panel's planes or a preview of a picture, as epd-image does
            (convert --help)

show and update drive the board that EPD_BOARD names: sim (the emulated board) or linux
(a Raspberry Pi through the Linux kernel); without it, {_native.DEFAULT_BOARD}.
Exit status: that of the program; 1 for an unknown command; 130 after Ctrl-C.
"""

_INTERRUPTED = 130  # as a shell reports a command that Ctrl-C ended
_SHOWS = {"show": [], "update": ["--update"]}  # epd-show's arguments before the user's


def main(argv: Optional[List[str]] = None) -> int:
    args = sys.argv[1:] if argv is None else argv
    if not args or args[0] in ("-h", "--help"):
        (sys.stdout if args else sys.stderr).write(USAGE)
        return 0 if args else 1
    command, options = args[0], args[1:]
    sys.stdout.flush()
    sys.stderr.flush()
    try:
        if command in _SHOWS:
            board = os.environ.get("EPD_BOARD") or _native.DEFAULT_BOARD
            return _native.run_show(_SHOWS[command] + options, board)
        if command == "convert":
            return _native.run_image(options)
    except KeyboardInterrupt:
        return _INTERRUPTED
    except (OSError, ValueError) as error:
        print(f"epaper213: {error}", file=sys.stderr)
        return 1
    print(f"epaper213: unknown command '{command}' (show, update or convert; see --help)", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
