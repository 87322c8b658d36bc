"""Every way a run ends, with piped answers: the report on standard error,
the exit status, every table left closed (its header counting the records
the file holds, the end-of-file mark after the last one) and every report
file ending in its end mark. Also how soon a cancel takes effect while a
long phase runs, and a run whose screen goes away."""
import os
import shutil
import signal
import struct
import threading
import time
import unittest

import support
from support import (BINARY, END_MARK, PROGRAM_HEADER_END, SAMPLE_KEYS, TMUX, Pane, Program,
                     make_sample, read_bytes, read_table_header, run_program, scratch_folder,
                     screen_has, table_header, wait_for_blocked_write, wait_for_cpu,
                     without_date)

NOTICE_PAUSE = b"The computation may take a while.\r\n\r\nPress any key to continue..."
ALT_C = b"\x1bc"
CTRL_C = b"\x03"
CANCEL_BOUND_SECONDS = 2.0
# Long enough that the divergence phase is still running well after the
# cancel is sent: 300 one-row matrices of 1000 columns.
LONG_MATRICES = 300
LONG_COLUMNS = 1000
LONG_KEYS = b" %d\n1\n%d\nd\n" % (LONG_MATRICES, LONG_COLUMNS)
REPORTS = ("hist2.txt", "arcvals1.txt", "arcvals2.txt")


def write_matrix(path, rows):
    support.write_matrix(path, rows, name="C%d", header_end=PROGRAM_HEADER_END)


def make_long_input(folder):
    for m in range(1, LONG_MATRICES + 1):
        write_matrix(os.path.join(folder, "Matr%d.dbf" % m),
                     [[1 + (m * 7 + c * 13) % 50 for c in range(LONG_COLUMNS)]])


def assert_left_closed(test, folder):
    """Tables the run wrote carry the record count their size gives and end
    with the end-of-file mark; report files end with their end mark."""
    for name in sorted(os.listdir(folder)):
        data = read_bytes(os.path.join(folder, name))
        if name.endswith(".dbf") and not name.startswith("Matr"):
            header = table_header(data)
            test.assertEqual(len(data), header.header_length + header.record_length * header.records
                             + len(END_MARK), name)
            test.assertEqual(data[-1:], END_MARK, name)
        if name in REPORTS:
            test.assertEqual(data[-1:], END_MARK, name)


def has_ended(pid):
    """The process is gone, or has ended and waits for its parent to see it."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] == "Z"
    except FileNotFoundError:
        return True


def record_count(folder, name):
    return read_table_header(os.path.join(folder, name)).records


class Drain:
    """Reads a stream in the background so the program never blocks on it;
    stop() lets it fill up instead."""

    def __init__(self, stream):
        self.stream = stream
        self.data = bytearray()
        self.reading = threading.Event()
        self.reading.set()
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def run(self):
        while True:
            self.reading.wait()
            chunk = self.stream.read1(4096)
            if not chunk:
                return
            self.data += chunk

    def wait_for(self, text, seconds=60):
        deadline = time.monotonic() + seconds
        while text not in self.data:
            if time.monotonic() > deadline:
                raise AssertionError("never saw %r" % text)
            time.sleep(0.01)


class RunEnds(unittest.TestCase):
    def setUp(self):
        self.dir = scratch_folder(self)

    def run_program(self, keys):
        p = run_program(self.dir, keys)
        return p.returncode, p.stderr

    def test_ends_with_piped_answers(self):
        zero_row = b" 8\n4\n5\nd\n "
        cases = [
            # (name, keys, input changed, report start, status)
            ("normal end", SAMPLE_KEYS, None, b"", 0),
            ("Alt+C at the pause", ALT_C, None, b"\r\nCancelled at: ZEPHRANOL (3)\r\n", 0),
            ("Alt+C at a prompt", b" 8\n4" + ALT_C, None,
             b"\r\nCancelled at: ZEPHRANOL (7)\r\n", 0),
            ("Ctrl+C at a prompt", b" 8\n" + CTRL_C, None,
             b"\r\nCancelled at: ZEPHRANOL (7)\r\n", 0),
            ("end of input at the pause", b"", None, b"\r\nCancelled at: ZEPHRANOL (3)\r\n", 1),
            ("end of input at a prompt", b" 8\n4", None,
             b"\r\nCancelled at: ZEPHRANOL (7)\r\n", 1),
            ("Quit in the dialog", zero_row + b"q", "zero",
             b"\r\nError DBFNTX/1021  Data width error: MATR", 1),
            ("end of input in the dialog", zero_row, "zero",
             b"\r\nError DBFNTX/1021  Data width error: MATR", 1),
        ]
        for name, keys, change, report, status in cases:
            with self.subTest(name):
                for f in os.listdir(self.dir):
                    os.remove(os.path.join(self.dir, f))
                make_sample(self.dir)
                if change == "zero":
                    write_matrix(os.path.join(self.dir, "Matr3.dbf"), [[0] * 5] * 4)
                got_status, err = self.run_program(keys)
                self.assertTrue(err.startswith(report), err)
                if report == b"":
                    self.assertEqual(err, b"")
                self.assertEqual(got_status, status)
                assert_left_closed(self, self.dir)
                if change == "zero":
                    # The run ended inside the pair loop of a full table.
                    self.assertIn(b"Called from ", err)
                    self.assertEqual(record_count(self.dir, "iij.dbf"), 8)

    def start_program(self):
        program = Program(self.dir)
        self.addCleanup(program.close)
        return program.process

    def start_long_run(self):
        make_long_input(self.dir)
        p = self.start_program()
        out = Drain(p.stdout)
        p.stdin.write(LONG_KEYS)
        p.stdin.flush()
        out.wait_for(NOTICE_PAUSE)
        p.stdin.write(b" ")
        p.stdin.flush()
        self.wait_for_pairs(p)
        wait_for_cpu(p.pid, 0.3)
        self.assertIsNone(p.poll(), "the phase ended before the cancel")
        return p, out

    def wait_for_pairs(self, p, timeout=60):
        """Until iij.dbf holds all its blank records, so that the pairs are
        being computed however slow the machine is."""
        path = os.path.join(self.dir, "iij.dbf")
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline and p.poll() is None:
            try:
                header = read_table_header(path)
                if os.path.getsize(path) >= (header.header_length
                                             + LONG_MATRICES * header.record_length):
                    return
            except (OSError, struct.error):
                pass
            time.sleep(0.02)

    def test_cancel_during_a_long_phase(self):
        # Signals from outside end the run as the shell reports a process
        # they ended: 128 + the signal's number.
        cases = [
            ("Ctrl+C", lambda p: (p.stdin.write(CTRL_C), p.stdin.flush()), 0),
            ("Alt+C", lambda p: (p.stdin.write(ALT_C), p.stdin.flush()), 0),
            ("SIGINT", lambda p: p.send_signal(signal.SIGINT), 0),
            ("SIGTERM", lambda p: p.send_signal(signal.SIGTERM), 128 + signal.SIGTERM),
            ("SIGHUP", lambda p: p.send_signal(signal.SIGHUP), 128 + signal.SIGHUP),
        ]
        for name, cancel, expected in cases:
            with self.subTest(name):
                for f in os.listdir(self.dir):
                    os.remove(os.path.join(self.dir, f))
                p, _ = self.start_long_run()
                sent = time.monotonic()
                cancel(p)
                status = p.wait(timeout=60)
                elapsed = time.monotonic() - sent
                err = p.stderr.read()
                self.assertLess(elapsed, CANCEL_BOUND_SECONDS)
                self.assertTrue(err.startswith(b"\r\nCancelled at: "), err)
                self.assertIn(b"ZEPHRANOL (13)", err)
                self.assertEqual(status, expected)
                self.assertEqual(record_count(self.dir, "iij.dbf"), LONG_MATRICES)
                assert_left_closed(self, self.dir)

    def test_cancel_while_a_report_file_is_open(self):
        # The program writes every report line to the screen too: with the
        # screen pipe left full it stalls inside arcvals1.txt, and the break
        # signal is taken at the first poll once the pipe drains.
        make_sample(self.dir)
        nodes = 300
        for m in range(9, nodes + 1):
            write_matrix(os.path.join(self.dir, "Matr%d.dbf" % m),
                         [[1 + (m * c + 3) % 40 for c in range(1, 6)] for _ in range(4)])
        p = self.start_program()
        out = Drain(p.stdout)
        p.stdin.write(b" %d\n4\n5\nd\n" % nodes)
        p.stdin.flush()
        out.wait_for(NOTICE_PAUSE)
        out.reading.clear()
        p.stdin.write(b" ")
        p.stdin.flush()
        report = os.path.join(self.dir, "arcvals1.txt")
        deadline = time.monotonic() + 60
        while not os.path.exists(report) and time.monotonic() < deadline:
            time.sleep(0.05)
        wait_for_blocked_write(p.pid)
        p.send_signal(signal.SIGTERM)
        out.reading.set()
        status = p.wait(timeout=60)
        err = p.stderr.read()
        self.assertTrue(err.startswith(b"\r\nCancelled at: "), err)
        self.assertEqual(status, 128 + signal.SIGTERM)
        self.assertFalse(os.path.exists(os.path.join(self.dir, "arcvals2.txt")))
        report = read_bytes(os.path.join(self.dir, "arcvals1.txt"))
        self.assertLess(report.count(b"\r\n"), nodes * nodes)
        assert_left_closed(self, self.dir)

    def test_a_cancel_while_the_dialog_is_shown(self):
        # The dialog takes its current choice, Quit: the cancel report, then
        # the Quit report; the status is the cancel's unless it is 0.
        cases = [
            ("Ctrl+C", lambda p: (p.stdin.write(CTRL_C), p.stdin.flush()), 1),
            ("SIGTERM", lambda p: p.send_signal(signal.SIGTERM), 128 + signal.SIGTERM),
            ("SIGHUP", lambda p: p.send_signal(signal.SIGHUP), 128 + signal.SIGHUP),
        ]
        for name, cancel, expected in cases:
            with self.subTest(name):
                for f in os.listdir(self.dir):
                    os.remove(os.path.join(self.dir, f))
                make_sample(self.dir)
                write_matrix(os.path.join(self.dir, "Matr3.dbf"), [[0] * 5] * 4)
                program = Program(self.dir)
                self.addCleanup(program.close)
                program.send(SAMPLE_KEYS)
                program.wait_for(b"Data width error: MATR3 (Quit, Default) ")
                cancel(program.process)
                status, _, err = program.finish()
                self.assertTrue(err.startswith(b"\r\nCancelled at: "), err)
                self.assertIn(b"\r\nError DBFNTX/1021  Data width error: MATR3\r\nCalled from ", err)
                self.assertEqual(status, expected)
                assert_left_closed(self, self.dir)

    def test_a_screen_that_goes_away_leaves_every_file_complete(self):
        # As in `printf ... | zephranol | head -c 200000`: once the reader of
        # the screen is gone every screen write fails, and the run goes on to
        # its normal end with the same files as a run whose screen stayed.
        nodes = 150
        shown = 200000
        keys = b" %d\n4\n5\nd\n " % nodes
        make_sample(self.dir)
        for m in range(9, nodes + 1):
            write_matrix(os.path.join(self.dir, "Matr%d.dbf" % m),
                         [[1 + (m * c + 3) % 40 for c in range(1, 6)] for _ in range(4)])
        reference = scratch_folder(self)
        shutil.copytree(self.dir, reference, dirs_exist_ok=True)
        p = run_program(reference, keys)
        self.assertEqual((p.returncode, p.stderr), (0, b""))

        p = self.start_program()
        p.stdin.write(keys)
        p.stdin.close()
        head = b""
        while len(head) < shown:
            chunk = p.stdout.read1(shown - len(head))
            self.assertTrue(chunk, "the run ended before filling the screen")
            head += chunk
        p.stdout.close()
        status = p.wait(timeout=120)
        self.assertEqual((status, p.stderr.read()), (0, b""))
        self.assertEqual(sorted(os.listdir(self.dir)), sorted(os.listdir(reference)))
        for name in os.listdir(reference):
            got, expected = (read_bytes(os.path.join(d, name)) for d in (self.dir, reference))
            if name.endswith(".dbf"):
                got, expected = without_date(got), without_date(expected)
            self.assertEqual(got, expected, name)
        assert_left_closed(self, self.dir)


@unittest.skipIf(TMUX is None, "tmux is not installed")
class TerminalEnds(unittest.TestCase):
    """The same ends in a real terminal: the report on the screen, the exit
    status the shell sees, and the terminal settings given back."""

    def setUp(self):
        self.dir = scratch_folder(self)
        self.pane = Pane(self.dir)
        self.addCleanup(self.pane.close)

    def screen_has(self, text):
        return self.pane.wait_for(screen_has(text))

    def start(self):
        self.pane.keys("clear; stty -g > before; sh -c 'echo $$ > pid; exec \"$0\"' %s; "
                       "echo status=$?; stty -g > after" % BINARY, "Enter")
        # The last run's screen, with its status line, must be gone first.
        self.pane.wait_for(lambda rows: any("Press any key" in r for r in rows) and
                           not any("status=" in r for r in rows))
        with open(os.path.join(self.dir, "pid")) as f:
            return int(f.read())

    def start_long_phase(self):
        make_long_input(self.dir)
        pid = self.start()
        self.pane.keys(" %d" % LONG_MATRICES, "Enter", "1", "Enter", "%d" % LONG_COLUMNS,
                       "Enter", "d", "Enter")
        self.screen_has("The computation may take a while.")
        self.pane.keys(" ")
        wait_for_cpu(pid, 0.3)
        return pid

    def cancelled(self, where, status=0):
        rows = self.screen_has("status=")
        self.assertIn("Cancelled at: ", "\n".join(rows))
        self.assertIn(where, "\n".join(rows))
        self.assertTrue(any(r.endswith("status=%d" % status) for r in rows), rows)
        self.assertEqual(self.pane.shell_output("before"), self.pane.shell_output("after"))

    def test_cancel_keys_at_a_pause_and_a_prompt(self):
        cases = [
            ("Alt+C at the pause", [], "M-c", "ZEPHRANOL (3)"),
            ("Ctrl+C at a prompt", [" ", "2"], "C-c", "ZEPHRANOL (6)"),
            ("Alt+C at a prompt", [" ", "2", "Enter"], "M-c", "ZEPHRANOL (7)"),
        ]
        for name, keys, cancel, where in cases:
            with self.subTest(name):
                for f in ("before", "after", "pid"):
                    if os.path.exists(os.path.join(self.dir, f)):
                        os.remove(os.path.join(self.dir, f))
                self.start()
                if keys:
                    self.pane.keys(*keys)
                    self.screen_has(" number of")
                self.pane.keys(cancel)
                self.cancelled(where)

    def test_break_during_a_long_phase(self):
        cases = [
            ("Ctrl+C", lambda pid: self.pane.keys("C-c"), 0),
            ("Alt+C", lambda pid: self.pane.keys("M-c"), 0),
            ("SIGTERM", lambda pid: os.kill(pid, signal.SIGTERM), 128 + signal.SIGTERM),
        ]
        for name, cancel, status in cases:
            with self.subTest(name):
                for f in os.listdir(self.dir):
                    os.remove(os.path.join(self.dir, f))
                pid = self.start_long_phase()
                sent = time.monotonic()
                cancel(pid)
                self.cancelled("ZEPHRANOL (13)", status)
                self.assertLess(time.monotonic() - sent, CANCEL_BOUND_SECONDS)
                self.assertEqual(record_count(self.dir, "iij.dbf"), LONG_MATRICES)
                assert_left_closed(self, self.dir)

    def test_closing_the_terminal_during_a_long_phase(self):
        pid = self.start_long_phase()
        sent = time.monotonic()
        self.pane.tmux("kill-pane", "-t", "t")
        while time.monotonic() - sent < CANCEL_BOUND_SECONDS and not has_ended(pid):
            time.sleep(0.02)
        self.assertTrue(has_ended(pid))
        self.assertEqual(record_count(self.dir, "iij.dbf"), LONG_MATRICES)
        assert_left_closed(self, self.dir)


if __name__ == "__main__":
    unittest.main()
