"""The result list's filter bar on a real desktop: Ctrl+L opens it below the list, what is
typed there filters the words shown as it is typed (every key's line kept) and the bar tells
how many words are on view; a word of the filtered list plays as from the whole one; the
filters go with their player."""

import desk
from desk import check, check_equal, check_rack, wait_until
from test_order import FOUND
from test_results import search, line_index, click_line

FILTERED = "== 000 ==\nCAT (5)\nTAX (10)\nEAT (3)\n"


def description(program, name):
    return program.refresh(program.control(name, "text")).get_description()


def open_filter_bar(program):
    program.click(program.control("Search results", "text"))
    program.key("ctrl+l")
    wait_until(lambda: program.focused_name() == "Pattern", 2, 0.05, "the pattern field's focus")


def case_typing_filters_the_list_and_a_filtered_word_plays(run):
    program = run.program().start()
    check_equal(search(program), FOUND, "the results as found")
    open_filter_bar(program)
    check_equal(description(program, "Pattern"), "Showing all 8 words", "the count at opening")
    program.type("?a*")
    wait_until(lambda: program.text("Search results") == FILTERED, 2, 0.05, "the filtered list")
    check_equal(description(program, "Pattern"), "Showing 3 of 8 words", "the count told")
    run.save(program.screenshot(), "the-filter-bar")
    # A digit is no pattern's: it is kept out, and the bar says so.
    program.key("1")
    program.settle(0.2)
    check_equal(program.text("Pattern"), "?a*", "the pattern after a digit")
    check_equal(program.text("Search results"), FILTERED, "the list after a digit")
    n = line_index(program.text("Search results"), "TAX (10)")
    check_equal(click_line(program, n), n, "the caret's line after clicking TAX")
    check_rack(program, "CE", "the rack after playing TAX from the filtered list")
    check_equal(program.text("Search results"), FILTERED, "the list after playing")
    program.click(program.control("Pattern", "text"))
    program.key("Escape")
    wait_until(lambda: program.text("Search results") == FOUND, 2, 0.05, "the whole list again")


def case_the_filters_go_with_their_player(run):
    program = run.program().start()
    search(program)
    open_filter_bar(program)
    program.type("t*")
    wait_until(lambda: program.text("Search results") == "== 000 ==\nTAX (10)\nTEA (3)\n", 2,
               0.05, "the filtered list")
    program.click(program.control("Player 2", "radio button"), dx=8)
    program.settle(0.3)
    field = program.control("Pattern", "text")
    check(not program.has_state(field, program.Atspi.StateType.SHOWING),
          "the filter bar still shows for the next player")
    check_equal(program.text("Pattern"), "", "the pattern for the next player")
    check_equal(program.text("Search results"), "", "the list for the next player")
    check_equal(search(program, rack="CATXE"), FOUND, "player 2's list, unfiltered")


if __name__ == "__main__":
    desk.main(globals())
