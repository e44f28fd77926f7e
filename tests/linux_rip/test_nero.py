# SPDX-License-Identifier: GPL-3.0-or-later
"""Nero images end to end: a good one rips to exactly its tracks' audio, and
the crafted ones that crashed libcdio's Nero driver are refused with a
reason on standard error, nothing read out of bounds (valgrind)."""
import os
import shutil
import struct
import tempfile
import unittest

from nero_images import RAW, chunk, nero_dao, nero_tao, sector
from rip import NO_DRIVE, assert_wav, run, write

def crafted() -> list[tuple[str, bytes, str]]:
    body = bytes(4 * RAW)
    end = chunk(b"END!", b"")
    def cue(tracks: int) -> bytes:
        # Track numbers as libcdio counts them, not in the format's BCD.
        entries = bytes([1, 0, 0, 0]) + struct.pack(">i", -150)
        for track in range(1, tracks + 1):
            entries += bytes([1, track, 0, 0]) + struct.pack(">i", 2 * track - 2)
            entries += bytes([1, track, 1, 0]) + struct.pack(">i", 2 * track - 1)
        return chunk(b"CUEX", entries + bytes([1, 0xAA, 1, 0]) + struct.pack(">i", 2 * tracks))
    dao = bytes(20) + bytes([1, 2]) + bytes(12) + struct.pack(">HBBHQQQ", RAW, 7, 0, 1, 0, 0, RAW)
    return [
        ("an empty CD-TEXT chunk", chunk(b"CDTX", b"") + end + b"NER5" + struct.pack(">Q", 0),
         "damaged Nero image (no track list)"),
        ("a cue chunk of 101 tracks", body + cue(101) + end + b"NER5" + struct.pack(">Q", len(body)),
         "damaged Nero image (CUEX entry 20: no track or index number)"),
        ("a DAOX chunk shorter than its tracks",
         body + cue(2) + chunk(b"DAOX", dao) + end + b"NER5" + struct.pack(">Q", len(body)),
         "damaged Nero image (chunk DAOX of 64 bytes is too short for 2 tracks)"),
    ]


class NeroImages(unittest.TestCase):
    def test_a_disc_at_once_image_rips_its_tracks_exactly(self):
        tracks = [(7, RAW, 150, 30, 0), (7, RAW, 10, 20, 0x20)]
        with tempfile.TemporaryDirectory() as folder:
            nrg = write(os.path.join(folder, "disc.nrg"), nero_dao([(-150, tracks)]))
            result = run(nrg, "0", cwd=folder)
            self.assertEqual((result.code, result.stderr), (0, ""), result.screen)
            self.assertEqual([p[:3] for p in result.progress()], [(1, 0, 40), (2, 40, 20)])
            # Track 1 runs up to track 2's INDEX 01: its copy holds track 2's
            # INDEX 00 stretch.
            one = b"".join(sector(1, 150 + s, RAW) for s in range(30))
            one += b"".join(sector(2, s, RAW) for s in range(10))
            assert_wav(self, os.path.join(folder, "TRACK01.WAV"), one)
            assert_wav(self, os.path.join(folder, "TRACK02.WAV"),
                       b"".join(sector(2, 10 + s, RAW) for s in range(20)))

    def test_a_second_session_ends_the_first_where_it_ends(self):
        # Audio in session 1; data (an Enhanced CD) or audio in session 2
        # behind the first session's lead-out and the second's lead-in, which
        # the image holds no sectors for: the first session's last track
        # holds its audio and no more, and the log calls every track whole.
        audio = [(7, RAW, 150, 30, 0), (7, RAW, 0, 20, 0)]
        for name, second in (("data", (5, RAW, 150, 12, 0x40)), ("audio", (7, RAW, 150, 12, 0))):
            with self.subTest(second=name), tempfile.TemporaryDirectory() as folder:
                nrg = write(os.path.join(folder, "disc.nrg"),
                            nero_dao([(-150, audio), (50 + 6750 + 4500, [second])]))
                result = run(nrg, "--log=rip.log", "0", cwd=folder)
                self.assertEqual((result.code, result.stderr), (0, ""), result.screen)
                self.assertEqual([p[:3] for p in result.progress()],
                                 [(1, 0, 30), (2, 30, 20), (3, 50 + 11400, 12)])
                assert_wav(self, os.path.join(folder, "TRACK02.WAV"),
                           b"".join(sector(2, s, RAW) for s in range(20)))
                assert_wav(self, os.path.join(folder, "TRACK03.WAV"),
                           b"".join(sector(3, 150 + s, RAW) for s in range(12)))
                with open(os.path.join(folder, "rip.log"), encoding="utf-8") as f:
                    self.assertEqual(f.read().splitlines()[-1],
                                     "Summary: 3 whole, 0 cut, 0 stopped; exit code 0 (done)")

    def test_tracks_whose_bytes_are_not_their_own_are_refused(self):
        # Each would rip some audio twice, or skip some, with exit 0.
        audio = [(7, RAW, 150, 30, 0), (7, RAW, 0, 20, 0)]
        three = audio + [(7, RAW, 0, 30, 0)]
        data = [(5, RAW, 150, 12, 0x40)]
        cases = [
            ("disc at once, a track pointing back at the track before",
             nero_dao([(-150, audio)], offsets={2: 0}),
             "track 2 begins at byte 0, not where track 1 ends (byte 423360)"),
            ("disc at once, a track behind bytes no track holds",
             nero_dao([(-150, three)], offsets={2: 200 * RAW}),
             "track 2 begins at byte 470400, not where track 1 ends (byte 423360)"),
            ("disc at once, a second session on the first one's bytes",
             nero_dao([(-150, audio), (50 + 11250, data)], offsets={3: 180 * RAW}),
             "track 3 begins at byte 423360, before track 2 ends (byte 470400)"),
            ("track at once, two tracks at one offset",
             nero_tao([(7, RAW, 30), (7, RAW, 20)], offsets={2: 0}),
             "track 2 begins at byte 0, not where track 1 ends (byte 70560)"),
        ]
        for name, image, reason in cases:
            with self.subTest(name), tempfile.TemporaryDirectory() as folder:
                nrg = write(os.path.join(folder, "overlap.nrg"), image)
                result = run(nrg, "0", cwd=folder)
                self.assertEqual((result.code, result.screen), (2, NO_DRIVE), result.stderr)
                self.assertEqual(result.stderr,
                                 f"schaufel: CD-ROM {nrg}: damaged Nero image ({reason})\n")
                self.assertEqual(os.listdir(folder), ["overlap.nrg"])

    def test_crafted_images_are_refused_with_the_reason(self):
        wrappers = [("", [])]
        if shutil.which("valgrind"):
            wrappers.append(("valgrind", ["valgrind", "-q", "--error-exitcode=99"]))
        for name, image, reason in crafted():
            for label, wrapper in wrappers:
                with self.subTest(name, under=label), tempfile.TemporaryDirectory() as folder:
                    nrg = write(os.path.join(folder, "crafted.nrg"), image)
                    result = run(nrg, "0", cwd=folder, wrapper=wrapper, timeout=60)
                    self.assertEqual((result.code, result.screen), (2, NO_DRIVE), result.stderr)
                    self.assertEqual(result.stderr, f"schaufel: CD-ROM {nrg}: {reason}\n")


if __name__ == "__main__":
    unittest.main()
