"""A whole interactive run on the bundled sample in a real terminal (tmux,
80 by 40): the answers typed key by key, the report lines passing over the
screen, the last lines of arcvals2.txt left on it, the run's summary below
them, the shell prompt back and the terminal settings as they were."""
import os
import time
import unittest

from support import (BINARY, SUMMARY_FIRST, SUMMARY_LAST, TMUX, Pane, make_sample, read_bytes,
                     scratch_folder, screen_has)

ANSWERS = [("number of matrices ?", "8"), ("number of rows ?", "4"),
           ("number of columns ?", "5"), ("(C)odification or (D)iffusion?", "d")]


@unittest.skipIf(TMUX is None, "tmux is not installed")
class SampleInATerminal(unittest.TestCase):
    def setUp(self):
        self.dir = scratch_folder(self)
        make_sample(self.dir)
        self.pane = Pane(self.dir)
        self.addCleanup(self.pane.close)

    def type(self, text):
        for key in text:
            self.pane.keys("-l", key)
            time.sleep(0.02)

    def read_lines(self, name):
        data = read_bytes(os.path.join(self.dir, name))
        self.assertEqual(data[:2], b"\r\n")
        self.assertEqual(data[-1:], b"\x1a")
        return data[2:-1].decode("latin-1").split("\r\n")

    def test_whole_run_on_the_sample(self):
        self.pane.keys("clear; stty -g > before; %s; echo status=$?; stty -g > after" % BINARY,
                       "Enter")
        self.pane.wait_for(screen_has("Press any key to continue..."))
        self.type(" ")
        for prompt, answer in ANSWERS:
            self.pane.wait_for(screen_has(prompt))
            self.type(answer)
            # Each key is echoed directly after the prompt's padding.
            self.pane.wait_for(lambda rows: any(
                prompt in r and r.rstrip().endswith(answer) for r in rows))
            self.pane.keys("Enter")
        self.pane.wait_for(screen_has("The computation may take a while."))
        self.type(" ")
        # The shell prints the status, runs stty, and only then its prompt.
        rows = self.pane.wait_for(lambda rows: any(
            r.startswith("status=") and i + 1 < len(rows) and rows[i + 1].startswith("$")
            for i, r in enumerate(rows)))

        # The screen ends with the reports as they scrolled up: the tail of
        # arcvals1.txt, the empty row its final line break left, all of
        # arcvals2.txt, and then, on the row its final line break opened,
        # an empty line and the run's summary, then the shell's status line
        # and prompt.
        status = max(i for i, r in enumerate(rows) if r.startswith("status="))
        self.assertEqual(rows[status], "status=0")
        self.assertEqual(rows[status + 1].rstrip(), "$")
        summary = max(i for i, r in enumerate(rows) if r.startswith(SUMMARY_FIRST))
        self.assertTrue(rows[status - 2].startswith(SUMMARY_LAST), "\n".join(rows))
        self.assertEqual(rows[summary - 1].rstrip(), "")
        first = self.read_lines("arcvals1.txt")
        second = self.read_lines("arcvals2.txt")
        self.assertEqual(first[-1], "")
        self.assertEqual(second[-1], "")
        scrolled = first[:-1] + [""] + second[:-1]
        end = summary - 1
        self.assertGreater(end, 0)
        self.assertEqual([r.rstrip() for r in rows[:end]],
                         [line.rstrip() for line in scrolled[-end:]])

        self.assertEqual(self.pane.shell_output("before"), self.pane.shell_output("after"))


if __name__ == "__main__":
    unittest.main()
