"""Panel.update() and canvas(): the refresh policy's decisions, and frames always exact."""

import pytest
from PIL import Image, ImageDraw

import epaper213 as epd


def page(text="21:07", red=False, box=(10, 10, 40, 20)) -> Image.Image:
    image = Image.new("RGB", (epd.WIDTH, epd.HEIGHT), "white")
    draw = ImageDraw.Draw(image)
    draw.rectangle(box, fill="black")
    draw.text((120, 60), text, fill="black")
    if red:
        draw.rectangle((200, 90, 240, 110), fill="red")
    return image


@pytest.fixture(params=["copy", "keep"])
def partial_model(request, monkeypatch):
    """Both of the controllers' ways with the red memory after a partial refresh."""
    monkeypatch.setenv("EPD_SIM_PARTIAL", request.param)


def shown_exactly(panel, image):
    assert panel.frame().tobytes() == epd.convert(image).tobytes()
    assert panel.reports == ""


def test_the_policy_sends_the_least_that_shows_each_picture(partial_model):
    with epd.Panel() as panel:
        first = panel.update(page())
        assert (first.refresh, first.reason) == ("full", "unknown")
        shown_exactly(panel, page())

        again = panel.update(page())
        assert again.refresh == "none" and str(again).startswith("nothing to refresh")

        for minute in range(8, 12):
            result = panel.update(page(f"21:{minute:02}"))
            assert result.refresh == "partial"
            assert all(y in (0, 2) or (y - 2) % 8 == 0 for _, y, _, _ in result.windows)
            shown_exactly(panel, page(f"21:{minute:02}"))

        red = panel.update(page("21:11", red=True))
        assert (red.refresh, red.reason) == ("deferred", "red")  # the last full one was just now
        assert red.wait_s > 0
        shown_exactly(panel, page("21:11"))


def test_a_full_refresh_due_by_count_is_held_back_by_the_interval():
    with epd.Panel() as panel:
        panel.update(page())
        results = [panel.update(page(f"{n:05}")) for n in range(11)]
        assert [r.refresh for r in results] == ["partial"] * 11
        assert results[-1].reason == "count" and results[-1].partial_count == 10


def test_a_picture_shown_is_what_updates_compare_with():
    with epd.Panel() as panel:
        panel.show(page())
        result = panel.update(page("21:08"))
        assert result.refresh == "partial"
        shown_exactly(panel, page("21:08"))
        panel.show(page(), refresh="fast")  # no base map: the next update starts over
        assert panel.update(page("21:09")).reason == "unknown"


def test_a_state_file_carries_what_the_policy_knows_to_the_next_panel(monkeypatch, tmp_path):
    monkeypatch.setenv("EPD_SIM_STATE", str(tmp_path / "emulated-panel"))
    state = tmp_path / "shown"
    with epd.Panel(state=state) as panel:
        panel.update(page())
    with epd.Panel(state=state) as panel:
        assert panel.update(page("21:08")).refresh == "partial"
        shown_exactly(panel, page("21:08"))
    with epd.Panel() as panel:  # without the state file, nothing is known
        assert panel.update(page("21:09")).reason == "unknown"


def test_a_damaged_state_file_is_refused_and_the_panel_gets_a_full_refresh(tmp_path):
    state = tmp_path / "shown"
    state.write_text("not a state file\n")
    with pytest.warns(UserWarning, match=f"the state {state} is refused"):
        panel = epd.Panel(state=state)
    with panel:
        assert panel.update(page()).reason == "unknown"


def test_a_state_file_that_cannot_be_kept_is_an_os_error(tmp_path):
    with pytest.raises(OSError, match="cannot keep the state in"):
        epd.Panel(state=tmp_path / "no-such-folder" / "shown")


def test_the_policys_options_are_epd_shows():
    with epd.Panel() as panel:
        panel.update(page())
        red = panel.update(page(red=True), policy_min_interval=0)
        assert (red.refresh, red.reason) == ("full", "red")
        most = panel.update(page("88:88", red=True, box=(0, 0, 240, 100)), policy_full_above=100,
                            policy_min_interval="3min")
        assert most.refresh == "partial"
        with pytest.raises(ValueError, match="policy_full_after takes a time such as 90, 90s"):
            panel.update(page(), policy_full_after="soon")


def test_a_canvas_is_shown_by_update_when_its_block_ends():
    with epd.Panel() as panel:
        canvas = panel.canvas()
        with canvas as draw:
            draw.rectangle((10, 10, 40, 20), fill="black")
            draw.text((120, 60), "21:07", fill="black")
        assert canvas.result.refresh == "full"
        assert canvas.image.tobytes() == page().tobytes()
        shown_exactly(panel, page())

        with pytest.raises(ZeroDivisionError):
            with panel.canvas() as draw:
                draw.text((0, 0), "half", fill="black")
                1 / 0
        shown_exactly(panel, page())  # a block that failed shows nothing
