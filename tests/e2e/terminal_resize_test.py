"""The terminal's history through window resizes (tmux): while the reports
scroll by, the window is made shorter, taller, narrower and wider, and a
second pane is split off and closed again, each time the screen has moved
on; at the end the pane's history and screen, wrapped lines joined, hold
every line the program writes to a pipe, once and in order, and every line
(blank ones too) of the same run in a window that keeps its size."""
import os
import random
import unittest

from support import BINARY, TMUX, Pane, network_bytes, run_program, scratch_folder, write_matrix

NODES = 200
ROWS, COLS = 3, 2
ANSWERS = [str(NODES), str(ROWS), str(COLS), "d"]
PAUSE = "Press any key to continue..."
NOTICE_LAST = "The computation may take a while."
# Each seed is another sequence of sizes; RESIZE_SEEDS="1 2 ..." tries others.
SEEDS = tuple(int(s) for s in os.environ.get("RESIZE_SEEDS", "1 2 3 4 5 6 7 8").split())


def non_blank(lines):
    return [line.rstrip() for line in lines if line.strip()]


def first_difference(got, expected):
    at = next((i for i, (a, b) in enumerate(zip(got, expected)) if a != b),
              min(len(got), len(expected)))
    return "%d lines against %d; first difference at %d:\n%s\n---\n%s" % (
        len(got), len(expected), at, "\n".join(got[max(0, at - 3):at + 5]),
        "\n".join(expected[max(0, at - 3):at + 5]))


@unittest.skipIf(TMUX is None, "tmux is not installed")
class Resizes(unittest.TestCase):
    def setUp(self):
        self.dir = scratch_folder(self)
        rng = random.Random(7)
        for n in range(1, NODES + 1):
            write_matrix(os.path.join(self.dir, "Matr%d.dbf" % n),
                         [[rng.randint(1, 99) for _ in range(COLS)] for _ in range(ROWS)])
        arcs = [(n, n + 1) for n in range(1, NODES)] + [(n, n + 3) for n in range(1, NODES - 2)]
        with open(os.path.join(self.dir, "histcite.net"), "wb") as f:
            f.write(network_bytes(arcs, NODES))
        keys = (" " + "".join(a + "\r" for a in ANSWERS) + " ").encode()
        run = run_program(self.dir, keys)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.piped = non_blank(run.stdout.decode("cp437").split("\r\n"))

    def run_in_pane(self, resize=None):
        """History and screen of a run (without the summary that follows it
        in a terminal), and the number of resizes made: `resize(pane)` each
        time the screen has moved on, and three times at the end."""
        pane = Pane(self.dir, 80, 25, history=400000)
        self.addCleanup(pane.close)
        pane.keys("clear; %s; echo rc=$?" % BINARY, "Enter")
        pane.wait_for(lambda rows: any(PAUSE in r for r in rows))
        pane.keys(" ")
        for answer in ANSWERS:
            pane.wait_for(lambda rows: any(r.rstrip().endswith("?") for r in rows))
            pane.keys("-l", answer)
            pane.keys("Enter")
        pane.wait_for(lambda rows: any(NOTICE_LAST in r for r in rows))
        pane.keys(" ")
        # Once the reports have scrolled the pause off the screen (the
        # resizes at a pause are the window test's).
        pane.wait_for(lambda rows: not any(PAUSE in r for r in rows))
        shown = None
        resizes = 0
        while True:
            rows = pane.rows()
            if any(r.startswith("rc=") for r in rows):
                break
            if resize and rows != shown:
                shown = rows
                resize(pane)
                resizes += 1
        for _ in range(3 if resize else 0):
            resize(pane)
            resizes += 1
        pane.wait_for(lambda rows: any(r.startswith("rc=") for r in rows))
        everything = [r.rstrip() for r in
                      pane.tmux("capture-pane", "-p", "-J", "-S", "-", "-t", "t.0").split("\n")]
        end = next(i for i, r in enumerate(everything) if r.startswith("Run done in "))
        lines = everything[:end]
        # The run starts on the screen that `clear` left, history and all.
        while lines and not lines[0]:
            lines.pop(0)
        while lines and not lines[-1]:
            lines.pop()
        return lines, resizes

    def test_history_and_screen_hold_the_piped_output_once_in_order(self):
        unresized, _ = self.run_in_pane()
        self.assertEqual(non_blank(unresized), self.piped)
        for seed in SEEDS:
            with self.subTest(seed=seed):
                rng = random.Random(seed)

                def resize(pane):
                    if rng.randrange(5) == 0:
                        pane.tmux("split-window", "-d", "-v", "-t", "t", "cat")
                        pane.tmux("kill-pane", "-t", "t.1")
                        return
                    cols = rng.choice([40, 60, 80, 80, 100, 120])
                    rows = rng.choice([8, 15, 25, 25, 35, 50])
                    pane.tmux("resize-window", "-t", "t", "-x", str(cols), "-y", str(rows))

                lines, resizes = self.run_in_pane(resize)
                self.assertGreater(resizes, 4)  # two at least while the reports scroll
                self.assertTrue(non_blank(lines) == self.piped,
                                first_difference(non_blank(lines), self.piped))
                self.assertTrue(lines == unresized, first_difference(lines, unresized))


if __name__ == "__main__":
    unittest.main()
