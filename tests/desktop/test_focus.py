"""Tab and Shift+Tab through the whole window: every control that takes the focus, in
reading order, out of every text box, each visibly marked while it has the focus."""

import desk
from desk import check, check_equal

# Column by column, top to bottom, as the window is read. The radio groups are entered at
# their checked item: "2 players" and "Player 1" right after the start.
READING_ORDER = [
    "General help",
    "2 players",
    "Player 1",
    "Player help",
    "Rack",
    "Search key help",
    "Search keys",
    "Tile pool",
    "Reset the board",
    "Search for words",
    "Search results",
    "Results help",
    "Lexitile Search - open the user guide",
]

TEXT_BOXES = ["General help", "Player help", "Rack", "Search key help", "Search keys",
              "Search results", "Results help"]


def focused_after(program, key, expected):
    program.key(key)
    try:
        return desk.wait_until(lambda: program.focused_name() == expected and expected,
                               1.5, 0.05, f"{expected!r} to take the focus")
    except desk.CaseFailure:
        raise desk.CaseFailure(f"{key} moved the focus to {program.focused_name()!r}, "
                               f"expected {expected!r}")


def visibly_marked(run, program, shots, order, direction):
    """Each control looks different while it has the focus: more than a caret's blink."""
    for i, name in enumerate(order):
        node = program.control(name)
        x, y, w, h = program.extents(node)
        box = (x - 2, y - 2, w + 4, h + 4)
        focused = shots[i].crop(box)
        unfocused = shots[(i + 1) % len(shots)].crop(box)
        changed = focused.difference_box(unfocused, tolerance=24)
        if not changed or changed[2] < 6 or changed[3] < 6:
            run.save(focused, f"{direction}-{i}-focused")
            run.save(unfocused, f"{direction}-{i}-unfocused")
        check(changed is not None, f"{name!r} looks the same with and without the focus")
        check(changed[2] >= 6 and changed[3] >= 6,
              f"{name!r} with the focus differs only in a {changed[2]}x{changed[3]} px spot "
              "(a caret, no mark)")


def walk_once(run, program, key, order, direction):
    texts = {name: program.text(name) for name in TEXT_BOXES}
    shots = []
    for name in order:
        focused_after(program, key, name)
        program.settle(0.15)
        shots.append(program.screenshot())
    for name, before in texts.items():
        check_equal(program.text(name), before, f"the text of {name!r} after {direction}")
    return shots


def case_tab_reaches_every_control_in_reading_order(run):
    program = run.program().start()
    check_equal(program.focused_name(), "Rack", "the focus after the start")
    start = READING_ORDER.index("Rack")
    forward = READING_ORDER[start + 1:] + READING_ORDER[:start + 1]
    shots = walk_once(run, program, "Tab", forward, "Tab")
    run.save(shots[0], "tab-first")
    visibly_marked(run, program, shots, forward, "tab")

    backward = list(reversed(READING_ORDER[:start])) + list(reversed(READING_ORDER[start:]))
    shots = walk_once(run, program, "shift+Tab", backward, "Shift+Tab")
    visibly_marked(run, program, shots, backward, "shift-tab")


def case_arrow_keys_move_among_radio_items(run):
    # The arrow keys only move the focus, so that passing over a player's button switches
    # no rack and starts no hand-over; Space checks the focused item.
    program = run.program().start()
    focused_after(program, "shift+Tab", "Player help")
    focused_after(program, "shift+Tab", "Player 1")
    focused_after(program, "shift+Tab", "2 players")
    focused_after(program, "Right", "3 players")
    check(not is_checked(program, "3 players"), "Right alone checked 3 players")
    program.key("space")
    desk.wait_until(lambda: is_checked(program, "3 players"), 1.5, 0.05, "3 players checked")
    check(not is_checked(program, "2 players"), "2 players is still checked")
    focused_after(program, "Tab", "Player 1")
    focused_after(program, "Down", "Player 2")
    check(is_checked(program, "Player 1") and not is_checked(program, "Player 2"),
          "Down alone switched the player")
    focused_after(program, "Down", "Player 3")
    focused_after(program, "Up", "Player 2")
    # Checking a player's button switches to that player, whose rack then takes the focus.
    focused_after(program, "space", "Rack")
    check(is_checked(program, "Player 2"), "Space did not check Player 2")


def is_checked(program, name):
    return program.has_state(program.control(name, "radio button"),
                             program.Atspi.StateType.CHECKED)


if __name__ == "__main__":
    desk.main(globals())
