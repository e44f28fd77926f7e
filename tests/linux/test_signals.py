# SPDX-License-Identifier: GPL-3.0-or-later
"""Signals from outside during a copy: an interrupt, a request to end and a
hang-up each end the program between two blocks with the track file mended
(whatever was gathered written out, the header rewritten to what the file
holds) and the terminal as it was; a screen nobody reads any more does not
stop a copy at all."""
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "fixtures"))
from discs import SECTOR, wav_header  # noqa: E402
from terminal import Terminal, schaufel, slow_reads, strace_works, traced_program  # noqa: E402


def sparse_disc(folder: str, megabytes: int) -> tuple[str, str]:
    """A one-track sheet over a BIN of `megabytes` MB: 8 MB of noise in front,
    so that a copy broken off early is checked byte by byte, the rest a hole.
    Returns the sheet's and the BIN's paths."""
    image = os.path.join(folder, "big.bin")
    with open(image, "wb") as f:
        f.write(os.urandom(8 * 1024 * 1024))
        f.truncate(megabytes * 1024 * 1024 // SECTOR * SECTOR)
    sheet = os.path.join(folder, "big.cue")
    with open(sheet, "w") as f:
        f.write('FILE "big.bin" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n')
    return sheet, image


@unittest.skipUnless(strace_works(), "strace cannot trace here")
class SignalsMidTrack(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="schaufel-signals-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        self.sheet, self.image = sparse_disc(self.folder, 300)

    def assertMendedFile(self, path):
        """A valid WAV holding exactly as many of the image's bytes as its
        header claims, fewer than the whole track."""
        with open(path, "rb") as f:
            data = f.read()
        held = len(data) - 44
        self.assertGreater(held, 0)
        self.assertLess(held, os.path.getsize(self.image), "the copy was not broken off")
        self.assertEqual(data[:44], wav_header(held))
        with open(self.image, "rb") as f:
            self.assertTrue(data[44:] == f.read(held), "bytes that are not the image's")
        return held

    def test_interrupt_request_to_end_and_hang_up(self):
        # (signal, exit code, "^C" under the progress line, what standard
        # error says ended the track)
        cases = [(signal.SIGINT, 128 + 2, True, "Ctrl-C"),
                 (signal.SIGTERM, 128 + 15, False, "SIGTERM"),
                 (signal.SIGHUP, 128 + 1, False, "SIGHUP")]
        for number, code, caret, cause in cases:
            with self.subTest(signal=number.name):
                out = tempfile.mkdtemp(dir=self.folder)
                with Terminal([*slow_reads(0.1), schaufel(), "1"], cwd=out,
                              env={"SCHAUFEL_CDROM": self.sheet}) as term:
                    term.wait_for_text("Lese Track  1")
                    time.sleep(0.5)   # a few MiB into the track
                    os.kill(traced_program(term.program_pid()), number)
                    self.assertEqual(term.wait_exit(), code, term.stderr())
                    self.assertTrue(term.terminal_modes_kept())
                    screen = term.screen()
                    stderr = term.stderr()
                row, _ = screen.find("Lese Track  1")
                self.assertEqual(screen.line(row + 1), "^C" if caret else "", screen.dump())
                self.assertEqual(os.listdir(out), ["TRACK01.WAV"])
                held = self.assertMendedFile(os.path.join(out, "TRACK01.WAV"))
                sectors = os.path.getsize(self.image) // SECTOR
                self.assertEqual(stderr, f"schaufel: TRACK01.WAV: ended by {cause}, holds "
                                         f"{held // SECTOR} of {sectors} sectors\n")


@unittest.skipUnless(strace_works(), "strace cannot trace here")
class ScreenGone(unittest.TestCase):
    def test_a_closed_pipe_on_standard_output_does_not_stop_the_copy(self):
        folder = tempfile.mkdtemp(prefix="schaufel-signals-")
        self.addCleanup(shutil.rmtree, folder, True)
        sheet, image = sparse_disc(folder, 20)
        program = subprocess.Popen([*slow_reads(0.1), schaufel(), "1"], cwd=folder,
                                   env={**os.environ, "SCHAUFEL_CDROM": sheet},
                                   stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, start_new_session=True)
        try:
            seen = b""
            deadline = time.monotonic() + 20
            while b"Lese Track  1" not in seen and time.monotonic() < deadline:
                seen += os.read(program.stdout.fileno(), 4096)
            # Gone long before "Done!".
            program.stdout.close()
            self.assertEqual(program.wait(timeout=60), 0)
        finally:
            program.kill()
        with open(os.path.join(folder, "TRACK01.WAV"), "rb") as f:
            data = f.read()
        with open(image, "rb") as f:
            whole = f.read()
        self.assertEqual(data[:44], wav_header(len(whole)))
        self.assertTrue(data[44:] == whole, "the track is not copied whole")


if __name__ == "__main__":
    unittest.main()
