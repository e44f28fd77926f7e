# SPDX-License-Identifier: GPL-3.0-or-later
"""Rips from a CD drive: the real build/schaufel, libcdio's Linux driver and
the kernel's CD-ROM interface as the fake drive answers it. A drive rip must
give the screen and the files a rip of the same disc's image gives; a drive's
faults must reach the drive no more often than the program's own retries ask,
and their causes must reach standard error."""
from __future__ import annotations

import os
import re
import shutil
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "linux_rip"))
import drive  # noqa: E402
import rip  # noqa: E402
from discs import Track  # noqa: E402

TRACKS = [Track(70), Track(53, gap=12, flags="DCP"), Track(40, flags="PRE"),
          Track(37, flags="DCP")]
MIXED = [Track(40, kind="MODE1/2352"), Track(50, gap=20), Track(30, flags="DCP")]
WAVS = ["TRACK01.WAV", "TRACK02.WAV", "TRACK03.WAV", "TRACK04.WAV"]
TABLE_LINE = re.compile(r"^Tr +(\d+) .*$", re.M)


def events(screen: str) -> list[tuple[str, int]]:
    """The progress lines and read-error reports of a run, in screen order."""
    found = [(m.start(), "track", int(m.group(1))) for m in rip.PROGRESS.finditer(screen)]
    found += [(m.start(), "read error", int(m.group(1))) for m in rip.READ_ERROR.finditer(screen)]
    return [(kind, value) for _, kind, value in sorted(found)]


class DriveTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="drive-rips-")
        cls.audio = drive.make_disc(os.path.join(cls.folder, "audio"), TRACKS)
        cls.mixed = drive.make_disc(os.path.join(cls.folder, "mixed"), MIXED)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, ignore_errors=True)

    def out(self) -> str:
        return tempfile.mkdtemp(dir=self.folder)

    def assert_whole(self, disc, folder, tracks=(1, 2, 3, 4)):
        for number in tracks:
            rip.assert_wav(self, os.path.join(folder, f"TRACK{number:02d}.WAV"),
                           disc.track_bytes(number))

    def assert_causes(self, run, *causes):
        """Standard error holds one line for each cause, in order, naming the
        device, the sector and what the drive said."""
        lines = run.stderr.splitlines()
        self.assertEqual(len(lines), len(causes), run.stderr)
        for line, cause in zip(lines, causes):
            self.assertRegex(line, "^schaufel: CD-ROM " + re.escape(cause))


class DriveRips(DriveTest):
    def test_a_drive_rip_is_the_images_rip(self):
        named = os.path.join(self.folder, "sr1")
        for disc_name, device in (("audio", drive.DEFAULT_DEVICE), ("mixed", drive.DEFAULT_DEVICE),
                                  ("audio", named)):
            with self.subTest(disc=disc_name, device=device):
                disc = getattr(self, disc_name)
                image_out, drive_out = self.out(), self.out()
                image = rip.run(os.path.splitext(disc.description)[0] + ".cue", "0",
                                cwd=image_out)
                run = drive.run(disc, "0", cwd=drive_out, device=device)
                self.assertEqual((run.code, run.stderr), (0, ""), run.screen)
                self.assertEqual(run.screen, image.screen)
                self.assertEqual(rip.wav_files(drive_out), rip.wav_files(image_out))
                self.assert_whole(disc, drive_out, range(1, len(disc.tracks) + 1))
                # The table's marks: D! for a data track, X! where copying is
                # not permitted.
                marks = {int(m.group(1)): m.group(0) for m in TABLE_LINE.finditer(run.screen)}
                for track in disc.tracks:
                    self.assertEqual("D!" in marks[track.number], track.mode != "audio")
                    self.assertEqual("X!" in marks[track.number], not track.control & 2)

    def test_the_drive_named_on_the_command_line_goes_before_schaufel_cdrom(self):
        # A word that starts with /dev/ is the disc, as -d names it; the drive
        # answers for a device no machine has.
        device = "/dev/schaufel-test-sr9"
        for args in ([device, "2"], ["2", "-d", device]):
            with self.subTest(args=args):
                out = self.out()
                run = drive.run(self.audio, "SCHAUFEL_CDROM=/dev/cdrom", drive.SCHAUFEL, *args,
                                cwd=out, device=device, program="env")
                self.assertEqual((run.code, run.stderr), (0, ""), run.screen)
                self.assertEqual(rip.wav_files(out), ["TRACK02.WAV"])
                self.assert_whole(self.audio, out, (2,))

    def test_what_reaches_the_drive_in_a_rip(self):
        run = drive.run(self.audio, "0", cwd=self.out())
        self.assertEqual(run.code, 0, run.screen)
        # Whether the disc was changed: as the program asks (IOCTL 9), before
        # the table; later only as the reads take their time.
        names = [r.name for r in run.requests]
        self.assertLess(names.index("CDROM_MEDIA_CHANGED"), names.index("CDROMREADTOCHDR"))
        self.assertEqual({r.result for r in run.named("CDROM_MEDIA_CHANGED")}, {"0"})
        reads = run.named("READ_CD")
        # Audio as CD-DA (expected sector type 1), every sector exactly once.
        self.assertEqual({(r.fields["type"], r.fields["fields"], r.result) for r in reads},
                         {("1", "0x78", "ok")})
        self.assertEqual(sum(r.number("count") for r in reads), self.audio.lead_outs[0])
        self.assertLessEqual(max(r.number("count") for r in reads), 16)
        # The table from the TOC ioctls, once: header, each track, lead-out.
        entries = [r.fields["track"] for r in run.named("CDROMREADTOCENTRY")]
        self.assertEqual(entries, ["1", "2", "3", "4", "170"])
        self.assertEqual(len(run.named("CDROMREADTOCHDR")), 1)

    def test_track_words_are_held_against_the_drives_table(self):
        # A drive's table is read before the program runs, to know what the
        # words come to; the program then finds it read, so the drive is
        # asked for it once. What the disc lacks ends the run before a
        # sector is read, and so does a track file -n keeps.
        lacks = "on the disc, which has tracks 1 to 4"
        there = "schaufel: track 2's file 'TRACK02.WAV' is there already: not replaced " \
                "(--no-clobber)"
        cases = [
            # words, exit code, tracks copied in order, standard error
            (["2-"], 0, [2, 3, 4], []),
            (["4,1", "5"], 0, [4, 1], [f"schaufel: no track 5 {lacks}"]),
            (["5-9"], 2, [], [f"schaufel: no tracks 5 to 9 {lacks}"]),
            (["-n", "1-2"], 2, [], [there]),
        ]
        for words, code, tracks, stderr in cases:
            with self.subTest(words=words):
                out = self.out()
                if "-n" in words:
                    rip.write(os.path.join(out, "TRACK02.WAV"), b"mine")
                run = drive.run(self.audio, *words, cwd=out)
                self.assertEqual((run.code, run.stderr.splitlines()), (code, stderr), run.screen)
                self.assertEqual([e[1] for e in events(run.screen)], tracks)
                self.assertEqual(len(run.named("CDROMREADTOCHDR")), 1)
                self.assertEqual(run.screen == "" and run.named("READ_CD") == [], code == 2)
                self.assert_whole(self.audio, out, tracks)

    def test_data_track_read_raw_with_any_sector_type(self):
        run = drive.run(self.mixed, "1", cwd=self.out())
        self.assertEqual(run.code, 0, run.screen)
        self.assertEqual({(r.fields["type"], r.fields["fields"]) for r in run.named("READ_CD")},
                         {("0", "0xF8")})

    def test_no_disc(self):
        for name, faults in (("empty", drive.Faults()),
                             ("tray open", drive.Faults(tray_open=True))):
            with self.subTest(name):
                run = drive.run(None, "0", cwd=self.out(), faults=faults)
                self.assertEqual(run.code, 2, run.stderr)
                self.assertIn("Da iss ja gar keine CD nich im Laufwerk!", run.screen)
                self.assertEqual(run.named("READ_CD"), [])
                self.assert_causes(run, "/dev/cdrom: No medium found")


class SectorFaults(DriveTest):
    # Track 2 starts at sector 82; the faulty sector lies in its second block.
    SECTOR = 82 + 21
    # fault → read errors on the screen, reads of the sector that reach the
    # drive. A bad sector: 4 tries of its block, 4 of itself alone.
    CASES = [
        ("bad sector", drive.Faults(bad=(SECTOR,)), [SECTOR], 8),
        ("flaky, reads on the third try", drive.Faults(flaky={SECTOR: 2}), [], 3),
        ("flaky, reads alone", drive.Faults(flaky={SECTOR: 5}), [], 6),
        ("flaky beyond every retry", drive.Faults(flaky={SECTOR: 8}), [SECTOR], 8),
    ]

    def test_bad_and_flaky_sectors(self):
        for name, faults, errors, reads in self.CASES:
            with self.subTest(name):
                out = self.out()
                run = drive.run(self.audio, "0", cwd=out, faults=faults)
                self.assertEqual(run.code, 1 if errors else 0, run.screen)
                expected = [("track", 1), ("track", 2)]
                expected += [("read error", s) for s in errors]
                expected += [("track", 3), ("track", 4)]
                self.assertEqual(events(run.screen), expected)
                self.assertEqual(len(run.reads_of(self.SECTOR)), reads, run.requests)
                self.assert_whole(self.audio, out, (1, 3, 4))
                track2 = self.audio.track_bytes(2)
                kept = self.SECTOR - self.audio.tracks[1].start if errors else 53
                rip.assert_wav(self, os.path.join(out, "TRACK02.WAV"),
                               track2[:kept * rip.SECTOR])
                # Every failed read of it met the same cause: one line.
                self.assert_causes(run, f"/dev/cdrom: sector {self.SECTOR}: medium error")

    def test_a_slow_drive_reads_every_sector_once(self):
        delay_us = 2000
        out = self.out()
        started = time.monotonic()
        run = drive.run(self.audio, "0", cwd=out, faults=drive.Faults(delay_us=delay_us))
        took = time.monotonic() - started
        self.assertEqual((run.code, run.stderr), (0, ""), run.screen)
        self.assert_whole(self.audio, out)
        self.assertEqual(sum(r.number("count") for r in run.named("READ_CD")),
                         self.audio.lead_outs[0])
        self.assertGreaterEqual(took, self.audio.lead_outs[0] * delay_us / 1e6)
        # Whether the disc changed is asked before the table, then at most
        # every half second, not after each of its 14 reads.
        self.assertLessEqual(len(run.named("CDROM_MEDIA_CHANGED")), 2 + took / 0.5)

    def test_a_drive_that_takes_fewer_blocks_a_request(self):
        for limit in (8, 5, 1):
            with self.subTest(limit=limit):
                out = self.out()
                run = drive.run(self.audio, "0", cwd=out, faults=drive.Faults(max_blocks=limit))
                self.assertEqual((run.code, run.stderr), (0, ""), run.screen)
                self.assert_whole(self.audio, out)
                # A few refusals while the limit is learnt, none after it.
                refused = [r for r in run.named("READ_CD") if r.result == "5/24/00"]
                self.assertLessEqual(len(refused), 4, [r.fields["count"] for r in refused])
                after = run.requests[run.requests.index(refused[-1]) + 1:]
                self.assertTrue(all(r.number("count") <= limit
                                    for r in after if r.name == "READ_CD"))


class MediaChanges(DriveTest):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.other = drive.make_disc(os.path.join(cls.folder, "other"),
                                    [Track(100), Track(60), Track(40)])

    def test_a_disc_changed_before_the_program_came(self):
        out = self.out()
        run = drive.run(self.audio, "0", cwd=out, faults=drive.Faults(change="start"))
        self.assertEqual((run.code, run.stderr), (0, ""), run.screen)
        self.assert_whole(self.audio, out)
        self.assertEqual([r.result for r in run.named("CDROM_MEDIA_CHANGED")][:1], ["1"])
        # Read anew from a new handle: the table comes after the reopen (a
        # probe of the device and libcdio's own open, as at the start).
        names = [r.name for r in run.requests]
        self.assertEqual(names.count("open"), 4)
        self.assertGreater(names.index("CDROMREADTOCHDR"),
                           max(i for i, n in enumerate(names) if n == "open"))

    def test_a_disc_changed_mid_rip_ends_its_rip(self):
        # After 7 reads (track 1's six, track 2's first block) the disc
        # changes. The read after meets the drive's unit attention: track 2
        # is cut at sector 98, tracks 3 and 4 at their first sector, and
        # nothing of the disc now in the drive is read or kept. When another
        # program met the unit attention only the kernel tells: after a read
        # that failed, or after one that took the drive long enough for a
        # swap (as every read of this slow drive does).
        slow = 35000
        other = self.other.description
        cases = [
            ("another disc", drive.Faults(change=7, after_change=other), []),
            ("the same disc back", drive.Faults(change=7), []),
            ("the disc taken out", drive.Faults(change=7, after_change="empty"), []),
            ("another disc, only the kernel tells",
             drive.Faults(change=7, after_change=other, attention_taken=True, delay_us=slow), []),
            ("the disc taken out, only the kernel tells",
             drive.Faults(change=7, after_change="empty", attention_taken=True),
             ["/dev/cdrom: sector 98: not ready, medium not present"]),
        ]
        cut = 98
        starts = [t.start for t in self.audio.tracks]
        for name, faults, causes in cases:
            with self.subTest(name):
                out = self.out()
                run = drive.run(self.audio, "--log=rip.log", "0", cwd=out, faults=faults)
                self.assertEqual(run.code, 1, run.screen)
                self.assertEqual(events(run.screen),
                                 [("track", 1), ("track", 2), ("read error", cut), ("track", 3),
                                  ("read error", starts[2]), ("track", 4),
                                  ("read error", starts[3])])
                self.assert_causes(run, *causes,
                                   f"/dev/cdrom: sector {cut}: disc changed: nothing more is read")
                # No read reaches the drive after the one the track is cut at.
                self.assertEqual(run.named("READ_CD")[-1].number("lba"), cut)
                self.assert_whole(self.audio, out, (1,))
                rip.assert_wav(self, os.path.join(out, "TRACK02.WAV"),
                               self.audio.track_bytes(2)[:(cut - starts[1]) * rip.SECTOR])
                for number in (3, 4):
                    rip.assert_wav(self, os.path.join(out, f"TRACK{number:02d}.WAV"), b"")
                with open(os.path.join(out, "rip.log")) as f:
                    log = f.read().splitlines()
                ends = [re.search(r"  (whole|cut at .*\))  CRC32", line).group(1)
                        for line in log if line.startswith("Track 0")]
                self.assertEqual(ends, ["whole", f"cut at sector {cut} (disc changed)",
                                        f"cut at sector {starts[2]} (disc changed)",
                                        f"cut at sector {starts[3]} (disc changed)"])
                self.assertEqual(log[-1], "Summary: 1 whole, 3 cut, 0 stopped; "
                                          "exit code 1 (the disc was changed)")

    def test_a_drive_that_cannot_be_opened_again_after_a_change(self):
        # The drive goes away between the program's open and its first
        # question: the old handle must not stay in use.
        run = drive.run(self.audio, "0", cwd=self.out(),
                        faults=drive.Faults(change="open:2", after_change="gone"))
        self.assertEqual(run.code, 2, run.stderr)
        self.assertIn("Da iss ja gar keine CD nich im Laufwerk!", run.screen)
        # The old handle is closed, and nothing reaches the drive after it.
        names = [r.name for r in run.requests]
        changed = names.index("CDROM_MEDIA_CHANGED")
        self.assertEqual(names[changed + 1:], ["close"])
        self.assert_causes(run, "/dev/cdrom: No such file or directory")


# A second session lies 11,400 sectors after the first one's last track, no
# drive reads the sectors between: an Enhanced CD's data track, or more audio.
class SecondSessions(DriveTest):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.enhanced = drive.make_enhanced_cd(os.path.join(cls.folder, "enhanced"),
                                              TRACKS[:2], 40)

    def test_the_table_shows_the_last_audio_tracks_real_length(self):
        run = drive.run(self.enhanced, "0", cwd=self.out())
        length = self.enhanced.length(2)
        expected = f"{length // 4500}:{length // 75 % 60:02d}:{length % 75:02d}"
        self.assertRegex(run.screen, rf"Tr  2 .*Länge  {expected} ")

    def test_an_enhanced_cd_rips_whole(self):
        out = self.out()
        run = drive.run(self.enhanced, "0", cwd=out)
        self.assertEqual((run.code, run.stderr), (0, ""), run.screen)
        self.assertNotIn("Lesefehler", run.screen)
        self.assert_whole(self.enhanced, out, (1, 2, 3))
        self.assertRegex(run.screen, r"Tr  3 .*D!")
        # The gap is known from the full table of contents: the program's
        # look for the first session's end is answered without the drive.
        gap_start, gap_end = self.enhanced.lead_outs[0], self.enhanced.tracks[2].start
        self.assertEqual([r for r in run.named("READ_CD")
                          if r.number("lba") < gap_end
                          and r.number("lba") + r.number("count") > gap_start], [])

    def test_a_second_session_of_audio(self):
        # The first session's last track ends at its lead-out as before a
        # data track, listed, copied and logged as whole.
        disc = drive.make_two_sessions(os.path.join(self.folder, "sessions"), TRACKS, 3)
        out = self.out()
        run = drive.run(disc, "--log=rip.log", "0", cwd=out)
        self.assertEqual((run.code, run.stderr), (0, ""), run.screen)
        self.assertRegex(run.screen, r"Tr  2 .*Länge  0:00:53 ")
        self.assert_whole(disc, out)
        with open(os.path.join(out, "rip.log"), encoding="utf-8") as f:
            self.assertEqual(f.read().splitlines()[-1],
                             "Summary: 4 whole, 0 cut, 0 stopped; exit code 0 (done)")


if __name__ == "__main__":
    unittest.main()
