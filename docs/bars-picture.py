#!/usr/bin/python3
"""Makes docs/filter-bar.png and docs/resume-bar.png, the guide's pictures of the result
list's filter bar and of the bar that offers the last game again.

    /usr/bin/python3 docs/bars-picture.py [LEXITILE_EXECUTABLE] [OUTPUT_FOLDER]

The real program (build/release/bin/Lexitile by default) runs on a private virtual screen,
as docs/window-picture.py runs it, with the default word list. Player 1 types the rack
RETAINS, searches, opens the filter bar with Ctrl+L and types a pattern: the list with its
bar is photographed. The program is then killed, as a power cut would end it, and started
again: the top of the window, with its offer of the last game, is photographed. Run it again
after changing what either bar looks like, and look at the results. The desktop tests run it
too (writing elsewhere). Exit status 77: a tool it needs is missing (1 where CI is set).
"""

import os
import signal
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(SOURCE, "tests", "desktop"))
import desk  # noqa: E402  (the desktop tests' harness: Xvfb, session bus, AT-SPI)

MARGIN = 6


def default_words():
    with open(os.path.join(SOURCE, "data", "Allwords.txt"), encoding="latin-1") as source:
        return [line.strip() for line in source if line.strip()]


def union(*boxes):
    left = min(b[0] for b in boxes)
    top = min(b[1] for b in boxes)
    right = max(b[0] + b[2] for b in boxes)
    bottom = max(b[1] + b[3] for b in boxes)
    return (left - MARGIN, top - MARGIN, right - left + 2 * MARGIN, bottom - top + 2 * MARGIN)


def save_crop(program, box, output, root):
    shot = os.path.join(root, "screen.png")
    program.screenshot().save_png(shot)
    x, y, w, h = box
    subprocess.run(["convert", shot, "-crop", f"{w}x{h}+{x}+{y}", "+repage", "-alpha", "off",
                    "-strip", "-define", "png:compression-level=9", output],
                   check=True, timeout=60)
    print(output)


def filter_bar(program, output, root):
    program.click(program.control("Rack", "text"))
    program.key("ctrl+a")
    program.type("RETAINS")
    program.click(program.control("Search for words", "push button"))
    desk.wait_until(lambda: "RETAINS" in program.text("Search results"), 10,
                    what="the results of the search")
    # The search leaves the focus in the list (a click there would play a word).
    desk.wait_until(lambda: program.focused_name() == "Search results", 3,
                    what="the list's focus")
    program.key("ctrl+l")
    desk.wait_until(lambda: program.focused_name() == "Pattern", 3,
                    what=f"the filter bar, not {program.focused_name()!r}")
    program.type("s?a*")
    program.key("Tab", "Up", "Up", "Up", "Up", "Up")  # five letters at least
    desk.wait_until(lambda: "SEAT" not in program.text("Search results"), 3,
                    what="the filtered list")
    program.settle(0.5)
    box = union(program.extents(program.control("Search results", "text")),
                program.extents(program.control("Filters")),
                program.extents(program.control("Search for words", "push button")))
    save_crop(program, box, output, root)


def resume_bar(desktop, executable, output, root):
    program = desk.Program(desktop, executable, os.path.join(root, "again"),
                           words=["CAT"]).start()
    button = program.control("Resume the last game", "push button")
    desk.wait_until(lambda: program.has_state(button, program.Atspi.StateType.SHOWING), 10,
                    what="the offer of the last game")
    program.settle(0.3)
    frame = program.extents(program.frame)
    bar = program.extents(button)
    save_crop(program, (frame[0], frame[1], frame[2], bar[1] + bar[3] + 60 - frame[1]),
              output, root)
    program.stop()


def main():
    desk.require_tools("bars-picture.py", ("convert",))
    executable = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                                 os.path.join(SOURCE, "build", "release", "bin", "Lexitile"))
    folder = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else HERE)
    os.makedirs(folder, exist_ok=True)
    root = tempfile.mkdtemp(prefix="lexitile-bars-")
    desktop = desk.Desktop(root)
    try:
        desktop.start()
        program = desk.Program(desktop, executable, os.path.join(root, "program"),
                               words=default_words()).start()
        filter_bar(program, os.path.join(folder, "filter-bar.png"), root)
        program.settle(0.5)  # the keeper's thread writes the last change
        os.kill(program.process.pid, signal.SIGKILL)
        program.process.wait()
        program.log.close()
        resume_bar(desktop, executable, os.path.join(folder, "resume-bar.png"), root)
    finally:
        desktop.stop()
        subprocess.run(["rm", "-rf", root], check=False)


if __name__ == "__main__":
    main()
