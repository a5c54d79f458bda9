#!/usr/bin/env python3
"""Ctrl-C typed at mvhost's terminal, or the terminal closed, while it writes
its output.

    mvhost_interrupt_test.py FOLDER HOST PLUGIN SYSTEM [WRAPPER]

runs HOST PLUGIN (through WRAPPER, e.g. the wine runner, when given) on a
terminal of its own, a pseudo-terminal, with a long file to write. Once the
temporary output file is there, the test types Ctrl-C, as a user would, or
closes the terminal, and checks that the run ended as that ends a program
on SYSTEM ("linux" or "windows") and that it left nothing but its input.
Under wine, wine's console reads the terminal and hands the Ctrl-C to the
program's console control handler; a closed terminal ends wine by SIGHUP,
with no console event, so that case runs natively only.
"""
import os
import pty
import select
import signal
import struct
import sys
import time
import unittest

FOLDER, HOST, PLUGIN, SYSTEM = sys.argv[1:5]
WRAPPER = sys.argv[5:6]
RATE = 44100
# Long enough that the run is still writing when the interrupt arrives, on
# a loaded machine too: the editor is painted 30 times a second of audio.
SECONDS = 600
# Windows ends a program on Ctrl-C with STATUS_CONTROL_C_EXIT, 0xC000013A,
# of which wine hands a Unix parent the low byte.
WINDOWS_CTRL_C_EXIT = 0xC000013A & 0xFF


def write_wav(path):
    """A mono 16-bit WAV file of a steady square wave."""
    period = struct.pack("<50h", *([8000] * 25 + [-8000] * 25))
    data = period * (SECONDS * RATE // 50)
    header = struct.pack("<4sI4s4sIHHIIHH4sI", b"RIFF", 36 + len(data), b"WAVE", b"fmt ", 16, 1,
                         1, RATE, RATE * 2, 2, 16, b"data", len(data))
    with open(path, "wb") as out:
        out.write(header + data)


def run_and_interrupt(folder, arguments, interrupt):
    """Runs the host on a terminal of its own; calls interrupt(terminal) once
    a file other than the input appears in the folder. Answers the wait
    status, whether it was interrupted, and what the terminal showed."""
    command = WRAPPER + [HOST, PLUGIN] + arguments
    environment = dict(os.environ, PWD=folder, MV_WINE_TERMINAL="1")
    child, terminal = pty.fork()
    if child == 0:
        os.chdir(folder)
        os.execvpe(command[0], command, environment)
    shown, interrupted, is_open = b"", False, True
    deadline = time.monotonic() + 240
    while time.monotonic() < deadline:
        ready, _, _ = select.select([terminal] if is_open else [], [], [], 0.02)
        if ready:
            try:
                shown += os.read(terminal, 65536)
            except OSError:  # the terminal's last process has ended
                pass
        if not interrupted and set(os.listdir(folder)) != {"input.wav"}:
            is_open = interrupt(terminal)
            interrupted = True
        done, status = os.waitpid(child, os.WNOHANG)
        if done:
            break
    else:
        os.kill(child, signal.SIGKILL)
        status = os.waitpid(child, 0)[1]
    if is_open:
        os.close(terminal)
    if time.monotonic() >= deadline:
        raise AssertionError("the run did not end within 240 s: " + shown.decode("utf-8", "replace"))
    return status, interrupted, shown.decode("utf-8", "replace")


def type_ctrl_c(terminal):
    os.write(terminal, b"\x03")
    return True


def close_terminal(terminal):
    os.close(terminal)
    return False


class Interrupted(unittest.TestCase):
    def interrupt(self, interrupt, ends_by):
        """Interrupts a run; ends_by(status) tells whether it ended so."""
        folder = os.path.join(FOLDER, "interrupted")
        os.makedirs(folder, exist_ok=True)
        for name in os.listdir(folder):
            os.remove(os.path.join(folder, name))
        write_wav(os.path.join(folder, "input.wav"))

        status, interrupted, shown = run_and_interrupt(
            folder, ["input.wav", "--output", "out.wav", "--render", "out.png", "--block", "64"],
            interrupt)
        self.assertTrue(interrupted, "the run ended before it could be interrupted: " + shown)
        self.assertTrue(ends_by(status), "wait status %d: %s" % (status, shown))
        self.assertEqual(os.listdir(folder), ["input.wav"])

    def test_ctrl_c_removes_the_partial_output(self):
        if SYSTEM == "windows":
            self.interrupt(type_ctrl_c, lambda status: os.WIFEXITED(status) and
                           os.WEXITSTATUS(status) == WINDOWS_CTRL_C_EXIT)
        else:
            self.interrupt(type_ctrl_c, lambda status: os.WIFSIGNALED(status) and
                           os.WTERMSIG(status) == signal.SIGINT)

    @unittest.skipIf(SYSTEM == "windows", "wine ends on SIGHUP with no console event")
    def test_a_closed_terminal_removes_the_partial_output(self):
        self.interrupt(close_terminal, lambda status: os.WIFSIGNALED(status) and
                       os.WTERMSIG(status) == signal.SIGHUP)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
