"""What the end-to-end tests share: where the program and the source tree
are, the bundled sample, dBASE III tables and Pajek networks written as
other programs write them, table headers read back, runs with piped answers
or fed key by key, and a tmux pane whose server never outlives its test.

The program is ZEPHRANOL_BINARY when that is set (CTest sets it), otherwise
build/zephranol in the source tree; the source tree is ZEPHRANOL_SOURCE_DIR,
otherwise the folder two levels above this file."""
import os
import re
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
from typing import NamedTuple

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.abspath(os.environ.get("ZEPHRANOL_SOURCE_DIR") or os.path.join(HERE, "..", ".."))
BINARY = os.path.abspath(os.environ.get("ZEPHRANOL_BINARY")
                         or os.path.join(SOURCE, "build", "zephranol"))
RUN_TIMEOUT = 120


def sanitized_program():
    """Whether the program under test is the AddressSanitizer build: its shadow
    memory needs far more address space than a limit leaves, and its allocator
    reports an impossible allocation instead of failing it."""
    with open(BINARY, "rb") as f:
        return b"__asan_init" in f.read()


def instrumented_program():
    """Whether the program under test is a sanitizer build (address or
    thread), which runs several times slower than the program users get."""
    with open(BINARY, "rb") as f:
        data = f.read()
    return b"__asan_init" in data or b"__tsan_init" in data

# Pause key, 8 matrices of 4 rows and 5 columns, diffusion, pause key.
SAMPLE_KEYS = b" 8\n4\n5\nd\n "


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def write_bytes(path, data):
    with open(path, "wb") as f:
        f.write(data)


def scratch_folder(test):
    """A fresh folder removed when the test ends, whatever the outcome."""
    folder = tempfile.TemporaryDirectory()
    test.addCleanup(folder.cleanup)
    return folder.name


def make_sample(folder):
    """The bundled sample (Matr1.dbf ... Matr8.dbf and histcite.net)."""
    subprocess.run([sys.executable, os.path.join(SOURCE, "tools", "make_sample.py"), folder],
                   check=True, stdout=subprocess.DEVNULL)


# dBASE III tables. The header is 32 bytes, then one 32-byte descriptor per
# field, then the header's end: a lone CR as many exporters write it, or
# CR NUL as the program itself writes it. Each record starts with its
# deletion flag (blank or "*"); the file ends with the end mark.
TABLE_HEADER = struct.Struct("<BBBBIHH20x")  # version, year-1900, month, day, records, lengths
FIELD_DESCRIPTOR = struct.Struct("<11sc4xBB14x")  # name, type, length, decimals
EXPORTER_HEADER_END = b"\r"
PROGRAM_HEADER_END = b"\r\0"
END_MARK = b"\x1a"
SOME_DAY = (124, 1, 1)  # 2024-01-01
NO_DAY = (0, 0, 0)
COUNT_LENGTH = 6


class Field(NamedTuple):
    name: str
    kind: str  # "C" or "N"
    length: int
    decimals: int = 0


def count_fields(columns, name="COUNT%d", kinds=None, length=COUNT_LENGTH):
    """The integer fields of a count matrix; `kinds` gives each column's
    type letter when a test wants a stray character field ("NCNNN")."""
    kinds = kinds or "N" * columns
    return [Field(name % (c + 1), kinds[c], length) for c in range(columns)]


def cell_bytes(value, field):
    """Numbers right-aligned, texts left-aligned, in the field's width; a
    value wider than the field is a fault of the test."""
    text = value if isinstance(value, bytes) else str(value).encode("latin-1")
    if len(text) > field.length:
        raise ValueError("%r does not fit %s" % (value, field))
    return text.rjust(field.length) if field.kind == "N" else text.ljust(field.length)


def descriptor_bytes(field):
    # A character field keeps the high byte of its length in the decimals.
    if field.kind == "C":
        size = (field.length % 256, field.length // 256)
    else:
        size = (field.length, field.decimals)
    return FIELD_DESCRIPTOR.pack(field.name.encode(), field.kind.encode(), *size)


def table_bytes(fields, rows, deleted=(), date=SOME_DAY, header_end=EXPORTER_HEADER_END,
                repeat=1):
    """A whole table file: `rows` are lists of values, the ones whose
    positions are in `deleted` marked as deleted, all of them `repeat`
    times over (a million equal records without a million lists)."""
    header_length = TABLE_HEADER.size + FIELD_DESCRIPTOR.size * len(fields) + len(header_end)
    record_length = 1 + sum(f.length for f in fields)
    out = [TABLE_HEADER.pack(0x03, *date, len(rows) * repeat, header_length, record_length)]
    out += [descriptor_bytes(f) for f in fields]
    out.append(header_end)
    records = b"".join((b"*" if n in deleted else b" ")
                       + b"".join(cell_bytes(v, f) for v, f in zip(row, fields))
                       for n, row in enumerate(rows))
    out += [records * repeat, END_MARK]
    return b"".join(out)


def write_table(path, fields, rows, **options):
    write_bytes(path, table_bytes(fields, rows, **options))


def write_matrix(path, rows, name="COUNT%d", kinds=None, **options):
    """A count matrix: one integer field per column of `rows`."""
    write_table(path, count_fields(len(rows[0]), name, kinds), rows, **options)


class TableHeader(NamedTuple):
    version: int
    date: tuple
    records: int
    header_length: int
    record_length: int

    def records_held(self, size):
        """The whole records a file of `size` bytes holds after its header."""
        return (size - self.header_length) // self.record_length


def table_header(data):
    version, year, month, day, records, header_length, record_length = \
        TABLE_HEADER.unpack_from(data)
    return TableHeader(version, (year, month, day), records, header_length, record_length)


def read_table_header(path):
    with open(path, "rb") as f:
        return table_header(f.read(TABLE_HEADER.size))


def without_date(data):
    """A table file with its date bytes zeroed, to compare two runs' files."""
    return data[:1] + bytes(3) + data[4:]


# Pajek networks, CR LF line ends as HistCite writes them.
def crlf_lines(lines):
    return b"".join((line if isinstance(line, bytes) else line.encode("latin-1")) + b"\r\n"
                    for line in lines)


def network_bytes(arcs, nodes=None):
    """The nodes `1 .. nodes`, or those the arcs name, labelled "NODE n"."""
    numbers = range(1, nodes + 1) if nodes else sorted({n for arc in arcs for n in arc})
    lines = [b"*Vertices %d" % len(numbers)] + [b'%d "NODE %d"' % (n, n) for n in numbers]
    return crlf_lines(lines + [b"*Arcs"] + [b"%d %d" % arc for arc in arcs])


# Runs.
def run_program(folder, keys, timeout=RUN_TIMEOUT, wrapper=(), **run_options):
    """One run in `folder` on piped answers; `wrapper` is a command that
    runs the program (strace and its options, say); further options go to
    subprocess.run (an environment, a limit set before the program starts)."""
    return subprocess.run(list(wrapper) + [BINARY], input=keys, cwd=folder,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout,
                          **run_options)


class Program:
    """A running instance fed key by key, whose output is watched; leaving
    the `with` block kills it if it is still running. Options go to Popen
    (an environment, a limit set before the program starts)."""

    def __init__(self, folder, **popen_options):
        self.process = subprocess.Popen([BINARY], cwd=folder, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                        **popen_options)
        self.out = b""

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        for stream in (self.process.stdin, self.process.stdout, self.process.stderr):
            try:
                stream.close()
            except OSError:  # a pipe the program no longer reads
                pass

    def send(self, keys):
        self.process.stdin.write(keys)
        self.process.stdin.flush()

    def wait_for(self, text, timeout=RUN_TIMEOUT):
        deadline = time.monotonic() + timeout
        fd = self.process.stdout.fileno()
        while text not in self.out:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([fd], [], [], left)[0]:
                raise AssertionError("not shown: %r; last output %r" % (text, self.out[-300:]))
            chunk = os.read(fd, 65536)
            if not chunk:
                raise AssertionError("ended before showing %r: %r" % (text, self.out[-300:]))
            self.out += chunk

    def drain(self):
        """From now on the output is read and dropped as it comes, as a
        terminal would take it, so that a run writing much never waits on a
        full pipe."""
        fd = self.process.stdout.fileno()

        def read_all():
            try:
                while os.read(fd, 1 << 16):
                    pass
            except OSError:  # closed by close()
                pass
        threading.Thread(target=read_all, daemon=True).start()

    def finish(self):
        rest, err = self.process.communicate(timeout=RUN_TIMEOUT)
        return self.process.returncode, self.out + rest, err


# A real terminal: a tmux pane.
# The summary a run that went through shows below its output in a terminal
# (never in piped output): an empty line, then its first line, which carries
# the time taken; the other lines are the same for runs of the same inputs.
SUMMARY_FIRST = "Run done in "
SUMMARY_LAST = "Files written: "


def summary_untimed(text):
    """The text with the time of every summary in it made one."""
    return re.sub(r"Run done in \d+\.\d s", "Run done in - s", text)


TMUX = shutil.which("tmux")
WAIT_SECONDS = 20

# The guard of a pane's tmux server: it waits for the end of its standard
# input, which only the test process holds open, and then kills the server
# and removes its socket, whose path the pane writes to it once the server
# runs. The server goes however the test ends: a normal close, an
# exception, Ctrl+C, SIGTERM or SIGKILL.
GUARD = r"""
import os, subprocess, sys
tmux, socket = sys.argv[1], sys.argv[2]
path = sys.stdin.buffer.read().decode().strip()
subprocess.run([tmux, "-L", socket, "kill-server"], stderr=subprocess.DEVNULL)
if path and os.path.exists(path):
    os.remove(path)
"""


def screen_has(text):
    return lambda rows: any(text in r for r in rows)


class Pane:
    """A shell (prompt "$ ") in a tmux pane of cols x rows, in `work`, on a
    tmux server of its own; its history keeps `history` lines (tmux keeps
    2000 unless told otherwise)."""

    def __init__(self, work, cols=80, rows=40, history=None):
        self.socket = "zephranol-test-%d-%d" % (os.getpid(), time.monotonic_ns())
        self.work = work
        # In a session of its own, so that a Ctrl+C typed at the test's
        # terminal leaves the guard to do its work.
        self.guard = subprocess.Popen([sys.executable, "-c", GUARD, TMUX, self.socket],
                                      stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                      stderr=subprocess.DEVNULL, start_new_session=True)
        try:
            # The history's size is set before the pane is made, which takes it.
            options = ["start-server", ";", "set-option", "-g", "history-limit", str(history),
                       ";"] if history else []
            self.tmux("-f", "/dev/null", *options, "new-session", "-d", "-x", str(cols), "-y", str(rows),
                      "-s", "t", "env LANG=C.UTF-8 PS1='$ ' bash --norc --noprofile")
            # The server may be gone by the time the guard acts (the last
            # pane killed), and it leaves its socket behind.
            self.guard.stdin.write(self.tmux("display", "-p", "#{socket_path}").encode())
            self.guard.stdin.flush()
            self.wait_for(lambda rows: rows[0].startswith("$"))
        except BaseException:
            self.close()
            raise

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        """Kills the server and waits until it is gone; closing twice is harmless."""
        if self.guard.stdin.closed:
            return
        self.guard.stdin.close()
        self.guard.wait(timeout=WAIT_SECONDS)

    def tmux(self, *args):
        return subprocess.run([TMUX, "-u", "-L", self.socket] + list(args), check=True,
                              stdout=subprocess.PIPE, cwd=self.work).stdout.decode("utf-8")

    def keys(self, *keys):
        self.tmux("send-keys", "-t", "t", *keys)

    def rows(self):
        return self.tmux("capture-pane", "-p", "-t", "t").split("\n")

    def shell_output(self, name):
        """What a command of the shell wrote to the file `name` in the
        pane's folder, once its last line is complete."""
        path = os.path.join(self.work, name)
        self.wait_for(lambda rows: os.path.exists(path) and read_bytes(path).endswith(b"\n"))
        return read_bytes(path).decode()

    def shell_writes(self, command, name):
        """Types `command` at the shell's prompt and returns what it wrote
        to the file `name`; an older file of that name does not count."""
        path = os.path.join(self.work, name)
        if os.path.exists(path):
            os.remove(path)
        self.keys(command, "Enter")
        return self.shell_output(name)

    def wait_for(self, condition):
        """The screen's rows once `condition` holds for them."""
        deadline = time.time() + WAIT_SECONDS
        while time.time() < deadline:
            rows = self.rows()
            if condition(rows):
                return rows
            time.sleep(0.1)
        raise AssertionError("the screen never showed what was expected:\n"
                             + "\n".join(self.rows()))


class SampleReference:
    """The bundled sample and a finished run of it, made once for a test
    class: `sample` holds the inputs, `reference` the inputs and every
    output of a normal run with SAMPLE_KEYS. Call `make` from setUpClass and
    `remove` from tearDownClass (test classes derive from unittest.TestCase
    itself, so that ctest finds each of them)."""

    @staticmethod
    def make(cls):
        cls.reference_dir = tempfile.TemporaryDirectory()
        cls.sample = os.path.join(cls.reference_dir.name, "sample")
        cls.reference = os.path.join(cls.reference_dir.name, "reference")
        make_sample(cls.sample)
        shutil.copytree(cls.sample, cls.reference)
        p = run_program(cls.reference, SAMPLE_KEYS)
        assert p.returncode == 0 and p.stderr == b"", p.stderr

    @staticmethod
    def remove(cls):
        cls.reference_dir.cleanup()


def read_until(process, marker, timeout=RUN_TIMEOUT):
    """Standard output of `process` up to and including `marker`, read as it
    comes; an AssertionError when the output ends or the time runs out first."""
    out = b""
    deadline = time.monotonic() + timeout
    while marker not in out:
        left = deadline - time.monotonic()
        ready = left > 0 and select.select([process.stdout], [], [], left)[0]
        chunk = os.read(process.stdout.fileno(), 65536) if ready else b""
        if not chunk:
            raise AssertionError("%r not shown: %r" % (marker, out[-300:]))
        out += chunk
    return out


def cpu_seconds(pid):
    """User and system time the process has spent so far (0 once it is gone)."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
    except OSError:
        return 0.0
    # utime and stime are the 14th and 15th fields, the first two come before ")".
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def wait_for_cpu(pid, seconds, timeout=RUN_TIMEOUT):
    """Until the process has spent `seconds` more of processor time, or has
    ended: the loop it is in is then well under way, however loaded the
    machine is."""
    start = cpu_seconds(pid)
    deadline = time.monotonic() + timeout
    while (cpu_seconds(pid) < start + seconds and os.path.exists("/proc/%d" % pid)
           and time.monotonic() < deadline):
        time.sleep(0.02)


def namespaces_usable():
    """Whether this machine lets a test make a private mount namespace
    (for a small tmpfs or a read-only bind mount)."""
    try:
        return subprocess.run(["unshare", "-m", "--propagation", "private", "true"],
                              stderr=subprocess.DEVNULL).returncode == 0
    except FileNotFoundError:
        return False


def wait_for_blocked_write(pid, timeout=RUN_TIMEOUT):
    """Until the process waits in a write to a pipe that nobody reads (its
    output has filled the pipe), or has ended."""
    deadline = time.monotonic() + timeout
    while os.path.exists("/proc/%d" % pid) and time.monotonic() < deadline:
        try:
            with open("/proc/%d/wchan" % pid) as f:
                if "pipe_write" in f.read():
                    return
        except OSError:
            return
        time.sleep(0.02)
