"""The dialogue in a real terminal: tmux runs the program in an 80 by 40 pane
after some shell output. Checks where the banner and the first prompt land,
the framed error dialog, the break key, and that the terminal's settings are
the same after the program ends."""
import os
import shutil
import subprocess
import tempfile
import time
import unittest

BINARY = os.path.abspath(os.environ.get("ZEPHRANOL_BINARY", "build/zephranol"))
TMUX = shutil.which("tmux") or "/usr/bin/tmux"
WAIT_SECONDS = 20


class Pane:
    def __init__(self, work, cols=80, rows=40):
        self.socket = "zephranol-terminal-test-%d-%d" % (os.getpid(), time.monotonic_ns())
        self.work = work
        self.tmux("-f", "/dev/null", "new-session", "-d", "-x", str(cols), "-y", str(rows),
                  "-s", "t", "env LANG=C.UTF-8 PS1='$ ' bash --norc --noprofile")
        self.wait_for(lambda rows: rows[0].startswith("$"))

    def tmux(self, *args):
        return subprocess.run([TMUX, "-u", "-L", self.socket] + list(args), check=True,
                              stdout=subprocess.PIPE, cwd=self.work).stdout.decode("utf-8")

    def close(self):
        subprocess.run([TMUX, "-L", self.socket, "kill-server"], stderr=subprocess.DEVNULL)
        # The server leaves its socket behind; remove only ours.
        path = os.path.join("/tmp", "tmux-%d" % os.getuid(), self.socket)
        if os.path.exists(path):
            os.remove(path)

    def keys(self, *keys):
        self.tmux("send-keys", "-t", "t", *keys)

    def rows(self):
        return self.tmux("capture-pane", "-p", "-t", "t").split("\n")

    def wait_for(self, condition):
        deadline = time.time() + WAIT_SECONDS
        while time.time() < deadline:
            rows = self.rows()
            if condition(rows):
                return rows
            time.sleep(0.1)
        raise AssertionError("the screen never showed what was expected:\n" + "\n".join(self.rows()))


def screen_has(text):
    return lambda rows: any(text in r for r in rows)


class Terminal(unittest.TestCase):
    def setUp(self):
        if not os.path.exists(TMUX):
            self.skipTest("tmux is not installed")
        self.work = tempfile.TemporaryDirectory()
        self.pane = Pane(self.work.name)

    def tearDown(self):
        self.pane.close()
        self.work.cleanup()

    def start(self):
        self.pane.keys("clear; stty -g > before; printf 'one\\ntwo\\nthree\\n'; %s; "
                       "echo status=$?; stty -g > after" % BINARY, "Enter")
        return self.pane.wait_for(screen_has("Press any key to continue..."))

    def settings_unchanged(self):
        with open(os.path.join(self.work.name, "before")) as b, \
                open(os.path.join(self.work.name, "after")) as a:
            self.assertEqual(b.read(), a.read())

    def test_banner_prompt_dialog_and_quit(self):
        rows = self.start()
        three = rows.index("three")
        # The cursor was on the row below "three": the banner's empty first
        # line is the row after that, its first text line the next.
        self.assertEqual(rows[three + 1], "")
        self.assertEqual(rows[three + 2], "")
        self.assertTrue(rows[three + 3].startswith("This routine computes"), rows[three + 3])

        self.pane.keys("x")
        rows = self.pane.wait_for(lambda r: r[1].startswith(" number of matrices ?"))
        self.assertEqual(rows[0], "")

        self.pane.keys("3 4", "Enter")
        rows = self.pane.wait_for(screen_has("Syntax error"))
        self.assertEqual(rows[17], " " * 20 + "\u250c" + "\u2500" * 38 + "\u2510")
        self.assertEqual(rows[18], " " * 20 + "\u2502   Error BASE/1449  Syntax error: &   \u2502")
        self.assertEqual(rows[20].rstrip(), " " * 20 + "\u2502" + " " * 16 + " Quit " + " " * 16 + "\u2502")
        self.assertEqual(rows[21], " " * 20 + "\u2514" + "\u2500" * 38 + "\u2518")
        self.assertFalse(any("Retry" in r or "Default" in r for r in rows))

        self.pane.keys("Enter")
        rows = self.pane.wait_for(screen_has("status="))
        self.assertIn("Called from ZEPHRANOL(6)", "\n".join(rows))
        self.assertTrue(any(r.endswith("status=1") for r in rows), rows)
        self.pane.wait_for(lambda r: os.path.exists(os.path.join(self.work.name, "after")))
        self.settings_unchanged()

    def test_ctrl_c_cancels(self):
        self.start()
        self.pane.keys("C-c")
        rows = self.pane.wait_for(screen_has("status="))
        self.assertIn("Cancelled at: ZEPHRANOL (3)", "\n".join(rows))
        self.assertTrue(any(r.endswith("status=0") for r in rows), rows)
        self.pane.wait_for(lambda r: os.path.exists(os.path.join(self.work.name, "after")))
        self.settings_unchanged()


if __name__ == "__main__":
    unittest.main()
