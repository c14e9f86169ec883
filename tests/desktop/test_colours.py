"""The window's colours under a dark desktop theme: fixed backgrounds keep readable text,
and the grids keep their white cells and black tiles."""

import os

import desk
from desk import check, check_equal, contrast_ratio, fill_rack

DARK_SCHEME = "/usr/share/qt6ct/colors/darker.conf"
DARK_BASE = (0x3d, 0x3d, 0x3d)  # the scheme's colour for text boxes

GENERAL_HELP = (245, 252, 188)
HELP = (199, 244, 250)
PANEL = (197, 157, 67)
WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
YELLOW = (255, 255, 0)
READABLE = 4.5


def dark_program(run):
    config = os.path.join(run.desktop.root, f"{run.case_name}-config")
    os.makedirs(os.path.join(config, "qt6ct"))
    with open(os.path.join(config, "qt6ct", "qt6ct.conf"), "w") as out:
        out.write("[Appearance]\n"
                  f"color_scheme_path={DARK_SCHEME}\n"
                  "custom_palette=true\n"
                  "style=Fusion\n")
    return run.program({"QT_QPA_PLATFORMTHEME": "qt6ct", "XDG_CONFIG_HOME": config}).start()


def inset(box, by):
    x, y, w, h = box
    return (x + by, y + by, w - 2 * by, h - 2 * by)


# Inside a group box the style shades the panel by a shade or two: (195, 155, 66) for the
# panel's (197, 157, 67). Backgrounds are compared within 3 steps for that.
def text_contrast(crop):
    """The background (the commonest colour) and the contrast of the text drawn on it (the
    pixel that stands out most)."""
    background = crop.most_common()
    best = max(crop.histogram(), key=lambda colour: contrast_ratio(colour, background))
    return background, best, contrast_ratio(best, background)


def case_dark_theme_keeps_colours_readable(run):
    program = dark_program(run)
    fill_rack(program, "AB")
    pool = program.control("Tile pool", "table")
    taken = pool.get_child_at_index(0)
    program.click(taken)
    desk.wait_until(lambda: program.name_of(taken).endswith(", taken"), 2, 0.05, "a taken pool cell")
    program.click(program.control("Search keys", "text"))
    program.settle(0.3)
    shot = program.screenshot()
    run.save(shot, "dark")

    # The theme is on: a text box without a colour of its own is dark.
    keys = shot.crop(inset(program.extents(program.control("Search keys", "text")), 4))
    check_equal(keys.most_common(), DARK_BASE, "the search-key box under the dark theme")

    problems = []

    def readable(what, box, background):
        crop = shot.crop(box)
        seen, text, ratio = text_contrast(crop)
        if background is not None and max(abs(a - b) for a, b in zip(seen, background)) > 3:
            problems.append(f"{what}: background {seen}, expected {background}")
        elif ratio < READABLE:
            problems.append(f"{what}: text {text} on {seen}, contrast {ratio:.2f}")
            run.save(crop, what.replace(" ", "-"))

    for name, background in [("General help", GENERAL_HELP), ("Player help", HELP),
                             ("Search key help", HELP), ("Results help", HELP)]:
        readable(name, inset(program.extents(program.control(name, "text")), 4), background)
    count = program.control("Number of players", "filler")
    radios = [program.control(name, "radio button")
              for name in ["Select next player", "Player 1", "Player 2"]]
    radios += [count.get_child_at_index(i) for i in range(count.get_child_count())]
    for radio in radios:
        x, y, w, h = program.extents(radio)
        readable(f"the label of {program.name_of(radio)}", (x + 20, y + 2, w - 20, h - 4), PANEL)
    # A group's title sits in the top rows of the group, above its frame.
    for name, role in [("Number of players", "filler"), ("Player Controls", "panel"),
                       ("Intersecting letter choices", "panel")]:
        x, y, w, h = program.extents(program.control(name, role))
        readable(f"the title {name}", (x, y + 1, min(w, 150), 17), PANEL)
    x, y, w, h = program.extents(program.control("Turn clock", "label", prefix=True))
    readable("the clock", (x, y, w, h), PANEL)
    readable("the link line", program.extents(program.control("Lexitile Search - open the user guide", "link")), None)
    check(not problems, "; ".join(problems))

    rack = program.control("Rack tiles", "table")
    for i, expected in [(0, BLACK), (1, BLACK), (3, WHITE), (6, WHITE)]:
        cell = shot.crop(inset(program.extents(rack.get_child_at_index(i)), 3))
        check_equal(cell.most_common(), expected, f"rack cell {i}")
    tile = shot.crop(inset(program.extents(rack.get_child_at_index(0)), 1))
    check(tile.histogram().get(YELLOW, 0) >= 5, "the first tile has no yellow letter")
    cell = shot.crop(inset(program.extents(taken), 2))
    check_equal(cell.most_common(), WHITE, "a taken pool cell")
    cell = shot.crop(inset(program.extents(pool.get_child_at_index(1)), 3))
    check_equal(cell.most_common(), BLACK, "a pool cell holding a tile")


if __name__ == "__main__":
    desk.main(globals())
