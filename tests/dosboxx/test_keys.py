"""Keys pressed on DOSBox-X's keyboard in the middle of a copy: a real
Ctrl-Break (the keyboard BIOS raises INT 1Bh), Ctrl+C and Escape, which
DOSBox 0.74 can only simulate or put in the buffer before the start.

Keys land at the engine's next slice. At 10,000 cycles the engine lets the
driver in about every 2 MB of a copy here (at 100,000 every 15 MB), so a
track of 28 MB leaves room on both sides; the tests check whatever amount
was copied."""
import os
import shutil
import tempfile
import unittest

from discs import SECTOR, Track, make_disc, wav_header
from dosboxx import CTRL_BREAK, CTRL_C, ESCAPE_KEY, run_dosx

SECTORS = 12000
CYCLES = 10000


def tearDownModule():
    # Shows on a failure and under ctest -V.
    import dosboxx
    print(f"DOSBox-X runs: {dosboxx.runs}, tried again: {len(dosboxx.retries)}")


class KeysDuringACopy(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="schaufel-disc-")
        cls.disc = make_disc(cls.folder, [Track(SECTORS)])

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, ignore_errors=True)

    def kept_sectors(self, result):
        """The sectors the WAV holds, after checking that it is valid: a
        header that counts exactly its bytes, and those bytes the track's
        first sectors."""
        with open(os.path.join(result.folder, "TRACK01.WAV"), "rb") as f:
            data = f.read()
        sectors, rest = divmod(len(data) - 44, SECTOR)
        self.assertEqual(rest, 0, len(data))
        self.assertEqual(data[:44], wav_header(len(data) - 44))
        self.assertTrue(data[44:] == self.disc.read_sectors(0, sectors), "audio differs from the image")
        return sectors

    def test_ctrl_break_ends_the_program_and_leaves_a_valid_wav(self):
        result = run_dosx(["1"], cue=self.disc.cue, cycles=CYCLES,
                          keys=[("TRACK01.WAV", 1_000_000, CTRL_BREAK)])
        self.assertEqual(result.exit_code, 255, result.text())
        row = result.cursor[0] - 1
        self.assertEqual(result.row_text(row), "^C", result.text())
        self.assertTrue(result.row_text(row - 1).startswith("Lese Track  1"), result.text())
        self.assertIsNone(result.find("Done!"))
        self.assertEqual(result.changed_vectors(), [])
        # Stopped after the break went in, before the track's end.
        sectors = self.kept_sectors(result)
        self.assertGreaterEqual(sectors * SECTOR + 44, result.keys_at[0])
        self.assertLess(sectors, SECTORS)

    def test_ctrl_c_is_a_plain_key_and_a_later_escape_ends_the_track(self):
        # DOS raises INT 23h only for a ^C it reads itself; the copy reads the
        # keyboard through the BIOS and passes over the 3. The Escape after it
        # shows that both landed during the copy.
        result = run_dosx(["1"], cue=self.disc.cue, cycles=CYCLES,
                          keys=[("TRACK01.WAV", 1_000_000, CTRL_C),
                                ("TRACK01.WAV", 8_000_000, ESCAPE_KEY)])
        self.assertEqual(result.exit_code, 0, result.text())
        self.assertIsNotNone(result.find("Done!"), result.text())
        self.assertIsNone(result.find("^C"), result.text())
        sectors = self.kept_sectors(result)
        self.assertGreaterEqual(sectors * SECTOR + 44, result.keys_at[1])
        self.assertLess(sectors, SECTORS)


if __name__ == "__main__":
    unittest.main()
