#!/usr/bin/python3
"""Makes docs/window.png, the guide's picture of the window with its parts numbered.

    /usr/bin/python3 docs/window-picture.py [LEXITILE_EXECUTABLE] [OUTPUT_PNG]

The real program (build/release/bin/Lexitile by default) runs on a private virtual screen
(Xvfb, as the desktop tests run it: packages xvfb, xdotool, imagemagick, dbus-daemon,
at-spi2-core, python3-gi, gir1.2-atspi-2.0) with the default word list. Player 1 types
the rack RETAINS and presses "Search for words"; the window is then photographed, and
each part the guide names gets its number, placed where the accessibility tree says the
part is, so the picture follows the window when its layout changes. Run it again after
changing what the window looks like, and look at the result. The desktop tests run it too
(writing elsewhere), so that a part renamed or moved out of sight is noticed there.
Exit status 77: a tool it needs is missing (1 where CI is set).
"""

import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(SOURCE, "tests", "desktop"))
import desk  # noqa: E402  (the desktop tests' harness: Xvfb, session bus, AT-SPI)

# The parts the guide's list names, in its order: (number, accessible name, role, where
# the number goes: on a corner, beside the part, or inside at its right end).
PARTS = [
    (1, "General help", "text", "top right"),
    (2, "Number of players", "filler", "inside right"),
    (3, "Player 1", "radio button", "right"),
    (4, "Turn clock", "label", "left"),
    (5, "Player help", "text", "top right"),
    (6, "Rack", "text", "left"),
    (7, "Rack tiles", "table", "right"),
    (8, "Search key help", "text", "top right"),
    (9, "Search keys", "text", "right"),
    (10, "Tile pool", "table", "left"),
    (11, "Reset the board", "push button", "right"),
    (12, "Search for words", "push button", "left"),
    (13, "Search results", "text", "left"),
    (14, "Results help", "text", "top right"),
    (15, "Lexitile Search - open the user guide", "link", "inside left"),
]
MARK_RADIUS = 11


def default_words():
    with open(os.path.join(SOURCE, "data", "Allwords.txt"), encoding="latin-1") as source:
        return [line.strip() for line in source if line.strip()]


def play_the_first_turn(program):
    """Player 1 (checked when the window is first activated) types a rack and searches."""
    rack = program.control("Rack", "text")
    program.click(rack)
    program.key("ctrl+a")
    program.type("RETAINS")
    desk.wait_until(lambda: program.text("Rack") == "RETAINS", 5, what="the rack RETAINS")
    program.click(program.control("Search for words", "push button"))
    desk.wait_until(lambda: "RETAINS" in program.text("Search results"), 10,
                    what="the results of the search")
    program.settle(1.2)  # the clock has ticked once: it shows 2:59 or so


def mark_centre(box, where):
    x, y, w, h = box
    r = MARK_RADIUS
    middle = y + h // 2
    return {
        "top right": (x + w - r // 2, y + r // 2),
        "left": (x - r - 1, middle),
        "right": (x + w + r + 1, middle),
        "inside right": (x + w - r - 2, y + r + 2),
        "inside left": (x + 3 * r, middle),
    }[where]


def marks(program, frame_box):
    """ImageMagick drawing commands: a numbered disc by each part."""
    fx, fy, fw, fh = frame_box
    commands = []
    for number, name, role, where in PARTS:
        x, y, w, h = program.extents(program.control(name, role, prefix=(name == "Turn clock")))
        desk.check(w > 0 and h > 0, f"{name} is not on the screen")
        cx, cy = mark_centre((x - fx, y - fy, w, h), where)
        cx = min(max(cx, MARK_RADIUS + 1), fw - MARK_RADIUS - 2)
        cy = min(max(cy, MARK_RADIUS + 1), fh - MARK_RADIUS - 2)
        commands += ["-fill", "#c00000", "-stroke", "white", "-strokewidth", "2",
                     "-draw", f"circle {cx},{cy} {cx + MARK_RADIUS},{cy}",
                     "-fill", "white", "-stroke", "none",
                     "-draw", f"text {cx - (8 if number > 9 else 4)},{cy + 5} '{number}'"]
    return commands


def main():
    desk.require_tools("window-picture.py", ("convert",))
    executable = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                                 os.path.join(SOURCE, "build", "release", "bin", "Lexitile"))
    output = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else
                             os.path.join(HERE, "window.png"))
    os.makedirs(os.path.dirname(output), exist_ok=True)
    root = tempfile.mkdtemp(prefix="lexitile-picture-")
    desktop = desk.Desktop(root)
    try:
        desktop.start()
        program = desk.Program(desktop, executable, os.path.join(root, "program"),
                               words=default_words()).start()
        play_the_first_turn(program)
        frame = program.extents(program.frame)
        commands = marks(program, frame)
        shot = os.path.join(root, "screen.png")
        program.screenshot().save_png(shot)
        x, y, w, h = frame
        subprocess.run(["convert", shot, "-crop", f"{w}x{h}+{x}+{y}", "+repage",
                        "-font", "Liberation-Sans-Bold", "-pointsize", "14", *commands,
                        "-alpha", "off", "-strip", "-define", "png:compression-level=9", output],
                       check=True, timeout=60)
        program.stop()
    finally:
        desktop.stop()
        subprocess.run(["rm", "-rf", root], check=False)
    print(output)


if __name__ == "__main__":
    main()
