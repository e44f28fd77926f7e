"""What DOSBox-X's machine adds to DOSBox 0.74's: processors older than a
386, a 386 without later instructions, and a CD-ROM extension of its own."""
import os
import shutil
import tempfile
import unittest

from discs import Track, make_disc, wav_header
from dosboxx import SCREEN_MARKER, run_dosx

LIGHT_GREY = 0x07


def tearDownModule():
    # Shows on a failure and under ctest -V.
    import dosboxx
    print(f"DOSBox-X runs: {dosboxx.runs}, tried again: {len(dosboxx.retries)}")


class OldProcessor(unittest.TestCase):
    def test_the_program_refuses_processors_before_the_386(self):
        # An 8086 and a 286 fail the check in different ways: flags bits
        # 12-15 stuck at one, or bit 14 (NT) stuck at zero.
        message = "Klangschaufel braucht mindestens einen 386er."
        for cputype in ("8086", "286"):
            with self.subTest(cputype=cputype):
                result = run_dosx(["1"], cputype=cputype)
                self.assertEqual(result.exit_code, 1, result.text())
                self.assertEqual(result.text(), f"{SCREEN_MARKER}\n{message}")
                self.assertEqual(set(result.attributes(1)), {LIGHT_GREY})
                self.assertEqual(os.listdir(result.folder), [])


class WholeDisc(unittest.TestCase):
    def test_a_386_copies_every_track_equal_to_the_image(self):
        # Data track first (copied raw); tracks of odd lengths; the INDEX 00
        # gap of track 5 belongs to track 4.
        folder = tempfile.mkdtemp(prefix="schaufel-disc-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        disc = make_disc(folder, [Track(7, kind="MODE1/2352"), Track(5), Track(16), Track(21),
                                  Track(10, gap=6), Track(33)])
        self.assertEqual(disc.lengths, [7, 5, 16, 27, 10, 33])
        result = run_dosx(["0"], cue=disc.cue, cputype="386")
        self.assertEqual(result.exit_code, 0, result.text())
        self.assertIsNotNone(result.find("Laufwerk D - MSCDEX 2.23 - Track 1 ... Track  6"), result.text())
        self.assertIsNotNone(result.find("Done!"), result.text())
        self.assertEqual(sorted(os.listdir(result.folder)), [f"TRACK{t:02}.WAV" for t in range(1, 7)])
        for track in range(1, 7):
            with self.subTest(track=track):
                with open(os.path.join(result.folder, f"TRACK{track:02}.WAV"), "rb") as f:
                    data = f.read()
                audio = disc.track_bytes(track)
                self.assertEqual(data[:44], wav_header(len(audio)))
                self.assertEqual(len(data) - 44, len(audio))
                self.assertTrue(data[44:] == audio, "audio differs from the image")
        self.assertEqual(result.changed_vectors(), [])


if __name__ == "__main__":
    unittest.main()
