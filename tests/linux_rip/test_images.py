# SPDX-License-Identifier: GPL-3.0-or-later
"""Images whose files keep less than a drive reads, or less than they
should: cooked data tracks read raw, gaps that no file holds, a BIN cut
short, a FILE that is no file."""
import os
import random
import tempfile
import unittest

import raw_sectors
from discs import SECTOR, noise
from rip import NO_DRIVE, PROGRESS, READ_ERROR, assert_wav, run, write

class CookedDataTracks(unittest.TestCase):
    def test_raw_copies_are_the_sectors_a_drive_reads_codes_and_all(self):
        # An audio track, then an ISO (MODE1/2048) behind a two-second PREGAP,
        # then mode 2 form 1 user data (MODE2/2048). The expected sectors
        # come from raw_sectors.py, built from the standard alone.
        rng = random.Random(7)
        with tempfile.TemporaryDirectory() as folder:
            noise(os.path.join(folder, "audio.bin"), 30, 3)
            with open(os.path.join(folder, "audio.bin"), "rb") as f:
                audio = f.read()
            iso = [bytes(rng.getrandbits(8) for _ in range(2048)) for _ in range(40)]
            form1 = [bytes(rng.getrandbits(8) for _ in range(2048)) for _ in range(20)]
            write(os.path.join(folder, "data.iso"), b"".join(iso))
            write(os.path.join(folder, "form1.bin"), b"".join(form1))
            cue = write(os.path.join(folder, "disc.cue"),
                        b'FILE "audio.bin" BINARY\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n'
                        b'FILE "data.iso" BINARY\r\n  TRACK 02 MODE1/2048\r\n    PREGAP 00:02:00\r\n'
                        b'    INDEX 01 00:00:00\r\n'
                        b'FILE "form1.bin" BINARY\r\n  TRACK 03 MODE2/2048\r\n    INDEX 01 00:00:00\r\n')
            result = run(cue, "0", cwd=folder)
            self.assertEqual((result.code, result.stderr), (0, ""), result.screen)
            self.assertNotIn("Lesefehler", result.screen)
            # The audio track runs up to the data track's INDEX 01: its copy
            # ends with the PREGAP, empty mode 1 sectors.
            pregap = b"".join(raw_sectors.mode1(30 + i, bytes(2048)) for i in range(150))
            assert_wav(self, os.path.join(folder, "TRACK01.WAV"), audio + pregap)
            assert_wav(self, os.path.join(folder, "TRACK02.WAV"),
                       b"".join(raw_sectors.mode1(180 + i, user) for i, user in enumerate(iso)))
            assert_wav(self, os.path.join(folder, "TRACK03.WAV"),
                       b"".join(raw_sectors.mode2_form1(220 + i, user) for i, user in enumerate(form1)))


class EnhancedCd(unittest.TestCase):
    def test_a_second_session_ends_the_audio_where_the_first_session_ends(self):
        # Audio in session 1, a data track in session 2, as redump writes the
        # sheet: the sheet leaves out the 11,400 sectors between them, which
        # the disc has and no drive reads. The last audio track holds its
        # audio and no more, and nothing is a read error.
        with tempfile.TemporaryDirectory() as folder:
            noise(os.path.join(folder, "audio.bin"), 30, 4)
            with open(os.path.join(folder, "audio.bin"), "rb") as f:
                audio = f.read()
            data = b"".join(raw_sectors.mode1(11430 + i, bytes([i]) * 2048) for i in range(12))
            write(os.path.join(folder, "data.bin"), data)
            cue = write(os.path.join(folder, "disc.cue"),
                        b'REM SESSION 01\r\nFILE "audio.bin" BINARY\r\n'
                        b'  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n'
                        b'  TRACK 02 AUDIO\r\n    INDEX 01 00:00:20\r\n'
                        b'REM SESSION 02\r\nFILE "data.bin" BINARY\r\n'
                        b'  TRACK 03 MODE1/2352\r\n    INDEX 01 00:00:00\r\n')
            result = run(cue, "0", cwd=folder)
            self.assertEqual((result.code, result.stderr), (0, ""), result.screen)
            self.assertNotIn("Lesefehler", result.screen)
            self.assertIn("Tr  2   Start  0:02:20   L\u00e4nge  0:00:10", result.screen)
            self.assertIn("Tr  3   Start  2:34:30   L\u00e4nge  0:00:12", result.screen)
            assert_wav(self, os.path.join(folder, "TRACK02.WAV"), audio[20 * SECTOR:])
            assert_wav(self, os.path.join(folder, "TRACK03.WAV"), data)

    def test_a_second_session_of_audio_ends_the_first_where_it_ends(self):
        # The same with audio behind REM SESSION 02: the last track of the
        # first session holds its audio and no more, and its log line says
        # whole, where it was listed 11,400 sectors long and cut at the gap.
        with tempfile.TemporaryDirectory() as folder:
            noise(os.path.join(folder, "one.bin"), 30, 4)
            noise(os.path.join(folder, "two.bin"), 12, 5)
            with open(os.path.join(folder, "one.bin"), "rb") as f:
                one = f.read()
            cue = write(os.path.join(folder, "disc.cue"),
                        b'FILE "one.bin" BINARY\r\n'
                        b'  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n'
                        b'  TRACK 02 AUDIO\r\n    INDEX 01 00:00:20\r\n'
                        b'REM SESSION 02\r\nFILE "two.bin" BINARY\r\n'
                        b'  TRACK 03 AUDIO\r\n    INDEX 01 00:00:00\r\n')
            result = run(cue, "--log=rip.log", "0", cwd=folder)
            self.assertEqual((result.code, result.stderr), (0, ""), result.screen)
            self.assertIn("Tr  2   Start  0:02:20   L\u00e4nge  0:00:10", result.screen)
            self.assertEqual([p[:3] for p in result.progress()],
                             [(1, 0, 20), (2, 20, 10), (3, 30 + 11400, 12)])
            assert_wav(self, os.path.join(folder, "TRACK02.WAV"), one[20 * SECTOR:])
            with open(os.path.join(folder, "two.bin"), "rb") as f:
                assert_wav(self, os.path.join(folder, "TRACK03.WAV"), f.read())
            with open(os.path.join(folder, "rip.log"), encoding="utf-8") as f:
                log = f.read().splitlines()
            self.assertEqual(log[-1], "Summary: 3 whole, 0 cut, 0 stopped; exit code 0 (done)")


class BrokenFiles(unittest.TestCase):
    def test_a_bin_a_byte_short_cuts_its_last_track_and_says_so(self):
        with tempfile.TemporaryDirectory() as folder:
            noise(os.path.join(folder, "disc.bin"), 30, 5)
            with open(os.path.join(folder, "disc.bin"), "rb") as f:
                audio = f.read()
            os.truncate(os.path.join(folder, "disc.bin"), 30 * SECTOR - 1)
            cue = write(os.path.join(folder, "disc.cue"),
                        b'FILE "disc.bin" BINARY\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n'
                        b'  TRACK 02 AUDIO\r\n    INDEX 01 00:00:20\r\n')
            result = run(cue, "0", cwd=folder)
            self.assertEqual(result.code, 1, result.screen)
            self.assertEqual(result.stderr,
                             f'schaufel: CD-ROM {cue} line 1: "{folder}/disc.bin" ends 1 byte short of a '
                             "whole sector; its last sector cannot be read\n")
            # The disc keeps the partial sector: track 2 has all ten, the last unreadable.
            self.assertEqual([p[:3] for p in result.progress()], [(1, 0, 20), (2, 20, 10)])
            self.assertEqual([int(m.group(1)) for m in READ_ERROR.finditer(result.screen)], [29])
            self.assertTrue(result.screen.endswith("Done!\n"))
            assert_wav(self, os.path.join(folder, "TRACK01.WAV"), audio[:20 * SECTOR])
            assert_wav(self, os.path.join(folder, "TRACK02.WAV"), audio[20 * SECTOR:29 * SECTOR])

    def test_a_file_that_is_no_plain_file_is_named_and_nothing_waits(self):
        with tempfile.TemporaryDirectory() as folder:
            fifo = os.path.join(folder, "pipe.bin")
            os.mkfifo(fifo)
            for name, target in [("a FIFO", "pipe.bin"), ("a device", "/dev/zero")]:
                with self.subTest(name):
                    cue = write(os.path.join(folder, "disc.cue"),
                                f'FILE "{target}" BINARY\r\n  TRACK 01 AUDIO\r\n'
                                f'    INDEX 01 00:00:00\r\n'.encode())
                    path = target if target.startswith("/") else os.path.join(folder, target)
                    result = run(cue, "0", cwd=folder, timeout=20)
                    self.assertEqual((result.code, result.screen), (2, NO_DRIVE))
                    self.assertEqual(result.stderr, f'schaufel: CD-ROM {cue} line 1: cannot open "{path}": '
                                                    "not a regular file\n")


if __name__ == "__main__":
    unittest.main()
