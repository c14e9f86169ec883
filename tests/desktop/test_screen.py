"""The window on screens of every size and density: placed on the screen, and where the
design does not fit, shrunk just enough that every control lies inside the screen, frame
and all; fitted again when the screen changes; and at every density and scale factor, the
accessibility tree tells the screen's own coordinates, so a click at a control's reported
place lands on that control."""

import subprocess

import desk
from desk import check, check_equal


def window_box(program):
    found = program.desktop.xdotool("getwindowgeometry", "--shell", program.window_id)
    values = dict(line.split("=", 1) for line in found.splitlines() if "=" in line)
    return tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))


def client_box(program):
    """The window's client area on the screen, as the X server has it."""
    found = subprocess.run(["xwininfo", "-id", program.window_id], env=program.desktop.env,
                           capture_output=True, text=True, timeout=10).stdout
    values = dict(line.strip().split(":", 1) for line in found.splitlines() if ":" in line)
    return tuple(int(values[k]) for k in ("Absolute upper-left X", "Absolute upper-left Y",
                                          "Width", "Height"))


def framed_box(program):
    """The window with the frame a window manager put round it (left, right, top, bottom
    from _NET_FRAME_EXTENTS), or the client area where there is none."""
    x, y, w, h = client_box(program)
    found = subprocess.run(["xprop", "-id", program.window_id, "_NET_FRAME_EXTENTS"],
                           env=program.desktop.env, capture_output=True, text=True,
                           timeout=10).stdout
    if "=" not in found:
        return (x, y, w, h)
    left, right, top, bottom = (int(v) for v in found.split("=", 1)[1].split(","))
    return (x - left, y - top, w + left + right, h + top + bottom)


def inside(box, area):
    x, y, w, h = box
    ax, ay, aw, ah = area
    return w > 0 and h > 0 and x >= ax and y >= ay and x + w <= ax + aw and y + h <= ay + ah


def showing_controls(program):
    showing = program.Atspi.StateType.SHOWING
    for node in program.walk():
        if node is not program.frame and program.has_state(node, showing):
            yield node


def near(box, other, pixels=2):
    return all(abs(a - b) <= pixels for a, b in zip(box, other))


def check_controls_inside(program, area):
    problems = desk.Problems()
    for node in showing_controls(program):
        what = f"{node.get_role_name()} {node.get_name()!r}"
        box = program.extents(node)
        problems.row(what, lambda: check(inside(box, area),
                                         f"{what} at {box} is outside {area}"))
    problems.raise_any()


def check_fits(run, program, screen, readable_pixels):
    run.save(program.screenshot(), "screen")
    window = window_box(program)
    area = (0, 0, screen.width, screen.height)
    check(inside(window, area), f"the window {window} lies outside the screen {area}")
    # The tree tells the screen's pixels, whatever the density: the frame is the window.
    frame = program.extents(program.frame)
    check(near(frame, client_box(program)),
          f"the tree puts the window at {frame}, the screen at {client_box(program)}")
    check_controls_inside(program, frame)
    # Shrunk just enough: the window fills the screen's width or height but for the frame
    # a window manager would add, and the text of the rack is still large enough to read.
    fill = max(window[2] / screen.width, window[3] / screen.height)
    check(fill >= 0.9, f"the window {window} is smaller than it needs to be on {screen}")
    rack = program.extents(program.control("Rack", "text"))
    check(rack[3] >= readable_pixels, f"the rack box is only {rack[3]} px high ({rack})")


def check_reported_places_take_clicks(program):
    """A click at the middle of a control's reported place reaches that control."""
    problems = desk.Problems()
    for name in ("Search keys", "Rack", "Search key help"):
        def focused(name=name):
            program.click(program.control(name, "text"))
            desk.wait_until(lambda: program.focused_name() == name, 2, 0.05,
                            f"the focus on {name!r} (it is on {program.focused_name()!r})")
        problems.row(f"a click on {name!r}", focused)
    three = program.control("3 players", "radio button")

    def checked():
        program.click(three)
        desk.wait_until(lambda: program.has_state(three, program.Atspi.StateType.CHECKED), 2,
                        0.05, "3 players checked")
    problems.row("a click on '3 players'", checked)
    problems.raise_any()


@desk.on_screen(1920, 1080, 192)
def case_full_hd_at_twice_the_density(run):
    program = run.program().start()
    check_fits(run, program, run.desktop.screen, 40)
    check_reported_places_take_clicks(program)


@desk.on_screen(1280, 1024, 144)
def case_sxga_at_one_and_a_half_times_the_density(run):
    program = run.program().start()
    check_fits(run, program, run.desktop.screen, 30)
    check_reported_places_take_clicks(program)


@desk.on_screen(1600, 900, 96)
def case_a_scale_factor_of_one_and_a_half(run):
    program = run.program(extra_env={"QT_SCALE_FACTOR": "1.5"}).start()
    check_fits(run, program, run.desktop.screen, 35)
    check_reported_places_take_clicks(program)


@desk.on_screen(1024, 600, 96, window_manager=True)
def case_a_framed_window_fits_a_small_screen(run):
    program = run.program().start()
    area = (0, 0, 1024, 600)
    # The real frame is known once the window is up: the window is fitted to it.
    desk.wait_until(lambda: inside(framed_box(program), area), 5, 0.1,
                    f"the framed window {framed_box(program)} inside the screen {area}")
    run.save(program.screenshot(), "screen")
    framed, client = framed_box(program), client_box(program)
    check(framed[3] > client[3] + 30, f"no title bar round the window: {framed} {client}")
    check_controls_inside(program, client)
    link = program.extents(program.control("Lexitile Search - open the user guide", "link"))
    check(link[1] + link[3] <= client[1] + client[3] <= 600,
          f"the link line {link} is cut off below the window {client}")
    # Just enough: the frame touches the top and bottom of the screen's free area.
    check(framed[3] >= 595, f"the window {framed} is smaller than it needs to be")


@desk.on_screen(1280, 1024, 96, resizable=True)
def case_the_window_is_fitted_again_when_the_screen_changes(run):
    program = run.program().start()
    check_equal(window_box(program)[2:], (918, 605), "the design's size on 1280x1024")
    problems = desk.Problems()
    for width, height in ((800, 600), (1024, 768), (1280, 1024)):
        def fitted(width=width, height=height):
            run.desktop.resize_screen(width, height)
            area = (0, 0, width, height)
            desk.wait_until(lambda: inside(window_box(program), area), 5, 0.1,
                            f"the window {window_box(program)} inside {area}")
            program.settle(0.5)
            run.save(program.screenshot(), f"{width}x{height}")
            check_controls_inside(program, area)
            window = window_box(program)
            # Shrunk just enough, and back to the design's size where it fits again.
            if width < 918 + 16:
                check(window[2] >= 0.9 * width, f"the window {window} shrank too far")
            else:
                check_equal(window[2:], (918, 605), f"the window's size on {width}x{height}")
        problems.row(f"the screen set to {width}x{height}", fitted)
    problems.raise_any()


@desk.on_screen(1280, 1024, 96, beside=(800, 600))
def case_the_window_is_fitted_to_the_screen_it_moves_to(run):
    program = run.program().start()
    check(inside(window_box(program), (0, 0, 1280, 1024)),
          f"the window {window_box(program)} is not on the screen it opened on")
    problems = desk.Problems()
    for area, to in (((1280, 0, 800, 600), (1300, 50)), ((0, 0, 1280, 1024), (100, 100))):
        def fitted(area=area, to=to):
            program.desktop.xdotool("windowmove", program.window_id, str(to[0]), str(to[1]))
            desk.wait_until(lambda: inside(window_box(program), area), 5, 0.1,
                            f"the window {window_box(program)} inside {area}")
            program.settle(0.5)
            run.save(program.screenshot(), f"on-{area[2]}x{area[3]}")
            check_controls_inside(program, area)
            window = window_box(program)
            if area[2] < 918 + 16:
                check(window[2] >= 0.9 * area[2], f"the window {window} shrank too far")
            else:
                check_equal(window[2:], (918, 605), f"the window's size back on {area}")
        problems.row(f"the window moved to the screen at {area}", fitted)
    problems.raise_any()


@desk.on_screen(1280, 1024, 96, settings_daemon=True)
def case_the_window_is_fitted_again_when_the_density_changes(run):
    program = run.program().start()
    check_equal(window_box(program)[2:], (918, 605), "the design's size at 96 dpi")
    run.desktop.change_desktop_dpi(144)
    # 1148 x 756 design pixels at 144 of the design's 120 pixels per inch, shrunk to the
    # screen's width.
    desk.wait_until(lambda: window_box(program)[2] == 1280, 5, 0.1,
                    f"the window {window_box(program)} laid out for 144 dpi")
    program.settle(0.5)
    screen = desk.Screen(1280, 1024, 144)
    check_fits(run, program, screen, 30)
    check_reported_places_take_clicks(program)


@desk.on_screen(1024, 768, 120)
def case_xga_at_the_design_density(run):
    program = run.program().start()
    check_fits(run, program, run.desktop.screen, 25)


@desk.on_screen(800, 600, 96)
def case_svga(run):
    program = run.program().start()
    check_fits(run, program, run.desktop.screen, 20)
    x, y, w, h = program.extents(program.control("Search for words", "push button"))
    check(x >= 0 and x + w <= 800, f"'Search for words' is cut off ({x}, {w})")


def case_a_screen_the_design_fits_keeps_the_design_size_centred(run):
    program = run.program().start()
    # 1148 x 756 design pixels at 96 of the design's 120 pixels per inch, centred on
    # 1280 x 900.
    check_equal(window_box(program), (181, 147, 918, 605), "the window on 1280x900 at 96 dpi")


if __name__ == "__main__":
    desk.main(globals())
