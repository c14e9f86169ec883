"""The rack box under real keys: what each key leaves, the eighth-tile question, held keys,
the first letters of a player and the rack grid after each of them."""

import desk
from desk import check, check_equal, check_rack, fill_rack

QUESTION = "Adding this will delete the final tile {}. Proceed?"

# (what, rack before, keys pressed after the caret went to the end, rack after)
EDITING_KEYS = [
    ("Shift+d types a capital that stays", "ABC", ["shift+d"], "ABCD"),
    ("Backspace deletes one tile", "ABCDEFG", ["BackSpace"], "ABCDEF"),
    ("Left then Delete deletes the last tile", "ABCDEFG", ["Left", "Delete"], "ABCDEF"),
    ("Home then Delete deletes the first tile", "ABCDEFG", ["Home", "Delete"], "BCDEFG"),
    ("Left, Left, Backspace", "ABCDEFG", ["Left", "Left", "BackSpace"], "ABCDFG"),
    ("End deletes nothing", "ABCDEFG", ["Home", "End"], "ABCDEFG"),
    ("Return deletes nothing", "ABCDEFG", ["Return"], "ABCDEFG"),
    ("Caps Lock deletes nothing", "ABCDEFG", ["Caps_Lock", "Caps_Lock"], "ABCDEFG"),
    ("Escape deletes nothing", "ABCDEFG", ["Escape"], "ABCDEFG"),
    ("F2 deletes nothing", "ABCDEFG", ["F2"], "ABCDEFG"),
    ("Shift and Ctrl alone delete nothing", "ABCDEFG", ["shift", "ctrl", "alt"], "ABCDEFG"),
    ("a digit is taken out again", "ABC", ["3"], "ABC"),
    ("a dot is taken out again", "ABC", ["period"], "ABC"),
    ("a digit typed in the middle is taken out again", "ABC", ["Left", "7"], "ABC"),
    ("a space is a blank tile", "ABC", ["space"], "ABC "),
]


def case_editing_keys(run):
    program = run.program().start()
    problems = desk.Problems()

    def row(what, before, keys, after):
        fill_rack(program, before)
        for key in keys:
            program.key(key)
        program.settle(0.2)
        check(not program.alerts(), f"{what}: a message box opened")
        check_rack(program, after, what)

    for what, before, keys, after in EDITING_KEYS:
        if not problems.row(what, row, what, before, keys, after):
            program.close_alerts()
    problems.raise_any()


# (what, key typed, where the caret goes first, letter named, answer key, rack after)
EIGHTH_TILE = [
    ("h at the end, Yes with Return", "h", [], "H", "Return", "ABCDEFG"),
    ("h at the end, No with Escape", "h", [], "H", "Escape", "ABCDEFG"),
    ("z at the front, Yes with Return", "z", ["Home"], "G", "Return", "ZABCDEF"),
    ("z at the front, No with Escape", "z", ["Home"], "G", "Escape", "ABCDEFG"),
    ("a space at the end, No with Escape", "space", [], " ", "Escape", "ABCDEFG"),
]


def case_eighth_tile_question(run):
    program = run.program().start()
    problems = desk.Problems()

    def row(what, typed, moves, named, key, after):
        fill_rack(program, "ABCDEFG")
        for move in moves:
            program.key(move)
        program.key(typed)
        desk.answer_confirm(program, QUESTION.format(named), key)
        check(not program.alerts(), f"{what}: a second message box opened")
        check_rack(program, after, what)

    for row_args in EIGHTH_TILE:
        if not problems.row(row_args[0], row, *row_args):
            program.close_alerts()
    problems.raise_any()


def case_held_keys(run):
    program = run.program().start()
    # The server repeats a held key: one press, then a press every 40 ms from the
    # 250th ms on, then the one release.
    fill_rack(program, "ABC")
    program.keydown("5")
    program.settle(1.0)
    program.keyup("5")
    program.settle(0.3)
    check_rack(program, "ABC", "after holding 5 for a second")

    fill_rack(program, "ABCDEFG")
    for hold in range(1, 4):
        program.keydown("h")
        alert = program.wait_for_alert()
        check_equal(program.alert_message(alert), QUESTION.format("H"), f"question {hold}")
        behind = program.text("Rack")
        check(len(behind) <= 8, f"behind question {hold} the rack holds {behind!r}")
        program.answer("Escape")
        program.keyup("h")
        program.settle(0.3)
        check(not program.alerts(), f"hold {hold}: a question after the answer")
        check_rack(program, "ABCDEFG", f"after holding h on a full rack ({hold})")


def case_first_letters_of_a_player(run):
    program = run.program().start()
    check_equal(program.focused_name(), "Rack", "the control focused after the start")
    check_equal(program.text("Rack"), ".......", "the rack at the start")
    check_equal(program.selection("Rack"), (0, 7), "the rack's selection at the start")
    program.type("cat")
    program.settle(0.2)
    check(not program.alerts(), "typing on the empty rack asked a question")
    check_rack(program, "CAT", "the first letters typed")

    # Player 2 is switched in with a real click on the button: the program gives the rack
    # the focus, with the dots selected.
    program.click(program.control("Player 2", "radio button"), dx=8)
    check_rack(program, ".......", "player 2's empty rack")
    wait_until_focused(program, "Rack")
    check_equal(program.selection("Rack"), (0, 7), "player 2's rack selection")
    program.type("dog")
    check_rack(program, "DOG", "player 2's first letters")

    # Back to player 1: the saved rack comes back with the caret at its end.
    program.click(program.control("Player 1", "radio button"), dx=8)
    check_rack(program, "CAT", "player 1's saved rack")
    wait_until_focused(program, "Rack")
    check_equal(program.selection("Rack"), None, "a selection in player 1's saved rack")
    check_equal(program.caret("Rack"), 3, "the caret in player 1's saved rack")
    program.type("s")
    check_rack(program, "CATS", "a letter added to the saved rack")

    # A click in the rack puts the caret where it lands, here before the T.
    rack = program.refresh(program.control("Rack", "text"))
    t = rack.get_character_extents(2, program.Atspi.CoordType.SCREEN)
    program.click_at(t.x + 1, t.y + t.height // 2)
    program.settle(0.2)
    check_equal(program.selection("Rack"), None, "a selection after a click in the rack")
    check_equal(program.caret("Rack"), 2, "the caret after a click before the T")
    program.type("e")
    check_rack(program, "CAETS", "a letter typed where the click put the caret")


def wait_until_focused(program, name):
    desk.wait_until(lambda: program.focused_name() == name, 2, 0.05, f"{name} to have the focus")


def case_pool_click_shows_in_rack_grid(run):
    program = run.program().start()
    fill_rack(program, "AB")
    pool = program.control("Tile pool", "table")
    first = pool.get_child_at_index(0)
    check_equal(program.name_of(first), "Row 1, column 1, tile",
                "the first pool cell before the click")
    program.click(first)
    desk.wait_until(lambda: len(program.text("Rack")) == 3, 2, 0.05, "a third tile")
    rack = program.text("Rack")
    check(rack.startswith("AB") and (rack[2] == " " or rack[2].isupper()),
          f"the rack after taking a tile: {rack!r}")
    check_rack(program, rack, "the rack grid after taking a tile")
    check_equal(program.name_of(first), "Row 1, column 1, taken", "the pool cell after the click")


if __name__ == "__main__":
    desk.main(globals())
