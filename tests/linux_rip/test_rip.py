# SPDX-License-Identifier: GPL-3.0-or-later
"""Whole rips of CUE/BIN images: every file against the image byte for byte,
and the screen text of a run."""
import os
import re
import tempfile
import unittest

from discs import SECTOR, Track, make_disc
from rip import assert_wav, run, wav_files

# Each disc puts a different piece of the copier or the sheet reader to work.
DISCS = {
    # 5: one short read, no block; 16: one block exactly; 33: two blocks and one sector.
    "no block, one block, blocks and a remainder": dict(tracks=[Track(5), Track(16), Track(33)]),
    # Track 2 begins at sector 9; its INDEX 00 sectors end track 1.
    "odd starts and INDEX 00 gaps": dict(tracks=[Track(7), Track(21, gap=2), Track(17, gap=5)]),
    # A PREGAP is silence on the disc that the track before ends with.
    "a PREGAP": dict(tracks=[Track(12), Track(20, pregap=4), Track(3)]),
    "a data track among audio": dict(tracks=[Track(9), Track(35, kind="MODE1/2352"), Track(6)]),
    "one BIN per track": dict(tracks=[Track(5), Track(16, gap=4), Track(33, gap=1)],
                              one_file_per_track=True),
}


class WholeRips(unittest.TestCase):
    def test_each_file_holds_exactly_its_tracks_sectors(self):
        for name, layout in DISCS.items():
            with self.subTest(name), tempfile.TemporaryDirectory() as folder:
                disc = make_disc(os.path.join(folder, "image"), **layout)
                out = os.path.join(folder, "out")
                os.mkdir(out)
                result = run(disc.cue, "0", cwd=out)
                self.assertEqual(result.code, 0, result.screen + result.stderr)
                self.assertEqual(result.stderr, "")
                self.assertTrue(result.screen.endswith("\n\nDone!\n"), result.screen)
                count = len(layout["tracks"])
                self.assertEqual(wav_files(out), [f"TRACK{n:02d}.WAV" for n in range(1, count + 1)])
                # The progress lines show the sectors the image holds for each track.
                self.assertEqual(result.progress(),
                                 [(n, disc.starts[n - 1], disc.lengths[n - 1],
                                   disc.lengths[n - 1] * SECTOR // 1024)
                                  for n in range(1, count + 1)])
                for n in range(1, count + 1):
                    assert_wav(self, os.path.join(out, f"TRACK{n:02d}.WAV"), disc.track_bytes(n))

    def test_a_data_track_is_copied_raw_sync_pattern_and_all(self):
        # Independent of the fixture's reader: the first data sector in the
        # file must be the 2,352 bytes at its place in the BIN.
        with tempfile.TemporaryDirectory() as folder:
            disc = make_disc(folder, [Track(4), Track(20, kind="MODE1/2352")])
            run(disc.cue, "2", cwd=folder)
            with open(disc.bins[0], "rb") as f:
                f.seek(4 * SECTOR)
                first = f.read(SECTOR)
            with open(os.path.join(folder, "TRACK02.WAV"), "rb") as f:
                f.seek(44)
                self.assertEqual(f.read(SECTOR), first)
            self.assertEqual(first[:12], b"\x00" + b"\xff" * 10 + b"\x00")


class Screen(unittest.TestCase):
    def test_screen_text_of_a_rip(self):
        # 10 sectors: 23 KByte in the table (header counted), 22 in the
        # progress line; 75 sectors: exactly one second.
        with tempfile.TemporaryDirectory() as folder:
            disc = make_disc(folder, [Track(10), Track(75, flags="DCP"),
                                      Track(20, kind="MODE1/2352")])
            result = run(disc.cue, "0", cwd=folder)
            self.assertEqual(result.code, 0)
            self.assertEqual(result.screen, (
                "\n"
                "Laufwerk D - MSCDEX 2.21 - Track 1 ... Track  3\n"
                "\n"
                "Tr  1   Start  0:02:00   Länge  0:00:10 X!      WAV     23 KByte\n"
                "Tr  2   Start  0:02:10   Länge  0:01:00         WAV    172 KByte\n"
                "Tr  3   Start  0:03:10   Länge  0:00:20 X! D!   WAV     45 KByte\n"
                "\n"
                "D! ... Datenspur    X! ... Digital Kopieren untersagt (hehe)\n"
                "\n"
                "Lese Track  1   Start      0   Länge     10   WAV-File     22 KByte\n"
                "Lese Track  2   Start     10   Länge     75   WAV-File    172 KByte\n"
                "Lese Track  3   Start     85   Länge     20   WAV-File     45 KByte\n"
                "\n"
                "Done!\n"))
            # Plain text for a pipe: no escape sequences, Unix line ends.
            self.assertNotIn(b"\x1b", result.raw)
            self.assertNotIn(b"\r", result.raw)


def renumber(cue: str, first: int) -> None:
    """Makes the sheet's tracks start at `first` instead of 1."""
    with open(cue, newline="") as f:
        text = f.read()
    text = re.sub(r"TRACK (\d\d)", lambda m: f"TRACK {int(m.group(1)) + first - 1:02d}", text)
    with open(cue, "w", newline="") as f:
        f.write(text)


class Selection(unittest.TestCase):
    # arguments → the tracks that get a progress line, in order; each track
    # the disc lacks gets a line on standard error
    TWELVE = [
        (["5", "20"], [5]),
        (["3", "3"], [3]),
        (["12", "0", "13", "1"], list(range(1, 13))),   # 0 anywhere: every track
        (["11-", "$0A", "2-3,1", "2"], [11, 12, 10, 2, 3, 1]),
        (["0"], list(range(1, 13))),
    ]

    def test_requests_on_a_twelve_track_disc(self):
        with tempfile.TemporaryDirectory() as folder:
            disc = make_disc(os.path.join(folder, "image"), [Track(3 + n) for n in range(12)])
            for args, tracks in self.TWELVE:
                with self.subTest(args=args):
                    out = tempfile.mkdtemp(dir=folder)
                    result = run(disc.cue, *args, cwd=out)
                    self.assertEqual(result.code, 0)
                    self.assertEqual([p[0] for p in result.progress()], tracks)
                    self.assertTrue(result.screen.endswith("Done!\n"))
                    lacking = [a for a in args if a in ("13", "20")]
                    self.assertEqual(result.stderr.splitlines(),
                                     [f"schaufel: no track {a} on the disc, which has tracks 1 to 12"
                                      for a in lacking])
                    self.assertEqual(wav_files(out), [f"TRACK{t:02d}.WAV" for t in sorted(set(tracks))])
                    for t in set(tracks):
                        assert_wav(self, os.path.join(out, f"TRACK{t:02d}.WAV"), disc.track_bytes(t))

    def test_a_disc_that_starts_at_track_3(self):
        # Numbers below the first track are named, and 0 or a range to the
        # end means the disc's own tracks, not 1 to the count.
        lacks = "on the disc, which has tracks 3 to 4"
        with tempfile.TemporaryDirectory() as folder:
            disc = make_disc(os.path.join(folder, "image"), [Track(6), Track(9)])
            renumber(disc.cue, 3)
            for args, tracks, stderr in [
                    (["1", "2", "4"], [4], [f"no track 1 {lacks}", f"no track 2 {lacks}"]),
                    (["0"], [3, 4], []),
                    (["3", "5"], [3], [f"no track 5 {lacks}"]),
                    (["1-"], [3, 4], [f"no tracks 1 to 2 {lacks}"])]:
                with self.subTest(args=args):
                    out = tempfile.mkdtemp(dir=folder)
                    result = run(disc.cue, *args, cwd=out)
                    self.assertEqual(result.code, 0)
                    self.assertEqual(result.stderr.splitlines(), ["schaufel: " + s for s in stderr])
                    self.assertIn("Laufwerk D - MSCDEX 2.21 - Track 3 ... Track  4\n", result.screen)
                    self.assertEqual([p[0] for p in result.progress()], tracks)
                    self.assertEqual(wav_files(out), [f"TRACK{t:02d}.WAV" for t in tracks])
                    for t in tracks:
                        assert_wav(self, os.path.join(out, f"TRACK{t:02d}.WAV"),
                                   disc.track_bytes(t - 2))


if __name__ == "__main__":
    unittest.main()
