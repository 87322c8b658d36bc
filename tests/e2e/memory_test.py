"""Memory: the matrices held in memory are a speed-up within a budget
(ZEPHRANOL_MATRIX_MEMORY bytes, else half of what the process may have).
With a budget too small for some matrices or for any, every output file is
the same byte for byte as with room for all; under an address-space limit a
matrix too large for it is read from its file instead; and when memory does
run out, the run ends with the unrecoverable-failure report and status 1,
never an abort."""
import os
import resource
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from long_loops_test import CANCEL_BOUND_SECONDS, GIGABYTE, HUGE_ROWS_KEYS  # noqa: E402
from run_ends_test import BINARY, NOTICE_PAUSE, Drain, make_sample, write_matrix  # noqa: E402

RUN_TIMEOUT = 300
BUDGET = "ZEPHRANOL_MATRIX_MEMORY"
# Bytes one matrix of 4 rows of 5 columns is counted at: 3 fit in this.
THREE_SMALL_MATRICES = 15000
OUTPUTS = ("iij.dbf", "post.dbf", "ante.dbf", "triangle.dbf", "line.dbf", "temp.dbf",
           "citing.ntx", "hist2.txt", "arcvals1.txt", "arcvals2.txt")
ADDRESS_SPACE = GIGABYTE


def without_dates(name, data):
    return data[:1] + data[4:] if name.endswith(".dbf") else data


def limited_address_space():
    resource.setrlimit(resource.RLIMIT_AS, (ADDRESS_SPACE, ADDRESS_SPACE))


class MatrixMemory(unittest.TestCase):
    def outputs(self, budget):
        with tempfile.TemporaryDirectory() as folder:
            make_sample(folder)
            # Matrices of other lengths, so that pairs use different row
            # counts, and 13 pairs whose shorter matrix r gives an infinite
            # divergence: Default at each of their dialogs.
            write_matrix(os.path.join(folder, "Matr7.dbf"),
                         [[1 + (r * 5 + c) % 9 for c in range(6)] for r in range(7)])
            write_matrix(os.path.join(folder, "Matr8.dbf"), [[3, 1, 4, 1, 5], [9, 2, 6, 5, 3]])
            env = dict(os.environ)
            if budget is not None:
                env[BUDGET] = budget
            p = subprocess.run([BINARY], input=b" 8\n6\n5\nd\n " + b"d" * 13, cwd=folder,
                               env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               timeout=RUN_TIMEOUT)
            files = {}
            for name in OUTPUTS:
                with open(os.path.join(folder, name), "rb") as f:
                    files[name] = without_dates(name, f.read())
        return p.returncode, p.stdout, p.stderr, files

    def test_small_budgets_give_the_same_files(self):
        status, out, err, files = self.outputs(None)
        self.assertEqual((status, err), (0, b""))
        self.assertEqual(out.count(b"Data width error"), 13)
        for budget in ("0", str(THREE_SMALL_MATRICES), "not a number"):
            with self.subTest(budget=budget):
                self.assertEqual(self.outputs(budget), (status, out, err, files))

    def start(self, folder, env, limit):
        p = subprocess.Popen([BINARY], cwd=folder, stdin=subprocess.PIPE,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                             env=dict(os.environ, **env),
                             preexec_fn=limited_address_space if limit else None)
        self.addCleanup(lambda: (p.kill(), p.wait(), p.stdin.close(), p.stdout.close(),
                                 p.stderr.close()))
        out = Drain(p.stdout)
        p.stdin.write(HUGE_ROWS_KEYS)
        p.stdin.flush()
        out.wait_for(NOTICE_PAUSE)
        p.stdin.write(b" ")
        p.stdin.flush()
        return p

    def test_a_matrix_too_large_for_the_address_space_is_read_from_its_file(self):
        # A gigabyte of rows fits half of this machine's memory, but not a
        # gigabyte of address space: the run goes on until it is cancelled.
        with tempfile.TemporaryDirectory() as folder:
            make_sample(folder)
            os.truncate(os.path.join(folder, "Matr3.dbf"), GIGABYTE)
            p = self.start(folder, {}, limit=True)
            time.sleep(2)
            self.assertIsNone(p.poll(), "the run ended before the cancel")
            sent = time.monotonic()
            p.send_signal(signal.SIGINT)
            status = p.wait(timeout=RUN_TIMEOUT)
            self.assertLess(time.monotonic() - sent, CANCEL_BOUND_SECONDS)
            self.assertEqual(status, 0)
            self.assertTrue(p.stderr.read().startswith(b"\r\nCancelled at: "))

    def test_memory_running_out_gives_the_unrecoverable_report(self):
        # A budget beyond the address space lets the run try to hold a
        # terabyte matrix in memory.
        cases = [
            ("address space limited", True),
            ("more than the machine has", False),
        ]
        for name, limit in cases:
            with self.subTest(name), tempfile.TemporaryDirectory() as folder:
                make_sample(folder)
                os.truncate(os.path.join(folder, "Matr3.dbf"), 1 << 40)
                p = self.start(folder, {BUDGET: str(1 << 50)}, limit)
                status = p.wait(timeout=RUN_TIMEOUT)
                err = p.stderr.read()
                self.assertEqual(status, 1)
                self.assertTrue(err.startswith(
                    b"\r\nUnrecoverable error 9002: Memory exhausted\r\nCalled from "), err)
                with open(os.path.join(folder, "rt_out.log"), "rb") as f:
                    log = f.read().split(b"\n")
                self.assertTrue(log[0].startswith(b"Application Internal Error - "))
                self.assertTrue(log[1].startswith(b"Terminated at: "))
                self.assertEqual(log[2], b"Unrecoverable error 9002: Memory exhausted")
                self.assertEqual(log[-2:], [b"-" * 72, b""])


if __name__ == "__main__":
    unittest.main()
