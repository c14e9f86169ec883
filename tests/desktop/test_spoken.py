"""A whole turn played by keys alone under a real screen reader, Orca, on a private desktop
with a window manager: at every step the player hears what a sighted player sees.

Usage: test_spoken.py LEXITILE_EXECUTABLE OUTPUT_FOLDER [CASE ...] | --list
What Orca said in each step is written to OUTPUT_FOLDER/<case>-transcript.txt.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

import desk

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "orca_desktop.sh")
NEEDED = ("orca", "metacity", "speech-dispatcher", "Xvfb", "xdotool", "dbus-daemon")


# How long a case waits for another Orca of this user to end.
ORCA_WAIT_SECONDS = 120


def other_orca_running():
    return subprocess.run(["pgrep", "-u", str(os.getuid()), "-x", "orca"],
                          capture_output=True).returncode == 0


def read_file(path):
    try:
        with open(path, errors="replace") as text:
            return text.read()
    except OSError:
        return ""


class Orca:
    """Orca, the program and their desktop, brought up by orca_desktop.sh."""

    def __init__(self, executable, folder, words=desk.FIXTURE_WORDS, state_home=None):
        self.folder = folder
        word_file = os.path.join(os.path.dirname(folder), "words.txt")
        with open(word_file, "w") as out:
            out.write("".join(w + "\n" for w in words))
        words = word_file
        env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0")
        # The program keeps its game under the state folder: one given holds a kept game.
        env["XDG_STATE_HOME"] = state_home or os.path.join(os.path.dirname(folder), "state")
        # Orca runs once per user, and refuses to start while another Orca of the user runs,
        # on any display (another test run's, say): it is started once none is left.
        deadline = time.monotonic() + ORCA_WAIT_SECONDS
        while True:
            while other_orca_running() and time.monotonic() < deadline:
                time.sleep(1)
            started = subprocess.run(["bash", SCRIPT, "start", folder, executable, "--words",
                                      words], env=env, capture_output=True, text=True,
                                     timeout=90)
            refused = "Another screen reader" in read_file(os.path.join(folder, "orca.out"))
            if not refused or time.monotonic() > deadline:
                break
            subprocess.run(["bash", SCRIPT, "stop", folder], capture_output=True, timeout=60)
        desk.check(not refused, "Orca would not start: another Orca of this user kept running")
        found = re.search(r"DISPLAY=(:\d+)", started.stdout)
        desk.check(started.returncode == 0 and found,
                   f"the desktop did not come up: {started.stdout} {started.stderr}")
        self.display = found.group(1)
        self.log = os.path.join(folder, "orca.orcadebug")
        self.heard = 0  # the start is a step too: what Orca said as the window came up

    def stop(self):
        subprocess.run(["bash", SCRIPT, "stop", self.folder], capture_output=True, timeout=60)

    def spoken(self):
        with open(self.log, errors="replace") as log:
            return re.findall(r"SPEECH OUTPUT: '(.*)'\{", log.read())

    def press(self, keys):
        for key in keys.split():
            if key.startswith("type:"):
                for c in key[5:]:
                    self._xdotool("key", c)
                    time.sleep(0.15)
            else:
                self._xdotool("key", key)
            time.sleep(0.35)

    def _xdotool(self, *args):
        subprocess.run(["xdotool", *args], env=dict(os.environ, DISPLAY=self.display),
                       capture_output=True, timeout=10)

    def step(self, keys, expected, settle=1.0, timeout=4.0):
        """Presses the keys, then waits until Orca has said every expected pattern (in any
        order), and a little longer for the rest; returns what it said."""
        self.press(keys)
        deadline = time.monotonic() + timeout
        while True:
            said = self.spoken()[self.heard:]
            text = " | ".join(said)
            if all(re.search(p, text) for p in expected) or time.monotonic() > deadline:
                break
            time.sleep(0.1)
        time.sleep(settle)
        said = self.spoken()[self.heard:]
        self.heard += len(said)
        return said


def run_steps(orca, steps, transcript):
    problems = desk.Problems()
    for number, (keys, expected, unwanted, *wait) in enumerate(steps):
        said = orca.step(keys, expected, timeout=wait[0] if wait else 4.0)
        text = " | ".join(said)
        keys = keys or ("(start)" if number == 0 else "(waiting)")
        transcript.append(f"{keys}\n    " + "\n    ".join(said or ["(silence)"]))

        def judge():
            missing = [p for p in expected if not re.search(p, text)]
            heard_unwanted = [p for p in unwanted if re.search(p, text)]
            desk.check(not missing and not heard_unwanted,
                       f"missing {missing}, unwanted {heard_unwanted}; Orca said {said}")
        problems.row(keys, judge)
    return problems


# (keys, what Orca must say, what it must not say). The player starts in the rack, player 1
# checked, two players.
TURN = [
    ("", [r"Rack text", r"^| 7 dot characters"], [r"6 dot"]),
    # Leaving the rack with its dots selected says nothing of the selection let go.
    ("shift+Tab", [r"Player help"], [r"Text unselected"]),
    ("shift+Tab", [r"Player 1\. \| selected radio button"], [r"not selected", r"Player 2"]),
    ("shift+Tab", [r"2 players\. \| selected radio button"],
     [r"not selected", r"4 players", r"1 player\b", r"Number of players.*Number of players"]),
    ("shift+Tab", [r"General help"], []),
    ("shift+Tab", [r"Lexitile Search - open the user guide.*link"], [r"Link label"]),
    ("Tab", [r"General help"], []),
    ("Tab", [r"2 players\. \| selected radio button"],
     [r"not selected", r"Number of players.*Number of players"]),
    ("Tab Tab", [r"Player help"], []),
    ("Tab", [r" 7 dot characters selected"], [r"6 dot"]),
    ("type:cate", [], []),
    ("shift+Tab Tab", [r"Rack text", r"\| CATE\."], [r"\| CAT\."]),
    ("Tab Tab Tab", [r"Tile pool"], []),
    ("Right", [r"Row 1, column 2, tile"], []),
    ("space", [r"Took ([A-Z]|a blank)\. Rack: C A T E [A-Z ]*(blank)?[A-Z ]*, 2 empty slots"],
     []),
    ("ctrl+t", [r"\d:\d\d left in this turn"], []),
    ("ctrl+d", [r"Drew 2 tiles\. Rack: C A T E( ([A-Z]|blank)){3}\b"], []),
    ("Tab Tab Tab Tab Tab", [r"Search for words push button"], []),
    ("space", [r"Found \d+ words?: \d+ for 2F3, \d+ for 0T7, \d+ for 000"], []),
    ("ctrl+End Up Return", [r"Tiles taken off\. Rack: "], []),
    # The hand-over: the hidden rack and the wait are told, and then whose turn it is, with
    # the rack; the ten seconds pass without Orca losing the program.
    ("shift+Tab shift+Tab", [r"Player 1\. \| selected radio button"], []),
    ("Up", [r"Select next player"], []),
    # No control has the focus while none takes input: nothing else is read meanwhile.
    ("space", [r"Rack hidden\. Please wait 10 seconds while the turn is handed on"],
     [r"Search key help", r"help text"]),
    ("", [r"Player 2\. Rack empty"], [r"Selection deleted"], 14.0),
]


# What changes without the focus moving is heard too: the rack's tiles one by one, every
# find with the line found, the order chosen, a new game, and the context menu opened by
# Shift+F10. The rack is typed as CAT E, its blank in the fourth place.
CHANGES = [
    ("", [r"Rack text"], []),
    ("type:cat space type:e", [], []),
    # Read on focus tile by tile, the blank in its place; the text stays the rack.
    ("shift+Tab Tab", [r"Rack text", r"\| CAT E\.", r"Rack: C A T blank E, 2 empty slots"], []),
    # Shift+F10 opens the rack's menu on its first item that can be chosen.
    ("shift+F10", [r"(Undo|Redo|Cut|Copy|Paste|Delete|Select All)\b"], [r"Rack text"]),
    ("Escape", [r"Rack text"], []),
    ("Tab Tab Tab Tab Tab", [r"Search for words push button"], []),
    ("space", [r"Found \d+ words"], []),
    ("ctrl+f", [r"Find in the results text"], [r"left control"]),
    # Each find says the line found and where it is; the one EAT of the list, then the
    # wrap back to it, then a search that finds nothing.
    ("type:eat", [r"notification EAT \(3\), line (\d+) of (\d+)"], []),
    ("Return", [r"notification Wrapped to the top\. EAT \(3\), line \d+ of \d+"], []),
    ("F3", [r"notification Wrapped to the top\. EAT \(3\)"], []),
    ("type:q", [r"notification Not found: eatq"], []),
    ("Escape", [r"Search results text"], []),
    # Opened again, the field is read whole, its last letter too.
    ("ctrl+f", [r"Find in the results text", r"\beatq selected"], []),
    ("Escape", [r"Search results text"], []),
    ("ctrl+2", [r"notification Listed highest score first"], []),
    ("ctrl+3", [r"notification Listed A to Z"], []),
    ("ctrl+1", [r"notification Listed as found"], []),
    # The result box's own menu, by Shift+F10 and by the Menu key: past the editing items,
    # its orders.
    ("shift+F10", [r"Select All"], []),
    ("Down", [r"As found checked"], []),
    ("Escape", [r"Search results text"], []),
    ("Menu", [r"Select All"], []),
    ("Escape", [r"Search results text"], []),
    ("shift+Tab shift+Tab", [r"Reset the board push button"], []),
    ("space", [r"notification New game for 2 players\. Player 1\. Rack empty"], []),
    ("shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab",
     [r"2 players\. \| selected radio button"], []),
    ("Right", [r"3 players"], [r"New game"]),
    ("space", [r"notification New game for 3 players\. Player 1\. Rack empty"], []),
]

# A list large enough to load for a few seconds, whatever the build.
SLOW_LIST_WORDS = 700_000


def slow_list():
    """Words of 3 to 12 letters, the same every run."""
    state = 12345
    words = []
    letters = "ABCDEFGHIJKLMNOPRSTUVWY"
    for _ in range(SLOW_LIST_WORDS):
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        length = 3 + state % 10
        word = []
        for _ in range(length):
            state = (state * 1103515245 + 12345) & 0x7FFFFFFF
            word.append(letters[(state >> 8) % len(letters)])
        words.append("".join(word))
    return words


# A slow start: the load window is a dialog named as it opens, its bar is read as it fills,
# and the end of the load is told in the window.
SLOW_START = [
    ("", [r"Loading the word list dialog", r"\d+ percent",
          r"notification Word list loaded: \d+ words"], [], 60.0),
]


def spoken_case(name, steps, words=desk.FIXTURE_WORDS):
    def case(run_dir, executable):
        root = tempfile.mkdtemp(prefix="lexitile-orca-")
        transcript = []
        orca = Orca(executable, os.path.join(root, "desk"),
                    words() if callable(words) else words)
        try:
            problems = run_steps(orca, steps, transcript)
        finally:
            orca.stop()
            with open(os.path.join(run_dir, f"{name}-transcript.txt"), "w") as out:
                out.write("\n".join(transcript) + "\n")
            shutil.rmtree(root, ignore_errors=True)
        problems.raise_any()
    return case


# The game kept from the last time is offered as the window comes up, and its resume told.
RESUME = [
    ("", [r"The last game, kept .*: 2 players, Player 2's turn\. Alt\+R resumes it\."], [], 8.0),
    ("alt+r", [r"The last game is back\. Player 2\. Rack: D O G, 4 empty slots"], []),
]


def resume_offer_heard(run_dir, executable):
    """A game played and killed on a desktop of its own, then the program started again under
    Orca with the state folder it left."""
    root = tempfile.mkdtemp(prefix="lexitile-orca-")
    transcript = []
    try:
        desktop = desk.Desktop(os.path.join(root, "first"))
        try:
            desktop.start()
            first = desk.Program(desktop, executable, os.path.join(root, "first", "program"))
            first.start()
            desk.fill_rack(first, "CAT")
            first.click(first.control("Player 2", "radio button"), dx=8)
            desk.fill_rack(first, "DOG")
            first.settle(0.5)  # the keeper's thread writes the last change
            os.kill(first.process.pid, 9)
            first.process.wait()
            first.log.close()
            kept = os.path.join(desktop.env["XDG_STATE_HOME"], "lexitile")
            desk.check(os.path.exists(os.path.join(kept, "game.json")), "no game was kept")
            state = os.path.join(root, "state")
            shutil.copytree(kept, os.path.join(state, "lexitile"))
        finally:
            desktop.stop()
        orca = Orca(executable, os.path.join(root, "desk"), state_home=state)
        try:
            problems = run_steps(orca, RESUME, transcript)
        finally:
            orca.stop()
    finally:
        with open(os.path.join(run_dir, "resume_offer_heard-transcript.txt"), "w") as out:
            out.write("\n".join(transcript) + "\n")
        shutil.rmtree(root, ignore_errors=True)
    problems.raise_any()


# A list entry no rack can form is told in a box before the window comes up; closing the
# box brings the window up with the focus in the rack.
ENTRY_LEFT_OUT = [
    ("", [r"1 entry of the word list .*words\.txt.* is longer than 1048577 characters, "
          r"which no rack can form, and is left out"], [], 20.0),
    ("Return", [r"Rack text"], [], 8.0),
]


def entry_left_out_list():
    return ["CAT", "A" * 1048578, "DOG"]


CASES = {
    "keyboard_turn": spoken_case("keyboard_turn", TURN),
    "every_change_heard": spoken_case("every_change_heard", CHANGES),
    "slow_start": spoken_case("slow_start", SLOW_START, slow_list),
    "resume_offer_heard": resume_offer_heard,
    "entry_left_out_heard": spoken_case("entry_left_out_heard", ENTRY_LEFT_OUT,
                                        entry_left_out_list),
}


def main():
    if sys.argv[1:] == ["--list"]:
        print("\n".join(CASES))
        return 0
    executable, out_dir = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    missing = [tool for tool in NEEDED if shutil.which(tool) is None]
    if missing:
        print("the spoken-turn tests need: " + ", ".join(missing) +
              " (scripts/lexitile.sh test installs them)")
        return 1 if os.environ.get("CI") else desk.SKIP_RETURN_CODE
    os.makedirs(out_dir, exist_ok=True)
    failed = 0
    for name in sys.argv[3:] or list(CASES):
        started = time.monotonic()
        try:
            CASES[name](out_dir, executable)
            print(f"PASS {name} ({time.monotonic() - started:.1f} s)", flush=True)
        except desk.CaseFailure as failure:
            failed += 1
            print(f"FAIL {name} ({time.monotonic() - started:.1f} s): {failure}", flush=True)
    print(f"transcripts in {out_dir}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
