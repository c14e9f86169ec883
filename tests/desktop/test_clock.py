"""The turn clock and the player-count items as a screen reader reads them."""

import time

import desk
from desk import check, check_equal


def case_clock_counts_from_2_59_a_second_after_it_starts(run):
    program = run.program().start()
    clock = program.control("Turn clock", "label", prefix=True)
    check_equal(program.name_of(clock), "Turn clock 3:00", "the clock after the start")
    program.key("Right")  # the first key released in the rack starts the clock
    started = time.monotonic()
    seen = []
    while time.monotonic() - started < 3.4:
        name = program.name_of(clock)
        if not seen or seen[-1][1] != name:
            seen.append((round(time.monotonic() - started, 2), name))
        time.sleep(0.05)
    shown = [name for _, name in seen]
    check_equal(shown[:4], ["Turn clock 3:00", "Turn clock 2:59", "Turn clock 2:58",
                            "Turn clock 2:57"], f"what the clock showed ({seen})")
    first_tick = seen[1][0]
    check(0.6 <= first_tick <= 1.6, f"2:59 showed {first_tick} s after the start ({seen})")
    check(1.6 <= seen[2][0] <= 2.6, f"2:58 showed {seen[2][0]} s after the start ({seen})")


def case_player_count_items_are_named_for_a_screen_reader(run):
    program = run.program().start()
    group = program.control("Number of players", "filler")
    names = [program.name_of(group.get_child_at_index(i))
             for i in range(group.get_child_count())]
    check_equal(names, ["1 player", "2 players", "3 players", "4 players"],
                "the player-count items")


if __name__ == "__main__":
    desk.main(globals())
