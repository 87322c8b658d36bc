"""One size limit everywhere: --matrices and --columns take what a typed
answer gives a correct run with, up to the table format's 2,046 fields, and
give the same files as the same answers typed; the answers --check proposes
pass the options and run."""
import os
import re
import subprocess
import unittest

from support import (BINARY, network_bytes, read_bytes, run_program, scratch_folder,
                     without_date, write_bytes, write_matrix)

COLUMNS = 1100


def wide_inputs(folder, matrices=3, columns=COLUMNS):
    """`matrices` matrices of one row of `columns` counts, none of them 0."""
    for m in range(1, matrices + 1):
        write_matrix(os.path.join(folder, "Matr%d.dbf" % m),
                     [[1 + (c * m) % 7 for c in range(columns)]])
    write_bytes(os.path.join(folder, "histcite.net"),
                network_bytes([(j, i) for j in range(2, matrices + 1) for i in range(1, j)]))


def run_with(folder, args):
    return subprocess.run([BINARY] + list(args), cwd=folder, stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=300)


def folder_bytes(folder):
    return {name: (without_date(read_bytes(os.path.join(folder, name))) if name.endswith(".dbf")
                   else read_bytes(os.path.join(folder, name)))
            for name in sorted(os.listdir(folder))}


class SizeLimit(unittest.TestCase):
    def test_columns_beyond_1024_as_options_and_typed(self):
        given, typed = scratch_folder(self), scratch_folder(self)
        wide_inputs(given)
        wide_inputs(typed)
        options = run_with(given, ["--matrices", "3", "--rows", "1", "--columns", str(COLUMNS),
                                   "--direction", "d"])
        piped = run_program(typed, b"\r3\r1\r%d\rd\r\r" % COLUMNS)
        self.assertEqual((options.returncode, options.stderr), (0, b""))
        self.assertEqual((piped.returncode, piped.stderr), (0, b""))
        self.assertEqual(options.stdout, piped.stdout)
        self.assertEqual(folder_bytes(given), folder_bytes(typed))
        # Every column was summed: no divergence is 0.
        hist2 = read_bytes(os.path.join(given, "hist2.txt"))
        self.assertNotIn(b" 0.00000000", hist2)

    def test_the_field_limit_is_the_options_limit(self):
        folder = scratch_folder(self)
        for option in ("--matrices", "--columns"):
            for value, status in (("2046", None), ("2047", 2)):
                with self.subTest(option=option, value=value):
                    run = run_with(folder, ["--check", option, value])
                    if status is None:
                        self.assertNotIn(b"out of range", run.stderr)
                    else:
                        self.assertEqual(run.returncode, status)
                        self.assertIn(b"out of range, 1 to 2046: '2047'", run.stderr)

    def test_the_checks_answers_pass_the_options(self):
        folder = scratch_folder(self)
        wide_inputs(folder)
        check = run_with(folder, ["--check"])
        last = check.stdout.decode("latin-1").splitlines()[-1]
        self.assertEqual(last, "Answers that fit: --matrices 3 --rows 1 --columns %d" % COLUMNS)
        self.assertEqual(check.returncode, 0, check.stdout)
        answers = re.sub("^Answers that fit: ", "", last).split()
        run = run_with(folder, answers + ["--direction", "d"])
        self.assertEqual((run.returncode, run.stderr), (0, b""))
        self.assertTrue(os.path.exists(os.path.join(folder, "arcvals2.txt")))


if __name__ == "__main__":
    unittest.main()
