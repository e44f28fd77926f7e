"""The DOS file services as the program uses them, inside DOSBox: the error
number of a failed call reaches the run-time error report, and a seek back to
the start rewrites the header in place."""
import os
import shutil
import struct
import tempfile
import unittest

from discs import Track, make_disc
from dosbox import ESCAPE, run_dos


class FileServices(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="schaufel-disc-")
        cls.disc = make_disc(cls.folder, [Track(40), Track(20)])

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, ignore_errors=True)

    def test_failed_create_stops_with_the_dos_error_number(self):
        work = tempfile.mkdtemp(prefix="schaufel-c-")
        self.addCleanup(shutil.rmtree, work, ignore_errors=True)
        # DOSBox answers a create over a folder of that name with error 2.
        os.mkdir(os.path.join(work, "TRACK02.WAV"))
        result = run_dos(["2"], cue=self.disc.cue, folder=work)
        self.assertEqual(result.exit_code, 2, result.text())
        place = result.find("Runtime error ")
        self.assertIsNotNone(place, result.text())
        self.assertRegex(result.row_text(place[0]), r"^Runtime error 002 at [0-9A-F]{4}:[0-9A-F]{4}\.$")
        self.assertEqual(result.cursor, (place[0] + 1, 0))

    def test_escape_before_the_first_block_leaves_a_header_for_no_data(self):
        result = run_dos(["1"], cue=self.disc.cue, keys=[ESCAPE])
        self.assertEqual(result.exit_code, 0, result.text())
        with open(os.path.join(result.folder, "TRACK01.WAV"), "rb") as f:
            data = f.read()
        # Rewritten at offset 0, not appended: exactly one header.
        self.assertEqual(len(data), 44)
        self.assertEqual(data[:4], b"RIFF")
        self.assertEqual(struct.unpack("<I", data[40:44])[0], 0)
        self.assertEqual(struct.unpack("<I", data[4:8])[0], 36)


if __name__ == "__main__":
    unittest.main()
