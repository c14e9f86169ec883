"""The result box under the mouse and the keyboard: what a click below the last line and
Return on a line play."""

import os

import desk
from desk import check, check_equal, check_rack, fill_rack

RACK = "CATXE"
KEYS = "000"
# What the fixture word list gives for that rack and key.
RESULTS = ("== 000 ==\nEXACT (14)\nCAT (5)\nACT (5)\nATE (3)\nAXE (10)\nTAX (10)\n"
           "TEA (3)\nEAT (3)")


def search(program, rack=RACK, keys=KEYS):
    fill_rack(program, rack)
    program.click(program.control("Search keys", "text"))
    program.key("ctrl+a")
    program.type(keys)
    check_equal(program.text("Search keys"), keys, "the search keys")
    program.click(program.control("Search for words", "push button"))
    return desk.wait_until(lambda: program.text("Search results"), 5, 0.05, "the results")


def line_index(text, line):
    return text.split("\n").index(line)


def click_line(program, n):
    """Clicks line n of the result box and returns the line the caret then stands on."""
    box = program.control("Search results", "text")
    first = program.refresh(box).get_character_extents(0, program.Atspi.CoordType.SCREEN)
    program.click_at(first.x + 10, first.y + first.height // 2 + n * first.height)
    program.settle(0.3)
    return caret_line(program)


def caret_line(program):
    text = program.text("Search results")
    return text[:program.caret("Search results")].count("\n")


def case_click_below_the_last_line_plays_nothing(run):
    program = run.program().start()
    check_equal(search(program).rstrip("\n"), RESULTS, "the results")
    box = program.control("Search results", "text")
    x, y, w, h = program.extents(box)
    program.click_at(x + 20, y + h - 12)
    program.settle(0.4)
    check(not program.alerts(), "a click below the last line showed a message")
    check_rack(program, RACK, "the rack after a click below the last line")
    # The same box still plays a word clicked on its own line.
    n = line_index(program.text("Search results"), "TAX (10)")
    check_equal(click_line(program, n), n, "the caret's line after clicking TAX")
    check_rack(program, "CE", "the rack after clicking TAX")


def play_by_click(run, word_line):
    program = run.program().start()
    results = search(program)
    n = line_index(results, word_line)
    check_equal(click_line(program, n), n, f"the caret's line after clicking {word_line}")
    rack = program.text("Rack")
    program.stop()
    return rack, results


def case_return_plays_the_caret_line_as_a_click_does(run):
    for word_line in ["CAT (5)", "AXE (10)"]:
        clicked_rack, results = play_by_click(run, word_line)
        check(clicked_rack != RACK, f"a click on {word_line} played nothing")

        program = run.program().start()
        check_equal(search(program), results, "the results of the same search")
        check_equal(click_line(program, 0), 0, "the caret's line after clicking the header")
        check_rack(program, RACK, "the rack after clicking the header line")
        for key in ["Return", "shift+Return", "KP_Enter"]:
            program.key(key)
            program.settle(0.2)
            check_equal(program.text("Search results"), results, f"the results after {key}")
            check_rack(program, RACK, f"the rack after {key} on the header line")
        program.key("ctrl+Home")
        for _ in range(line_index(results, word_line)):
            program.key("Down")
        check_equal(caret_line(program), line_index(results, word_line), "the caret's line")
        program.key("Return")
        check_rack(program, clicked_rack, f"the rack after Return on {word_line}")
        check_equal(program.text("Search results"), results, "the results after Return")
        check(not program.alerts(), "Return on a word showed a message")
        # Playing hands the focus to the rack, as a click does; back in the box, a second
        # word from the same list is refused, as a second click is.
        desk.wait_until(lambda: program.focused_name() == "Rack", 1.5, 0.05, "the rack's focus")
        for _ in range(6):
            program.key("Tab")
        desk.wait_until(lambda: program.focused_name() == "Search results", 1.5, 0.05,
                        "the result box's focus")
        program.key("ctrl+End", "Up")
        program.keydown("Return")
        alert = program.wait_for_alert()
        check_equal(program.alert_message(alert),
                    "Word has already been selected and tiles removed from your set!",
                    "the message for a second word")
        program.keyup("Return")
        program.answer("Return")
        check_rack(program, clicked_rack, "the rack after the second word was refused")
        program.stop()


def case_a_refused_key_is_told_over_an_emptied_list(run):
    """A search empties the list before it reads the keys: the message for a refused key
    comes over an empty list, not over the last search's words."""
    program = run.program().start()
    check_equal(search(program).rstrip("\n"), RESULTS, "the first search")
    program.click(program.control("Search keys", "text"))
    program.key("ctrl+a")
    program.type("2F")
    program.key("Return")
    program.type("000")
    program.click(program.control("Search for words", "push button"))
    alert = program.wait_for_alert()
    check_equal(program.alert_message(alert), 'Invalid "Available Targets" key: 2F',
                "the message for the refused key")
    check_equal(program.text("Search results"), "", "the list behind the message")
    run.save(program.screenshot(), "message-over-the-emptied-list")
    program.answer("Return")
    desk.wait_until(lambda: program.text("Search results").rstrip("\n") == RESULTS, 3, 0.05,
                    "the second search's words")


def case_an_entry_left_out_is_told_in_a_box_as_the_window_starts(run):
    """A list entry longer than any rack could form is left out: the window says so in a
    box before it comes up, and the rest of the list is searched as usual."""
    program = run.program(words=["CAT", "A" * 1048578, "DOG"])
    program.wait_for_app()
    alert = program.wait_for_alert(timeout=30)
    run.save(program.screenshot(), "entry-left-out")
    words_path = os.path.join(program.desktop.env["XDG_DATA_HOME"], "lexitile", "Allwords.txt")
    check_equal(program.alert_message(alert),
                f'1 entry of the word list "{words_path}" is longer than 1048577 characters, '
                "which no rack can form, and is left out.", "the box's message")
    ok = next(node for node in program.walk(alert)
              if node.get_role() == program.Atspi.Role.PUSH_BUTTON)
    program.click(ok)
    program.wait_no_alert()
    program.start()
    check_equal(search(program, rack="CAT").rstrip("\n"), "== 000 ==\nCAT (5)", "the results")


if __name__ == "__main__":
    desk.main(globals())
