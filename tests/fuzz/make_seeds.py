#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets (tests/fuzz/*/seeds/).

    EPD_SIM_TRACE=/tmp/demo.trace build/demo/demo/epd-demo
    python3 tests/fuzz/make_seeds.py /tmp/demo.trace

The panel and trace seeds are pieces of the demo's own traffic; the drawing and converter
seeds are made here. Each input is laid out as its target reads it (see the comment at the
top of each target); run this again after changing how a target reads its input.
"""
import argparse
import struct
import zlib
from pathlib import Path

HERE = Path(__file__).resolve().parent

# The panel's facts, as panel/facts.h gives them.
WIDTH, HEIGHT = 122, 250
PIN_CS, PIN_RST, PIN_DC, PIN_BUSY = 10, 0, 6, 5


def write_seeds(target, seeds):
    folder = HERE / target / "seeds"
    folder.mkdir(parents=True, exist_ok=True)
    for old in folder.iterdir():
        old.unlink()
    for name, data in seeds.items():
        (folder / name).write_bytes(data)


# ---- The drawing library ----------------------------------------------------------------

class Calls:
    """Drawing calls as the drawing target reads them."""

    def __init__(self):
        self.out = bytearray()

    def u8(self, v):
        self.out += struct.pack(">B", v & 0xFF)

    def u16(self, v):
        self.out += struct.pack(">H", v & 0xFFFF)

    def i32(self, v):
        self.out += struct.pack(">i", v)

    def pos(self, v):
        self.u8(0 if v <= 511 else 0xF0)
        self.u16(v)

    def colour(self, c):  # "black", "red", "white" or a raw value
        names = {"black": 0, "red": 1, "white": 2}
        if c in names:
            self.u8(names[c])
        else:
            self.u8(3)
            self.u16(c)

    def call(self, index):
        self.u8(index)

    def init(self, buffer, width, height, rotate, colour="white"):
        self.call(0)
        self.u8(buffer)
        for v in (width, height):
            self.u8(0 if v <= 511 else 0xC0 if v <= 0x7FFF else 0xF0)
            self.u16(v)
        self.rotation(rotate)
        self.colour(colour)

    def select(self, buffer):
        self.call(1)
        self.u8(buffer)

    def rotation(self, r):  # a quarter turn, or any other value
        if r in (0, 90, 180, 270):
            self.u8([0, 90, 180, 270].index(r))
        else:
            self.u8(0xF0)
            self.u16(r)

    def rotate(self, r):
        self.call(2)
        self.rotation(r)

    def mirror(self, m):
        self.call(3)
        self.u8(m)

    def pixel(self, x, y, c):
        self.call(4)
        self.pos(x)
        self.pos(y)
        self.colour(c)

    def clear(self, v):
        self.call(5)
        self.u16(v)

    def windows(self, x0, y0, x1, y1, c):
        self.call(6)
        for v in (x0, y0, x1, y1):
            self.pos(v)
        self.colour(c)

    def bitmap(self, seed, null=False):
        self.call(7)
        self.u8(seed)
        self.u8(0 if null else 1)

    def point(self, x, y, c, size, style):
        self.call(8)
        self.pos(x)
        self.pos(y)
        self.colour(c)
        self.u8(size)
        self.u8(style)

    def line(self, x0, y0, x1, y1, c, width, style):
        self.call(9)
        for v in (x0, y0, x1, y1):
            self.pos(v)
        self.colour(c)
        self.u8(width)
        self.u8(style)

    def rectangle(self, x0, y0, x1, y1, c, fill, width):
        self.call(10)
        for v in (x0, y0, x1, y1):
            self.pos(v)
        self.colour(c)
        self.u8(fill)
        self.u8(width)

    def circle(self, x, y, r, c, fill, width):
        self.call(11)
        self.pos(x)
        self.pos(y)
        self.pos(r)
        self.colour(c)
        self.u8(fill)
        self.u8(width)

    def char(self, x, y, code, font, background, foreground):
        self.call(12)
        self.pos(x)
        self.pos(y)
        self.u8(code)
        self.u8(font)
        self.colour(background)
        self.colour(foreground)

    def text(self, x, y, text, font, background, foreground):
        self.call(13)
        self.pos(x)
        self.pos(y)
        self.u8(font)
        self.colour(background)
        self.colour(foreground)
        self.out += text + b"\0"

    def number(self, x, y, n, font, background, foreground):
        self.call(14)
        self.pos(x)
        self.pos(y)
        self.i32(n)
        self.u8(font)
        self.colour(background)
        self.colour(foreground)

    def time(self, x, y, hms, font, background, foreground, null=False):
        self.call(15)
        self.pos(x)
        self.pos(y)
        self.u16(2024)
        self.u8(1)
        self.u8(1)
        for v in hms:
            self.u8(v)
        self.u8(0 if null else 1)
        self.u8(font)
        self.colour(background)
        self.colour(foreground)

    def paint(self, mode):  # 0 each ink its own plane, 1 over, or any other value
        self.call(16)
        if mode in (0, 1, 2):
            self.u8(mode)
        else:
            self.u8(0xF0)
            self.i32(mode)


BW, RW, OWN, NULL = 0, 1, 2, 3
FONT8, FONT12, FONT16, FONT20, FONT24, NO_FONT = range(6)


def demo_page():
    c = Calls()
    c.init(BW, WIDTH, HEIGHT, 270)
    c.init(RW, WIDTH, HEIGHT, 270)
    c.clear(0xFF)
    for size in range(1, 5):
        c.point(5, 10 * size, "black", size, 1)
        c.point(20, 10 * size, "red", size, 0)
    c.line(20, 70, 70, 120, "black", 1, 0)
    c.line(70, 70, 20, 120, "red", 1, 1)
    c.rectangle(20, 70, 70, 120, "black", 0, 1)
    c.rectangle(85, 70, 130, 120, "black", 1, 1)
    c.circle(45, 95, 20, "black", 0, 1)
    c.circle(105, 95, 20, "red", 1, 1)
    c.text(20, 50, b"abcdefg", FONT12, 255, "black")
    c.text(100, 50, b"ABCabc012345", FONT16, 255, "black")
    c.text(40, 70, b'2.13" E-Paper', FONT20, 255, "red")
    c.text(60, 95, b"PLUMWAVES", FONT24, 255, "red")
    c.text(0, 0, b"Font8 on white", FONT8, "white", "black")
    return bytes(c.out)


def turned(rotate, mirror):
    c = Calls()
    c.init(BW, WIDTH, HEIGHT, rotate)
    c.mirror(mirror)
    c.clear(0xFF)
    for x, y in ((0, 0), (249, 121), (121, 249), (10, 20), (250, 0), (0, 122)):
        c.pixel(x, y, "black")
        c.pixel(x, y, "red")
    c.rotate((rotate + 90) % 360)
    c.windows(0, 0, 3, 2, "black")
    c.text(0, 0, b"Turn", FONT8, "white", "black")
    return bytes(c.out)


def text_edges():
    c = Calls()
    c.init(BW, WIDTH, HEIGHT, 270)
    for font in (FONT8, FONT12, FONT16, FONT20, FONT24, NO_FONT):
        for code in (0, 31, 32, 126, 127, 255):
            c.char(245, 110, code, font, "white", "black")
        c.text(0, 60, b"x" * 40, font, 255, "black")
        c.number(250, 0, -2147483648, font, "black", "white")
        c.number(0, 0, 2147483647, font, 255, "red")
        c.time(200, 100, (99, 255, 100), font, "white", "black")
    c.time(0, 0, (9, 5, 30), FONT20, 255, "black", null=True)
    return bytes(c.out)


def copies_and_wraps():
    c = Calls()
    c.init(OWN, WIDTH, HEIGHT, 90)
    c.bitmap(0x5A)
    c.select(BW)
    c.bitmap(0x33)
    c.select(NULL)
    c.bitmap(0x00)
    c.init(RW, 32000, 1, 0)
    c.pixel(31999, 0, "red")
    c.windows(65530, 65530, 65535, 65535, "black")
    c.line(0, 0, 65535, 65535, "black", 1, 0)
    c.init(BW, 129, 31, 180)
    c.circle(5, 25, 18, "black", 0, 1)
    c.circle(129, 31, 5, "red", 1, 2)
    c.point(0, 5, "black", 0, 1)
    c.init(BW, 128, 31, 45)
    c.pixel(1, 1, "black")
    return bytes(c.out)


def painted_over():
    """Black over red and red over black, in both paint modes, on a turned canvas."""
    c = Calls()
    c.init(BW, WIDTH, HEIGHT, 90)
    c.clear(0xFF)
    for mode in (0, 1, 7):
        c.paint(mode)
        c.windows(0, 0, 120, 40, "red")
        c.rectangle(10, 10, 60, 30, "black", 1, 2)
        c.text(70, 10, b"over", FONT16, 255, "black")
        c.circle(100, 80, 25, "red", 1, 1)
        c.char(90, 70, ord("R"), FONT24, "black", "red")
    return bytes(c.out)


def drawing_seeds():
    seeds = {"demo-page": demo_page(), "text-edges": text_edges(), "copies-and-wraps": copies_and_wraps(),
             "painted-over": painted_over()}
    for i, rotate in enumerate((0, 90, 180, 270)):
        seeds["turned-%d" % rotate] = turned(rotate, i)
    return seeds


# ---- The panel and the trace ------------------------------------------------------------

def trace_lines(path):
    with open(path) as f:
        return f.read().split("\n")


def pieces(lines):
    """Pieces of the demo's traffic, each ending where a busy wait is over: the start up to
    the first refresh, the last window and the refresh of one clock value, and the deep
    sleep after the drawing page."""
    def command_at(k, code):
        return lines[k].endswith("spi 0 %02X -> 00" % code) and lines[k - 1].endswith("write 6 0")

    def wait_over(i):
        while not lines[i].endswith("read 5 -> 0"):
            i += 1
        return i + 1

    first_refresh = next(k for k in range(len(lines)) if command_at(k, 0x20))
    clock_pause = [k for k, l in enumerate(lines) if l.endswith("delay 100")][1]
    refresh = max(k for k in range(clock_pause) if command_at(k, 0x22))
    window = max(k for k in range(refresh) if command_at(k, 0x44))
    sleep = next(k for k in range(len(lines)) if command_at(k, 0x10))
    return {
        "start": lines[1:wait_over(first_refresh)],
        "clock-window": lines[window - 4:wait_over(refresh)],
        "deep-sleep": lines[sleep - 20:sleep + 12],
    }


def panel_ops(lines):
    """Trace lines as the panel target's calls; the framed bytes of the driver shortened."""
    lines_index = {PIN_CS: 0, PIN_DC: 1, PIN_RST: 2, PIN_BUSY: 3}
    out = bytearray([0])  # options: the red memory copied
    words = [l.split() for l in lines if l and not l.startswith("#")]
    i = 0
    while i < len(words):
        w = words[i]
        framed = [x[1:4] for x in words[i:i + 5]]
        if (len(framed) == 5 and framed[0] == ["write", "10", "1"] and framed[1] == ["write", "10", "0"]
                and framed[2][:2] == ["write", "6"] and framed[3][0] == "spi"
                and framed[4] == ["write", "10", "1"]):
            out += bytes([2 + int(framed[2][2]), int(words[i + 3][3], 16)])
            i += 5
            continue
        call = w[1]
        if call == "write":
            out += bytes([0, lines_index[int(w[2])], int(w[3])])
        elif call == "spi":
            out += bytes([1, int(w[2]), int(w[3], 16)])
        elif call == "read":
            out += bytes([5, lines_index[int(w[2])]])
        elif call == "delay":
            out += bytes([7]) + struct.pack(">H", min(int(w[2]), 0xFFFF))
        elif call == "spiSetup":
            out += bytes([9, int(w[2])]) + struct.pack(">i", int(w[3]))
        i += 1
    return bytes(out)


def framed(dc, byte):
    return bytes([2 + dc, byte])


def panel_faults():
    """Bytes the panel must report: unselected, in reset, unknown, too many and too few,
    stray data, outside the memory, asleep, and a wait on a sleeping panel."""
    out = bytearray([1])  # the red memory kept
    out += bytes([1, 0, 0x12])                                   # chip select never lowered
    out += bytes([0, 2, 0]) + framed(0, 0x12)                     # in reset
    out += bytes([0, 2, 1, 6])                                    # out of reset, busy wait
    out += framed(0, 0x99) + framed(1, 0x01)                      # unknown command and its data
    out += framed(0, 0x11) + framed(1, 0x03) + framed(1, 0x03)    # one data byte too many
    out += framed(0, 0x4F) + framed(1, 0x05) + framed(0, 0x4E)    # one too few
    out += framed(1, 0x00)                                        # stray data after 0x4E's
    out += framed(0, 0x4E) + framed(1, 0x20) + framed(0, 0x24)    # X counter past the memory
    out += bytes([4, 0x00, 0x20, 0xFF])                           # 32 bytes outside it
    out += framed(0, 0x22) + framed(1, 0xFF) + framed(0, 0x20)    # a refresh, then busy
    out += framed(0, 0x24) + bytes([6])
    out += framed(0, 0x10) + framed(1, 0x01)                      # deep sleep
    out += framed(0, 0x24) + bytes([6, 6])                        # asleep; a hang
    return bytes(out)


def partial_windows():
    """A base map, then partial windows through the whole memory and off its end."""
    out = bytearray([1])
    out += bytes([0, 2, 0, 8, 0x00, 0x0A, 0, 2, 1, 6])
    out += framed(0, 0x12) + bytes([6])
    out += framed(0, 0x24) + bytes([4, 0x0F, 0xA0, 0xFF])        # 4000 white bytes
    out += framed(0, 0x26) + bytes([4, 0x0F, 0xA0, 0x00])
    out += framed(0, 0x22) + framed(1, 0xF4) + framed(0, 0x20) + bytes([6])
    for entry in (0x03, 0x00, 0x07, 0x04):
        out += framed(0, 0x11) + framed(1, entry)
        out += framed(0, 0x44) + framed(1, 0x02) + framed(1, 0x05)
        out += framed(0, 0x45) + framed(1, 0x10) + framed(1, 0x00) + framed(1, 0x2F) + framed(1, 0x00)
        out += framed(0, 0x4E) + framed(1, 0x02) + framed(0, 0x4F) + framed(1, 0x10) + framed(1, 0x00)
        out += framed(0, 0x24) + bytes([4, 0x00, 0x80, 0x55])
        out += framed(0, 0x22) + framed(1, 0xFF) + framed(0, 0x20) + bytes([6])
    return bytes(out)


def trace_seeds(pieces_of_demo):
    header = "# epd-sim trace 1\n"
    seeds = {name: (header + "\n".join(lines) + "\n").encode() for name, lines in pieces_of_demo.items()}
    seeds["odd-lines"] = (header + "\r\n".join([
        "# a comment", "", "   ", "0 setup -> 0", "100 spiSetup 0 8000000 -> 0",
        "200 spi 0 112 -> 00", "300 spi 0 -1 -> 00", "400 write 10", "500 frobnicate 1 2",
        "600 delay 4294967295", "18446744073709551615 read 5 -> 1", "700 pinMode 99 1",
        "800 pullUpDnControl -5 2", "900 spiSetup 1 0 -> -1", "1000 write 0 0", "999 write 0 1",
    ]) + "\r\n").encode()
    seeds["no-header"] = b"0 setup -> 0\n100 write 10 0\n"
    return seeds


def panel_seeds(pieces_of_demo):
    seeds = {name: panel_ops(lines) for name, lines in pieces_of_demo.items()}
    seeds["faults"] = panel_faults()
    seeds["partial-windows"] = partial_windows()
    return seeds


# ---- The converter ----------------------------------------------------------------------

def chunk(kind, data, bad_crc=False):
    crc = zlib.crc32(kind + data) ^ (1 if bad_crc else 0)
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", crc)


def png(width, height, depth, colour_type, rows, extra=b"", interlaced=False, end=None):
    """`rows` are lists of samples; each row is packed at the bit depth."""
    def pack(samples):
        if depth == 16:
            return b"".join(struct.pack(">H", s) for s in samples)
        if depth == 8:
            return bytes(samples)
        bits = "".join(format(s, "0%db" % depth) for s in samples)
        bits += "0" * (-len(bits) % 8)
        return bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour_type]
    raw = b""
    if interlaced:
        passes = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
        for x0, y0, dx, dy in passes:
            for y in range(y0, height, dy):
                pixels = [rows[y][x * channels:(x + 1) * channels] for x in range(x0, width, dx)]
                if pixels:
                    raw += b"\0" + pack([s for p in pixels for s in p])
    else:
        for r in rows:
            raw += b"\0" + pack(r)
    header = struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, 1 if interlaced else 0)
    body = chunk(b"IHDR", header) + extra + chunk(b"IDAT", zlib.compress(raw, 9))
    return b"\x89PNG\r\n\x1a\n" + body + (end if end is not None else chunk(b"IEND", b""))


def marked_rows(width, height, channels, paper, ink, red):
    """Paper, with an ink stroke across the middle row and a red pixel near a corner."""
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            row += ink if y == height // 2 else red if (x, y) == (3, 2) else paper
        rows.append(row)
    return rows


# A camera's JPEG of 16 x 8 pixels, a black top row and a red pixel, tagged with EXIF
# orientation 6: its bytes as a JPEG library wrote them (no JPEG writer is needed here).
SMALL_JPEG = bytes.fromhex(
    "ffd8ffe000104a46494600010100000100010000ffe100224578696600004d4d002a00000008000101120003"
    "000000010006000000000000ffdb0043000302020302020303030304030304050805050404050a070706080c"
    "0a0c0c0b0a0b0b0d0e12100d0e110e0b0b1016101113141515150c0f171816141812141514ffdb0043010304"
    "0405040509050509140d0b0d1414141414141414141414141414141414141414141414141414141414141414"
    "141414141414141414141414141414141414ffc00011080008001003012200021101031101ffc4001f000001"
    "0501010101010100000000000000000102030405060708090a0bffc400b51000020103030204030505040400"
    "00017d01020300041105122131410613516107227114328191a1082342b1c11552d1f02433627282090a1617"
    "18191a25262728292a3435363738393a434445464748494a535455565758595a636465666768696a73747576"
    "7778797a838485868788898a92939495969798999aa2a3a4a5a6a7a8a9aab2b3b4b5b6b7b8b9bac2c3c4c5c6"
    "c7c8c9cad2d3d4d5d6d7d8d9dae1e2e3e4e5e6e7e8e9eaf1f2f3f4f5f6f7f8f9faffc4001f01000301010101"
    "01010101010000000000000102030405060708090a0bffc400b5110002010204040304070504040001027700"
    "0102031104052131061241510761711322328108144291a1b1c109233352f0156272d10a162434e125f11718"
    "191a262728292a35363738393a434445464748494a535455565758595a636465666768696a73747576777879"
    "7a82838485868788898a92939495969798999aa2a3a4a5a6a7a8a9aab2b3b4b5b6b7b8b9bac2c3c4c5c6c7c8"
    "c9cad2d3d4d5d6d7d8d9dae2e3e4e5e6e7e8e9eaf2f3f4f5f6f7f8f9faffda000c03010002110311003f00fb"
    "d93f657f828d7f35b9f823e0548a389245ba6f0c69de5c8cc5c14501376e5daa4e540c48b82c7705b1ff000c"
    "9df043fe88dfc3ff00fc25ec7ff8d5145036ee7fffd9")


def pnm(kind, width, height, max_value, samples):
    header = b"%s\n# a comment\n%d %d\n" % (kind, width, height)
    if max_value:
        header += b"%d\n" % max_value
    return header + bytes(samples)


def options(fmt=0, dither=0, fit=False, glyph=None):
    flags = fmt | dither << 2 | (0x10 if fit else 0) | (0x20 if glyph else 0)
    rows, columns = glyph if glyph else (1, 8)
    return bytes([flags, rows - 1, columns // 8 - 1])


def converter_seeds():
    w, h = HEIGHT, WIDTH  # the landscape view
    rgb = marked_rows(w, h, 3, [255, 255, 255], [0, 0, 0], [200, 16, 46])
    grey = marked_rows(h, w, 1, [1], [0], [0])
    palette = marked_rows(w, h, 1, [0], [1], [2])
    plte = chunk(b"PLTE", bytes([255, 255, 255, 0, 0, 0, 200, 16, 46]))
    trns = chunk(b"tRNS", bytes([255, 255, 128]))
    strip = marked_rows(64, 64, 1, [255], [0], [0])
    rgba16 = marked_rows(20, 10, 4, [65535, 65535, 65535, 65535], [0, 0, 0, 65535], [51400, 4112, 11822, 32768])
    gama = chunk(b"gAMA", struct.pack(">I", 45455))
    return {
        "landscape-rgb-raw": options(1) + png(w, h, 8, 2, rgb),
        "portrait-grey1-preview": options(2) + png(h, w, 1, 0, grey),
        "palette2-trns-floyd-source": options(0, 1) + png(w, h, 2, 3, palette, plte + trns),
        "interlaced-rgb-atkinson-raw": options(1, 2) + png(w, h, 8, 2, rgb, gama, interlaced=True),
        "glyphs-32x64-raw": options(1, glyph=(32, 64)) + png(64, 64, 8, 0, strip),
        "glyphs-32x64-preview": options(2, glyph=(32, 64)) + png(64, 64, 8, 0, strip),
        "rgba16-fit-preview": options(2, 2, fit=True) + png(20, 10, 16, 6, rgba16),
        "end-chunk-checksum": options(1) + png(w, h, 8, 3, palette, plte, end=chunk(b"IEND", b"", True)),
        "jpeg-turned-fit-floyd-preview": options(2, 1, fit=True) + SMALL_JPEG,
        "pnm-rgb-fit-raw": options(1, fit=True) + pnm(b"P6", 5, 3, 255, range(45)),
        "pnm-grey16-fit-preview": options(2, fit=True) + pnm(b"P5", 4, 2, 65535, range(0, 256, 16)),
        "pnm-bits-fit-raw": options(1, fit=True) + pnm(b"P4", 10, 2, 0, [0x80, 0x00, 0x00, 0x40]),
    }


def main():
    summary, _, details = __doc__.partition("\n\n")
    parser = argparse.ArgumentParser(
        description=summary, epilog=details, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("trace", help="a trace of the whole demo on the emulated board (EPD_SIM_TRACE)")
    args = parser.parse_args()
    try:
        lines = trace_lines(args.trace)
    except OSError as e:
        parser.exit(1, "make_seeds.py: %s: %s\n" % (args.trace, e.strerror))
    if not lines or lines[0] != "# epd-sim trace 1":
        parser.exit(1, "make_seeds.py: %s: not a trace (its first line is not \"# epd-sim trace 1\")\n"
                    % args.trace)
    try:
        demo = pieces(lines)
    except (StopIteration, IndexError, ValueError):
        parser.exit(1, "make_seeds.py: %s: not a whole run of the demo\n" % args.trace)
    write_seeds("drawing", drawing_seeds())
    write_seeds("panel", panel_seeds(demo))
    write_seeds("converter", converter_seeds())
    write_seeds("trace", trace_seeds(demo))


if __name__ == "__main__":
    main()
