"""Every way a player can change the rack box keeps it a rack: pastes by keys, by the
context menu and by the middle button, a drop, a dead key, a click into the empty slots,
cut, undo and redo. After each edit the box holds tile characters only, at most seven,
the grid shows the box, a player switch and back gives the same rack, and a tile taken
from the pool leaves the rack only when a question named it. Also: which double-click
refills the rack, the player button after a reset, and a double-click on a found word."""

import os
import subprocess
import time

import desk
from desk import check, check_equal, check_rack, fill_rack

ONE_TILE = "Adding this will delete the final tile {}. Proceed?"
TILE_CHARS = set("ABCDEFGHIJKLMNOPQRSTUVWXYZ ")


def several_tiles(tiles):
    names = ["a blank" if t == " " else t for t in tiles]
    return ("Adding this will delete the final tiles " + ", ".join(names[:-1]) + " and " +
            names[-1] + ". Proceed?")


def question_for(tiles):
    return ONE_TILE.format(tiles) if len(tiles) == 1 else several_tiles(tiles)


class Selection:
    """Offers text as an X selection ("clipboard" or "primary") from a helper process that
    serves it until the row is over, as another program on the desktop would. Used as a
    context, the helper stops when the block ends."""

    def __init__(self, run, which, text):
        self.desktop = run.desktop
        path = os.path.join(run.desktop.root, f"selection-{which}-{time.monotonic_ns()}")
        with open(path, "w") as out:
            out.write(text)
        self.process = run.desktop.processes.start(
            ["xclip", "-quiet", "-selection", which, path], env=run.desktop.env,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        desk.wait_until(lambda: self.read(which) == text, 3, 0.05, f"the {which} selection")

    def read(self, which):
        return subprocess.run(["xclip", "-o", "-selection", which], env=self.desktop.env,
                              capture_output=True, text=True, timeout=5).stdout

    def close(self):
        self.desktop.processes.stop(self.process)

    def __enter__(self):
        return self

    def __exit__(self, *failure):
        self.close()


def rack_box(program):
    return program.control("Rack", "text")


def reset(program):
    program.click(program.control("Reset the board", "push button"))
    check_rack(program, ".......", "the rack after Reset")


def empty_rack(program):
    program.click(rack_box(program))
    program.key("ctrl+a", "Delete")
    check_rack(program, "", "the emptied rack")


def take_pool_tiles(program, count):
    """Clicks the first count cells of a full pool; returns the rack they make."""
    pool = program.control("Tile pool", "table")
    for i in range(count):
        before = len(program.text("Rack"))
        program.click(pool.get_child_at_index(i))
        desk.wait_until(lambda: len(program.text("Rack")) == before + 1, 2, 0.05,
                        f"pool tile {i + 1} in the rack")
    return program.text("Rack")


def caret_to(program, where):
    program.click(rack_box(program))
    program.key("End" if where == "end" else "Home")


def context_menu(program, *keys):
    """Opens the rack box's context menu with the right button and picks an item with keys:
    its underlined letter, or the arrows and Return."""
    x, y, w, h = program.extents(rack_box(program))
    program.click_at(x + w // 2, y + h // 2, button="3")
    program.settle(0.4)
    program.key(*keys)


def drag_into_rack(program, text):
    """Selects text in the search key box and drags it with the mouse onto the rack box's
    right end, where it is dropped."""
    keys = program.control("Search keys", "text")
    program.click(keys)
    program.key("ctrl+a")
    program.type(text)
    program.key("ctrl+a")
    kx, ky, kw, kh = program.extents(keys)
    first = program.refresh(keys).get_character_extents(0, program.Atspi.CoordType.SCREEN)
    rx, ry, rw, rh = program.extents(rack_box(program))
    d = program.desktop
    d.xdotool("mousemove", "--sync", str(first.x + 2), str(first.y + first.height // 2))
    d.xdotool("mousedown", "1")
    for step in range(1, 11):
        sx = first.x + 2 + (rx + rw - 6 - first.x - 2) * step // 10
        sy = first.y + first.height // 2 + (ry + rh // 2 - first.y - first.height // 2) * step // 10
        d.xdotool("mousemove", "--sync", str(sx), str(sy))
        time.sleep(0.05)
    time.sleep(0.3)
    d.xdotool("mouseup", "1")
    d.xdotool("mousemove", "0", "0")


class Layout:
    """Switches the desktop's keyboard layout and, as a context, puts the plain US one back
    when the block ends."""

    def __init__(self, run, *args):
        self.env = run.desktop.env
        subprocess.run(["setxkbmap", *args], env=self.env, check=True, timeout=10)
        time.sleep(0.3)

    def __enter__(self):
        return self

    def __exit__(self, *failure):
        subprocess.run(["setxkbmap", "us"], env=self.env, check=True, timeout=10)
        time.sleep(0.3)


def player_switch_and_back(program, rack):
    program.click(program.control("Player 2", "radio button"), dx=8)
    check_rack(program, ".......", "player 2's rack")
    program.click(program.control("Player 1", "radio button"), dx=8)
    check_rack(program, rack, "player 1's rack after a switch to player 2 and back")


def check_invariants(program, before, named, answered_yes, expected, what, removed=""):
    rack = program.text("Rack")
    check(len(rack) <= 7 and set(rack) <= TILE_CHARS,
          f"{what}: the rack {rack!r} is not at most seven tiles")
    check_rack(program, expected, what)
    # Each tile the rack held before the edit is still there, or a question named it and
    # the answer was Yes, or the edit was the player's own removal of it (a cut).
    gone = list(before.replace(".", ""))
    for tile in rack:
        if tile in gone:
            gone.remove(tile)
    allowed = (list(named) if answered_yes else []) + list(removed)
    for tile in gone:
        check(tile in allowed, f"{what}: the tile {tile!r} of {before!r} went unnamed")
        allowed.remove(tile)


# Each row: what, how the rack is set up, the edit, the tiles the question names (None:
# no question), the answer key, the rack expected from the rack before the edit, and the
# tiles the player's own edit removes (a cut), when there are any.
# Setups: ("pool", n) takes n tiles from the pool into an emptied rack; ("typed", s) types
# s; ("dots",) leaves the seven empty slots of a fresh board.
def paste_keys(keys, where, text):
    def edit(run, program):
        with Selection(run, "clipboard", text):
            caret_to(program, where)
            program.key(keys)
            program.settle(0.3)
    return edit


def menu_paste(where, text):
    def edit(run, program):
        with Selection(run, "clipboard", text):
            caret_to(program, where)
            context_menu(program, "p")
    return edit


def middle_click_paste(text, at_start):
    def edit(run, program):
        with Selection(run, "primary", text):
            x, y, w, h = program.extents(rack_box(program))
            program.click_at(x + (4 if at_start else w - 6), y + h // 2, button="2")
            program.settle(0.3)
    return edit


def drop(text):
    def edit(run, program):
        drag_into_rack(program, text)
        program.settle(0.3)
    return edit


US_INTERNATIONAL = ("-layout", "us", "-variant", "intl")
GERMAN = ("-layout", "de")


def dead_key(layout, *keys):
    def edit(run, program):
        with Layout(run, *layout):
            caret_to(program, "end")
            program.key(*keys)
            program.settle(0.3)
    return edit


def click_into_dots_and_type(at, text):
    def edit(run, program):
        box = program.refresh(rack_box(program))
        c = box.get_character_extents(at, program.Atspi.CoordType.SCREEN)
        program.click_at(c.x + 1, c.y + c.height // 2)
        program.settle(0.2)
        program.type(text)
        program.settle(0.3)
    return edit


def select_all_then_menu(*keys):
    def edit(run, program):
        program.click(rack_box(program))
        program.key("ctrl+a")
        context_menu(program, *keys)
        program.settle(0.3)
    return edit


def paste_then_keys(text, *keys):
    def edit(run, program):
        with Selection(run, "clipboard", text):
            caret_to(program, "end")
            program.key("ctrl+v")
            program.settle(0.2)
        for key in keys:
            program.key(key)
            program.settle(0.2)
    return edit


EDIT_PATHS = [
    ("Ctrl+V of 'hello' before five pool tiles, Yes",
     ("pool", 5), paste_keys("ctrl+v", "start", "hello"),
     lambda b: b[2:], "Return", lambda b: "HELLO" + b[:2]),
    ("Shift+Insert of 'hello' after five pool tiles, No",
     ("pool", 5), paste_keys("shift+Insert", "end", "hello"),
     lambda b: "LLO", "Escape", lambda b: b),
    ("context menu Paste of 'hello' before five pool tiles, Yes",
     ("pool", 5), menu_paste("start", "hello"),
     lambda b: b[2:], "Return", lambda b: "HELLO" + b[:2]),
    ("context menu Paste of 'hello' before five pool tiles, No",
     ("pool", 5), menu_paste("start", "hello"),
     lambda b: b[2:], "Escape", lambda b: b),
    ("context menu Paste of digits, dots and a tab among letters",
     ("typed", "AB"), menu_paste("end", "1x.y\tz"),
     None, None, lambda b: "ABXYZ"),
    ("context menu Paste of one letter too many names one tile",
     ("typed", "ABCDEF"), menu_paste("end", "gh"),
     lambda b: "H", "Return", lambda b: "ABCDEFG"),
    ("middle click of 'at' on the empty slots",
     ("dots",), middle_click_paste("at", at_start=False),
     None, None, lambda b: "AT"),
    ("middle click of 'hello' before three pool tiles, Yes",
     ("pool", 3), middle_click_paste("hello", at_start=True),
     lambda b: b[2:], "Return", lambda b: "HELLO" + b[:2]),
    ("dead acute then e (us intl) after three pool tiles",
     ("pool", 3), dead_key(US_INTERNATIONAL, "dead_acute", "e"),
     None, None, lambda b: b),
    ("dead acute then e (us intl) on a full rack",
     ("typed", "ABCDEFG"), dead_key(US_INTERNATIONAL, "dead_acute", "e"),
     None, None, lambda b: b),
    ("dead circumflex then a, then b (de)",
     ("typed", "AB"), dead_key(GERMAN, "dead_circumflex", "a", "b"),
     None, None, lambda b: b + "B"),
    ("a click before the first dot, then c a t",
     ("dots",), click_into_dots_and_type(0, "cat"),
     None, None, lambda b: "CAT"),
    ("a click among the dots, then c a t",
     ("dots",), click_into_dots_and_type(3, "cat"),
     None, None, lambda b: "CAT"),
    ("Select All, context menu Cut",
     ("pool", 4), select_all_then_menu("t"),
     None, None, lambda b: "", lambda b: b),
    # With everything selected the menu's last item, Select All, is off, and the last one on
    # is Delete, which has no underlined letter.
    ("Select All, context menu Delete",
     ("pool", 4), select_all_then_menu("Up", "Return"),
     None, None, lambda b: "", lambda b: b),
    ("Ctrl+V of 'XY', then Ctrl+Z",
     ("pool", 3), paste_then_keys("XY", "ctrl+z"),
     None, None, lambda b: b),
    ("Ctrl+V of 'XY', Ctrl+Z, then Ctrl+Shift+Z",
     ("pool", 3), paste_then_keys("XY", "ctrl+z", "ctrl+shift+z"),
     None, None, lambda b: b + "XY"),
]


def set_up(program, setup):
    reset(program)
    if setup[0] == "pool":
        empty_rack(program)
        return take_pool_tiles(program, setup[1])
    if setup[0] == "typed":
        fill_rack(program, setup[1])
        return setup[1]
    return "......."


def run_edit_path(run, program, row):
    what, setup, edit, named_of, key, expected_of = row[:6]
    removed_of = row[6] if len(row) > 6 else (lambda b: "")
    before = set_up(program, setup)
    edit(run, program)
    named = named_of(before) if named_of else ""
    if named_of:
        desk.answer_confirm(program, question_for(named), key)
    program.settle(0.3)
    check(not program.alerts(), f"{what}: a message box is open")
    expected = expected_of(before)
    check_invariants(program, before, named, key == "Return", expected, what, removed_of(before))
    player_switch_and_back(program, expected)


def edit_path_rows(rows):
    def case(run):
        program = run.program().start()
        problems = desk.Problems()
        for row in rows:
            if not problems.row(row[0], run_edit_path, run, program, row):
                program.close_alerts()
                if row[0].startswith("context menu"):
                    program.key("Escape")  # a menu a failed row left open
        problems.raise_any()
    return case


def rows_named(*starts):
    return [row for row in EDIT_PATHS if row[0].startswith(starts)]


# The table runs in four parts, each on a program of its own, so they run side by side.
case_edit_paths_by_keys = desk.seconds(120)(edit_path_rows(rows_named("Ctrl", "Shift")))
case_edit_paths_by_menu = desk.seconds(120)(edit_path_rows(rows_named("context", "Select")))
case_edit_paths_by_mouse = desk.seconds(120)(edit_path_rows(rows_named("middle", "a click")))
case_edit_paths_by_layouts = desk.seconds(120)(edit_path_rows(rows_named("dead")))


# A drag within the program, driven by xdotool on a desktop without a window manager,
# leaves the program's pointer and keys held once it is over, so a drop is the last thing
# each of these cases does; the answers to a drop's question are checked offscreen.
def case_drop_of_digits_keeps_the_rack(run):
    program = run.program().start()
    fill_rack(program, "AB")
    drop("000")(run, program)
    check(not program.alerts(), "a drop of digits asked a question")
    check_rack(program, "AB", "the rack after a drop of digits")


def case_drop_past_seven_names_every_tile_that_would_go(run):
    program = run.program().start()
    empty_rack(program)
    before = take_pool_tiles(program, 5)
    drop("hello")(run, program)
    alert = program.wait_for_alert()
    check_equal(program.alert_message(alert), question_for("LLO"), "the question after a drop")
    # Behind the question: every tile the drop brought, and the seven that Yes keeps.
    check_equal(program.text("Rack"), before + "HELLO", "the rack behind the question")
    check_equal(program.cell_names("Rack tiles"), desk.rack_cell_names(before + "HE"),
                "the rack grid behind the question")


@desk.seconds(90)
def case_menu_paste_survives_a_hand_over(run):
    program = run.program().start()
    empty_rack(program)
    before = take_pool_tiles(program, 5)
    menu_paste("start", "hello")(run, program)
    desk.answer_confirm(program, question_for(before[2:]), "Return")
    kept = "HELLO" + before[:2]
    check_rack(program, kept, "the rack after the paste")
    bx, by, bw, bh = program.extents(rack_box(program))
    gx, gy, gw, gh = program.extents(program.control("Rack tiles", "table"))
    left, top = min(bx, gx) - 4, by - 4
    run.save(program.screenshot().crop((left, top, max(bx + bw, gx + gw) + 4 - left,
                                        gy + gh + 4 - top)), "rack-after-menu-paste")
    program.click(program.control("Select next player", "radio button"), dx=8)
    desk.wait_until(lambda: program.has_state(program.control("Player 2", "radio button"),
                                              program.Atspi.StateType.CHECKED),
                    20, 0.2, "player 2's turn after the hand-over")
    check_rack(program, ".......", "player 2's rack after the hand-over", timeout=5)
    program.click(program.control("Player 1", "radio button"), dx=8)
    check_rack(program, kept, "player 1's rack after the hand-over and back")


def pool_taken(program):
    return sum(name.endswith(", taken") for name in program.cell_names("Tile pool"))


def case_only_a_left_double_click_refills(run):
    program = run.program().start()
    fill_rack(program, "AB")
    # The middle button also pastes the selection: offer one that holds no tile.
    with Selection(run, "primary", "1"):
        x, y, w, h = program.extents(rack_box(program))
        program.desktop.xdotool("mousemove", "--sync", str(x + w // 2), str(y + h // 2))
        program.desktop.xdotool("click", "--repeat", "2", "--delay", "80", "2")
        program.desktop.xdotool("mousemove", "0", "0")
        program.settle(0.5)
    check_rack(program, "AB", "the rack after a middle-button double-click")
    check_equal(pool_taken(program), 0, "pool tiles taken by a middle-button double-click")

    x, y, w, h = program.extents(rack_box(program))
    program.desktop.xdotool("mousemove", "--sync", str(x + w // 2), str(y + h // 2))
    program.desktop.xdotool("click", "--repeat", "2", "--delay", "80", "1")
    program.desktop.xdotool("mousemove", "0", "0")
    desk.wait_until(lambda: len(program.text("Rack")) == 7, 2, 0.05, "a refilled rack")
    check_equal(pool_taken(program), 5, "pool tiles taken by a left double-click")
    check(program.text("Rack").startswith("AB"), "the refill kept the rack's tiles")


def checked(program, name):
    return program.has_state(program.control(name, "radio button"),
                             program.Atspi.StateType.CHECKED)


def case_reset_checks_player_one(run):
    program = run.program().start()
    for trigger in ("Reset the board", "3 players"):
        program.click(program.control("Player 2", "radio button"), dx=8)
        desk.wait_until(lambda: checked(program, "Player 2"), 2, 0.05, "player 2 checked")
        if trigger == "Reset the board":
            program.click(program.control(trigger, "push button"))
        else:
            program.click(program.control(trigger, "radio button"), dx=8)
        program.settle(0.3)
        check(checked(program, "Player 1"), f"{trigger}: player 1's button is not checked")
        check(not checked(program, "Player 2"), f"{trigger}: player 2's button is still checked")
        # What is typed now is player 1's: player 2 gets it neither now nor later.
        fill_rack(program, "CAT")
        program.click(program.control("Player 2", "radio button"), dx=8)
        check_rack(program, ".......", f"{trigger}: player 2's rack")
        program.click(program.control("Player 1", "radio button"), dx=8)
        check_rack(program, "CAT", f"{trigger}: player 1's rack")


def case_double_click_on_a_word_plays_it_once(run):
    program = run.program().start()
    fill_rack(program, "CATXE")
    program.click(program.control("Search keys", "text"))
    program.key("ctrl+a")
    program.type("000")
    program.click(program.control("Search for words", "push button"))
    results = desk.wait_until(lambda: program.text("Search results"), 5, 0.05, "the results")
    lines = results.split("\n")
    box = program.control("Search results", "text")
    first = program.refresh(box).get_character_extents(0, program.Atspi.CoordType.SCREEN)

    def line_point(line):
        n = lines.index(line)
        return first.x + 10, first.y + first.height // 2 + n * first.height

    x, y = line_point("CAT (5)")
    program.desktop.xdotool("mousemove", "--sync", str(x), str(y))
    program.desktop.xdotool("click", "--repeat", "2", "--delay", "80", "1")
    program.desktop.xdotool("mousemove", "0", "0")
    check_rack(program, "XE", "the rack after a double-click on CAT")
    program.settle(0.8)
    check(not program.alerts(), "a double-click on a word showed a message")

    # A later click of its own on another word is a second play: it is refused aloud.
    time.sleep(0.6)
    program.click_at(*line_point("TAX (10)"))
    alert = program.wait_for_alert()
    check_equal(program.alert_message(alert),
                "Word has already been selected and tiles removed from your set!",
                "the message for a second word")
    program.answer("Return")
    check_rack(program, "XE", "the rack after the refused second word")


if __name__ == "__main__":
    desk.TOOLS += ("xclip", "setxkbmap")
    desk.main(globals())
