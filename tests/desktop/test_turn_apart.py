"""One turn's input never reaches another turn, and what one player sees goes with that
player: window shortcuts pressed during the hand-over's wait change nothing, a mouse button
pressed in the wait and released after it takes nothing, the find bar is closed and emptied
at every player change, and the order the result box tells is the order it shows."""

import time

import desk
from desk import check, check_equal, check_rack, fill_rack, wait_until
from test_order import ALPHA, FOUND, SCORE, description
from test_results import search

WAIT_SECONDS = 10


def taken_pool_cells(program):
    return sum("taken" in name for name in program.cell_names("Tile pool"))


def click_radio(program, name):
    program.click(program.control(name, "radio button"), dx=8)


def begin_hand_over(program):
    click_radio(program, "Select next player")
    wait_until(lambda: program.has_state(program.control("Please wait", "panel"),
                                         program.Atspi.StateType.SHOWING),
               3, 0.05, "the wait box")
    return time.monotonic()


def wait_out(program, started, rack, what):
    time.sleep(max(0.0, WAIT_SECONDS - (time.monotonic() - started)))
    check_rack(program, rack, what, timeout=4)
    wait_until(lambda: not program.has_state(program.control("Please wait", "panel"),
                                             program.Atspi.StateType.SHOWING),
               3, 0.05, "the end of the wait")


@desk.seconds(60)
def case_window_shortcuts_in_the_wait_change_nothing(run):
    """Ctrl+D (draw tiles), Ctrl+T (the time) and Ctrl+1..3 (the order) pressed during the
    wait: no tile leaves the pool, the hidden rack stays hidden, no clock starts, and the
    next player's own rack follows. Afterwards Ctrl+D draws for that player as usual."""
    program = run.program().start()
    fill_rack(program, "CAT")
    started = begin_hand_over(program)
    for key in ("ctrl+d", "ctrl+t", "ctrl+1", "ctrl+2", "ctrl+3", "ctrl+d"):
        program.key(key)
    program.settle(0.3)
    run.save(program.screenshot(), "shortcuts-in-the-wait")
    check_equal(program.text("Rack"), ".......", "the rack box during the wait")
    check_equal(taken_pool_cells(program), 0, "pool tiles taken during the wait")
    # The clock stopped with the switch and stays stopped: its label does not count.
    clock = program.control("Turn clock", "label", prefix=True)
    shown = program.name_of(program.refresh(clock))
    program.settle(1.5)
    check_equal(program.name_of(program.refresh(clock)), shown, "the clock during the wait")
    wait_out(program, started, ".......", "player 2's rack after the wait")
    check_equal(taken_pool_cells(program), 0, "pool tiles taken after the wait")
    program.key("ctrl+d")
    wait_until(lambda: taken_pool_cells(program) == 7, 3, 0.05, "seven tiles drawn")
    check_equal(len(program.text("Rack")), 7, "player 2's rack after Ctrl+D")
    click_radio(program, "Player 1")
    check_rack(program, "CAT", "player 1's rack")


@desk.seconds(60)
def case_a_press_in_the_wait_released_after_it_takes_nothing(run):
    program = run.program().start()
    fill_rack(program, "CAT")
    click_radio(program, "Player 2")
    fill_rack(program, "DOG")
    click_radio(program, "Player 1")
    check_rack(program, "CAT", "player 1's rack")
    pool = program.extents(program.control("Tile pool", "table"))
    started = begin_hand_over(program)
    program.desktop.xdotool("mousemove", "--sync", str(pool[0] + 8), str(pool[1] + 8))
    program.desktop.xdotool("mousedown", "1")
    try:
        time.sleep(max(0.0, WAIT_SECONDS - (time.monotonic() - started)))
        check_rack(program, "DOG", "player 2's rack after the wait", timeout=4)
        program.settle(0.3)
    finally:
        program.desktop.xdotool("mouseup", "1")
    program.settle(0.4)
    check_rack(program, "DOG", "player 2's rack after the release")
    check_equal(taken_pool_cells(program), 0, "pool tiles taken")
    # A whole click in the turn still takes a tile.
    fill_rack(program, "DO")
    program.click_at(pool[0] + 8, pool[1] + 8)
    wait_until(lambda: taken_pool_cells(program) == 1, 2, 0.05, "a tile taken by a click")
    check_equal(len(program.text("Rack")), 3, "the rack after a click on the pool")


def find_field_state(program):
    field = program.control("Find in the results", "text")
    return (program.has_state(field, program.Atspi.StateType.SHOWING), program.text(
        "Find in the results"))


def open_find_bar(program, text):
    program.click(program.control("Search results", "text"))
    program.key("ctrl+f")
    wait_until(lambda: program.focused_name() == "Find in the results", 2, 0.05,
               "the find field's focus")
    program.type(text)
    wait_until(lambda: program.text("Find in the results") == text, 2, 0.05, "the find text")


@desk.seconds(90)
def case_the_find_bar_goes_with_its_player(run):
    program = run.program().start()
    check_equal(search(program), FOUND, "player 1's results")
    open_find_bar(program, "exact")
    click_radio(program, "Player 2")
    program.settle(0.3)
    run.save(program.screenshot(), "after-a-switch")
    check_equal(find_field_state(program), (False, ""), "the find bar after a switch")
    check_equal(program.text("Search results"), "", "the results after a switch")

    # Player 2 searches and finds: the bar opens empty, and "Not found" is not carried over.
    check(search(program, rack="DOG") != "", "player 2's results")
    program.click(program.control("Search results", "text"))
    program.key("ctrl+f")
    wait_until(lambda: program.focused_name() == "Find in the results", 2, 0.05,
               "the find field's focus")
    check_equal(program.text("Find in the results"), "", "player 2's find text")
    status = program.refresh(program.control("Find in the results", "text")).get_description()
    check("Not found" not in status, f"player 2's find status: {status!r}")
    program.type("god")
    program.settle(0.2)
    started = begin_hand_over(program)
    check_equal(find_field_state(program), (False, ""), "the find bar during the hand-over")
    wait_out(program, started, "CATXE", "player 1's rack after the hand-over")
    check_equal(find_field_state(program), (False, ""), "the find bar after the hand-over")
    check_equal(program.text("Search results"), "", "the results after the hand-over")


@desk.seconds(60)
def case_the_order_told_is_the_order_shown(run):
    """A key typed into the result box (where the focus lands after a search) and undone
    leaves the list as found; Ctrl+2 then shows it highest score first, as the box's
    description and the menu say."""
    program = run.program().start()
    check_equal(search(program), FOUND, "the results as found")
    wait_until(lambda: program.focused_name() == "Search results", 2, 0.05,
               "the focus on the results")
    program.key("x")
    program.settle(0.2)
    check(program.text("Search results") != FOUND, "the typed key reached the list")
    program.key("ctrl+z")
    wait_until(lambda: program.text("Search results") == FOUND, 2, 0.05, "the typing undone")
    program.key("ctrl+2")
    program.settle(0.3)
    check(description(program).startswith("Listed highest score first."),
          f"the order told: {description(program)!r}")
    check_equal(program.text("Search results"), SCORE, "the order shown")
    # Typed over for good, the list is shown afresh in the order chosen.
    program.key("ctrl+End", "y")
    program.settle(0.2)
    program.key("ctrl+3")
    program.settle(0.3)
    check(description(program).startswith("Listed A to Z."),
          f"the order told: {description(program)!r}")
    check_equal(program.text("Search results"), ALPHA, "the order shown after typing")
    program.key("ctrl+1")
    program.settle(0.3)
    check_equal(program.text("Search results"), FOUND, "as found again")


if __name__ == "__main__":
    desk.main(globals())
