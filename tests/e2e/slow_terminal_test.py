"""A terminal that takes the screen's bytes slowly while the reports of a
run scroll: a fatal signal (SIGQUIT) then gives the terminal back after a
whole frame (its last line whole, no escape sequence cut), with its settings
as they were and nothing written after the reset."""
import fcntl
import os
import re
import resource
import select
import signal
import struct
import subprocess
import termios
import time
import unittest

from support import (BINARY, RUN_TIMEOUT, network_bytes, run_program, scratch_folder, write_bytes,
                     write_matrix)

NODES = 300
KEYS = b" %d\n1\n4\nd\n " % NODES
RESET = b"\x1b[0m\x1b[?25h\x1b[?1000l\x1b[?1006l\x1b[?7h"
CURSOR_QUESTION = b"\x1b[6n"
# The terminal takes a read of this size, then waits this long: about 1 MB/s.
READ_SIZE = 4096
READ_PAUSE = 0.004
# Screen bytes read before the signal: the reports are scrolling by then.
BEFORE_SIGNAL = 400000
ESCAPE = rb"\x1b\[[0-9;?]*[A-Za-z]"


def no_core_file():
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))


class SlowTerminal(unittest.TestCase):
    def setUp(self):
        self.dir = scratch_folder(self)
        for m in range(1, NODES + 1):
            write_matrix(os.path.join(self.dir, "Matr%d.dbf" % m),
                         [[m % 7 + 1, m % 5 + 1, m % 3 + 1, 2]])
        arcs = [(n + 1, n) for n in range(1, NODES)] + [(NODES, 1)]
        write_bytes(os.path.join(self.dir, "histcite.net"), network_bytes(arcs, NODES))
        # The lines of the run as a plain program prints them.
        piped = scratch_folder(self)
        for name in os.listdir(self.dir):
            write_bytes(os.path.join(piped, name), open(os.path.join(self.dir, name), "rb").read())
        self.lines = set(run_program(piped, KEYS).stdout.split(b"\r\n"))

    def test_sigquit_while_the_frames_queue_for_a_slow_terminal(self):
        master, slave = os.openpty()
        self.addCleanup(os.close, master)
        self.addCleanup(os.close, slave)
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        settings = termios.tcgetattr(slave)
        env = dict(os.environ, TERM="xterm", LANG="C.UTF-8")
        env.pop("NO_COLOR", None)
        p = subprocess.Popen([BINARY], cwd=self.dir, stdin=slave, stdout=slave, stderr=slave,
                             env=env, start_new_session=True, preexec_fn=no_core_file)
        self.addCleanup(lambda: p.poll() is None and (p.kill(), p.wait()))
        out = b""
        answered = signalled = False
        deadline = time.monotonic() + RUN_TIMEOUT
        # Slowly, as a terminal that draws every byte, until the program has
        # died of the signal and the bytes it wrote last are read.
        while not (signalled and p.poll() is not None and out.endswith(RESET)):
            self.assertLess(time.monotonic(), deadline, out[-300:])
            if not select.select([master], [], [], 0.1)[0]:
                continue
            out += os.read(master, READ_SIZE)
            if not answered and CURSOR_QUESTION in out:
                os.write(master, b"\x1b[25;1R" + KEYS)
                answered = True
            if not signalled and len(out) > BEFORE_SIGNAL:
                p.send_signal(signal.SIGQUIT)
                signalled = True
            time.sleep(READ_PAUSE)
        self.assertEqual(p.wait(), -signal.SIGQUIT)
        # The run was still drawing when the signal came.
        self.assertNotIn(b"Run done in ", out)
        # The reset last, once, after a frame that ends whole: no escape
        # sequence cut before it, and the line the frame ended on is a whole
        # line of the run (or the fresh line after a line break).
        before = out[:-len(RESET)]
        self.assertNotIn(RESET, before[-200000:])
        last = before.rfind(b"\x1b")
        if last >= 0:
            self.assertIsNotNone(re.match(ESCAPE, before[last:]), before[-200:])
        tail = re.sub(ESCAPE, b"", before[before.rfind(b"\r\n") + 2:])
        self.assertIn(tail, self.lines | {b""}, before[-300:])
        self.assertEqual(termios.tcgetattr(slave), settings)


if __name__ == "__main__":
    unittest.main()
