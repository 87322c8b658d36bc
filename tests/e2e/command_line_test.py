"""The command line: answers given as options against the same answers
piped (the same screen output, files and status), error dialogs answered by
--on-error, piped keys that are never dropped, wrong command lines, and CSV
files made into matrix tables read back by independent dBASE readers."""
import os
import re
import shutil
import subprocess
import unittest
from decimal import Decimal

import dbfread

from support import (BINARY, RUN_TIMEOUT, make_sample, network_bytes, read_bytes, run_program,
                     scratch_folder, without_date, write_bytes, write_matrix)

OGRINFO = shutil.which("ogrinfo")
SAMPLE_OPTIONS = ["--matrices", "8", "--rows=4", "--columns", "5", "--direction=d"]
# The same answers typed, each pause passed with Enter.
SAMPLE_TYPED = b"\r8\r4\r5\rd\r\r"
DIALOG_DEFAULT = b" (Quit, Default) "
ZERO_PAIRS_LINE = (b"zephranol: %d pairs of matrices stored as 0 in iij.dbf (\"Data width error\" "
                   b"answered with Default): a zero cell where the other matrix has a count "
                   b"makes the divergence infinite; add one to every value of every matrix "
                   b"(zephranol --csv --add-one FILE.csv...) and run again\n")


def run_with(folder, args, keys=b""):
    """A run with arguments; keys None gives it /dev/null to read."""
    stdin = {"stdin": subprocess.DEVNULL} if keys is None else {"input": keys}
    return subprocess.run([BINARY] + list(args), cwd=folder, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=RUN_TIMEOUT, **stdin)


def folder_bytes(folder):
    """Every file of the folder, tables without their date bytes."""
    files = {}
    for name in sorted(os.listdir(folder)):
        data = read_bytes(os.path.join(folder, name))
        files[name] = without_date(data) if name.endswith(".dbf") else data
    return files


def zero_matrices(folder, count=3):
    """count matrices of one row, matrix n with a zero in column n: every
    pair meets a zero in one matrix only, so every pair shows the "Data
    width error" dialog, which offers Quit and Default."""
    for n in range(1, count + 1):
        write_matrix(os.path.join(folder, "Matr%d.dbf" % n),
                     [[0 if c == n else 1 for c in range(1, count + 1)]])
    arcs = [(j, i) for j in range(2, count + 1) for i in range(1, j)]
    write_bytes(os.path.join(folder, "histcite.net"), network_bytes(arcs))


class AnswersGiven(unittest.TestCase):
    def same_run(self, prepare, args, keys_given, keys_typed, stderr_added=b""):
        """A run with the options against a run with the answers piped: the
        same standard output and error (with `stderr_added` after it, what
        only --on-error says), status and files."""
        given, typed = scratch_folder(self), scratch_folder(self)
        prepare(given)
        prepare(typed)
        with_options = run_with(given, args, keys_given)
        piped = run_program(typed, keys_typed)
        self.assertEqual(with_options.stdout, piped.stdout)
        self.assertEqual(with_options.stderr, piped.stderr + stderr_added)
        self.assertEqual(with_options.returncode, piped.returncode)
        self.assertEqual(folder_bytes(given), folder_bytes(typed))
        return with_options

    def test_options_give_what_the_same_answers_typed_give(self):
        cases = [
            # All four: nothing is read, the pauses pass as by Enter.
            (make_sample, SAMPLE_OPTIONS, None, SAMPLE_TYPED, 0),
            # Some given, the rest asked, the pauses waiting for their keys.
            (make_sample, ["--matrices=8", "--direction", "D"], b" 4\n5\n ", b" 8\n4\n5\nD\n ", 0),
            (make_sample, ["--columns=5"], b" 8\n4\nc\n ", b" 8\n4\n5\nc\n ", 0),
            # Numbers as typed: leading zeros gone; the direction as given.
            (make_sample, ["--matrices=008", "--rows=04", "--columns=5", "--direction=cD"], b"",
             b"\r8\r4\r5\rcD\r\r", 0),
        ]
        for prepare, args, keys_given, keys_typed, status in cases:
            with self.subTest(args=args):
                run = self.same_run(prepare, args, keys_given, keys_typed)
                self.assertEqual(run.returncode, status, run.stderr)

    def test_on_error_answers_every_dialog_without_input(self):
        # stdin /dev/null: any key wait would end the run with status 1.
        # Answered with Default unseen, the pairs stored as 0 are counted on
        # standard error; answered by keys, the user saw every dialog.
        cases = [
            ("default", b"d", 0, ZERO_PAIRS_LINE % 6),
            ("quit", b"q", 1, b""),
        ]
        for answer, key, status, added in cases:
            with self.subTest(answer=answer):
                args = ["--matrices=3", "--rows=1", "--columns=3", "--direction=D",
                        "--on-error=" + answer]
                run = self.same_run(zero_matrices, args, None,
                                    b"\r3\r1\r3\rD\r\r" + key * 10, added)
                self.assertEqual(run.returncode, status, run.stderr)
                self.assertIn(DIALOG_DEFAULT + key, run.stdout)
                self.assertEqual(run.stdout.count(DIALOG_DEFAULT),
                                 6 if answer == "default" else 1)

    def test_a_dialog_without_default_is_quit(self):
        # A blank answer: "Variable does not exist" offers Quit and Retry;
        # Retry would only bring it back.
        run = self.same_run(make_sample, ["--on-error=default"], b" \n4\n5\nd\n ",
                            b" \n4\n5\nd\n q")
        self.assertEqual(run.returncode, 1)
        self.assertIn(b"Variable does not exist: VMATRIX (Quit, Retry) q", run.stdout)

    def test_piped_keys_are_never_dropped(self):
        # 90 dialogs, far more than the type-ahead holds; every one of them
        # takes its own piped key.
        folder = scratch_folder(self)
        zero_matrices(folder, 10)
        run = run_program(folder, b" 10\n1\n10\nd\n " + b"d" * 3000)
        self.assertEqual(run.returncode, 0, run.stderr[-300:])
        self.assertEqual(run.stdout.count(DIALOG_DEFAULT), 90)
        self.assertEqual(run.stdout.count(DIALOG_DEFAULT + b"d"), 90)
        self.assertEqual(run.stderr, b"")


class WrongCommandLines(unittest.TestCase):
    def test_refused_with_status_2_and_nothing_touched(self):
        cases = [
            (["--x"], "unknown option '--x'"),
            (["--rows", "abc"], "--rows: not a whole number: 'abc'"),
            (["--matrices=0"], "--matrices: out of range, 1 to 2046: '0'"),
            (["--columns=2047", "--rows=3"], "--columns: out of range, 1 to 2046: '2047'"),
            (["--add-one"], "--add-one: only with --csv"),
            (["--direction=E"], "--direction: not C, D or CD: 'E'"),
            (["--on-error=retry"], "--on-error: not quit or default: 'retry'"),
            (["--rows"], "--rows: no value given"),
            (["Matr1.csv"], "unexpected argument 'Matr1.csv'"),
            (["--csv"], "--csv: no CSV file named"),
            (["--matrices=8", "--help=1"], "--help: takes no value"),
        ]
        folder = scratch_folder(self)
        make_sample(folder)
        before = folder_bytes(folder)
        for args, message in cases:
            with self.subTest(args=args):
                run = run_with(folder, args, SAMPLE_TYPED)
                self.assertEqual(run.returncode, 2)
                self.assertEqual(run.stdout, b"")
                self.assertEqual(run.stderr, ("zephranol: %s\nTry 'zephranol --help'.\n"
                                              % message).encode())
                self.assertEqual(folder_bytes(folder), before)

    def test_help_and_version(self):
        folder = scratch_folder(self)
        make_sample(folder)
        before = folder_bytes(folder)
        for args, start in ((["--help"], b"Usage: zephranol"), (["-h"], b"Usage: zephranol"),
                            (["--version"], b"zephranol 1.0\n"), (["-V"], b"zephranol 1.0\n")):
            with self.subTest(args=args):
                run = run_with(folder, args)
                self.assertEqual((run.returncode, run.stderr), (0, b""))
                self.assertTrue(run.stdout.startswith(start), run.stdout[:80])
        self.assertEqual(folder_bytes(folder), before)

    def test_check_writes_nothing(self):
        folder = scratch_folder(self)
        make_sample(folder)
        before = folder_bytes(folder)
        run = run_with(folder, ["--check", "--matrices=8", "--rows=4", "--columns=5",
                                "--direction=d"])
        self.assertIn(run.returncode, (0, 1))
        self.assertEqual(run.stderr, b"")
        self.assertEqual(folder_bytes(folder), before)


def csv_file(folder, name, text):
    write_bytes(os.path.join(folder, name), text.encode("utf-8"))


LABELLED = ("\ufeffpaper,Journal of X,Journal of X,year 2001,\"n, total\"\r\n"
            "P1,1,0.125,-3,12345678901234\r\n"
            "P2,0,2.5,1000000,7\r\n"
            "\"P,3\",42,-0.75,0,0.5\r\n")
LABELLED_VALUES = [["1", "0.125", "-3", "12345678901234"], ["0", "2.5", "1000000", "7"],
                   ["42", "-0.75", "0", "0.5"]]
LABELLED_NAMES = ["JOURNAL_OF", "JOURNAL__2", "YEAR_2001", "N__TOTAL"]


class CsvTables(unittest.TestCase):
    def test_round_trip_keeps_every_value(self):
        folder = scratch_folder(self)
        csv_file(folder, "Matr1.csv", LABELLED)
        run = run_with(folder, ["--csv", "Matr1.csv"])
        self.assertEqual((run.returncode, run.stderr), (0, b""))
        self.assertEqual(run.stdout, b'Matr1.csv: column 1 ("paper") holds labels: left out\n'
                                     b"Matr1.dbf: 3 records of 4 numeric fields, from Matr1.csv\n")
        table = dbfread.DBF(os.path.join(folder, "Matr1.dbf"))
        self.assertEqual(table.field_names, LABELLED_NAMES)
        self.assertTrue(all(f.type == "N" for f in table.fields))
        rows = [[Decimal(str(record[name])) for name in LABELLED_NAMES] for record in table]
        self.assertEqual(rows, [[Decimal(v) for v in row] for row in LABELLED_VALUES])

        if OGRINFO is None:
            self.skipTest("gdal-bin (ogrinfo) is not installed")
        out = subprocess.run([OGRINFO, "-ro", "-al", "Matr1.dbf"], cwd=folder,
                             capture_output=True, text=True, check=True).stdout
        values = re.findall(r"^  (\w+) \((?:Integer|Integer64|Real)\) = (\S+)$", out, re.M)
        self.assertEqual([name for name, _ in values[:4]], LABELLED_NAMES)
        self.assertEqual([Decimal(v) for _, v in values],
                         [Decimal(v) for row in LABELLED_VALUES for v in row])

    def test_converted_matrices_give_the_run_of_the_same_tables(self):
        written, converted = scratch_folder(self), scratch_folder(self)
        rows = {1: [[40, 5], [50, 5]], 2: [[25, 25], [30, 20]]}
        for folder in (written, converted):
            write_bytes(os.path.join(folder, "histcite.net"), network_bytes([(2, 1)]))
        for n, matrix in rows.items():
            write_matrix(os.path.join(written, "Matr%d.dbf" % n), matrix)
            csv_file(converted, "Matr%d.csv" % n,
                     "a;b\n" + "".join("%d;%d\n" % tuple(r) for r in matrix))
        self.assertEqual(run_with(converted, ["--csv", "Matr1.csv", "Matr2.csv"]).returncode, 0)
        keys = b" 2\n2\n2\nd\n "
        first, second = run_program(written, keys), run_program(converted, keys)
        self.assertEqual((first.returncode, second.returncode), (0, 0))
        self.assertEqual(first.stdout, second.stdout)
        for name in ("iij.dbf", "post.dbf", "ante.dbf", "hist2.txt", "arcvals1.txt"):
            self.assertEqual(without_date(read_bytes(os.path.join(written, name))),
                             without_date(read_bytes(os.path.join(converted, name))), name)

    def test_refusals_write_nothing_for_their_file(self):
        cases = [
            ("a,b\n1,2\n3,x\n", "Matr1.csv: line 3, column 2: not a number: 'x'"),
            ("id,a,b\nP1,1,2\nP2,,3\n",
             "Matr1.csv: line 3, column 2: an empty cell (write the number, 0 if it is 0)"),
            ("a,b\n1,2\n3\n", "Matr1.csv: line 3: 1 fields where the header has 2"),
        ]
        for text, message in cases:
            with self.subTest(message=message):
                folder = scratch_folder(self)
                csv_file(folder, "Matr1.csv", text)
                csv_file(folder, "Matr2.csv", "a\n1\n")
                run = run_with(folder, ["--csv", "Matr1.csv", "Matr2.csv"])
                self.assertEqual(run.returncode, 1)
                self.assertEqual(run.stderr, ("zephranol: %s\n" % message).encode())
                self.assertFalse(os.path.exists(os.path.join(folder, "Matr1.dbf")))
                # The other file is still converted.
                self.assertEqual([r["A"] for r in dbfread.DBF(os.path.join(folder, "Matr2.dbf"))],
                                 [1])

    def test_exponent_forms_round_trip_exactly(self):
        # As numpy.savetxt writes by default ("%.18e"), as spreadsheets and R
        # write small numbers, and exponents that move every digit.
        cells = [["1.000000000000000000e+00", "2.500000000000000000e+01", "1E-05"],
                 ["0.000000000000000000e+00", "-7.5e-1", "1.2345e3"],
                 ["3.000000000000000000e+00", "1.0000000000000000000000e-1", "12e-3"]]
        expected = [["1", "25", "0.00001"], ["0", "-0.75", "1234.5"], ["3", "0.1", "0.012"]]
        folder = scratch_folder(self)
        csv_file(folder, "Matr1.csv", "a,b,c\n" + "".join(",".join(r) + "\n" for r in cells))
        run = run_with(folder, ["--csv", "Matr1.csv"])
        self.assertEqual((run.returncode, run.stderr), (0, b""))
        table = dbfread.DBF(os.path.join(folder, "Matr1.dbf"))
        rows = [[Decimal(str(record[name])) for name in ("A", "B", "C")] for record in table]
        self.assertEqual(rows, [[Decimal(v) for v in row] for row in expected])
        # The field holds the plain decimal text, digit for digit.
        data = read_bytes(os.path.join(folder, "Matr1.dbf"))
        self.assertIn(b"0.00001", data)
        for exponent in (b"e+", b"e-", b"E-", b"e3"):
            self.assertNotIn(exponent, data)

    def test_exponent_forms_that_do_not_fit_are_refused(self):
        cases = [
            ("a\n1e-20\n", "written out exactly it is 0.00000000000000000001"),
            ("a\n6.02e23\n", "written out exactly it is 602000000000000000000000"),
            ("a\n1e400\n", "written out exactly it is 401 digits before the decimal mark"),
        ]
        for text, written in cases:
            with self.subTest(text=text):
                folder = scratch_folder(self)
                csv_file(folder, "Matr1.csv", text)
                run = run_with(folder, ["--csv", "Matr1.csv"])
                self.assertEqual(run.returncode, 1)
                self.assertIn(b"exponent", run.stderr)
                self.assertIn(b"does not fit a numeric field", run.stderr)
                self.assertIn(written.encode(), run.stderr)
                self.assertFalse(os.path.exists(os.path.join(folder, "Matr1.dbf")))

    def test_header_rows_and_row_names_are_noted(self):
        folder = scratch_folder(self)
        csv_file(folder, "Matr1.csv", "JASIS,SCIM,JDOC\n1,2,3\n")
        csv_file(folder, "Matr2.csv", "SCIM,JASIS,JDOC\n4,5,6\n")
        csv_file(folder, "Matr3.csv", "year,JASIS,SCIM\n1990,7,8\n")
        run = run_with(folder, ["--csv", "Matr1.csv", "Matr2.csv", "Matr3.csv"])
        self.assertEqual((run.returncode, run.stderr), (0, b""))
        out = run.stdout.decode()
        self.assertIn("Matr2.csv, note: its header row differs from Matr1.csv's: column SCIM "
                      "stands where Matr1.csv has JASIS (and 1 more column differs); a run takes "
                      "the columns by position, not by name, so put them in the same order in "
                      "every file\n", out)
        self.assertIn('Matr3.csv, note: column 1 ("year") is headed like row names or numbers '
                      "but holds numbers, so it is taken as data", out)
        self.assertIn("Matr3.csv, note: its header row differs from Matr1.csv's: column YEAR "
                      "stands where Matr1.csv has JASIS (and 2 more columns differ)", out)
        self.assertNotIn("Matr1.csv, note", out)
        # The notes change nothing: the columns are taken as they stand.
        self.assertEqual([r["YEAR"] for r in dbfread.DBF(os.path.join(folder, "Matr3.dbf"))],
                         [1990])

    def test_add_one_writes_every_value_plus_one(self):
        folder = scratch_folder(self)
        csv_file(folder, "Matr1.csv", "paper,a,b\nP1,0,9\nP2,2.5,1e-5\nP3,-0.25,0\n")
        run = run_with(folder, ["--csv", "--add-one", "Matr1.csv"])
        self.assertEqual((run.returncode, run.stderr), (0, b""))
        self.assertTrue(run.stdout.endswith(b"Matr1.dbf: 3 records of 2 numeric fields, from "
                                            b"Matr1.csv, every value plus one (--add-one)\n"),
                        run.stdout)
        rows = [[Decimal(str(r[n])) for n in ("A", "B")]
                for r in dbfread.DBF(os.path.join(folder, "Matr1.dbf"))]
        self.assertEqual(rows, [[Decimal("1"), Decimal("10")],
                                [Decimal("3.5"), Decimal("1.00001")],
                                [Decimal("0.75"), Decimal("1")]])

    def test_add_one_gives_a_run_without_zero_dialogs(self):
        # The matrices whose zeros stop every pair, converted plus one: no
        # "Data width error", and a value on every arc.
        folder = scratch_folder(self)
        zero_matrices(folder)
        for n in range(1, 4):
            os.remove(os.path.join(folder, "Matr%d.dbf" % n))
            csv_file(folder, "Matr%d.csv" % n,
                     "a,b,c\n" + ",".join("0" if c == n else "1" for c in range(1, 4)) + "\n")
        names = ["Matr%d.csv" % n for n in range(1, 4)]
        self.assertEqual(run_with(folder, ["--csv", "--add-one"] + names).returncode, 0)
        run = run_with(folder, ["--matrices=3", "--rows=1", "--columns=3", "--direction=D",
                                "--on-error=default"], None)
        self.assertEqual((run.returncode, run.stderr), (0, b""))
        self.assertNotIn(b"Data width error", run.stdout)

    def test_an_existing_table_is_replaced_only_with_force(self):
        folder = scratch_folder(self)
        csv_file(folder, "Matr1.csv", "a\n7\n")
        write_matrix(os.path.join(folder, "Matr1.dbf"), [[1, 2]])
        before = read_bytes(os.path.join(folder, "Matr1.dbf"))
        run = run_with(folder, ["--csv", "Matr1.csv"])
        self.assertEqual(run.returncode, 1)
        self.assertEqual(run.stderr, b"zephranol: Matr1.dbf: exists already; --force replaces it\n")
        self.assertEqual(read_bytes(os.path.join(folder, "Matr1.dbf")), before)
        run = run_with(folder, ["--csv", "--force", "Matr1.csv"])
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual([r["A"] for r in dbfread.DBF(os.path.join(folder, "Matr1.dbf"))], [7])


if __name__ == "__main__":
    unittest.main()
