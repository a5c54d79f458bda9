#!/usr/bin/env python3
"""Ctrl-C typed at mvhost's terminal while it writes its output.

    mvhost_interrupt_test.py FOLDER HOST PLUGIN EXIT_CODE [WRAPPER]

runs HOST PLUGIN (through WRAPPER, e.g. the wine runner, when given) on a
terminal of its own, a pseudo-terminal, with a long file to write. Once the
temporary output file is there, the test types Ctrl-C, as a user would, and
checks that the run ended as Ctrl-C ends it (EXIT_CODE: "SIGINT" for a
process ended by the signal, else the exit status) and that it left nothing
but its input. Under wine, wine's console reads the terminal and hands the
Ctrl-C to the program's console control handler.
"""
import os
import pty
import select
import signal
import struct
import sys
import time
import unittest

FOLDER, HOST, PLUGIN, EXIT_CODE = sys.argv[1:5]
WRAPPER = sys.argv[5:6]
RATE = 44100
# Long enough that the run is still writing when the Ctrl-C arrives, on a
# loaded machine too: the editor is painted 30 times a second of audio.
SECONDS = 600


def write_wav(path):
    """A mono 16-bit WAV file of a steady square wave."""
    period = struct.pack("<50h", *([8000] * 25 + [-8000] * 25))
    data = period * (SECONDS * RATE // 50)
    header = struct.pack("<4sI4s4sIHHIIHH4sI", b"RIFF", 36 + len(data), b"WAVE", b"fmt ", 16, 1,
                         1, RATE, RATE * 2, 2, 16, b"data", len(data))
    with open(path, "wb") as out:
        out.write(header + data)


def run_and_type_ctrl_c(folder, arguments):
    """Runs the host on a terminal of its own; types Ctrl-C once a file other
    than the input appears in the folder. Answers the wait status, whether
    Ctrl-C was typed, and what the terminal showed."""
    command = WRAPPER + [HOST, PLUGIN] + arguments
    environment = dict(os.environ, PWD=folder, MV_WINE_TERMINAL="1")
    child, terminal = pty.fork()
    if child == 0:
        os.chdir(folder)
        os.execvpe(command[0], command, environment)
    shown, typed = b"", False
    deadline = time.monotonic() + 240
    while time.monotonic() < deadline:
        ready, _, _ = select.select([terminal], [], [], 0.02)
        if ready:
            try:
                shown += os.read(terminal, 65536)
            except OSError:  # the terminal's last process has ended
                pass
        if not typed and set(os.listdir(folder)) != {"input.wav"}:
            os.write(terminal, b"\x03")
            typed = True
        done, status = os.waitpid(child, os.WNOHANG)
        if done:
            os.close(terminal)
            return status, typed, shown.decode("utf-8", "replace")
    os.kill(child, signal.SIGKILL)
    os.waitpid(child, 0)
    os.close(terminal)
    raise AssertionError("the run did not end within 240 s: " + shown.decode("utf-8", "replace"))


class CtrlC(unittest.TestCase):
    def test_removes_the_partial_output_and_ends_as_ctrl_c_ends_a_program(self):
        folder = os.path.join(FOLDER, "interrupted")
        os.makedirs(folder, exist_ok=True)
        for name in os.listdir(folder):
            os.remove(os.path.join(folder, name))
        write_wav(os.path.join(folder, "input.wav"))

        status, typed, shown = run_and_type_ctrl_c(
            folder, ["input.wav", "--output", "out.wav", "--render", "out.png", "--block", "64"])
        self.assertTrue(typed, "the run ended before it could be interrupted: " + shown)
        if EXIT_CODE == "SIGINT":
            self.assertTrue(os.WIFSIGNALED(status) and os.WTERMSIG(status) == signal.SIGINT,
                            "status %d: %s" % (status, shown))
        else:
            self.assertTrue(os.WIFEXITED(status), "status %d: %s" % (status, shown))
            self.assertEqual(os.WEXITSTATUS(status), int(EXIT_CODE), shown)
        self.assertEqual(os.listdir(folder), ["input.wav"])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
