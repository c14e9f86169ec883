"""A whole turn without the mouse: the player count and the player chosen with keys, the
rack typed and drawn from the pool, the keys edited, a search, a word played with Return
and the hand-over to the next player."""

import time

import desk
from desk import check, check_equal, check_rack


def focus_to(program, key, expected, times=1):
    for _ in range(times):
        program.key(key)
    desk.wait_until(lambda: program.focused_name() == expected, 1.5, 0.05,
                    f"{expected!r} to take the focus after {key}")


def checked(program, name):
    return program.has_state(program.control(name, "radio button"),
                             program.Atspi.StateType.CHECKED)


def pool_names(program):
    """Whether each pool cell holds a tile: "tile" or "taken", after its row and column."""
    return [name.rsplit(", ", 1)[-1] for name in program.cell_names("Tile pool")]


@desk.seconds(90)
def case_keyboard_only_turn(run):
    program = run.program().start()
    check_equal(program.focused_name(), "Rack", "the focus after the start")

    # Three players, then player 2.
    focus_to(program, "shift+Tab", "Player help")
    focus_to(program, "shift+Tab", "Player 1")
    focus_to(program, "shift+Tab", "2 players")
    focus_to(program, "Right", "3 players")
    program.key("space")
    desk.wait_until(lambda: checked(program, "3 players"), 1.5, 0.05, "3 players checked")
    check(program.has_state(program.control("Player 3", "radio button"),
                            program.Atspi.StateType.ENABLED), "Player 3 is not enabled")
    focus_to(program, "Tab", "Player 1")
    focus_to(program, "Down", "Player 2")
    focus_to(program, "space", "Rack")
    check(checked(program, "Player 2"), "Space did not switch to player 2")

    # Two letters typed, then one tile drawn from the pool with the keyboard.
    program.type("ca")
    check_rack(program, "CA", "the letters typed")
    focus_to(program, "Tab", "Tile pool", times=3)
    pool = program.control("Tile pool", "table")
    before = program.screenshot().crop(program.extents(pool))
    program.key("Right")
    program.key("Down")
    program.settle(0.2)
    moved = program.screenshot().crop(program.extents(pool))
    check(moved.difference_box(before, 24) is not None,
          "the arrow keys moved no visible current cell in the pool")
    check_equal(pool_names(program).count("taken"), 0, "taken pool cells before Space")
    program.key("space")
    desk.wait_until(lambda: len(program.text("Rack")) == 3, 2, 0.05, "a tile taken with Space")
    names = pool_names(program)
    check_equal(names.count("taken"), 1, "taken pool cells after Space")
    # The tile taken is the one the arrows moved to: its cell is where the picture changed.
    cx, cy, cw, ch = program.extents(pool.get_child_at_index(names.index("taken")))
    dx, dy, dw, dh = moved.difference_box(before, 24)
    dx, dy = dx + moved.left, dy + moved.top
    check(dx <= cx + cw and cx <= dx + dw and dy <= cy + ch and cy <= dy + dh,
          "the tile taken is not the one the arrow keys marked")
    program.key("Right")
    program.key("Return")
    desk.wait_until(lambda: len(program.text("Rack")) == 4, 2, 0.05, "a tile taken with Return")
    check_equal(pool_names(program).count("taken"), 2, "taken pool cells after Return")
    drawn = program.text("Rack")[2:]
    check(all(c == " " or "A" <= c <= "Z" for c in drawn), f"the drawn tiles {drawn!r}")
    check_rack(program, "CA" + drawn, "the rack after Space and Return in the pool")

    # Back to the rack for one more letter, typed after the others.
    focus_to(program, "shift+Tab", "Rack", times=3)
    program.key("End")
    program.type("t")
    rack = "CA" + drawn + "T"
    check_rack(program, rack, "the rack after one more letter")

    # The keys, the search and the word.
    focus_to(program, "Tab", "Search keys", times=2)
    program.key("ctrl+a")
    program.type("000")
    check_equal(program.text("Search keys"), "000", "the edited keys")
    focus_to(program, "Tab", "Search for words", times=3)
    program.key("space")
    results = desk.wait_until(lambda: program.text("Search results"), 5, 0.05, "results")
    lines = results.split("\n")
    check_equal(lines[0], "== 000 ==", "the header line")
    check("CAT (5)" in lines, f"CAT is not among the results: {lines}")
    # The search hands the focus to the results, to be read from their first line.
    desk.wait_until(lambda: program.focused_name() == "Search results", 1.5, 0.05,
                    "the results' focus after the search")
    program.key("ctrl+Home")
    for _ in range(lines.index("CAT (5)")):
        program.key("Down")
    program.key("Return")
    # CAT takes a C, an A and a T: the two drawn tiles stay, whichever letters they are.
    desk.wait_until(lambda: sorted(program.text("Rack")) == sorted(drawn), 2, 0.05,
                    f"the drawn tiles {drawn!r} alone in the rack after playing CAT")
    drawn = program.text("Rack")
    check_rack(program, drawn, "the rack after playing CAT")
    check_equal(program.text("Search results"), results, "the results after Return")
    # Playing a word hands the focus to the rack, as a click on the word does.
    desk.wait_until(lambda: program.focused_name() == "Rack", 1.5, 0.05, "the rack's focus")

    # The hand-over, from player 2 to player 3.
    focus_to(program, "shift+Tab", "Player 2", times=2)
    focus_to(program, "Up", "Player 1")
    focus_to(program, "Up", "Select next player")
    program.key("space")
    # The window answers nothing during the ten seconds.
    time.sleep(10.5)
    desk.wait_until(lambda: program.focused_name() == "Rack", 5, 0.1, "the rack's focus")
    check(checked(program, "Player 3"), "the hand-over did not go to player 3")
    check_rack(program, ".......", "player 3's rack after the hand-over")

    # Player 2's rack was kept.
    focus_to(program, "shift+Tab", "Player 3", times=2)
    focus_to(program, "Up", "Player 2")
    focus_to(program, "space", "Rack")
    check_rack(program, drawn, "player 2's rack, back again")


if __name__ == "__main__":
    desk.main(globals())
