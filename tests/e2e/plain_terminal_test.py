"""The program on a pseudo-terminal that this test plays itself: terminals
that take no escape sequences (TERM unset or "dumb"), a terminal that never
answers the cursor-position query, one that answers too late, and NO_COLOR.
The first three get the plain byte stream that piped output gets, without
a single escape byte beyond the query; a late answer is never taken for
keys; without colours the error dialog keeps its frame in reverse video."""
import os
import re
import select
import subprocess
import time
import unittest

from support import BINARY, SAMPLE_KEYS, make_sample, run_program, scratch_folder

TYPED_ANSWERS = b"8\r4\r5\rd\r"
CURSOR_QUERY = b"\x1b[6n"
CURSOR_ANSWER = b"\x1b[3;1R"
FIRST_PAUSE = b"Press any key to continue..."
FIRST_PROMPT = b"number of matrices ?"
WAIT_SECONDS = 30


class FakeTerminal:
    """The program on the slave side of a pseudo-terminal; this side reads
    everything it writes and types for it."""

    def __init__(self, folder, env, answer_after=None):
        self.master, slave = os.openpty()
        self.answer_after = answer_after  # seconds, or None: never answer
        self.asked_at = None
        self.answered = False
        self.out = bytearray()
        self.proc = subprocess.Popen([BINARY], cwd=folder, env=env, stdin=slave, stdout=slave,
                                     stderr=slave, start_new_session=True)
        os.close(slave)

    def pump(self, seconds):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if self.asked_at is None and CURSOR_QUERY in self.out:
                self.asked_at = time.monotonic()
            if (self.asked_at is not None and not self.answered and self.answer_after is not None
                    and time.monotonic() - self.asked_at >= self.answer_after):
                os.write(self.master, CURSOR_ANSWER)
                self.answered = True
            ready, _, _ = select.select([self.master], [], [], 0.02)
            if ready:
                try:
                    chunk = os.read(self.master, 65536)
                except OSError:  # the program has ended and closed the terminal
                    return
                if not chunk:
                    return
                self.out += chunk

    def wait_for(self, text):
        deadline = time.monotonic() + WAIT_SECONDS
        while text not in self.out:
            if time.monotonic() > deadline:
                raise AssertionError("never saw %r in %r" % (text, bytes(self.out[-400:])))
            self.pump(0.05)

    def type(self, keys):
        os.write(self.master, keys)

    def finish(self):
        deadline = time.monotonic() + WAIT_SECONDS
        while self.proc.poll() is None and time.monotonic() < deadline:
            self.pump(0.05)
        self.pump(0.2)
        os.close(self.master)
        return self.proc.wait(timeout=WAIT_SECONDS)


def environment(**changes):
    env = {k: v for k, v in os.environ.items() if k not in ("TERM", "NO_COLOR")}
    env["LANG"] = "C.UTF-8"
    for k, v in changes.items():
        if v is not None:
            env[k] = v
    return env


class PlainTerminals(unittest.TestCase):
    def setUp(self):
        self.dir = scratch_folder(self)
        make_sample(self.dir)

    def piped_stream(self):
        p = run_program(self.dir, SAMPLE_KEYS)
        self.assertEqual(p.returncode, 0)
        return p.stdout

    def test_plain_terminals_get_the_piped_byte_stream(self):
        expected = self.piped_stream()
        cases = [
            # (name, environment, answer after seconds, query sent)
            ("TERM unset", environment(), 0, False),
            ("TERM=dumb", environment(TERM="dumb"), 0, False),
            ("no answer to the query", environment(TERM="xterm"), None, True),
            ("an answer too late", environment(TERM="xterm"), 1.5, True),
        ]
        for name, env, answer_after, asks in cases:
            with self.subTest(name):
                term = FakeTerminal(self.dir, env, answer_after)
                term.wait_for(FIRST_PAUSE)
                if answer_after:
                    # The answer arrives at the first pause and is no key.
                    term.pump(answer_after + 0.5)
                    self.assertTrue(term.answered)
                    self.assertNotIn(FIRST_PROMPT, term.out)
                term.type(b" ")
                term.wait_for(FIRST_PROMPT)
                term.type(TYPED_ANSWERS)
                term.wait_for(b"The computation may take a while.")
                term.type(b" ")
                self.assertEqual(term.finish(), 0)
                out = bytes(term.out)
                if asks:
                    self.assertTrue(out.startswith(CURSOR_QUERY))
                    out = out[len(CURSOR_QUERY):]
                self.assertNotIn(b"\x1b", out)
                self.assertEqual(out, expected)

    def test_no_color_keeps_the_frame_in_reverse_video(self):
        os.remove(os.path.join(self.dir, "Matr3.dbf"))
        term = FakeTerminal(self.dir, environment(TERM="xterm", NO_COLOR="1"), 0)
        term.wait_for(FIRST_PAUSE)
        term.type(b" ")
        term.wait_for(FIRST_PROMPT)
        term.type(TYPED_ANSWERS)
        term.wait_for(b"while.")
        term.type(b" ")
        term.wait_for(b" Default ")
        drawn = bytes(term.out)
        self.assertIn("\u250c".encode(), drawn)  # the frame's corner
        self.assertIn(b"\x1b[0;7m", drawn)       # the box in reverse video
        self.assertIn(b"\x1b[0;1m Quit ", drawn)  # the current choice stands out
        self.assertIsNone(re.search(rb"\x1b\[[0-9;]*(3[0-7]|4[0-7]|9[0-7])m", drawn))
        term.type(b"q")
        self.assertEqual(term.finish(), 1)


if __name__ == "__main__":
    unittest.main()
