"""The window on screens of every size and density: placed on the screen, and where the
design does not fit, shrunk just enough that every control lies inside the screen."""

import desk
from desk import check, check_equal


def window_box(program):
    found = program.desktop.xdotool("getwindowgeometry", "--shell", program.window_id)
    values = dict(line.split("=", 1) for line in found.splitlines() if "=" in line)
    return tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))


def inside(box, area):
    x, y, w, h = box
    ax, ay, aw, ah = area
    return w > 0 and h > 0 and x >= ax and y >= ay and x + w <= ax + aw and y + h <= ay + ah


def showing_controls(program):
    showing = program.Atspi.StateType.SHOWING
    for node in program.walk():
        if node is not program.frame and program.has_state(node, showing):
            yield node


def check_fits(run, program, screen, readable_points):
    run.save(program.screenshot(), "screen")
    window = window_box(program)
    area = (0, 0, screen.width, screen.height)
    check(inside(window, area), f"the window {window} lies outside the screen {area}")
    # The accessibility tree speaks in Qt's device-independent pixels, which at 192 dpi are
    # two of the screen's: the window's own box there is the measure for its controls.
    frame = program.extents(program.frame)
    problems = desk.Problems()
    for node in showing_controls(program):
        what = f"{node.get_role_name()} {node.get_name()!r}"
        box = program.extents(node)
        problems.row(what, lambda: check(inside(box, frame),
                                         f"{what} at {box} is outside the window {frame}"))
    problems.raise_any()
    # Shrunk just enough: the window fills the screen's width or height but for the frame
    # a window manager would add, and the text of the rack is still large enough to read.
    fill = max(window[2] / screen.width, window[3] / screen.height)
    check(fill >= 0.9, f"the window {window} is smaller than it needs to be on {screen}")
    rack = program.extents(program.control("Rack", "text"))
    pixels = rack[3] * window[3] / frame[3]
    check(pixels >= readable_points, f"the rack box is only {pixels} px high ({rack})")


@desk.on_screen(1920, 1080, 192)
def case_full_hd_at_twice_the_density(run):
    program = run.program().start()
    check_fits(run, program, run.desktop.screen, 40)


@desk.on_screen(1280, 1024, 144)
def case_sxga_at_one_and_a_half_times_the_density(run):
    program = run.program().start()
    check_fits(run, program, run.desktop.screen, 30)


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
