# SPDX-License-Identifier: GPL-3.0-or-later
"""Keys during a copy on a real terminal: Escape typed ahead ends the track
at the poll that finds it, Ctrl-C ends the program."""
import os
import shlex
import shutil
import struct
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "fixtures"))
import discs  # noqa: E402
from terminal import Terminal, schaufel, slow_reads, strace_works  # noqa: E402

HEADER = 44
BLOCK = 16 * discs.SECTOR


def header_sizes(data):
    """(RiffSize, DataSize) of a WAV header."""
    return struct.unpack_from("<I", data, 4)[0], struct.unpack_from("<I", data, 40)[0]


class Folder(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="schaufel-escape-")
        self.addCleanup(shutil.rmtree, self.folder, True)

    def path(self, name):
        return os.path.join(self.folder, name)


class EscapeTypedAhead(Folder):
    def test_keys_wait_in_the_terminal_until_the_copy_polls(self):
        # (characters typed before Escape, full blocks of track 1 written):
        # each poll takes one key, the one that finds Escape ends the track.
        cases = [("x", 1), ("", 0)]
        for typed, blocks in cases:
            with self.subTest(typed=typed):
                shutil.rmtree(self.folder)
                os.mkdir(self.folder)
                self.copy_with_keys_typed_ahead(typed, blocks)

    def copy_with_keys_typed_ahead(self, typed, blocks):
        # Four full blocks, so a late Escape leaves more than expected.
        disc = discs.make_disc(self.path("disc"), [discs.Track(64), discs.Track(20)])
        # The keys are typed while the shell sleeps: the line discipline holds
        # them, and they must survive the switch to raw modes.
        command = "sleep 1; exec " + shlex.join([schaufel(), "1", "2"])
        with Terminal(["sh", "-c", command], cwd=self.folder,
                      env={"SCHAUFEL_CDROM": disc.cue}) as term:
            if typed:
                term.send_text(typed)
            term.send_key("Escape")
            screen = term.screen()
            self.assertFalse(term.exited())
            self.assertIsNone(screen.find("Laufwerk"), "the keys came too late:\n" + screen.dump())
            self.assertEqual(term.wait_exit(), 1, term.stderr())
            self.assertTrue(term.terminal_modes_kept())
            screen = term.screen()
        self.assertIsNotNone(screen.find("Lese Track  2"), screen.dump())
        self.assertIsNotNone(screen.find("Done!"), screen.dump())

        with open(self.path("TRACK01.WAV"), "rb") as f:
            first = f.read()
        self.assertEqual(len(first), HEADER + blocks * BLOCK,
                         f"TRACK01.WAV holds {(len(first) - HEADER) / BLOCK:g} blocks")
        # The header tells what the shortened file holds.
        self.assertEqual(header_sizes(first), (36 + blocks * BLOCK, blocks * BLOCK))
        self.assertTrue(first[HEADER:] == disc.read_sectors(disc.starts[0], 16 * blocks),
                        "the blocks are not the track's first sectors")

        with open(self.path("TRACK02.WAV"), "rb") as f:
            second = f.read()
        self.assertEqual(header_sizes(second), (36 + 20 * discs.SECTOR, 20 * discs.SECTOR))
        self.assertTrue(second[HEADER:] == disc.track_bytes(2), "track 2 is not copied whole")


@unittest.skipUnless(strace_works(), "strace cannot trace here")
class CtrlCDuringCopy(Folder):
    def test_ends_the_program_with_the_terminal_restored(self):
        sectors = 2000
        disc = discs.make_disc(self.path("disc"), [discs.Track(sectors), discs.Track(20)])
        with Terminal([*slow_reads(), schaufel(), "1", "2"], cwd=self.folder,
                      env={"SCHAUFEL_CDROM": disc.cue}) as term:
            term.wait_for_text("Lese Track  1")
            term.send_key("C-c")
            self.assertEqual(term.wait_exit(), 130, term.stderr())
            self.assertTrue(term.terminal_modes_kept())
            screen = term.screen()
            stderr = term.stderr()
        row, _ = screen.find("Lese Track  1")
        self.assertEqual(screen.line(row + 1), "^C", screen.dump())
        self.assertIsNone(screen.find("Done!"), screen.dump())
        with open(self.path("TRACK01.WAV"), "rb") as f:
            received = f.read()
        held = len(received) - HEADER
        self.assertLess(held, sectors * discs.SECTOR, "the copy was not broken off")
        self.assertEqual(header_sizes(received), (36 + held, held), "the header tells what it holds")
        self.assertTrue(received[HEADER:] == disc.track_bytes(1)[:held])
        self.assertFalse(os.path.exists(self.path("TRACK02.WAV")))
        self.assertEqual(stderr, f"schaufel: TRACK01.WAV: ended by Ctrl-C, holds "
                                 f"{held // discs.SECTOR} of {sectors} sectors\n")


if __name__ == "__main__":
    unittest.main()
