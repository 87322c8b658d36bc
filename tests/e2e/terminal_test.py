"""The dialogue in a real terminal: tmux runs the program in an 80 by 40 pane
after some shell output. Checks where the banner and the first prompt land,
the framed error dialog, the break key, and that the terminal's settings are
the same after the program ends."""
import unittest

from support import BINARY, TMUX, Pane, scratch_folder, screen_has


@unittest.skipIf(TMUX is None, "tmux is not installed")
class Terminal(unittest.TestCase):
    def setUp(self):
        self.dir = scratch_folder(self)
        self.pane = Pane(self.dir)
        self.addCleanup(self.pane.close)

    def start(self):
        self.pane.keys("clear; stty -g > before; printf 'one\\ntwo\\nthree\\n'; %s; "
                       "echo status=$?; stty -g > after" % BINARY, "Enter")
        return self.pane.wait_for(screen_has("Press any key to continue..."))

    def settings_unchanged(self):
        self.assertEqual(self.pane.shell_output("before"), self.pane.shell_output("after"))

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
        self.settings_unchanged()

    def test_ctrl_c_cancels(self):
        self.start()
        self.pane.keys("C-c")
        rows = self.pane.wait_for(screen_has("status="))
        self.assertIn("Cancelled at: ZEPHRANOL (3)", "\n".join(rows))
        self.assertTrue(any(r.endswith("status=0") for r in rows), rows)
        self.settings_unchanged()


if __name__ == "__main__":
    unittest.main()
