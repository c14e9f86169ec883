"""The hand-over as it shows on screen: the "Please wait" box is painted over the player
buttons during the ten seconds, with the rack hidden, and the next player's rack follows.
The wait does not block the program: it keeps answering, and drops what is typed or
clicked meanwhile."""

import time

import desk
from desk import check, check_equal, check_rack, fill_rack, wait_until

WAIT_SECONDS = 10


def indicator_box(extents):
    x, y, w, h = extents
    return (x + 1, y + h // 2 - 5, 12, 10)


def longest_run(image, row, differs):
    best = run = 0
    for x in range(image.width):
        run = run + 1 if differs(image.pixel(x, row)) else 0
        best = max(best, run)
    return best


@desk.seconds(60)
def case_wait_box_is_painted_during_the_hand_over(run):
    program = run.program()
    program.wait_for_window()
    # Before the first activation the rack holds its dots without the focus: the picture
    # the hidden rack must show again during the wait.
    program.settle(0.3)
    before = program.screenshot()
    program.activate()
    grid_box = program.extents(program.control("Rack tiles", "table"))
    hidden_grid = before.crop(grid_box)

    fill_rack(program, "CAT")
    program.click(program.control("Player 2", "radio button"), dx=8)
    check_rack(program, ".......", "player 2's rack")
    fill_rack(program, "DOG")
    program.click(program.control("Player 1", "radio button"), dx=8)
    check_rack(program, "CAT", "player 1's rack")

    names = ["Select next player", "Player 1", "Player 2", "Player 3", "Player 4"]
    buttons = [program.extents(program.control(name, "radio button")) for name in names]
    left = min(b[0] for b in buttons)
    top = min(b[1] for b in buttons)
    right = max(b[0] + b[2] for b in buttons)
    bottom = max(b[1] + b[3] for b in buttons)
    region = (left, top, right - left, bottom - top)
    shown = program.screenshot()
    panel = shown.crop(region).pixel(right - left - 2, 2)
    for box in buttons[:3]:  # the enabled ones; the others are greyed out
        check(any(p == (255, 255, 255) for p in shown.crop(indicator_box(box)).pixels()),
              f"no white indicator at {box} before the hand-over")

    program.click_at(buttons[0][0] + 8, buttons[0][1] + buttons[0][3] // 2)
    clicked = time.monotonic()
    painted = None
    while painted is None and time.monotonic() - clicked < 4:
        shot = program.screenshot()
        area = shot.crop(region)
        covered = all(not any(p == (255, 255, 255) for p in shot.crop(indicator_box(b)).pixels())
                      for b in buttons)
        bar = max(longest_run(area, row, lambda p: max(abs(a - b) for a, b in zip(p, panel)) > 40)
                  for row in range(area.height))
        if covered and bar >= area.width * 0.6:
            painted = (time.monotonic() - clicked, shot)
        time.sleep(0.1)
    if painted is None:
        run.save(shot, "during-the-wait")
    check(painted is not None, "no box over the player buttons in the first 4 s of the wait")
    run.save(painted[1], "during-the-wait")
    check(time.monotonic() - clicked < WAIT_SECONDS - 2, "the wait was nearly over")
    # The program still answers during the wait: the rack reads as seven empty slots and
    # takes no input.
    check_equal(program.text("Rack"), ".......", "the rack box during the wait")
    check(not program.has_state(program.control("Rack", "text"),
                                program.Atspi.StateType.SENSITIVE),
          "the rack box takes input during the wait")
    check(painted[1].crop(grid_box).count_differing(hidden_grid, 8) == 0,
          "the rack grid is not shown empty during the wait")

    time.sleep(max(0.0, WAIT_SECONDS - (time.monotonic() - clicked)))
    check_rack(program, "DOG", "player 2's rack after the wait", timeout=8)
    check(program.has_state(program.control("Player 2", "radio button"),
                            program.Atspi.StateType.CHECKED), "Player 2 is not checked")
    check(not program.has_state(program.control("Please wait", "panel"),
                                program.Atspi.StateType.SHOWING), "the wait box still shows")


def taken_pool_cells(program):
    return sum("taken" in name for name in program.cell_names("Tile pool"))


@desk.seconds(60)
def case_input_during_the_wait_reaches_nothing(run):
    """Three players. Player 1 double-clicks "Select next player", then types, clicks a pool
    cell and the other buttons while the wait runs: after it, player 2's own rack is shown,
    no tile has left the pool, and one hand-over only has run."""
    program = run.program()
    program.wait_for_window()
    program.activate()
    program.click(program.control("3 players", "radio button"), dx=8)
    fill_rack(program, "CAT")
    program.click(program.control("Player 2", "radio button"), dx=8)
    fill_rack(program, "DOG")
    program.click(program.control("Player 1", "radio button"), dx=8)
    check_rack(program, "CAT", "player 1's rack")

    pool = program.extents(program.control("Tile pool", "table"))
    rack = program.extents(program.control("Rack", "text"))
    search = program.extents(program.control("Search for words", "push button"))
    next_button = program.extents(program.control("Select next player", "radio button"))
    program.desktop.xdotool("mousemove", "--sync", str(next_button[0] + 8),
                            str(next_button[1] + next_button[3] // 2))
    program.desktop.xdotool("click", "--repeat", "2", "--delay", "80", "1")
    started = time.monotonic()
    wait_until(lambda: program.text("Rack") == ".......", 2, 0.05, "the rack hidden")

    program.click_at(rack[0] + rack[2] // 2, rack[1] + rack[3] // 2)
    program.type("xyz")
    program.click_at(pool[0] + 8, pool[1] + 8)
    program.click_at(search[0] + search[2] // 2, search[1] + search[3] // 2)
    program.click_at(next_button[0] + 8, next_button[1] + next_button[3] // 2)
    check_equal(taken_pool_cells(program), 0, "pool tiles taken during the wait")

    time.sleep(max(0.0, WAIT_SECONDS - (time.monotonic() - started)))
    check_rack(program, "DOG", "player 2's rack after the wait", timeout=3)
    check(program.has_state(program.control("Player 2", "radio button"),
                            program.Atspi.StateType.CHECKED), "Player 2 is not checked")
    # No second hand-over follows: a second later player 2 still has the turn.
    program.settle(1.5)
    check(not program.has_state(program.control("Please wait", "panel"),
                                program.Atspi.StateType.SHOWING), "a second hand-over runs")
    check_rack(program, "DOG", "player 2's rack a second after the wait")
    check_equal(taken_pool_cells(program), 0, "pool tiles taken")
    check_equal(program.focused_name(), "Rack", "the focus after the hand-over")


if __name__ == "__main__":
    desk.main(globals())
