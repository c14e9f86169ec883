"""The result box's order and find bar on a real desktop: "Highest score first" chosen from
the box's context menu with the mouse re-orders the list at once, a word of the re-ordered
list plays, the order is there again after a restart, and Ctrl+F finds a word that Return
then plays."""

import desk
from desk import check, check_equal, check_rack
from test_colours import READABLE, dark_program, text_contrast
from test_results import search, line_index, click_line

FOUND = ("== 000 ==\nEXACT (14)\nCAT (5)\nACT (5)\nATE (3)\nAXE (10)\nTAX (10)\n"
         "TEA (3)\nEAT (3)\n")
SCORE = ("== 000 ==\nEXACT (14)\nAXE (10)\nTAX (10)\nCAT (5)\nACT (5)\nATE (3)\n"
         "TEA (3)\nEAT (3)\n")
ALPHA = ("== 000 ==\nACT (5)\nATE (3)\nAXE (10)\nCAT (5)\nEAT (3)\nEXACT (14)\nTAX (10)\n"
         "TEA (3)\n")

def choose_from_menu(program, letter):
    """Opens the result box's context menu with the mouse and chooses by the item's letter:
    Qt 6.4 leaves a popup menu out of the accessibility tree, so its items cannot be found
    there to be clicked."""
    box = program.control("Search results", "text")
    x, y, w, h = program.extents(box)
    program.click_at(x + w // 2, y + h // 2, button="3")
    program.settle(0.4)
    program.key(letter)
    program.settle(0.3)


def description_events(program, act):
    """The box's description changes announced on the accessibility bus while act() runs:
    what a screen reader hears for the focused box."""
    from gi.repository import GLib
    seen = []

    def on_event(event):
        if event.source.get_name() == "Search results":
            seen.append(event.source.get_description())

    listener = program.Atspi.EventListener.new(on_event)
    listener.register("object:property-change:accessible-description")
    act()
    context = GLib.MainContext.default()
    desk.wait_until(lambda: (context.iteration(False), seen)[1], 2, 0.01, "a description change")
    listener.deregister("object:property-change:accessible-description")
    return seen


def description(program):
    return program.refresh(program.control("Search results", "text")).get_description()


def save_shot(run, program, name):
    run.save(program.screenshot(), name)


def case_score_order_from_the_menu_plays_and_is_kept(run):
    program = run.program().start()
    check_equal(search(program), FOUND, "the results as found")
    save_shot(run, program, "before")
    choose_from_menu(program, "h")
    desk.wait_until(lambda: program.text("Search results") == SCORE, 2, 0.05,
                    "the list highest score first")
    check(description(program).startswith("Listed highest score first."),
          f"the box's description names the order: {description(program)!r}")
    save_shot(run, program, "after")
    # The rack is still whole: choosing an order plays nothing.
    check_rack(program, "CATXE", "the rack after choosing the order")
    n = line_index(program.text("Search results"), "AXE (10)")
    check_equal(click_line(program, n), n, "the caret's line after clicking AXE")
    check_rack(program, "CT", "the rack after playing AXE from the re-ordered list")
    check_equal(program.text("Search results"), SCORE, "the list after playing")
    program.stop()

    again = run.program().start()
    check(description(again).startswith("Listed highest score first."),
          "the order named after the restart")
    check_equal(search(again), SCORE, "the results after a restart")
    # Ctrl+3 in the box: A to Z at once.
    again.click(again.control("Search results", "text"))
    heard = description_events(again, lambda: again.key("ctrl+3"))
    check(heard and heard[-1].startswith("Listed A to Z."),
          f"the focused box announces the new order: {heard!r}")
    desk.wait_until(lambda: again.text("Search results") == ALPHA, 2, 0.05, "the list A to Z")
    check_rack(again, "CATXE", "the rack after Ctrl+3")


def case_find_bar_finds_and_return_plays(run):
    program = run.program().start()
    check_equal(search(program), FOUND, "the results as found")
    program.click(program.control("Search results", "text"))
    program.key("ctrl+f")
    desk.wait_until(lambda: program.focused_name() == "Find in the results", 2, 0.05,
                    "the find field's focus")
    program.type("te")
    program.settle(0.2)
    ate = FOUND.index("ATE") + 1
    check_equal(program.selection("Search results"), (ate, ate + 2), "the first match selected")
    program.key("Return")
    program.settle(0.2)
    tea = FOUND.index("TEA")
    check_equal(program.selection("Search results"), (tea, tea + 2), "the next match")
    program.type("q")
    desk.wait_until(
        lambda: program.refresh(program.control("Find in the results", "text"))
        .get_description() == "Not found: teq", 2, 0.05, "the field telling nothing was found")
    save_shot(run, program, "not-found")
    program.key("BackSpace", "Escape")
    desk.wait_until(lambda: program.focused_name() == "Search results", 2, 0.05,
                    "the box's focus after Escape")
    program.key("Return")
    check_rack(program, "CX", "the rack after Return on the found TEA")
    check_equal(program.text("Search results"), FOUND, "the list after finding")


def case_find_bar_is_readable_under_a_dark_theme(run):
    program = dark_program(run)
    search(program)
    program.click(program.control("Search results", "text"))
    program.key("ctrl+f")
    desk.wait_until(lambda: program.focused_name() == "Find in the results", 2, 0.05,
                    "the find field's focus")
    program.type("zz")
    desk.wait_until(lambda: program.name_of(program.control("Find status", "label")) ==
                    "Find status", 2, 0.05, "the status line")
    program.settle(0.3)
    shot = program.screenshot()
    run.save(shot, "dark")
    problems = []
    for name, role in [("Find in the results", "text"), ("Previous match", "push button"),
                       ("Next match", "push button"), ("Close find", "push button"),
                       ("Find status", "label")]:
        x, y, w, h = program.extents(program.control(name, role))
        background, text, ratio = text_contrast(shot.crop((x + 2, y + 2, w - 4, h - 4)))
        if ratio < READABLE:
            problems.append(f"{name}: {text} on {background}, contrast {ratio:.2f}")
    check(not problems, "; ".join(problems))


if __name__ == "__main__":
    desk.main(globals())
