"""The progress line of a long phase: in a terminal window (tmux) a
divergence of a few seconds shows it on the bottom row while it works, and
the screen and history the run leaves are those of the same run with the
line turned off (ZEPHRANOL_PROGRESS=0), which never shows it. Piped output
never holds it."""
import os
import re
import time
import unittest

from support import BINARY, TMUX, Pane, make_sample, run_program, scratch_folder, summary_untimed
from threads_test import random_matrices

MATRICES = 192
KEYS = b" %d\n32\n256\nd\n " % MATRICES
PAIRS = "{:,}".format(MATRICES * (MATRICES - 1))
LINE = re.compile(r"^Divergence: [\d,]+ of %s pairs \(\d+%%\), \d+:\d\d spent(, about \d+:\d\d left)?$"
                  % PAIRS)
ROWS = 24
HISTORY = 200000
# One thread, so that the divergence lasts long enough for the line to come.
COMMAND = ("printf '%s' | ZEPHRANOL_THREADS=1 ZEPHRANOL_PROGRESS=$(cat progress) %s; echo rc=$?"
           % (KEYS.decode().replace("\n", "\\n"), BINARY))


def prepare(folder):
    make_sample(folder)
    random_matrices(folder, MATRICES, 32, 256, 3, unusual=False)


@unittest.skipIf(TMUX is None, "tmux is not installed")
class ProgressLineInAWindow(unittest.TestCase):
    def run_in_pane(self, progress):
        """The bottom rows seen while the run worked, and the history and
        screen it left."""
        folder = scratch_folder(self)
        prepare(folder)
        with open(os.path.join(folder, "progress"), "w") as f:
            f.write(progress)
        bottoms = []
        # The history holds the whole run: the rows the line was drawn on
        # are compared too.
        with Pane(folder, 80, ROWS, history=HISTORY) as pane:
            pane.keys(COMMAND, "Enter")
            deadline = time.time() + 120
            while time.time() < deadline:
                rows = pane.rows()
                bottoms.append(rows[ROWS - 1])
                if any(r.startswith("rc=") for r in rows):
                    break
                time.sleep(0.1)
            left = pane.tmux("capture-pane", "-p", "-S", "-", "-E", "-", "-t", "t")
        # The two runs take their own time, which their summaries show.
        return bottoms, summary_untimed(left)

    def test_shown_while_working_and_gone_without_a_trace(self):
        shown, left_with = self.run_in_pane("1")
        lines = [b for b in shown if LINE.match(b.rstrip())]
        self.assertTrue(lines, "no progress line on the bottom row:\n" + "\n".join(shown))
        for bottom in shown:
            if "pairs (" in bottom:
                self.assertRegex(bottom.rstrip(), LINE)
        self.assertIn("rc=0", left_with)

        off, left_without = self.run_in_pane("0")
        self.assertFalse([b for b in off if "pairs (" in b])
        self.assertEqual(left_with, left_without)
        self.assertNotIn("pairs (", left_with)
        self.assertTrue(left_with.startswith("$ printf"))  # the history holds the whole run


class ProgressLineNeverPiped(unittest.TestCase):
    def test_piped_output_has_no_progress_line(self):
        folder = scratch_folder(self)
        prepare(folder)
        result = run_program(folder, KEYS, env=dict(os.environ, ZEPHRANOL_THREADS="1",
                                                      ZEPHRANOL_PROGRESS="1", TERM="xterm"))
        self.assertEqual(result.returncode, 0)
        for stream in (result.stdout, result.stderr):
            self.assertNotIn(b"Divergence:", stream)
            self.assertNotIn(b"pairs (", stream)


if __name__ == "__main__":
    unittest.main()
