"""Every line once through Ctrl+Z and fg (tmux): the run is stopped at the
first pause, at a prompt, at the second pause and while the reports
scroll, continued with fg (the window resized meanwhile or not), and its
history and screen, wrapped lines joined and the shell's own lines taken
out, are the lines it writes to a pipe: none lost, doubled or cut. The
shell's lines ("[1]+  Stopped", "$ fg") are all still there."""
import difflib
import os
import random
import re
import unittest

from support import (BINARY, SUMMARY_LAST, TMUX, Pane, network_bytes, poll_until, run_program, scratch_folder,
                     write_matrix)

NODES = 300
ROWS, COLS = 3, 2
ANSWERS = [str(NODES), str(ROWS), str(COLS), "d"]
PAUSE = "Press any key to continue..."
NOTICE_LAST = "The computation may take a while."
# The program is started as ./zephranol, which the shell repeats on fg.
COMMAND = "./zephranol"
SHELL_LINE = re.compile(r"^(\[\d+\][+-]? +Stopped|\$|%s$)" % re.escape(COMMAND))


def line_faults(got, expected):
    """(lost, doubled, cut) lines of `got` against `expected`, matched in
    order: a line of `got` that matches none is doubled when it is a line
    of `expected`, cut when it is a part of a line that went missing."""
    matcher = difflib.SequenceMatcher(None, expected, got, autojunk=False)
    missing, extra = [], []
    for tag, i1, i2, j1, j2 in matcher.get_opcodes():
        if tag != "equal":
            missing += expected[i1:i2]
            extra += got[j1:j2]
    known = set(expected)
    doubled = sum(1 for line in extra if line in known)
    cut = [line for line in extra if line not in known]
    lost = len(missing) - sum(1 for line in cut if any(line in m for m in missing))
    return max(lost, 0), doubled, len(cut)


def differences(got, expected, context=3, most=4):
    """The first few places where `got` departs from `expected`."""
    matcher = difflib.SequenceMatcher(None, expected, got, autojunk=False)
    out = []
    for tag, i1, i2, j1, j2 in matcher.get_opcodes():
        if tag == "equal":
            continue
        out.append("%s at line %d:\n  expected: %r\n  got:      %r" % (
            tag, i1, expected[max(0, i1 - context):i2 + context],
            got[max(0, j1 - context):j2 + context]))
        if len(out) == most:
            break
    return "\n".join(out)


def big_run_folder(test):
    """NODES small matrices and a chain network: a run whose reports scroll
    for a while, with its piped output's lines."""
    folder = scratch_folder(test)
    rng = random.Random(7)
    for n in range(1, NODES + 1):
        write_matrix(os.path.join(folder, "Matr%d.dbf" % n),
                     [[rng.randint(1, 99) for _ in range(COLS)] for _ in range(ROWS)])
    arcs = [(n, n + 1) for n in range(1, NODES)] + [(n, n + 3) for n in range(1, NODES - 2)]
    with open(os.path.join(folder, "histcite.net"), "wb") as f:
        f.write(network_bytes(arcs, NODES))
    keys = (" " + "".join(a + "\r" for a in ANSWERS) + " ").encode()
    run = run_program(folder, keys)
    test.assertEqual(run.returncode, 0, run.stderr)
    os.symlink(BINARY, os.path.join(folder, "zephranol"))
    return folder, [line.rstrip() for line in run.stdout.decode("cp437").split("\r\n")
                    if line.strip()]


def program_lines(pane):
    """History and screen, wrapped lines joined, without blank lines, the
    shell's lines and the summary; and the number of stop notices."""
    everything = [r.rstrip() for r in pane.tmux(
        "capture-pane", "-p", "-J", "-S", "-", "-E", "-", "-t", "t").split("\n")]
    end = next(i for i, r in enumerate(everything) if r.startswith("Run done in "))
    lines = [r for r in everything[:end] if r.strip()]
    stops = sum(1 for r in lines if re.match(r"^\[\d+\][+-]? +Stopped", r))
    fgs = sum(1 for r in lines if r == "$ fg")
    return [r for r in lines if not SHELL_LINE.match(r)], stops, fgs


@unittest.skipIf(TMUX is None, "tmux is not installed")
class StopLines(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder_owner = unittest.TestCase()
        cls.folder, cls.piped = big_run_folder(cls.folder_owner)

    @classmethod
    def tearDownClass(cls):
        cls.folder_owner.doCleanups()

    def program_state(self, pane):
        """The state letter of the program (T: stopped), or "" once gone."""
        shell = pane.tmux("display", "-p", "-t", "t", "#{pane_pid}").strip()
        try:
            with open("/proc/%s/task/%s/children" % (shell, shell)) as f:
                pid = f.read().split()[0]
            with open("/proc/%s/stat" % pid) as f:
                return f.read().rsplit(")", 1)[1].split()[0]
        except (OSError, IndexError):
            return ""

    def joined_screen(self, pane):
        return pane.tmux("capture-pane", "-p", "-J", "-t", "t")

    def shows(self, pane, text):
        """Until the screen, wrapped lines joined, shows `text`."""
        self.assertTrue(poll_until(lambda: text in self.joined_screen(pane), 60),
                        "not shown: %r\n%s" % (text, self.joined_screen(pane)))

    def stop_and_go_on(self, pane, size):
        """Ctrl+Z, the shell's notice, the window resized to `size` while
        stopped (None: kept), fg; until the program runs again and has
        drawn its screen."""
        pane.keys("C-z")
        self.shows(pane, "Stopped")
        if size:
            pane.tmux("resize-window", "-t", "t", "-x", str(size[0]), "-y", str(size[1]))
            pane.wait_for(lambda rows: len(rows) >= size[1])
        pane.keys("fg", "Enter")
        self.assertTrue(poll_until(lambda: self.program_state(pane) != "T", 60))

    def run_with_stops(self, size=None, scrolling_stops=2):
        pane = Pane(self.folder, 80, 25, history=1000000)
        self.addCleanup(pane.close)
        pane.keys("clear; " + COMMAND, "Enter")
        self.shows(pane, PAUSE)
        self.stop_and_go_on(pane, size)
        self.shows(pane, PAUSE)
        pane.keys(" ")
        self.shows(pane, "matrices ?")
        pane.keys("-l", ANSWERS[0][:1])
        # Joined: on a narrow window the answer is on a row of its own.
        self.shows(pane, "?              " + ANSWERS[0][:1])
        self.stop_and_go_on(pane, None)
        pane.keys("-l", ANSWERS[0][1:])
        pane.keys("Enter")
        for answer in ANSWERS[1:]:
            self.assertTrue(poll_until(lambda: any(r.rstrip().endswith("?") for r in
                                                   self.joined_screen(pane).split("\n")), 60))
            pane.keys("-l", answer)
            pane.keys("Enter")
        self.shows(pane, NOTICE_LAST)
        self.shows(pane, PAUSE)
        self.stop_and_go_on(pane, None)
        self.shows(pane, PAUSE)
        pane.keys(" ")
        stops = 3
        for _ in range(scrolling_stops):
            # While the reports scroll: once the screen has moved on.
            self.assertTrue(poll_until(lambda: PAUSE not in self.joined_screen(pane), 60))
            if SUMMARY_LAST in self.joined_screen(pane):
                break
            self.stop_and_go_on(pane, None)
            stops += 1
        # After fg the shell runs nothing after the command: the end is
        # the summary's last line and the program gone.
        self.assertTrue(poll_until(lambda: SUMMARY_LAST in self.joined_screen(pane)
                                   and self.program_state(pane) == "", 60))
        lines, notices, fgs = program_lines(pane)
        return lines, stops, notices, fgs

    def check(self, size=None):
        lines, stops, notices, fgs = self.run_with_stops(size)
        faults = line_faults(lines, self.piped)
        # The shell's notices and fg lines, then the program's lines lost,
        # doubled and cut.
        self.assertEqual((notices, fgs) + faults, (stops, stops, 0, 0, 0),
                         "after %d stops (of %d lines)\n%s" % (stops, len(self.piped),
                                                                differences(lines, self.piped)))

    def test_every_line_once_through_stops(self):
        self.check()

    def test_every_line_once_through_a_resize_while_stopped(self):
        for size in [(100, 40), (60, 20)]:
            with self.subTest(size=size):
                self.check(size)


@unittest.skipIf(TMUX is None, "tmux is not installed")
class StopLinesPipedAnswers(unittest.TestCase):
    """Answers from a file, the screen on the terminal: Ctrl+Z while the
    reports scroll and a command typed at the shell's prompt keep every
    line, although the terminal's Ctrl+Z signal would have the kernel throw
    away the output the terminal has not read yet."""

    @classmethod
    def setUpClass(cls):
        cls.folder_owner = unittest.TestCase()
        cls.folder, cls.piped = big_run_folder(cls.folder_owner)
        with open(os.path.join(cls.folder, "answers"), "wb") as f:
            f.write((" " + "".join(a + "\r" for a in ANSWERS) + " ").encode())

    @classmethod
    def tearDownClass(cls):
        cls.folder_owner.doCleanups()

    def test_every_line_once_through_a_stop_with_a_command(self):
        stopped = 0
        for attempt in range(3):
            pane = Pane(self.folder, 80, 25, history=1000000)
            self.addCleanup(pane.close)
            pane.keys("clear; " + COMMAND + " < answers", "Enter")
            screen = lambda: pane.tmux("capture-pane", "-p", "-J", "-t", "t")
            # While the reports scroll: a pair's line is on the screen.
            self.assertTrue(poll_until(lambda: " c Green" in screen() or
                                       SUMMARY_LAST in screen(), 60, 0.01))
            pane.keys("C-z")
            self.assertTrue(poll_until(lambda: "Stopped" in screen() or
                                       SUMMARY_LAST in screen(), 60))
            if "Stopped" in screen():
                stopped += 1
                pane.keys(": a command at the prompt", "Enter")
                self.assertTrue(poll_until(lambda: "$ : a command" in screen(), 60))
                pane.keys("fg", "Enter")
            self.assertTrue(poll_until(lambda: SUMMARY_LAST in screen(), 60))
            lines, _, _ = program_lines(pane)
            lines = [r for r in lines if r != COMMAND + " < answers"]
            self.assertEqual(line_faults(lines, self.piped), (0, 0, 0),
                             "attempt %d\n%s" % (attempt, differences(lines, self.piped)))
            if stopped:
                break
        self.assertGreater(stopped, 0, "the run ended before Ctrl+Z in every attempt")


if __name__ == "__main__":
    unittest.main()
