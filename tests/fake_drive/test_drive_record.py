# SPDX-License-Identifier: GPL-3.0-or-later
"""The rip log of a drive: the drive named as it answers INQUIRY, and the
same table, disc IDs and checksums as the same disc's image gives; an
Enhanced CD's AccurateRip IDs from the lead-out after its data session, its
MusicBrainz ID from the audio session (tests/fixtures/rip_checks.py)."""
import dataclasses
import os
import tempfile
import unittest

import discs
import drive
import rip_checks


def log_lines(stderr: str) -> list[str]:
    return stderr.split("\n")[:-1]


class DriveLog(unittest.TestCase):
    def test_names_the_drive_and_says_what_the_image_says(self):
        with tempfile.TemporaryDirectory() as folder:
            disc = drive.make_disc(folder, [discs.Track(30, flags="DCP"), discs.Track(20)])
            out = os.path.join(folder, "out")
            os.mkdir(out)
            ripped = drive.run(disc, "--log=-", cwd=out)
            self.assertEqual(ripped.code, 0, ripped.stderr)
            lines = log_lines(ripped.stderr)
            self.assertEqual(lines[3:5], ["Disc: /dev/cdrom",
                                          "Drive: vendor KLANG, model FAKE CD DRIVE, revision 1.0"])
            # The head tells the run (its date and command line), the disc and
            # its drive; from there on the image's log is the same.
            image = drive.run(None, "--log=-", os.path.join(folder, "disc.cue"), cwd=out)
            self.assertEqual(lines[5:], log_lines(image.stderr)[4:])

    def test_an_enhanced_cd(self):
        with tempfile.TemporaryDirectory() as folder:
            disc = drive.make_enhanced_cd(folder, [discs.Track(40), discs.Track(30)], 300)
            listed = drive.run(disc, "-l", "--log=-", cwd=folder)
            lines = log_lines(listed.stderr)
            starts = [t.start for t in disc.tracks]
            toc = rip_checks.Toc.of(starts, disc.lead_outs[-1], data=(3,))
            self.assertIn("AccurateRip  " + rip_checks.dbar_path(toc), lines)
            self.assertIn("MusicBrainz  " + rip_checks.musicbrainz_id(toc), lines)
            self.assertIn("Lead-out %12d" % disc.lead_outs[-1], lines)
            # The table's last audio track ends with its session.
            self.assertIn("   02  %12d  %7d  audio  no              no" % (starts[1], 30), lines)

    def test_cd_text_names_the_files_as_the_log_says(self):
        # ISO 8859-1 on the disc, as nearly every CD-TEXT disc has it; the
        # second track by a guest.
        with tempfile.TemporaryDirectory() as folder:
            disc = drive.make_disc(folder, [discs.Track(30), discs.Track(20)])
            packs = os.path.join(folder, "cdtext.bin")
            with open(packs, "wb") as f:
                f.write(drive.cd_text_packs(
                    [b"Schaufelmusik", b"Gr\xfc\xdfe aus K\xf6ln", b"Fancy"],
                    [b"Die Klangschaufler", b"Die Klangschaufler", b"Charli XCX"]))
            disc.cd_text = packs
            disc.write()
            out = os.path.join(folder, "out")
            os.mkdir(out)
            ripped = drive.run(disc, "--names", "--log=-", "0", cwd=out)
            self.assertEqual(ripped.code, 0, ripped.stderr)
            self.assertEqual(sorted(os.listdir(out)),
                             ["01 - Gr\u00fc\u00dfe aus K\u00f6ln.wav",
                              "02 - Charli XCX - Fancy.wav"])
            self.assertEqual(ripped.named("READ_TOC")[-1].fields["format"], "5")
            self.assertIn('Track 01  "01 - Gr\u00fc\u00dfe aus K\u00f6ln.wav"', ripped.stderr)
            with open(os.path.join(out, "02 - Charli XCX - Fancy.wav"), "rb") as f:
                self.assertTrue(f.read()[44:] == disc.track_bytes(2))

    def test_cd_text_names_fit_any_file_system_and_the_list_shows_them(self):
        # A drive's titles come with its table, which the program reads
        # itself: -l --names lists them below it, as a rip then names the
        # files.
        with tempfile.TemporaryDirectory() as folder:
            disc = drive.make_disc(folder, [discs.Track(30), discs.Track(20)])
            disc.cd_text = os.path.join(folder, "cdtext.bin")
            with open(disc.cd_text, "wb") as f:
                f.write(drive.cd_text_packs([b"Disc", b"Wohin? Dahin: Teil 1", b'"Ende" ...'],
                                            [b"", b"", b""]))
            disc.write()
            names = ["01 - Wohin_ Dahin_ Teil 1.wav", "02 - _Ende_.wav"]
            listed = drive.run(disc, "-l", "--names", cwd=folder)
            self.assertEqual((listed.code, listed.stderr), (0, ""))
            self.assertTrue(listed.screen.endswith(
                "\nDone!\n\nTrack 01  %s\nTrack 02  %s\n" % tuple(names)), listed.screen)
            out = os.path.join(folder, "out")
            os.mkdir(out)
            ripped = drive.run(disc, "--names", "0", cwd=out)
            self.assertEqual((ripped.code, ripped.stderr), (0, ""))
            self.assertEqual(sorted(os.listdir(out)), names)

    def test_a_title_that_names_the_log_does_not_overwrite_it(self):
        # A drive's titles are known only once its table is read, after the
        # run's files were checked: the create stops there, the log intact.
        with tempfile.TemporaryDirectory() as folder:
            disc = drive.make_disc(folder, [discs.Track(30), discs.Track(20)])
            disc.cd_text = os.path.join(folder, "cdtext.bin")
            with open(disc.cd_text, "wb") as f:
                f.write(drive.cd_text_packs([b"Disc", b"Intro", b"Outro"], [b"", b"", b""]))
            disc.write()
            ripped = drive.run(disc, "--names", "--log", "01 - Intro.wav", "0", cwd=folder)
            self.assertEqual(ripped.code, 5, ripped.stderr)
            self.assertEqual(ripped.stderr, "schaufel: the file '01 - Intro.wav' would overwrite "
                                            "the log '01 - Intro.wav'\n")
            with open(os.path.join(folder, "01 - Intro.wav"), encoding="utf-8") as f:
                lines = f.read().split("\n")
            self.assertTrue(lines[0].startswith("Klangschaufel "), lines[0])
            self.assertIn('Track 01  "01 - Intro.wav"  not written: the file cannot be created',
                          lines)
            self.assertEqual(lines[-2], "Summary: 0 whole, 0 cut, 0 stopped; "
                                        "exit code 5 (access denied)")

    def test_cd_text_of_a_disc_whose_first_track_is_not_1(self):
        # A box set's second disc, numbered on from the first: each of its
        # tracks 3 to 5 takes the title and performer its packs give it,
        # though titles of two tracks share a pack, and so do the disc's
        # title and its first track's.
        with tempfile.TemporaryDirectory() as folder:
            disc = drive.make_disc(folder, [discs.Track(20), discs.Track(15), discs.Track(10)])
            disc.tracks = [dataclasses.replace(t, number=t.number + 2) for t in disc.tracks]
            disc.cd_text = os.path.join(folder, "cdtext.bin")
            with open(disc.cd_text, "wb") as f:
                f.write(drive.cd_text_packs([b"Box", b"Drei", b"Vier", b"F\xfcnf"],
                                            [b"Band", b"Band", b"Gast", b"Band"], first_track=3))
            disc.write()
            out = os.path.join(folder, "out")
            os.mkdir(out)
            ripped = drive.run(disc, "--names", "--log=-", "0", cwd=out)
            self.assertEqual(ripped.code, 0, ripped.stderr)
            self.assertEqual(sorted(os.listdir(out)),
                             ["03 - Drei.wav", "04 - Gast - Vier.wav", "05 - F\u00fcnf.wav"])
            self.assertIn('Track 04  "04 - Gast - Vier.wav"  15 sectors  whole', ripped.stderr)
            with open(os.path.join(out, "04 - Gast - Vier.wav"), "rb") as f:
                self.assertTrue(f.read()[44:] == disc.track_bytes(4))


if __name__ == "__main__":
    unittest.main()
