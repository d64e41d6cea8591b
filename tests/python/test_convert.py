"""convert() and planes(): byte for byte what epd-image makes of the same picture."""

import io
import warnings

import pytest
from PIL import Image

import epaper213 as epd
from conftest import run_tool, scene


def with_alpha(image: Image.Image) -> Image.Image:
    rgba = image.convert("RGBA")
    rgba.putalpha(Image.linear_gradient("L").resize(image.size))
    return rgba


def palette_with_transparency() -> Image.Image:
    image = scene().quantize(colors=16)
    image.info["transparency"] = 3
    return image


PICTURES = {
    "rgb": lambda: scene(),
    "rgba": lambda: with_alpha(scene()),
    "grey": lambda: scene(mode="L"),
    "grey-alpha": lambda: with_alpha(scene()).convert("LA"),
    "one-bit": lambda: scene(mode="1"),
    "palette-transparency": palette_with_transparency,
    "portrait": lambda: scene((122, 250)),
    "large-to-fit": lambda: scene((900, 300)),
    "tall-to-fit": lambda: scene((100, 400)),
}
FITTED = {"large-to-fit", "tall-to-fit"}


FRAMINGS = [
    ("fill", dict(fill=True), ["--fill"]),
    ("fill-northwest", dict(fill=True, gravity="northwest"), ["--fill", "--gravity", "northwest"]),
    ("fit-south-on-red", dict(fit=True, gravity="south", background="red"),
     ["--fit", "--gravity", "south", "--background", "red"]),
    ("turned-and-fitted", dict(fit=True, rotate=90), ["--fit", "--rotate", "90"]),
    ("turned", dict(rotate=180), ["--rotate", "180"]),
]


def cases():
    """Every kind of picture plain and dithered; the other dithers and the framings on one."""
    for name in PICTURES:
        fit = name in FITTED
        for dither in ("none", "floyd"):
            yield pytest.param(name, dither, dict(fit=fit), ["--fit"] if fit else [],
                               id=f"{name}-{dither}")
    for dither in ("atkinson", "floyd-lab"):
        yield pytest.param("rgb", dither, {}, [], id=f"rgb-{dither}")
    for name, keywords, options in FRAMINGS:
        picture = "rgb" if keywords.get("rotate") == 180 else "large-to-fit"
        yield pytest.param(picture, "floyd", keywords, options, id=f"{picture}-{name}")


def epd_image(path, out, fmt, dither, options):
    args = [path, "--format", fmt, "--dither", dither, "-o", out, *options]
    result = run_tool("EPD_IMAGE_TOOL", args)
    assert result.returncode == 0, result.stderr.decode()


@pytest.mark.parametrize("name,dither,keywords,options", cases())
def test_the_same_as_epd_image(name, dither, keywords, options, picture_file, tmp_path):
    image = PICTURES[name]()
    path = picture_file(image)
    epd_image(path, tmp_path / "preview.png", "png", dither, options)
    epd_image(path, tmp_path / "planes.bin", "raw", dither, options)

    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        picture = epd.convert(image, dither=dither, **keywords)
        black, red = epd.planes(image, dither=dither, **keywords)

    preview = Image.open(tmp_path / "preview.png")
    assert picture.mode == "P" and picture.size == (250, 122)
    assert picture.convert("RGB").tobytes() == preview.convert("RGB").tobytes()
    assert black + red == (tmp_path / "planes.bin").read_bytes()


def test_pictures_come_back_in_the_inks_of_the_frames():
    picture = epd.convert(scene())
    assert picture.getpalette()[:9] == [255, 255, 255, 0, 0, 0, 200, 16, 46]
    assert {index for _, index in picture.getcolors()} == {0, 1, 2}
    assert epd.INKS == ((255, 255, 255), (0, 0, 0), (200, 16, 46))


def test_planes_are_the_plane_form():
    black, red = epd.planes(Image.new("RGB", (250, 122), "white"))
    assert black == red == b"\xff" * 4000
    black, red = epd.planes(Image.new("RGB", (250, 122), "black"))
    assert black == b"\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x3f" * 250
    assert red == b"\xff" * 4000


def test_sixteen_bits_of_grey_are_read_as_eight():
    grey = Image.new("I;16", (250, 122), 100 * 257)
    assert epd.convert(grey).tobytes() == epd.convert(Image.new("L", (250, 122), 100)).tobytes()


def test_an_exif_orientation_is_applied_first():
    upright = scene((122, 250))
    stored = io.BytesIO()  # as a camera stores it: turned, with the turn to undo in EXIF
    exif = Image.Exif()
    exif[0x0112] = 6  # a quarter clockwise
    upright.rotate(90, expand=True).save(stored, "PNG", exif=exif)
    assert epd.convert(Image.open(stored)).tobytes() == epd.convert(upright).tobytes()


ERRORS = [
    ("wrong size", lambda: epd.convert(Image.new("RGB", (200, 100))), ValueError,
     "picture is 200 x 100; the panel takes 250 x 122 or 122 x 250 (use fit=True to scale)"),
    ("unknown dither", lambda: epd.convert(scene(), dither="ordered"), ValueError,
     "dither takes none, floyd, atkinson or floyd-lab, not 'ordered'"),
    ("not a picture", lambda: epd.convert(b"PNG"), TypeError, "a picture is a PIL.Image, not bytes"),
    ("planes of a wrong size", lambda: epd.planes(Image.new("L", (1, 1))), ValueError, "picture is 1 x 1"),
]


@pytest.mark.parametrize("call,error,message", [e[1:] for e in ERRORS], ids=[e[0] for e in ERRORS])
def test_errors(call, error, message):
    with pytest.raises(error) as raised:
        call()
    assert message in str(raised.value)


def test_a_picture_lost_to_one_ink_warns_as_epd_image_does():
    light_blue = Image.new("RGB", (250, 122), (170, 200, 240))
    light_blue.putpixel((0, 0), (180, 210, 250))
    with pytest.warns(UserWarning, match='every pixel came out white.*; dither="floyd" keeps its tones'):
        epd.convert(light_blue)
