# SPDX-License-Identifier: GPL-3.0-or-later
"""Rips that go wrong: files that cannot be written, a full disk, an image
that cannot deliver its sectors, no image at all. Whatever happens, the
screen and the exit code must say so, and no file may claim more than it holds
or hold a byte the disc does not."""
import os
import re
import shutil
import stat
import subprocess
import tempfile
import unittest

from discs import SECTOR, Track, make_disc
from rip import READ_ERROR, RUNTIME_ERROR, PROGRESS, SCHAUFEL, assert_wav, run, wav_files


def events(screen: str) -> list[tuple[str, int]]:
    """The progress lines and read-error reports of a run, in screen order."""
    found = [(m.start(), "track", int(m.group(1))) for m in PROGRESS.finditer(screen)]
    found += [(m.start(), "read error", int(m.group(1))) for m in READ_ERROR.finditer(screen)]
    return [(kind, value) for _, kind, value in sorted(found)]


def assert_valid_prefix(test, path: str, audio: bytes) -> None:
    """A file left behind by a stopped run is a valid WAV of the track's
    first bytes, as many as it holds."""
    held = os.path.getsize(path) - 44
    test.assertGreater(held, 0, path)
    test.assertLess(held, len(audio), path)
    assert_wav(test, path, audio[:held])


class ReadErrors(unittest.TestCase):
    # Tracks 20, 40, 5 and 12 sectors long in three BINs: track 1 alone, tracks
    # 2 and 3, track 4 alone. Cutting the middle BIN leaves track 2 short of
    # what the sheet claims; track 3 then lies wholly past its end.
    TRACKS = [Track(20), Track(40), Track(5), Track(12)]
    # sectors of the middle BIN kept (an odd byte count too) → the first sector
    # of track 2 that cannot be read (None: track 2 complete), sectors its file
    # keeps: every whole sector before the cut
    CUTS = [
        ("BIN empty: the first block fails", 0, 20, 0),
        ("cut inside the second block", 21 * SECTOR + 100, 41, 21),
        ("cut inside the last short read", 35 * SECTOR, 55, 35),
        ("only track 3 missing", 40 * SECTOR, None, 40),
    ]

    def test_a_short_bin_cuts_its_tracks_and_the_rip_goes_on(self):
        for name, keep, failing, kept in self.CUTS:
            with self.subTest(name), tempfile.TemporaryDirectory() as folder:
                disc = make_disc(os.path.join(folder, "image"), self.TRACKS, new_file_at=(2, 4))
                whole = {n: disc.track_bytes(n) for n in (1, 2, 4)}
                os.truncate(disc.bins[1], keep)
                result = run(disc.cue, "0", cwd=folder)

                self.assertEqual(result.code, 1, result.screen)
                self.assertTrue(result.screen.endswith("\n\nDone!\n"), result.screen)
                track3 = disc.starts[2]
                expected = [("track", 1), ("track", 2)]
                expected += [("read error", failing)] if failing is not None else []
                expected += [("track", 3), ("read error", track3), ("track", 4)]
                self.assertEqual(events(result.screen), expected)
                self.assertEqual(wav_files(folder), ["TRACK01.WAV", "TRACK02.WAV",
                                                     "TRACK03.WAV", "TRACK04.WAV"])
                assert_wav(self, os.path.join(folder, "TRACK01.WAV"), whole[1])
                assert_wav(self, os.path.join(folder, "TRACK02.WAV"), whole[2][:kept * SECTOR])
                assert_wav(self, os.path.join(folder, "TRACK03.WAV"), b"")
                assert_wav(self, os.path.join(folder, "TRACK04.WAV"), whole[4])


def assert_stopped(test, result, code: int, last_track: int, cause: str) -> None:
    """The run stopped with the DOS error `code` while copying `last_track`,
    and standard error names the file and the system's `cause`."""
    test.assertEqual(result.code, code, result.screen + result.stderr)
    test.assertEqual(result.stderr, f"schaufel: TRACK{last_track:02d}.WAV: {cause}\n")
    test.assertNotIn("Done!", result.screen)
    report = RUNTIME_ERROR.search(result.screen)
    test.assertIsNotNone(report, result.screen)
    test.assertEqual(report.end(), len(result.screen), "the report is the last line")
    test.assertEqual(report.group(1), f"{code:03d}")
    test.assertEqual(events(result.screen), [("track", n) for n in range(1, last_track + 1)])


def snapshot(path: str):
    """What a name is and holds, to show that a refused create left it alone."""
    try:
        status = os.lstat(path)
    except FileNotFoundError:
        return None
    content = None
    if stat.S_ISREG(status.st_mode):
        with open(path, "rb") as f:
            content = f.read()
    elif stat.S_ISLNK(status.st_mode):
        content = os.readlink(path)
    return status.st_ino, status.st_mode, content


def fifo_with_reader(test, path: str) -> None:
    os.mkfifo(path)
    reader = os.open(path, os.O_RDONLY | os.O_NONBLOCK)
    test.addCleanup(os.close, reader)


def read_only_file(path: str) -> None:
    with open(path, "wb") as f:
        f.write(b"keep me")
    os.chmod(path, 0o444)


def function_at(program: str, address: int) -> str:
    """The name of the function of `program` that holds `address`."""
    listing = subprocess.run(["nm", "-C", "--defined-only", program], check=True,
                             capture_output=True, text=True).stdout
    below = [(int(value, 16), name) for value, kind, name in
             (line.split(" ", 2) for line in listing.splitlines() if line[:1] != " ")
             if kind in "tT" and int(value, 16) <= address]
    return max(below)[1] if below else ""


class FileErrors(unittest.TestCase):
    TRACKS = [Track(30), Track(21), Track(8)]

    def rip(self, prepare, *args, **popen):
        """Rips all tracks into the folder `out`, made ready by prepare(out,
        elsewhere), which may return a wrapper to start the program with,
        with `args` before the track word. `elsewhere` is a folder beside it
        holding the file `victim`."""
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder, True)
        # Opened up so that an unprivileged stand-in can read the image.
        os.chmod(folder, 0o755)
        disc = make_disc(os.path.join(folder, "image"), self.TRACKS)
        out, elsewhere = os.path.join(folder, "out"), os.path.join(folder, "elsewhere")
        os.mkdir(out)
        os.mkdir(elsewhere)
        with open(os.path.join(elsewhere, "victim"), "wb") as f:
            f.write(b"not yours")
        wrapper = prepare(out, elsewhere)
        # Another user may not reach the build: the checkout can lie in a
        # folder only its owner enters. A copy beside the image is in reach.
        program = shutil.copy(SCHAUFEL, folder) if popen else None
        try:
            return disc, out, run(disc.cue, *args, "0", cwd=out, program=program,
                                  wrapper=wrapper, timeout=20, **popen)
        finally:
            if os.path.isdir(out):
                os.chmod(out, 0o755)

    def test_a_file_that_cannot_be_made_stops_the_run(self):
        not_plain = "Not a regular file"
        cases = [
            # name, preparation of the output folder, track that fails, DOS error,
            # the system's message
            ("TRACK02.WAV is a folder",
             lambda out, _: os.mkdir(os.path.join(out, "TRACK02.WAV")), 2, 5, "Is a directory"),
            ("TRACK01.WAV links to another file",
             lambda out, elsewhere: os.symlink(os.path.join(elsewhere, "victim"),
                                               os.path.join(out, "TRACK01.WAV")), 1, 5, not_plain),
            ("TRACK01.WAV links to nothing yet",
             lambda out, elsewhere: os.symlink(os.path.join(elsewhere, "planted"),
                                               os.path.join(out, "TRACK01.WAV")), 1, 5, not_plain),
            ("TRACK02.WAV links to a device",
             lambda out, _: os.symlink("/dev/full", os.path.join(out, "TRACK02.WAV")),
             2, 5, not_plain),
            ("TRACK02.WAV is a FIFO nobody reads",
             lambda out, _: os.mkfifo(os.path.join(out, "TRACK02.WAV")), 2, 5, not_plain),
            ("TRACK02.WAV is a FIFO someone reads",
             lambda out, _: fifo_with_reader(self, os.path.join(out, "TRACK02.WAV")),
             2, 5, not_plain),
            # DOS refuses to create over a read-only file, and so does root here.
            ("TRACK03.WAV is read-only",
             lambda out, _: read_only_file(os.path.join(out, "TRACK03.WAV")),
             3, 5, "Permission denied"),
        ]
        for name, prepare, track, code, cause in cases:
            with self.subTest(name):
                before = {}

                def prepare_and_look(out, elsewhere):
                    wrapper = prepare(out, elsewhere)
                    before["refused"] = snapshot(os.path.join(out, f"TRACK{track:02d}.WAV"))
                    before["elsewhere"] = {n: snapshot(os.path.join(elsewhere, n))
                                           for n in os.listdir(elsewhere)}
                    return wrapper

                disc, out, result = self.rip(prepare_and_look)
                assert_stopped(self, result, code, track, cause)
                if not os.path.isdir(out):
                    continue
                for n in range(1, track):
                    assert_wav(self, os.path.join(out, f"TRACK{n:02d}.WAV"), disc.track_bytes(n))
                self.assertNotIn(f"TRACK{track + 1:02d}.WAV", wav_files(out))
                # The name that was refused, and whatever it pointed to, are as they were.
                self.assertEqual(snapshot(os.path.join(out, f"TRACK{track:02d}.WAV")),
                                 before["refused"])
                elsewhere = os.path.join(os.path.dirname(out), "elsewhere")
                self.assertEqual({n: snapshot(os.path.join(elsewhere, n))
                                  for n in os.listdir(elsewhere)}, before["elsewhere"])

    def test_the_report_names_the_same_place_on_every_run(self):
        # Address randomisation loads the program somewhere else on every
        # run; the place is counted from where it was loaded, so it can be
        # looked up in the program's symbols.
        places = set()
        for _ in range(3):
            _, _, result = self.rip(lambda out, _: os.mkdir(os.path.join(out, "TRACK01.WAV")))
            report = re.search(r"Runtime error 005 at ([0-9A-F]{4}):([0-9A-F]{4})\.", result.screen)
            self.assertIsNotNone(report, result.screen)
            places.add((int(report.group(1), 16), int(report.group(2), 16)))
        self.assertEqual(len(places), 1, places)
        segment, offset = places.pop()
        # The create is checked in the function that makes the track file.
        self.assertRegex(function_at(SCHAUFEL, segment * 16 + offset), r"^(CreateTrackFile|CopyTrack)\(")

    def test_a_folder_that_takes_no_file_is_refused_before_the_disc_is_read(self):
        # root writes anywhere; a user without that privilege stands in.
        other_user = dict(user=65534, group=65534, extra_groups=[]) if os.geteuid() == 0 else {}
        cases = [
            # name, preparation of the current folder, options, the line on
            # standard error, whether another user stands in for root
            ("a read-only current folder", lambda out, _: os.chmod(out, 0o555), [],
             "the current folder: Permission denied", True),
            ("the current folder was removed",
             lambda out, _: ["sh", "-c", 'rmdir "$PWD" && exec "$0" "$@"'], [],
             "the current folder: No such file or directory", False),
            ("-o to be made in a read-only folder", lambda out, _: os.chmod(out, 0o555),
             ["-o", "new/rip"], "the output folder 'new/rip' cannot be made in '.': "
                                "Permission denied", True),
            ("-o a read-only folder", lambda out, _: os.mkdir(os.path.join(out, "rip"), 0o555),
             ["-o", "rip"], "the output folder 'rip': Permission denied", True),
        ]
        for name, prepare, args, line, as_other_user in cases:
            with self.subTest(name):
                _, out, result = self.rip(prepare, *args, **(other_user if as_other_user else {}))
                self.assertEqual((result.code, result.stderr, result.screen),
                                 (2, f"schaufel: {line}\n", ""))
                if os.path.isdir(out):
                    self.assertEqual(os.listdir(out), ["rip"] if args == ["-o", "rip"] else [])


class ExistingFiles(unittest.TestCase):
    """An existing TRACKnn.WAV is replaced, but a file that another name shares
    (a hard link planted in a shared folder) is never written into."""

    def test_an_existing_file_is_replaced(self):
        cases = [
            # name, preparation of TRACK01.WAV's folder, a second name expected to keep b"old"
            ("a longer plain file", lambda out: read_write_file(out, "TRACK01.WAV"), None),
            ("a file that another name shares",
             lambda out: os.link(read_write_file(out, "other"), os.path.join(out, "TRACK01.WAV")),
             "other"),
            ("a file shared with a name in another folder",
             lambda out: os.link(read_write_file(os.path.dirname(out), "shared"),
                                 os.path.join(out, "TRACK01.WAV")), "../shared"),
        ]
        for name, prepare, other in cases:
            with self.subTest(name), tempfile.TemporaryDirectory() as folder:
                disc = make_disc(os.path.join(folder, "image"), [Track(12)])
                out = os.path.join(folder, "out")
                os.mkdir(out)
                prepare(out)
                result = run(disc.cue, "1", cwd=out)
                self.assertEqual(result.code, 0, result.screen + result.stderr)
                assert_wav(self, os.path.join(out, "TRACK01.WAV"), disc.track_bytes(1))
                if other is not None:
                    with open(os.path.join(out, other), "rb") as f:
                        self.assertEqual(f.read(), b"old" * 100000)
                    self.assertEqual(os.stat(os.path.join(out, "TRACK01.WAV")).st_nlink, 1)


def read_write_file(folder: str, name: str) -> str:
    path = os.path.join(folder, name)
    with open(path, "wb") as f:
        f.write(b"old" * 100000)
    return path


MOUNT_AND_RIP = r"""
opts=$1 mnt=$2 keep=$3; shift 3
mount -t tmpfs -o "$opts" tmpfs "$mnt" || { echo "no tmpfs" >&2; exit 97; }
cd "$mnt" || exit 97
"$@"; code=$?
for f in TRACK*.WAV; do [ -e "$f" ] && cp "$f" "$keep/"; done
exit $code
"""


def private_mounts() -> list[str] | None:
    """unshare's arguments for a mount namespace of our own, or None."""
    for candidate in (["unshare", "-m"], ["unshare", "-rm"]):
        with tempfile.TemporaryDirectory() as probe:
            try:
                done = subprocess.run([*candidate, "mount", "-t", "tmpfs", "-o", "size=16k",
                                       "tmpfs", probe], capture_output=True, timeout=30)
            except (OSError, subprocess.TimeoutExpired):
                continue
            if done.returncode == 0:
                return candidate
    return None


class SmallDisks(unittest.TestCase):
    """The rip goes into a tmpfs mounted in a mount namespace of its own, so
    nothing outside the test ever sees it."""

    @classmethod
    def setUpClass(cls):
        cls.unshare = private_mounts()
        if cls.unshare is None:
            raise unittest.SkipTest("no mount namespace with tmpfs: neither 'unshare -m' "
                                    "(as root) nor 'unshare -rm' (user namespace) works here")

    def rip_into_tmpfs(self, tracks, options):
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder, True)
        disc = make_disc(os.path.join(folder, "image"), tracks)
        mnt, keep = os.path.join(folder, "mnt"), os.path.join(folder, "keep")
        os.mkdir(mnt)
        os.mkdir(keep)
        wrapper = [*self.unshare, "sh", "-c", MOUNT_AND_RIP, "sh", options, mnt, keep]
        result = run(disc.cue, "0", cwd=folder, wrapper=wrapper)
        self.assertNotEqual(result.code, 97, result.stderr)
        return disc, keep, result

    def test_a_full_disk_stops_the_run_and_leaves_a_valid_file(self):
        cases = [
            # 300 KByte: track 1 (about 230 KByte) fits; track 2 is gathered
            # whole, so the disk fills only when the file is closed.
            ("full at the close", [Track(100), Track(100), Track(100)], "size=300k"),
            # Track 2 (about 2.3 MB) fills the disk while its first MiB goes out.
            ("full in mid-track", [Track(100), Track(1000), Track(100)], "size=1000k"),
        ]
        for name, tracks, options in cases:
            with self.subTest(name):
                disc, keep, result = self.rip_into_tmpfs(tracks, options)
                assert_stopped(self, result, 101, 2, "No space left on device")
                assert_wav(self, os.path.join(keep, "TRACK01.WAV"), disc.track_bytes(1))
                self.assertEqual(wav_files(keep), ["TRACK01.WAV", "TRACK02.WAV"])
                assert_valid_prefix(self, os.path.join(keep, "TRACK02.WAV"), disc.track_bytes(2))

    def test_a_read_only_disk_is_refused_before_the_disc_is_read(self):
        disc, keep, result = self.rip_into_tmpfs([Track(10), Track(10)], "ro,size=64k")
        self.assertEqual((result.code, result.stderr, result.screen),
                         (2, "schaufel: the current folder: Read-only file system\n", ""))
        self.assertEqual(wav_files(keep), [])


class NoImage(unittest.TestCase):
    def test_an_image_that_cannot_be_opened_is_no_drive(self):
        with tempfile.TemporaryDirectory() as folder:
            with open(os.path.join(folder, "lost.cue"), "w") as f:
                f.write('FILE "lost.bin" BINARY\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n')
            for name, path in [("no such file", os.path.join(folder, "missing.cue")),
                               ("a sheet whose BIN is missing", os.path.join(folder, "lost.cue"))]:
                with self.subTest(name):
                    out = tempfile.mkdtemp(dir=folder)
                    result = run(path, "0", cwd=out)
                    self.assertEqual(result.code, 2)
                    self.assertEqual(result.screen,
                                     ">>> Ey, kein CDROM-Laufwerk oder kein Treiber!\n"
                                     "(..irgendwie hast du deinen Compi nich ganz im Griff..)\n"
                                     "\n")
                    lines = result.stderr.splitlines()
                    self.assertEqual(len(lines), 1, result.stderr)
                    self.assertTrue(lines[0].startswith("schaufel: "), lines[0])
                    self.assertIn(os.path.basename(path).replace(".cue", ""), lines[0])
                    self.assertEqual(os.listdir(out), [])


if __name__ == "__main__":
    unittest.main()
