"""The summary below a run's output in a terminal (tmux): the bundled
sample's figures, the zero-cell dialogs counted as the piped run shows them,
nothing on standard error and the files as a piped run writes them; and no
summary at all in piped output or on a plain terminal (TERM=dumb)."""
import os
import re
import subprocess
import unittest

from support import (BINARY, SAMPLE_KEYS, SUMMARY_FIRST, TMUX, Pane, make_sample, network_bytes,
                     read_bytes, run_program, scratch_folder, screen_has, write_bytes, write_matrix)

SAMPLE_ANSWERS = "--matrices 8 --rows 4 --columns 5 --direction d"
SAMPLE_SUMMARY = [
    "",
    "Run done in <time> s, diffusion (D).",
    "Matrices: 8, the first 4 rows and 5 columns of each (160 cells).",
    "Network: 8 nodes, 15 arcs.",
    "Transitions: 64, 8 revised, 2 of them arcs of the network.",
    'Zero-cell dialogs answered ("Data width error"): none.',
    "Files written: iij.dbf, post.dbf, ante.dbf, hist2.txt, triangle.dbf,",
    "  citing.ntx, arcvals1.txt, arcvals2.txt, temp.dbf, line.dbf.",
]
REPORTS = ("hist2.txt", "arcvals1.txt", "arcvals2.txt")


def zero_cell_inputs(folder):
    """Three matrices, one with a zero cell, and a network of three arcs."""
    write_matrix(os.path.join(folder, "Matr1.dbf"), [[1, 2], [3, 4]])
    write_matrix(os.path.join(folder, "Matr2.dbf"), [[0, 2], [3, 4]])
    write_matrix(os.path.join(folder, "Matr3.dbf"), [[5, 2], [3, 1]])
    write_bytes(os.path.join(folder, "histcite.net"), network_bytes([(2, 1), (3, 1), (3, 2)]))


@unittest.skipIf(TMUX is None, "tmux is not installed")
class SummaryInATerminal(unittest.TestCase):
    def run_in_pane(self, folder, command):
        """The rows from the end of the run's output to the shell's status
        line, and what the run wrote to standard error."""
        with Pane(folder, 80, 40) as pane:
            pane.keys("clear; %s 2> err; echo status=$?" % command, "Enter")
            # The shell's own line, not the typed command (which the pane
            # may wrap so that "status=$?" starts a row).
            rows = pane.wait_for(lambda rows: any(re.fullmatch(r"status=\d+\s*", r) for r in rows))
        status = max(i for i, r in enumerate(rows) if re.fullmatch(r"status=\d+\s*", r))
        self.assertEqual(rows[status].rstrip(), "status=0")
        starts = [i for i, r in enumerate(rows) if r.startswith(SUMMARY_FIRST)]
        below = [r.rstrip() for r in rows[starts[-1] - 1:status]] if starts else []
        return below, read_bytes(os.path.join(folder, "err"))

    def test_sample_run_ends_with_its_figures(self):
        folder = scratch_folder(self)
        make_sample(folder)
        below, err = self.run_in_pane(folder, "%s %s" % (BINARY, SAMPLE_ANSWERS))
        self.assertEqual(err, b"")
        self.assertRegex(below[1], r"^Run done in \d+\.\d s, diffusion \(D\)\.$")
        self.assertEqual([re.sub(r"in \d+\.\d s", "in <time> s", r) for r in below],
                         SAMPLE_SUMMARY)
        # Only the screen has it: the files are those of a piped run.
        piped = scratch_folder(self)
        make_sample(piped)
        self.assertEqual(run_program(piped, SAMPLE_KEYS).returncode, 0)
        for name in REPORTS:
            self.assertEqual(read_bytes(os.path.join(folder, name)),
                             read_bytes(os.path.join(piped, name)), name)

    def test_zero_cell_dialogs_are_counted(self):
        folder = scratch_folder(self)
        zero_cell_inputs(folder)
        options = ["--matrices", "3", "--rows", "2", "--columns", "2", "--direction", "d",
                   "--on-error", "default"]
        piped = subprocess.run([BINARY] + options, cwd=folder, stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
        self.assertEqual(piped.returncode, 0, piped.stderr)
        dialogs = piped.stdout.count(b"Data width error")
        self.assertGreater(dialogs, 0)
        # --on-error default answered them unseen: standard error counts the
        # pairs stored as 0, one dialog each.
        self.assertTrue(piped.stderr.startswith(b"zephranol: %d pairs of matrices stored as 0 "
                                                b"in iij.dbf" % dialogs), piped.stderr)
        below, err = self.run_in_pane(folder, "%s %s" % (BINARY, " ".join(options)))
        self.assertEqual(err, piped.stderr)
        self.assertIn('Zero-cell dialogs answered ("Data width error"): %d.' % dialogs, below)
        self.assertIn("Matrices: 3, the first 2 rows and 2 columns of each (12 cells).", below)

    def test_plain_terminal_has_none(self):
        folder = scratch_folder(self)
        make_sample(folder)
        below, err = self.run_in_pane(folder, "TERM=dumb %s %s" % (BINARY, SAMPLE_ANSWERS))
        self.assertEqual((below, err), ([], b""))


class NoSummaryPiped(unittest.TestCase):
    def test_piped_output_is_the_run_alone(self):
        folder = scratch_folder(self)
        make_sample(folder)
        run = run_program(folder, SAMPLE_KEYS, env=dict(os.environ, TERM="xterm"))
        self.assertEqual(run.returncode, 0)
        self.assertEqual(run.stderr, b"")
        for text in (b"Run done", b"Files written", b"Zero-cell"):
            self.assertNotIn(text, run.stdout)
        # The output ends as the last report does.
        second = read_bytes(os.path.join(folder, "arcvals2.txt"))
        self.assertTrue(run.stdout.endswith(second[:-1]))


if __name__ == "__main__":
    unittest.main()
