# SPDX-License-Identifier: GPL-3.0-or-later
"""Discs in the fake CD-ROM drive, and programs run against it.

The drive (libfake_drive.so, built from this folder) is preloaded into a
program and answers the kernel's CD-ROM interface for one device path, below
libcdio: open and stat find a block device there, and the CD-ROM ioctls and
MMC packets are answered from a description of a disc (disc_description.h)
that points into BIN files made by the disc fixtures. Faults come from the
environment (drive_setup.h). Every request that reaches the drive is logged,
so a test counts the reads, refusals and media-change questions itself.
"""
from __future__ import annotations

import dataclasses
import os
import subprocess
import tempfile

import discs

LIBRARY = os.environ.get("FAKE_DRIVE_LIBRARY", "")
SCHAUFEL = os.environ.get("SCHAUFEL", "")
DEFAULT_DEVICE = "/dev/cdrom"
# Between an Enhanced CD's last audio track and its data track: session 1's
# lead-out (6,750 sectors), session 2's lead-in (4,500) and the data track's
# pregap (150), none of which a drive can read.
SESSION_GAP = 6750 + 4500 + 150

CONTROL_FLAGS = {"PRE": 1, "DCP": 2, "4CH": 8}
CONTROL_DATA = 4
MODES = {"AUDIO": "audio", "MODE1/2352": "mode1", "MODE2/2352": "mode2"}


@dataclasses.dataclass
class DriveTrack:
    number: int
    session: int
    mode: str            # audio, mode1 or mode2
    start: int           # logical block address of INDEX 01
    control: int         # Q sub-channel control nibble


@dataclasses.dataclass
class DriveDisc:
    """A disc as the drive's table of contents gives it, and where its bytes are."""
    description: str                              # the file the drive reads
    tracks: list[DriveTrack]
    lead_outs: list[int]                          # of each session
    pieces: list[tuple[int, int, str, int]]       # first sector, count, BIN, byte offset
    cd_text: str | None = None                    # a file of CD-TEXT packs

    def length(self, number: int) -> int:
        """Sectors of track `number` up to the next track of its session or
        that session's lead-out: its real length, gaps between sessions not
        counted."""
        track = self.tracks[number - self.tracks[0].number]
        later = [t.start for t in self.tracks if t.session == track.session and t.start > track.start]
        return min(later + [self.lead_outs[track.session - 1]]) - track.start

    def track_bytes(self, number: int) -> bytes:
        track = self.tracks[number - self.tracks[0].number]
        return self.read_sectors(track.start, self.length(number))

    def read_sectors(self, start: int, count: int) -> bytes:
        out = bytearray()
        for sector in range(start, start + count):
            for first, pieces, path, offset in self.pieces:
                if first <= sector < first + pieces:
                    with open(path, "rb") as f:
                        f.seek(offset + (sector - first) * discs.SECTOR)
                        out += f.read(discs.SECTOR)
                    break
            else:
                out += bytes(discs.SECTOR)
        return bytes(out)

    def write(self) -> None:
        lines = ["# A disc for the fake CD-ROM drive"]
        for session, lead_out in enumerate(self.lead_outs, start=1):
            lines += [f"track {t.number} {t.session} {t.mode} {t.start} {t.control}"
                      for t in self.tracks if t.session == session]
            lines.append(f"leadout {session} {lead_out}")
        lines += [f"sectors {first} {count} {offset} {path}"
                  for first, count, path, offset in self.pieces]
        if self.cd_text:
            lines.append(f"cdtext {self.cd_text}")
        with open(self.description, "w") as f:
            f.write("\n".join(lines) + "\n")


def crc16(data: bytes) -> int:
    """CRC-16 with the polynomial x^16 + x^12 + x^5 + 1, from 0, as a CD-TEXT
    pack carries it inverted."""
    crc = 0
    for byte in data:
        crc ^= byte << 8
        for _ in range(8):
            crc = (crc << 1 ^ 0x1021) if crc & 0x8000 else crc << 1
            crc &= 0xFFFF
    return crc ^ 0xFFFF


def cd_text_packs(titles: list[bytes], performers: list[bytes], first_track: int = 1,
                  charset: int = 0x00) -> bytes:
    """The lead-in's CD-TEXT of one block (English), as MMC hands it out:
    `titles` and `performers` hold the disc's first, then each track's, each
    in the block's character set (0x00 ISO 8859-1, 0x01 ASCII); TITLE (80h)
    and PERFORMER (81h) packs, then the three size-information packs (8Fh)."""
    packs = []

    def text_packs(kind: int, strings: list[bytes]) -> None:
        # The strings one after the other, each ended by a zero byte, in
        # 12-byte pieces; a pack names the track of its first character and
        # how many characters of that string came before it.
        stream, owner, place = b"", [], []
        for index, text in enumerate(strings):
            for position in range(len(text) + 1):
                owner.append(0 if index == 0 else first_track + index - 1)
                place.append(position)
            stream += text + b"\0"
        for at in range(0, len(stream), 12):
            body = stream[at:at + 12].ljust(12, b"\0")
            packs.append([kind, owner[at], min(place[at], 15), body])

    text_packs(0x80, titles)
    text_packs(0x81, performers)
    counts = [0] * 16
    for kind, *_ in packs:
        counts[kind - 0x80] += 1
    counts[15] = 3
    last_track = first_track + len(titles) - 2
    last_sequence = len(packs) + 3 - 1
    size_info = (bytes([charset, first_track, last_track, 0]) + bytes(counts)
                 + bytes([last_sequence]) + bytes(7) + bytes([0x09]) + bytes(7))
    for n in range(3):
        packs.append([0x8F, n, 0, size_info[12 * n:12 * n + 12]])
    out = b""
    for sequence, (kind, track, place, body) in enumerate(packs):
        head = bytes([kind, track, sequence, place]) + body
        out += head + crc16(head).to_bytes(2, "big")
    return out


def control_of(track: discs.Track) -> int:
    control = CONTROL_DATA if track.kind != "AUDIO" else 0
    for flag in track.flags.split():
        control |= CONTROL_FLAGS[flag]
    return control


def from_image(disc: discs.Disc) -> DriveDisc:
    """The disc of a CUE/BIN image from the disc fixtures, in the drive: one
    session, every sector as the BIN holds it (raw sectors only, as a drive
    reads them)."""
    tracks = []
    for number, (track, start) in enumerate(zip(disc.tracks, disc.starts), start=1):
        if track.kind not in MODES:
            raise ValueError(f"a drive reads raw sectors, not {track.kind}")
        tracks.append(DriveTrack(number, 1, MODES[track.kind], start, control_of(track)))
    pieces = [(first, count, path, offset)
              for first, count, path, offset, _ in disc._layout if path is not None]
    drive_disc = DriveDisc(os.path.splitext(disc.cue)[0] + ".disc", tracks, [disc.lead_out],
                           pieces)
    drive_disc.write()
    return drive_disc


def make_disc(folder: str, tracks: list[discs.Track], **options) -> DriveDisc:
    """A disc of one session, made as the image fixtures make theirs."""
    return from_image(discs.make_disc(folder, tracks, **options))


def make_enhanced_cd(folder: str, audio: list[discs.Track], data_sectors: int) -> DriveDisc:
    """An Enhanced CD (CD-Extra): the audio tracks in session 1, one data
    track (mode 2, XA form 1) in session 2, SESSION_GAP sectors after the
    audio's end."""
    session_one = from_image(discs.make_disc(folder, audio, name="audio"))
    start = session_one.lead_outs[0] + SESSION_GAP
    data = os.path.join(folder, "data.bin")
    with open(data, "wb") as f:
        for sector in range(start, start + data_sectors):
            f.write(discs.data_sector(discs.SECTOR, sector))
    tracks = session_one.tracks + [DriveTrack(len(audio) + 1, 2, "mode2", start, CONTROL_DATA)]
    disc = DriveDisc(os.path.join(folder, "enhanced.disc"), tracks,
                     session_one.lead_outs + [start + data_sectors],
                     session_one.pieces + [(start, data_sectors, data, 0)])
    disc.write()
    return disc


def make_two_sessions(folder: str, tracks: list[discs.Track], second: int) -> DriveDisc:
    """The disc of an image of `tracks`, with track `second` and those after
    it in a second session, SESSION_GAP sectors behind the first session's
    end, as a CD-R written in two sessions holds them."""
    image = from_image(discs.make_disc(folder, tracks, name="sessions"))
    split = image.tracks[second - 1].start
    tracks = [dataclasses.replace(t, session=2, start=t.start + SESSION_GAP)
              if t.start >= split else t for t in image.tracks]
    pieces = []
    for first, count, path, offset in image.pieces:
        before = max(0, min(count, split - first))
        if before:
            pieces.append((first, before, path, offset))
        if before < count:
            pieces.append((first + before + SESSION_GAP, count - before, path,
                           offset + before * discs.SECTOR))
    disc = DriveDisc(os.path.join(folder, "sessions.disc"), tracks,
                     [split, image.lead_outs[0] + SESSION_GAP], pieces)
    disc.write()
    return disc


@dataclasses.dataclass
class Faults:
    """What goes wrong in the drive; see drive_setup.h."""
    bad: tuple[int, ...] = ()
    flaky: dict[int, int] = dataclasses.field(default_factory=dict)   # sector: failing reads
    delay_us: int = 0
    max_blocks: int = 0
    change: str | int = ""          # "start", after this many reads, or "open:N"
    after_change: str = ""          # same, empty, gone, or another disc's description
    attention_taken: bool = False   # only CDROM_MEDIA_CHANGED tells of a change mid-run
    tray_open: bool = False

    def environment(self) -> dict[str, str]:
        values = {
            "FAKE_DRIVE_BAD": ",".join(map(str, self.bad)),
            "FAKE_DRIVE_FLAKY": ",".join(f"{s}:{n}" for s, n in self.flaky.items()),
            "FAKE_DRIVE_DELAY_US": str(self.delay_us or ""),
            "FAKE_DRIVE_MAX_BLOCKS": str(self.max_blocks or ""),
            "FAKE_DRIVE_CHANGE": str(self.change),
            "FAKE_DRIVE_AFTER_CHANGE": self.after_change,
            "FAKE_DRIVE_ATTENTION": "taken" if self.attention_taken else "",
            "FAKE_DRIVE_TRAY": "open" if self.tray_open else "",
        }
        return {name: value for name, value in values.items() if value}


@dataclasses.dataclass
class Request:
    """One line of the drive's log: `NAME key=value ... => RESULT`."""
    name: str
    fields: dict[str, str]
    result: str        # ok, sense data ("3/11/00 at 1200"), an errno name or a value

    @property
    def ok(self) -> bool:
        return self.result == "ok"

    def number(self, field: str) -> int:
        return int(self.fields[field])


def parse_log(text: str) -> list[Request]:
    requests = []
    for line in text.splitlines():
        asked, result = line.split(" => ", 1)
        name, *pairs = asked.split()
        requests.append(Request(name, dict(pair.split("=", 1) for pair in pairs), result))
    return requests


@dataclasses.dataclass
class DriveRun:
    code: int
    raw: bytes                  # stdout as the program wrote it
    screen: str                 # the same, decoded
    stderr: str
    requests: list[Request]     # what reached the drive, in order

    def named(self, name: str) -> list[Request]:
        return [r for r in self.requests if r.name == name]

    def reads_of(self, sector: int) -> list[Request]:
        """The READ CD requests that reached `sector`: those that covered it
        and did not fail before it."""
        hits = []
        for r in self.named("READ_CD"):
            first, count = r.number("lba"), r.number("count")
            failed_before = " at " in r.result and int(r.result.split(" at ")[1]) < sector
            if first <= sector < first + count and not failed_before and "5/24/00" not in r.result:
                hits.append(r)
        return hits


def variables(disc: DriveDisc | None, device: str = DEFAULT_DEVICE,
              faults: Faults | None = None, log: str = "") -> dict[str, str]:
    """What a program run over the drive needs in its environment: the drive
    preloaded, its disc, faults and log, and the device named to the program
    unless it is the program's own default (SCHAUFEL_CDROM empty)."""
    return {**(faults or Faults()).environment(),
            "LD_PRELOAD": LIBRARY, "FAKE_DRIVE_DEVICE": device,
            "FAKE_DRIVE_DISC": disc.description if disc else "", "FAKE_DRIVE_LOG": log,
            "SCHAUFEL_CDROM": device if device != DEFAULT_DEVICE else ""}


def environment(disc: DriveDisc | None, device: str = DEFAULT_DEVICE,
                faults: Faults | None = None, log: str = "") -> dict[str, str]:
    """The whole environment of a program run over the drive: this one's,
    without what would choose another drive or disc, and `variables`."""
    env = {k: v for k, v in os.environ.items()
           if not k.startswith("FAKE_DRIVE_") and k not in ("SCHAUFEL_CDROM", "NO_COLOR")}
    env.update({k: v for k, v in variables(disc, device, faults, log).items() if v})
    env["LC_ALL"] = "C.UTF-8"
    return env


def run(disc: DriveDisc | None, *args: str, cwd: str, device: str = DEFAULT_DEVICE,
        faults: Faults | None = None, program: str | None = None, timeout: float = 120,
        **popen) -> DriveRun:
    """Runs `program` (the build's schaufel unless given) with the drive
    preloaded, as a script would: no terminal, stdin at its end."""
    with tempfile.NamedTemporaryFile(prefix="drive-", suffix=".log") as log:
        done = subprocess.run([program or SCHAUFEL, *args], cwd=cwd,
                              env=environment(disc, device, faults, log.name),
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              start_new_session=True, input=b"", timeout=timeout, **popen)
        requests = parse_log(log.read().decode())
    return DriveRun(done.returncode, done.stdout, done.stdout.decode("utf-8", "replace"),
                    done.stderr.decode("utf-8", "replace"), requests)
