"""A game that survives the window: killed in the middle of a turn, or closed as a window
manager closes it, the next start offers it in a bar of its own, and "Resume the last game"
(by Alt+R or a click) brings every rack, the pool and the keys back with the current
player's turn and a stopped clock; a damaged state file is set aside with a note."""

import glob
import os
import signal

import desk
from desk import check, check_equal, check_rack, fill_rack, wait_until


def taken_pool_cells(program):
    return sum("taken" in name for name in program.cell_names("Tile pool"))


def state_file(run_or_program):
    return os.path.join(run_or_program.desktop.env["XDG_STATE_HOME"], "lexitile", "game.json")


def showing(program, node):
    return program.has_state(node, program.Atspi.StateType.SHOWING)


def offer(program):
    """The bar's offer, once the window shows it: its text."""
    button = program.control("Resume the last game", "push button")
    wait_until(lambda: showing(program, button), 5, 0.1, "the offer of the last game")
    return program.refresh(button).get_description()


def play_a_turn(program):
    """Player 1 types CAT and takes a pool tile; player 2 types DOG and new keys: the state
    the next start must bring back."""
    fill_rack(program, "CAT")
    pool = program.extents(program.control("Tile pool", "table"))
    program.click_at(pool[0] + 8, pool[1] + 8)
    wait_until(lambda: taken_pool_cells(program) == 1, 2, 0.05, "a tile taken")
    rack1 = program.text("Rack")
    program.click(program.control("Player 2", "radio button"), dx=8)
    fill_rack(program, "DOG")
    program.click(program.control("Search keys", "text"))
    program.key("ctrl+a")
    program.type("1A1")
    program.settle(0.5)  # the keeper's thread writes the last change
    return rack1


def check_resumed(program, rack1):
    check_rack(program, "DOG", "player 2's rack, resumed")
    check(program.has_state(program.control("Player 2", "radio button"),
                            program.Atspi.StateType.CHECKED), "Player 2 is not checked")
    check_equal(program.text("Search keys"), "1A1", "the keys, resumed")
    check_equal(taken_pool_cells(program), 1, "the pool, resumed")
    clock = program.control("Turn clock", "label", prefix=True)
    check_equal(program.name_of(clock), "Turn clock 3:00", "the clock, resumed")
    program.settle(1.3)
    check_equal(program.name_of(clock), "Turn clock 3:00", "the clock a second later")
    check(not showing(program, program.control("Resume the last game", "push button")),
          "the offer still shows after the resume")
    program.click(program.control("Player 1", "radio button"), dx=8)
    check_rack(program, rack1, "player 1's rack, resumed")


@desk.seconds(90)
def case_killed_in_the_middle_of_a_turn_and_resumed_by_keys(run):
    first = run.program().start()
    rack1 = play_a_turn(first)
    os.kill(first.process.pid, signal.SIGKILL)
    first.process.wait()
    first.log.close()

    again = run.program().start()
    text = offer(again)
    check(text.startswith("The last game, kept ") and
          text.endswith(": 2 players, Player 2's turn."), f"the offer reads {text!r}")
    run.save(again.screenshot(), "the-offer")
    # The window starts on a fresh game until the player takes the offer.
    check_rack(again, ".......", "the rack before the resume")
    check_equal(taken_pool_cells(again), 0, "the pool before the resume")
    again.key("alt+r")
    check_resumed(again, rack1)


@desk.seconds(90)
def case_closed_normally_and_resumed_by_a_click(run):
    first = run.program().start()
    rack1 = play_a_turn(first)
    check_equal(first.close_window(), 0, "the program's status after its window closed")

    again = run.program().start()
    offer(again)
    again.click(again.control("Resume the last game", "push button"))
    check_resumed(again, rack1)


@desk.seconds(60)
def case_a_damaged_state_file_is_set_aside(run):
    path = state_file(run)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as out:
        out.write('{"format": "lexitile-game", "version": 1, "game": {"players": 2')
    program = run.program().start()
    note = wait_until(
        lambda: next((n for n in program.walk() if (n.get_name() or "").startswith(
            "The last game was not taken up")), None), 5, 0.1, "the note in the bar")
    check("set aside as game.json.set-aside-" in note.get_name(), f"the note: {note.get_name()!r}")
    check(not showing(program, program.control("Resume the last game", "push button")),
          "a damaged game is offered")
    check(not os.path.exists(path), "the damaged file is still in its place")
    check_equal(len(glob.glob(path + ".set-aside-*")), 1, "files set aside")
    run.save(program.screenshot(), "the-note")
    # The new game is kept over nothing of the old.
    fill_rack(program, "ZAP")
    wait_until(lambda: os.path.exists(path), 3, 0.1, "the new game kept")


if __name__ == "__main__":
    desk.main(globals())
