"""Memory: the matrices held in memory are a speed-up within a budget
(ZEPHRANOL_MATRIX_MEMORY bytes, else half of what the process may have).
With a budget too small for some matrices or for any, every output file and
the whole dialogue are the same byte for byte as with room for all; under an
address-space limit a matrix too large for it is read from its file
instead; and when memory does run out, the run ends with the unrecoverable-
failure report and status 1, never an abort."""
import os
import resource
import signal
import unittest

from long_loops_test import (CANCEL_BOUND_SECONDS, GIGABYTE, HUGE_ROWS_KEYS, TERABYTE,
                             cancel_and_wait, exists, start_until_busy)
from support import (RUN_TIMEOUT, make_sample, read_bytes, run_program, sanitized_program,
                     scratch_folder, wait_for_cpu, without_date, write_matrix)

BUDGET = "ZEPHRANOL_MATRIX_MEMORY"
# A matrix of 4 rows of 5 columns is counted at 4704 bytes: 3 fit in this.
THREE_SMALL_MATRICES = 15000
OUTPUTS = ("iij.dbf", "post.dbf", "ante.dbf", "triangle.dbf", "line.dbf", "temp.dbf",
           "citing.ntx", "hist2.txt", "arcvals1.txt", "arcvals2.txt")
# Two matrices of other lengths make pairs of different row counts, and 13
# pairs whose shorter matrix r gives an infinite divergence: Default at each
# of their dialogs.
KEYS = b" 8\n6\n5\nd\n " + b"d" * 13
ADDRESS_SPACE = GIGABYTE
REAL_ALLOCATOR = "needs the real allocator and an address-space limit, which the sanitizer build cannot run under"


def limited_address_space():
    resource.setrlimit(resource.RLIMIT_AS, (ADDRESS_SPACE, ADDRESS_SPACE))


def small_address_space():
    """Room for the program and a few threads' stacks."""
    limit = 256 * 1024 * 1024
    resource.setrlimit(resource.RLIMIT_AS, (limit, limit))


class MatrixMemory(unittest.TestCase):
    def outputs(self, budget, threads=None, **options):
        folder = scratch_folder(self)
        make_sample(folder)
        write_matrix(os.path.join(folder, "Matr7.dbf"),
                     [[1 + (r * 5 + c) % 9 for c in range(6)] for r in range(7)])
        write_matrix(os.path.join(folder, "Matr8.dbf"), [[3, 1, 4, 1, 5], [9, 2, 6, 5, 3]])
        env = dict(os.environ)
        env.pop(BUDGET, None)
        if budget is not None:
            env[BUDGET] = budget
        if threads is not None:
            env["ZEPHRANOL_THREADS"] = threads
        p = run_program(folder, KEYS, env=env, **options)
        files = {}
        for name in OUTPUTS:
            data = read_bytes(os.path.join(folder, name))
            files[name] = without_date(data) if name.endswith(".dbf") else data
        return p.returncode, p.stdout, p.stderr, files

    def test_small_budgets_give_the_same_files(self):
        first = self.outputs(None)
        status, out, err, _ = first
        self.assertEqual((status, err), (0, b""))
        self.assertEqual(out.count(b"Data width error"), 13)
        for budget in ("0", str(THREE_SMALL_MATRICES), "not a number"):
            with self.subTest(budget=budget):
                self.assertEqual(self.outputs(budget), first)

    @unittest.skipIf(sanitized_program(), REAL_ALLOCATOR)
    def test_threads_the_system_refuses_mean_fewer_threads(self):
        # 256 threads' stacks are far beyond this address space: the pool
        # starts the workers it can, and the run is the one-thread run.
        one = self.outputs(None, threads="1")
        self.assertEqual(one[0], 0)
        self.assertEqual(self.outputs(None, threads="256", preexec_fn=small_address_space), one)

    @unittest.skipIf(sanitized_program(), REAL_ALLOCATOR)
    def test_a_matrix_too_large_for_the_address_space_is_read_from_its_file(self):
        # A gigabyte of rows fits half of this machine's memory, but not a
        # gigabyte of address space: the run goes on until it is cancelled.
        folder = scratch_folder(self)
        make_sample(folder)
        os.truncate(os.path.join(folder, "Matr3.dbf"), GIGABYTE)
        program = start_until_busy(self, folder, HUGE_ROWS_KEYS, exists("iij.dbf"),
                                   preexec_fn=limited_address_space)
        wait_for_cpu(program.process.pid, 1.0)
        self.assertIsNone(program.process.poll(), "the run ended before the cancel")
        status, elapsed, err = cancel_and_wait(
            program, lambda p: p.process.send_signal(signal.SIGINT))
        self.assertLess(elapsed, CANCEL_BOUND_SECONDS)
        self.assertEqual(status, 0)
        self.assertTrue(err.startswith(b"\r\nCancelled at: "), err)

    @unittest.skipIf(sanitized_program(), REAL_ALLOCATOR)
    def test_memory_running_out_gives_the_unrecoverable_report(self):
        # A budget beyond the address space, or beyond the machine, lets the
        # run try to hold a terabyte matrix in memory.
        cases = [
            ("address space limited", {"preexec_fn": limited_address_space}),
            ("more than the machine has", {}),
        ]
        for name, options in cases:
            with self.subTest(name):
                folder = scratch_folder(self)
                make_sample(folder)
                os.truncate(os.path.join(folder, "Matr3.dbf"), TERABYTE)
                env = dict(os.environ, **{BUDGET: str(1 << 50)})
                p = run_program(folder, HUGE_ROWS_KEYS, env=env, **options)
                self.assertEqual(p.returncode, 1)
                self.assertTrue(p.stderr.startswith(
                    b"\r\nUnrecoverable error 9002: Memory exhausted\r\nCalled from "), p.stderr)
                log = read_bytes(os.path.join(folder, "rt_out.log")).split(b"\n")
                self.assertTrue(log[0].startswith(b"Application Internal Error - "))
                self.assertTrue(log[1].startswith(b"Terminated at: "))
                self.assertEqual(log[2], b"Unrecoverable error 9002: Memory exhausted")
                self.assertEqual(log[-2:], [b"-" * 72, b""])


if __name__ == "__main__":
    unittest.main()
