"""Drives the real Lexitile window on a private X server, the way a person does.

Each test program builds one private desktop: an Xvfb server (no window manager), a private
session bus with the accessibility bus and registry on it. The program under test runs there
with accessibility on, fed with real X key and mouse events through xdotool, and is read
back through the accessibility tree and through screenshots of the whole screen.

Usage from a test program:

    import desk
    def case_something(run):
        program = run.program().start()
        ...
    desk.main(globals())

Every function named case_* is one case; each gets a freshly started program and runs under
its own time limit. Nothing of the user's is read or written: HOME and the XDG folders
point into a temporary folder that is removed on exit, whatever happens.
"""

import ctypes
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import traceback
import zlib

CASE_SECONDS = 60
REPEAT_DELAY_MS = 250
REPEAT_RATE = 25
SKIP_RETURN_CODE = 77
TOOLS = ("Xvfb", "xdotool", "xset", "xrdb", "xprop", "xrandr", "import", "dbus-daemon")
AT_SPI_BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
AT_SPI_REGISTRY = "/usr/libexec/at-spi2-registryd"
WINDOW_TITLE = "Lexitile Search V2.0"

# The word list every case runs with: small, so the program starts at once and the
# results of a search are known here, letter by letter.
FIXTURE_WORDS = ["ACT", "CAT", "TAX", "DOG", "GOD", "AXE", "EXACT", "TEA", "EAT", "ATE"]


class CaseFailure(AssertionError):
    pass


def check(condition, message):
    if not condition:
        raise CaseFailure(message)


class Problems:
    """Collects the failures of the rows of a table of cases, so that one run reports them
    all; raises at the end if there was any."""

    def __init__(self):
        self.seen = []

    def row(self, what, fn, *args):
        try:
            fn(*args)
        except CaseFailure as failure:
            self.seen.append(str(failure) if str(failure).startswith(what) else
                             f"{what}: {failure}")
            return False
        return True

    def raise_any(self):
        if self.seen:
            raise CaseFailure(f"{len(self.seen)} rows failed:\n  " + "\n  ".join(self.seen))


def check_equal(actual, expected, what):
    if actual != expected:
        raise CaseFailure(f"{what}: expected {expected!r}, saw {actual!r}")


def wait_until(probe, timeout=3.0, interval=0.05, what="condition"):
    """Polls probe() until it returns a true value, which is returned."""
    deadline = time.monotonic() + timeout
    last = None
    while True:
        try:
            last = probe()
        except CaseFailure:
            raise
        except Exception as error:  # the accessibility bus may be busy for a moment
            last = error
        if last and not isinstance(last, Exception):
            return last
        if time.monotonic() > deadline:
            raise CaseFailure(f"timed out waiting for {what} (last seen: {last!r})")
        time.sleep(interval)


def _die_with_parent():
    os.setpgid(0, 0)
    libc = ctypes.CDLL("libc.so.6", use_errno=True)
    libc.prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG: no helper outlives the harness


# A watcher outlives a harness that is killed outright: when its input closes, it ends the
# process groups it was told of and removes the temporary folder. Helpers started by the
# services themselves (the accessibility bus's own daemon) share their starter's group.
_GUARD = """
import os, shutil, signal, sys
groups, root = [], sys.argv[1]
for line in sys.stdin:
    groups.append(int(line))
for group in groups:
    try:
        os.killpg(group, signal.SIGKILL)
    except OSError:
        pass
shutil.rmtree(root, ignore_errors=True)
"""


class Processes:
    """Children started in process groups of their own, ended group by group."""

    def __init__(self, root):
        self._children = []
        self._guard = subprocess.Popen([sys.executable, "-B", "-c", _GUARD, root],
                                       stdin=subprocess.PIPE, text=True,
                                       start_new_session=True)

    def start(self, argv, **kwargs):
        child = subprocess.Popen(argv, preexec_fn=_die_with_parent, **kwargs)
        self._children.append(child)
        self._guard.stdin.write(f"{child.pid}\n")
        self._guard.stdin.flush()
        return child

    def stop(self, child):
        if child.poll() is None:
            try:
                os.killpg(child.pid, signal.SIGTERM)
                child.wait(timeout=2)
            except (ProcessLookupError, subprocess.TimeoutExpired):
                pass
        try:
            os.killpg(child.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        child.wait()
        if child in self._children:
            self._children.remove(child)

    def stop_all(self):
        for child in reversed(list(self._children)):
            self.stop(child)
        self._guard.stdin.close()
        self._guard.wait()


def _read_line_from_fd(fd, timeout):
    deadline = time.monotonic() + timeout
    data = b""
    os.set_blocking(fd, False)
    while not data.endswith(b"\n"):
        try:
            chunk = os.read(fd, 256)
            if chunk == b"":
                break
            data += chunk
        except BlockingIOError:
            if time.monotonic() > deadline:
                break
            time.sleep(0.01)
    return data.decode().strip()


class Screen:
    """The size and density of a desktop's one screen; whether a window manager frames the
    windows on it; whether its size can change while the program runs (a nested X server,
    Xephyr, whose size xrandr sets: Xvfb's cannot change)."""

    def __init__(self, width=1280, height=900, dpi=96, window_manager=False, resizable=False,
                 beside=None, settings_daemon=False):
        self.width, self.height, self.dpi = width, height, dpi
        self.window_manager, self.resizable = window_manager, resizable or beside is not None
        self.beside = beside  # (width, height) of a second screen to its right, if any
        # A desktop settings daemon (xsettingsd), by which the density changes at run time,
        # as a desktop's scaling setting changes it.
        self.settings_daemon = settings_daemon

    def __eq__(self, other):
        return vars(self) == vars(other)

    def __repr__(self):
        extras = (" under a window manager" if self.window_manager else "") + \
            (", resizable" if self.resizable else "") + \
            (f", {self.beside[0]}x{self.beside[1]} beside it" if self.beside else "")
        return f"{self.width}x{self.height} at {self.dpi} dpi{extras}"


class Desktop:
    """A private X server with a session bus and the accessibility services on it."""

    def __init__(self, root, screen=None):
        self.root = root
        self.processes = Processes(root)
        self.env = {}
        # The screen the cases of a test run see.
        self.screen = screen or Screen()

    def _start_server(self, argv, env=None):
        """Starts an X server that reports its display number, which is returned."""
        read_fd, write_fd = os.pipe()
        self.processes.start(argv[:1] + ["-displayfd", str(write_fd)] + argv[1:],
                             pass_fds=(write_fd,), env=env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
        os.close(write_fd)
        number = _read_line_from_fd(read_fd, 10)
        os.close(read_fd)
        check(number.isdigit(), f"{argv[0]} reported no display number ({number!r})")
        return ":" + number

    def start(self):
        runtime = os.path.join(self.root, "runtime")
        os.makedirs(runtime, mode=0o700)
        size = f"{self.screen.width}x{self.screen.height}"
        if self.screen.resizable:
            # Xephyr's window on a host screen large enough for every size it is set to.
            host = self._start_server(["Xvfb", "-screen", "0", "2000x1400x24", "-nolisten",
                                       "tcp", "-noreset"])
            second = ["-screen", "%dx%d" % self.screen.beside, "+xinerama"] \
                if self.screen.beside else ["-resizeable"]
            display = self._start_server(
                ["Xephyr", "-screen", size] + second + ["-dpi", "96", "-nolisten", "tcp",
                                                        "-noreset"],
                env=dict(os.environ, DISPLAY=host))
        else:
            display = self._start_server(["Xvfb", "-screen", "0", size + "x24", "-dpi", "96",
                                          "-nolisten", "tcp", "-noreset"])

        read_fd, write_fd = os.pipe()
        self.processes.start(
            ["dbus-daemon", "--session", "--nofork", f"--print-address={write_fd}"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        address = _read_line_from_fd(read_fd, 10)
        os.close(read_fd)
        check(address.startswith("unix:"), f"the session bus gave no address ({address!r})")

        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "DISPLAY": display,
            "DBUS_SESSION_BUS_ADDRESS": address,
            "XDG_RUNTIME_DIR": runtime,
            "HOME": os.path.join(self.root, "home"),
            "XDG_CONFIG_HOME": os.path.join(self.root, "config"),
            "XDG_DATA_HOME": os.path.join(self.root, "data"),
            "XDG_CACHE_HOME": os.path.join(self.root, "cache"),
            "XDG_STATE_HOME": os.path.join(self.root, "state"),
            "LANG": "C.UTF-8",
        }
        for folder in ("HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                       "XDG_STATE_HOME"):
            os.makedirs(self.env[folder], exist_ok=True)
        quiet = dict(env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.processes.start([AT_SPI_BUS_LAUNCHER, "--launch-immediately"], **quiet)
        self.processes.start([AT_SPI_REGISTRY], **quiet)

        # This process reads the tree through the same private buses.
        os.environ.update(self.env)
        os.environ.pop("AT_SPI_BUS_ADDRESS", None)
        self.xdotool("mousemove", "0", "0")
        # The server repeats a held key as a keyboard does: after a quarter of a second,
        # 25 times a second. Every tap the cases make is far shorter than that.
        subprocess.run(["xset", "r", "rate", str(REPEAT_DELAY_MS), str(REPEAT_RATE)],
                       env=self.env, check=True, timeout=10)
        if self.screen.dpi != 96:
            # Qt takes its logical density from Xft.dpi, as a desktop's scaling setting sets it.
            self.set_dpi(self.screen.dpi)
        if self.screen.settings_daemon:
            self._settings = os.path.join(self.root, "xsettingsd.conf")
            self._write_settings(self.screen.dpi)
            self._settings_daemon = self.processes.start(
                ["xsettingsd", "-c", self._settings], env=self.env,
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(0.3)
        if self.screen.beside:
            # Qt finds screens as RandR monitors: the second one is named to it as one.
            w, h = self.screen.beside
            subprocess.run(["xrandr", "--setmonitor", "beside",
                            f"{w}/{w // 4}x{h}/{h // 4}+{self.screen.width}+0", "none"],
                           env=self.env, check=True, capture_output=True, timeout=10)
        if self.screen.window_manager:
            # Metacity with its own default theme (no desktop settings), whose frame is 42
            # pixels high and 10 wide; off the accessibility bus, as it is not under test.
            self.processes.start(["metacity", "--sm-disable", "--compositor=none"],
                                 env=dict(self.env, NO_AT_BRIDGE="1", GTK_A11Y="none",
                                          GSETTINGS_BACKEND="memory"),
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            wait_until(lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in subprocess.run(
                ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env,
                capture_output=True, text=True, timeout=10).stdout, 10, 0.1, "the window manager")

    def _write_settings(self, dpi):
        with open(self._settings, "w") as out:
            out.write(f"Xft/DPI {dpi * 1024}\n")  # in 1024ths of a dot per inch

    def change_desktop_dpi(self, dpi):
        """The desktop's density changed in its settings while programs run."""
        check(self.screen.settings_daemon, "this desktop has no settings daemon")
        self._write_settings(dpi)
        os.kill(self._settings_daemon.pid, signal.SIGHUP)  # it reads its file again

    def set_dpi(self, dpi):
        subprocess.run(["xrdb", "-merge"], input=f"Xft.dpi: {dpi}\n", text=True,
                       env=self.env, check=True, timeout=10)

    def resize_screen(self, width, height):
        """Sets the size of a resizable screen, as a display's settings would."""
        check(self.screen.resizable, "this desktop's screen cannot change size")
        subprocess.run(["xrandr", "-s", f"{width}x{height}"], env=self.env, check=True,
                       capture_output=True, timeout=10)
        self.screen = Screen(width, height, self.screen.dpi, self.screen.window_manager, True,
                             self.screen.beside, self.screen.settings_daemon)

    def stop(self):
        self.processes.stop_all()

    def xdotool(self, *args):
        result = subprocess.run(["xdotool", *args], env=self.env, capture_output=True,
                                text=True, timeout=10)
        return result.stdout.strip()

    def screenshot(self):
        data = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], env=self.env,
                              capture_output=True, timeout=10, check=True).stdout
        return Image.from_ppm(data)


class Image:
    """An RGB screenshot (or a part of one) with the few operations the checks need."""

    def __init__(self, width, height, rgb, left=0, top=0):
        self.width, self.height, self.rgb = width, height, rgb
        self.left, self.top = left, top  # screen position of the top left pixel

    @staticmethod
    def from_ppm(data):
        fields = []
        pos = 0
        while len(fields) < 4:
            while data[pos:pos + 1].isspace():
                pos += 1
            start = pos
            while not data[pos:pos + 1].isspace():
                pos += 1
            fields.append(data[start:pos])
        check(fields[0] == b"P6" and fields[3] == b"255", "unexpected screenshot format")
        width, height = int(fields[1]), int(fields[2])
        return Image(width, height, data[pos + 1:pos + 1 + 3 * width * height])

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.rgb[i:i + 3])

    def crop(self, box):
        """box: (x, y, width, height) in screen coordinates, clipped to the image."""
        x, y, w, h = box
        x0, y0 = max(0, x - self.left), max(0, y - self.top)
        x1, y1 = min(self.width, x - self.left + w), min(self.height, y - self.top + h)
        rows = [self.rgb[3 * (row * self.width + x0):3 * (row * self.width + x1)]
                for row in range(y0, y1)]
        return Image(x1 - x0, y1 - y0, b"".join(rows), self.left + x0, self.top + y0)

    def pixels(self):
        rgb = self.rgb
        return [tuple(rgb[i:i + 3]) for i in range(0, len(rgb), 3)]

    def histogram(self):
        counts = {}
        for p in self.pixels():
            counts[p] = counts.get(p, 0) + 1
        return counts

    def most_common(self):
        counts = self.histogram()
        return max(counts, key=counts.get)

    def difference_box(self, other, tolerance=0):
        """The bounding box (x, y, w, h) of the pixels that differ from other, or None."""
        check(self.width == other.width and self.height == other.height, "crops differ in size")
        xs, ys = [], []
        a, b = self.rgb, other.rgb
        for i in range(0, len(a), 3):
            if max(abs(a[i] - b[i]), abs(a[i + 1] - b[i + 1]), abs(a[i + 2] - b[i + 2])) > tolerance:
                n = i // 3
                xs.append(n % self.width)
                ys.append(n // self.width)
        if not xs:
            return None
        return (min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1)

    def count_differing(self, other, tolerance=0):
        a, b = self.rgb, other.rgb
        return sum(1 for i in range(0, len(a), 3)
                   if max(abs(a[i] - b[i]), abs(a[i + 1] - b[i + 1]),
                          abs(a[i + 2] - b[i + 2])) > tolerance)

    def save_png(self, path):
        raw = b"".join(b"\x00" + self.rgb[3 * self.width * row:3 * self.width * (row + 1)]
                       for row in range(self.height))

        def chunk(kind, body):
            return (struct.pack(">I", len(body)) + kind + body +
                    struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)
        with open(path, "wb") as out:
            out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                      chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


def relative_luminance(rgb):
    def channel(value):
        c = value / 255
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (channel(v) for v in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast_ratio(first, second):
    a, b = relative_luminance(first), relative_luminance(second)
    return (max(a, b) + 0.05) / (min(a, b) + 0.05)


def _atspi():
    import gi
    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi
    return Atspi


class Program:
    """The window program running on a desktop, with the means to drive and read it."""

    def __init__(self, desktop, executable, folder, extra_env=None, words=FIXTURE_WORDS):
        self.desktop = desktop
        self.folder = folder
        os.makedirs(folder)
        word_text = "".join(w + "\n" for w in words)
        # The list is put under the private data folder, where the program looks first, and
        # named on the command line when the program takes one there; a build without that
        # option runs as a private copy with the list beside it.
        data_dir = os.path.join(desktop.env["XDG_DATA_HOME"], "lexitile")
        os.makedirs(data_dir, exist_ok=True)
        words_path = os.path.join(data_dir, "Allwords.txt")
        with open(words_path, "w") as out:
            out.write(word_text)
        if takes_words_option(executable, desktop.env):
            argv = [executable, "--words", words_path]
        else:
            app_dir = os.path.join(folder, "bin")
            os.makedirs(app_dir)
            copy = os.path.join(app_dir, os.path.basename(executable))
            shutil.copy2(executable, copy)
            with open(os.path.join(app_dir, "Allwords.txt"), "w") as out:
                out.write(word_text)
            argv = [copy]
        env = dict(desktop.env)
        env.update({
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "QT_QPA_PLATFORM": "xcb",
            "QT_ACCESSIBILITY": "1",
            "ASAN_OPTIONS": "detect_leaks=0",
        })
        env.update(extra_env or {})
        self.log_path = os.path.join(folder, "program.log")
        self.log = open(self.log_path, "w")
        self.process = desktop.processes.start(argv, env=env, stdout=self.log,
                                               stderr=subprocess.STDOUT, cwd=folder)
        self.Atspi = _atspi()
        self.Atspi.set_timeout(1500, 20000)
        self.app = None
        self.frame = None
        self.window_id = None
        self._controls = {}
        self._held = set()

    # --- starting -----------------------------------------------------------------------

    def _app_in_tree(self):
        """The program's application in the accessibility tree, or None while it is not
        there yet; a program that has ended fails the case."""
        check(self.process.poll() is None,
              f"the program ended early (status {self.process.returncode}): "
              + open(self.log_path).read()[-2000:])
        desktop = self.Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is not None and app.get_process_id() == self.process.pid:
                return app
        return None

    def wait_for_app(self, timeout=30):
        """Finds the program in the tree before its window is up (a box it shows as it
        starts, say)."""
        self.app = wait_until(self._app_in_tree, timeout, 0.1, "the program in the tree")

    def wait_for_window(self, timeout=30):
        def find():
            app = self._app_in_tree()
            if app is None:
                return None
            for j in range(app.get_child_count()):
                top = app.get_child_at_index(j)
                if top.get_role() == self.Atspi.Role.FRAME and top.get_name() == WINDOW_TITLE:
                    return app, top
            return None
        self.app, self.frame = wait_until(find, timeout, 0.1, "the window in the tree")
        ids = wait_until(lambda: self.desktop.xdotool("search", "--pid", str(self.process.pid),
                                                      "--name", WINDOW_TITLE),
                         10, 0.1, "the window's X id")
        self.window_id = ids.split()[-1]

    def activate(self):
        """Without a window manager nothing activates the window: do it as one would."""
        self.desktop.xdotool("windowraise", self.window_id)
        self.desktop.xdotool("windowfocus", "--sync", self.window_id)
        wait_until(lambda: self.focused() is not None, 10, 0.05, "a focused control")
        time.sleep(0.2)

    def start(self):
        self.wait_for_window()
        self.activate()
        return self

    # --- reading the tree -----------------------------------------------------------------

    def walk(self, root=None):
        stack = [root or self.frame]
        while stack:
            node = stack.pop()
            yield node
            count = node.get_child_count()
            for i in range(count - 1, -1, -1):
                child = node.get_child_at_index(i)
                if child is not None:
                    stack.append(child)

    def control(self, name, role=None, prefix=False):
        key = (name, role, prefix)
        if key in self._controls:
            return self._controls[key]
        for node in self.walk():
            node_name = node.get_name() or ""
            if (node_name.startswith(name) if prefix else node_name == name) and \
                    (role is None or node.get_role_name() == role):
                self._controls[key] = node
                return node
        raise CaseFailure(f"no control named {name!r} ({role or 'any role'})")

    def refresh(self, node):
        node.clear_cache()
        return node

    def text(self, name):
        node = self.refresh(self.control(name, "text"))
        return node.get_text(0, -1)

    def caret(self, name):
        return self.refresh(self.control(name, "text")).get_caret_offset()

    def selection(self, name):
        node = self.refresh(self.control(name, "text"))
        if node.get_n_selections() == 0:
            return None
        span = node.get_selection(0)
        return (span.start_offset, span.end_offset) if span.end_offset > span.start_offset \
            else None

    def name_of(self, node):
        return self.refresh(node).get_name()

    def cell_names(self, grid_name):
        grid = self.refresh(self.control(grid_name, "table"))
        return [self.refresh(grid.get_child_at_index(i)).get_name()
                for i in range(grid.get_child_count())]

    def has_state(self, node, state):
        return self.refresh(node).get_state_set().contains(state)

    def focused(self):
        focused = self.Atspi.StateType.FOCUSED
        for top in self.top_levels():
            for node in self.walk(top):
                node.clear_cache()
                states = node.get_state_set()
                if states.contains(focused):
                    return node
        return None

    def focused_name(self):
        node = self.focused()
        return None if node is None else node.get_name()

    def top_levels(self):
        self.app.clear_cache()
        return [self.app.get_child_at_index(i) for i in range(self.app.get_child_count())]

    def alerts(self):
        return [top for top in self.top_levels()
                if top is not None and top.get_role() == self.Atspi.Role.ALERT]

    def alert_message(self, alert):
        labels = [node.get_name() for node in self.walk(alert)
                  if node.get_role() == self.Atspi.Role.LABEL and node.get_name()]
        return " ".join(labels)

    def wait_for_alert(self, timeout=3):
        return wait_until(lambda: (self.alerts() or [None])[0], timeout, 0.05, "a message box")

    def wait_no_alert(self, timeout=3):
        wait_until(lambda: not self.alerts(), timeout, 0.05, "the message box to close")

    def extents(self, node):
        box = self.refresh(node).get_extents(self.Atspi.CoordType.SCREEN)
        return (box.x, box.y, box.width, box.height)

    # --- driving ----------------------------------------------------------------------------

    # A person holds a key down for a while: the release comes well after the press has
    # been handled, as it does on a real desktop.
    HOLD_SECONDS = 0.08

    def key(self, *keys):
        for key in keys:
            self.keydown(key)
            time.sleep(self.HOLD_SECONDS)
            self.keyup(key)
            time.sleep(0.03)

    def keydown(self, key):
        self.desktop.xdotool("keydown", key)
        self._held.add(key)

    def keyup(self, key):
        self.desktop.xdotool("keyup", key)
        self._held.discard(key)

    def answer(self, key):
        """Answers the open message box with a key, as a person does on a desktop with a
        window manager: the press closes the box, the manager gives the main window the
        focus back at once, and the key comes up there."""
        self.keydown(key)
        self.wait_no_alert()
        self.desktop.xdotool("windowfocus", "--sync", self.window_id)
        time.sleep(0.1)
        self.keyup(key)

    def close_alerts(self):
        """Closes any message box a failed step left open, so the next step starts clean."""
        for _ in range(5):
            if not self.alerts():
                return
            self.answer("Escape")
            time.sleep(0.2)

    def release_keys(self):
        for key in list(self._held):
            self.keyup(key)

    def type(self, text):
        names = {" ": "space", ".": "period", "?": "question", "*": "asterisk"}
        for c in text:
            self.key(names.get(c, "shift+" + c if c.isupper() else c))

    def click_at(self, x, y, button="1"):
        self.desktop.xdotool("mousemove", "--sync", str(x), str(y))
        self.desktop.xdotool("click", button)
        self.desktop.xdotool("mousemove", "0", "0")

    def click(self, node, dx=None, dy=None):
        x, y, w, h = self.extents(node)
        self.click_at(x + (w // 2 if dx is None else dx), y + (h // 2 if dy is None else dy))

    def settle(self, seconds=0.25):
        """Lets the program handle the events sent so far."""
        time.sleep(seconds)

    def screenshot(self):
        return self.desktop.screenshot()

    def stop(self):
        self.release_keys()
        self.desktop.processes.stop(self.process)
        self.log.close()

    def close_window(self, timeout=10):
        """Asks the window to close as a window manager's close button does (a
        WM_DELETE_WINDOW message), and waits for the program to end; returns its status."""
        x11 = ctypes.CDLL("libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XInternAtom.restype = ctypes.c_ulong
        x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                   ctypes.c_void_p]
        x11.XFlush.argtypes = [ctypes.c_void_p]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

        class ClientMessage(ctypes.Structure):
            _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                        ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                        ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                        ("format", ctypes.c_int), ("data", ctypes.c_long * 5),
                        ("pad", ctypes.c_long * 12)]

        display = x11.XOpenDisplay(self.desktop.env["DISPLAY"].encode())
        check(display, "no connection to the X server")
        message = ClientMessage()
        message.type = 33  # ClientMessage
        message.window = int(self.window_id)
        message.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
        message.format = 32
        message.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
        message.data[1] = 0  # CurrentTime
        x11.XSendEvent(display, int(self.window_id), 0, 0, ctypes.byref(message))
        x11.XFlush(display)
        x11.XCloseDisplay(display)
        status = self.process.wait(timeout=timeout)
        self.log.close()
        return status


_words_option = {}


def takes_words_option(executable, env):
    """Whether this build of the program takes its word list from --words: its --help
    says so. A build without --help opens its window instead and is stopped."""
    if executable not in _words_option:
        try:
            result = subprocess.run([executable, "--help"], capture_output=True, text=True,
                                    timeout=10, env=dict(env, QT_QPA_PLATFORM="offscreen"))
            _words_option[executable] = "--words" in result.stdout + result.stderr
        except subprocess.TimeoutExpired:
            _words_option[executable] = False
    return _words_option[executable]


class Run:
    """What one case gets: the desktop, the program and a folder for its pictures."""

    def __init__(self, desktop, executable, out_dir, case_name):
        self.desktop = desktop
        self.executable = executable
        self.out_dir = out_dir
        self.case_name = case_name
        self.programs = []
        self._count = 0

    def program(self, extra_env=None, words=FIXTURE_WORDS):
        self._count += 1
        folder = os.path.join(self.desktop.root, f"{self.case_name}-{self._count}")
        program = Program(self.desktop, self.executable, folder, extra_env, words)
        self.programs.append(program)
        return program

    def save(self, image, name):
        path = os.path.join(self.out_dir, f"{self.case_name}-{name}.png")
        image.save_png(path)
        return path

    def stop(self):
        for program in self.programs:
            program.stop()


class _CaseTimeout(Exception):
    pass


def _on_alarm(signum, frame):
    raise _CaseTimeout()


def main(namespace):
    cases = [(name, fn) for name, fn in namespace.items()
             if name.startswith("case_") and callable(fn)]
    cases.sort(key=lambda item: item[1].__code__.co_firstlineno)
    if sys.argv[1:] == ["--list"]:
        print("\n".join(name[len("case_"):] for name, _ in cases))
        sys.exit(0)
    if len(sys.argv) < 3:
        print("usage: CASES.py LEXITILE_EXECUTABLE OUTPUT_FOLDER [CASE ...]\n"
              "       CASES.py --list", file=sys.stderr)
        sys.exit(2)
    executable, out_dir = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    wanted = sys.argv[3:]
    chosen = [fn for name, fn in cases if not wanted or name[len("case_"):] in wanted]
    tools = list(TOOLS)
    if any(getattr(fn, "screen", Screen()).window_manager for fn in chosen):
        tools.append("metacity")
    if any(getattr(fn, "screen", Screen()).resizable for fn in chosen):
        tools.append("Xephyr")
    if any(getattr(fn, "screen", Screen()).settings_daemon for fn in chosen):
        tools.append("xsettingsd")
    missing = [tool for tool in tools if shutil.which(tool) is None]
    missing += [path for path in (AT_SPI_BUS_LAUNCHER, AT_SPI_REGISTRY) if not os.path.exists(path)]
    try:
        _atspi()
    except (ImportError, ValueError):
        missing.append("python3-gi with gir1.2-atspi-2.0")
    if missing:
        print("desktop tests need: " + ", ".join(missing) +
              " (scripts/lexitile.sh test installs them)")
        # A developer's machine without them skips the layer; the test command installs
        # them and says so (LEXITILE_DESKTOP_REQUIRED), so there, as on CI, a missing tool
        # is a failure, never a silent skip.
        required = os.environ.get("CI") or os.environ.get("LEXITILE_DESKTOP_REQUIRED")
        sys.exit(1 if required else SKIP_RETURN_CODE)
    os.makedirs(out_dir, exist_ok=True)

    if wanted:
        unknown = [w for w in wanted if "case_" + w not in dict(cases)]
        if unknown:
            print("no such case: " + ", ".join(unknown), file=sys.stderr)
            sys.exit(2)
        cases = [(n, f) for n, f in cases if n[len("case_"):] in wanted]

    screens = [getattr(fn, "screen", Screen()) for _, fn in cases]
    if any(screen != screens[0] for screen in screens):
        # One desktop per run: cases on screens of their own each run in a run of their own.
        status = 0
        for name, _ in cases:
            status |= subprocess.run([sys.executable, "-B", sys.argv[0], executable, out_dir,
                                      name[len("case_"):]]).returncode
        sys.exit(1 if status else 0)

    root = tempfile.mkdtemp(prefix="lexitile-desk-")
    desktop = Desktop(root, screens[0] if screens else None)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    signal.signal(signal.SIGALRM, _on_alarm)
    failures = []
    started = time.monotonic()
    try:
        desktop.start()
        for name, fn in cases:
            run = Run(desktop, executable, out_dir, name[len("case_"):])
            case_start = time.monotonic()
            signal.alarm(getattr(fn, "seconds", CASE_SECONDS))
            try:
                fn(run)
                print(f"PASS {name} ({time.monotonic() - case_start:.1f} s)", flush=True)
            except _CaseTimeout:
                failures.append(name)
                print(f"FAIL {name}: no result within {getattr(fn, 'seconds', CASE_SECONDS)} s",
                      flush=True)
            except Exception as error:
                failures.append(name)
                detail = str(error) if isinstance(error, CaseFailure) else traceback.format_exc()
                print(f"FAIL {name} ({time.monotonic() - case_start:.1f} s): {detail}", flush=True)
            finally:
                signal.alarm(0)
                run.stop()
    finally:
        desktop.stop()
        shutil.rmtree(root, ignore_errors=True)
    print(f"{len(cases) - len(failures)} passed, {len(failures)} failed "
          f"in {time.monotonic() - started:.1f} s; pictures in {out_dir}")
    sys.exit(1 if failures else 0)


def on_screen(width, height, dpi, window_manager=False, resizable=False, beside=None,
              settings_daemon=False):
    """Runs a case on a desktop whose screen has this size and density, with a window
    manager, a screen whose size can change, a second screen to its right or a settings
    daemon if asked."""
    def mark(fn):
        fn.screen = Screen(width, height, dpi, window_manager, resizable, beside,
                           settings_daemon)
        return fn
    return mark


def seconds(limit):
    """Gives a case a time limit other than the default."""
    def mark(fn):
        fn.seconds = limit
        return fn
    return mark


# Points of each letter A..Z, as the rack grid names them.
LETTER_POINTS = dict(zip("ABCDEFGHIJKLMNOPQRSTUVWXYZ",
                         [1, 3, 3, 2, 1, 4, 2, 4, 1, 8, 5, 1, 3, 1, 1, 3, 10, 1,
                          1, 1, 1, 4, 4, 8, 4, 10]))


def require_tools(script, extra=()):
    """Ends a script that drives the window (the guide's pictures) when a tool it needs is
    missing: a skip on a developer's machine, a failure in CI, as the desktop tests do."""
    missing = [tool for tool in (*TOOLS, *extra) if shutil.which(tool) is None]
    if missing:
        print(f"{script} needs: " + ", ".join(missing) +
              " (scripts/lexitile.sh test installs them)", file=sys.stderr)
        sys.exit(1 if os.environ.get("CI") else SKIP_RETURN_CODE)


def rack_cell_names(rack):
    """What the seven cells of the rack grid say for a rack text."""
    names = []
    for i in range(7):
        c = rack[i] if i < len(rack) else ""
        if c == " ":
            names.append("blank, 0 points")
        elif c in LETTER_POINTS:
            points = LETTER_POINTS[c]
            names.append(f"{c}, {points} point" + ("" if points == 1 else "s"))
        else:
            names.append("empty")
    return names


def check_rack(program, expected, what="rack", timeout=2.0):
    """The rack box holds expected, and the rack grid shows the same tiles."""
    try:
        wait_until(lambda: program.text("Rack") == expected and
                   program.cell_names("Rack tiles") == rack_cell_names(expected),
                   timeout, 0.05, what)
    except CaseFailure:
        raise CaseFailure(f"{what}: expected rack {expected!r} shown as "
                          f"{rack_cell_names(expected)}, saw {program.text('Rack')!r} shown as "
                          f"{program.cell_names('Rack tiles')}")


def answer_confirm(program, expected_question, key):
    """The program's question box opens, captioned "Confirm" and asking expected_question,
    and key answers it."""
    alert = program.wait_for_alert()
    check_equal(alert.get_name(), "Confirm", "the question's caption")
    check_equal(program.alert_message(alert), expected_question, "the question")
    program.answer(key)
    program.settle(0.3)


def fill_rack(program, letters):
    """Puts letters into the rack box by selecting everything in it and typing them."""
    program.click(program.control("Rack", "text"))
    program.key("ctrl+a")
    program.type(letters.lower())
    check_rack(program, letters.upper(), f"rack after typing {letters!r}")
