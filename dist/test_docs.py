# SPDX-License-Identifier: GPL-3.0-or-later
"""The user's documentation and the distributions, as a user gets them.

Run one group: test_docs.py Guide (or ManPage, Readme, Licence, DosZip,
FreeDosZip, LinuxInstall, DebianPackage). CTest passes the paths in SCHAUFEL_SOURCE_DIR,
SCHAUFEL_BUILD_DIR, SCHAUFEL_DOS_ZIP, SCHAUFEL_FREEDOS_ZIP and
SCHAUFEL_DOS_COM, and the disc fixtures and the rip harness on PYTHONPATH.
"""
import contextlib
import datetime
import fcntl
import gzip
import os
import re
import shutil
import subprocess
import tempfile
import unittest
import zipfile

SOURCE = os.environ.get("SCHAUFEL_SOURCE_DIR",
                        os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
BUILD = os.environ.get("SCHAUFEL_BUILD_DIR", os.path.join(SOURCE, "build"))
GUIDE = os.path.join(SOURCE, "doc", "SCHAUFEL.TXT")
MAN_PAGE = os.path.join(SOURCE, "doc", "schaufel.1")
README = os.path.join(SOURCE, "README.md")
LICENSE = os.path.join(SOURCE, "LICENSE")
PROGRAM = os.path.join(BUILD, "schaufel")
DOS_COM = os.environ.get("SCHAUFEL_DOS_COM", os.path.join(BUILD, "dos", "SCHAUFEL.COM"))


def project_version() -> str:
    """The version the build was configured with: the one every package must carry."""
    with open(os.path.join(BUILD, "CMakeCache.txt"), encoding="utf-8") as f:
        return re.search(r"^CMAKE_PROJECT_VERSION:\w+=(.+)$", f.read(), re.M).group(1)

# What the Linux documents must say besides the DOS facts: numbers kept
# modulo 256, where the screen goes, the user's settings, the Unix options.
LINUX_FACTS = ("257", "300", "track 44", "standard output", "plain text", "NO_COLOR",
               "dumb", "character set", "ASCII", "visible cursor", "--help", "-h",
               "--version", "schaufel (Klangschaufel) 1.0", "hard link", "symbolic link",
               "even for root", "schaufel: TRACK01.WAV: Permission denied",
               "schaufel [OPTION]... [DISC] [TRACK]...", "schaufel album.cue", "--disc",
               "--output", "--list", "SCHAUFEL_CDROM", "/dev/cdrom", "input modes",
               "output processing", "ended by Escape", "--log", "--accuraterip", "--names",
               "dBAR-008-000adae1-00473706-5407c408.bin", "MusicBrainz", "CRC32",
               "NN - Title.wav", "2-5", "3-", "1,3-5", "--no-clobber", "--quiet", "-V",
               "130", "ended by Ctrl-C", "no tracks 4 to 5 on the disc", "ISO 8601",
               "1/e/a/dBAR-008-000adae1-00473706-5407c408.bin")


def run_program(*args: str, stdin: bytes = b"") -> subprocess.CompletedProcess:
    """The Linux build with no terminal, in a UTF-8 locale, in a folder of its own."""
    with tempfile.TemporaryDirectory() as folder:
        env = {k: v for k, v in os.environ.items() if k != "NO_COLOR"}
        env.update(LC_ALL="C.UTF-8", SCHAUFEL_CDROM=os.path.join(folder, "none.cue"))
        return subprocess.run([PROGRAM, *args], input=stdin, capture_output=True, cwd=folder,
                              env=env, start_new_session=True, timeout=30)


def man_page(width: int = 80) -> subprocess.CompletedProcess:
    """The man page as man renders it, `width` columns wide, in UTF-8."""
    return subprocess.run(["man", "-l", "--warnings", MAN_PAGE],
                          env={**os.environ, "MANWIDTH": str(width), "MAN_KEEP_FORMATTING": "",
                               "LC_ALL": "C.UTF-8"},
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE)


def section(page: str, name: str) -> str:
    """One section of a rendered man page, up to the next one."""
    found = re.search(rf"^{name}\n(.*?)(?=^[A-Z][A-Z ]+\n|\Z)", page, re.M | re.S)
    return found.group(1) if found else ""


def c_literals(path: str, call: str) -> list[str]:
    """The text of every `call("...")` in a source file, adjacent string
    literals joined, escapes decoded, code page 437 read as such."""
    with open(path, encoding="utf-8") as f:
        source = f.read()
    texts = []
    for match in re.finditer(rf"\b{call}\(\s*((?:\"(?:[^\"\\]|\\.)*\"\s*)+)", source):
        raw = "".join(re.findall(r'"((?:[^"\\]|\\.)*)"', match.group(1)))
        texts.append(raw.encode("latin-1").decode("unicode_escape").encode("latin-1")
                     .decode("cp437"))
    return texts


def man_tag(letter: str, name: str, value: str) -> str:
    """How the man page tags an option: every way to write it, its value
    apart and after =."""
    forms = [f"-{letter} {value}".strip()] if letter else []
    forms.append(f"--{name} {value}".strip())
    if value:
        forms.append(f"--{name}={value}")
    return ", ".join(forms)


def flowing(text: str) -> str:
    """Text with its line breaks and hyphenation undone, to find a phrase in."""
    return " ".join(re.sub(r"[\u2010-](\n\s*)", "", text).split())


class Guide(unittest.TestCase):
    """SCHAUFEL.TXT must read right with DOS's TYPE and in a DOS editor."""

    @classmethod
    def setUpClass(cls):
        with open(GUIDE, "rb") as f:
            cls.raw = f.read()

    def test_code_page_437_with_its_umlauts_and_no_utf8(self):
        self.raw.decode("cp437")
        for umlaut in (b"\x84", b"\x94", b"\x81"):          # ä, ö, ü
            self.assertIn(umlaut, self.raw)
        # A lead byte C2-F4 followed by a continuation byte is how UTF-8
        # umlauts look; in cp437 that pair would be box-drawing garbage.
        self.assertIsNone(re.search(rb"[\xC2-\xF4][\x80-\xBF]", self.raw))
        self.assertNotIn(b"\xEF\xBB\xBF", self.raw)

    def test_every_line_ends_with_cr_lf_and_fits_79_columns(self):
        self.assertTrue(self.raw.endswith(b"\r\n"))
        self.assertNotIn(b"\x09", self.raw, "tabs expand differently in each viewer")
        lines = self.raw.split(b"\r\n")[:-1]
        for number, line in enumerate(lines, 1):
            self.assertNotIn(b"\n", line, f"lone LF in line {number}")
            self.assertNotIn(b"\r", line, f"lone CR in line {number}")
            self.assertLessEqual(len(line), 79, f"line {number} is {len(line)} columns")

    def test_tells_what_a_user_needs_to_know(self):
        text = self.raw.decode("cp437")
        for fact in ("386", "MSCDEX", "READ LONG", "10 MB", "SCHAUFEL 0", "$0C",
                     "TRACKnn.WAV", "X!", "D!", "ESC", "Strg-Pause",
                     "Lesefehler bei Sektor", "Runtime error 101 at XXXX:XXXX.",
                     "modulo", "257 iss Track 1", "300 iss Track 44"):
            self.assertIn(fact, text)
        exit_codes = text[text.index("Exit-Codes"):]
        for code in ("0", "1", "101", "255", "3", "4", "5", "150", "152", "162"):
            self.assertRegex(exit_codes, rf"(?<!\d){code}(?!\d)")


class ManPage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.done = man_page()
        cls.page = cls.done.stdout.decode(errors="replace")

    def test_renders_without_warnings(self):
        self.assertEqual(self.done.returncode, 0)
        self.assertEqual(self.done.stderr.decode(errors="replace"), "")
        for name in ("SYNOPSIS", "DESCRIPTION", "OPTIONS", "USAGE ERRORS", "KEYS", "SCREENS",
                     "ENVIRONMENT", "EXIT STATUS", "DIAGNOSTICS", "FILES", "EXAMPLES"):
            self.assertTrue(section(self.page, name).strip(), name)
        self.assertIn("SCHAUFEL_CDROM", self.page)

    def test_tells_what_the_linux_build_does(self):
        text = flowing(self.page)
        for fact in LINUX_FACTS + ("257 is track 1", "LC_ALL", "TERM"):
            self.assertIn(fact, text)

    def test_the_options_it_lists_are_those_help_lists_and_answer_as_it_says(self):
        synopsis = flowing(section(self.page, "SYNOPSIS"))
        self.assertIn("schaufel [OPTION]... [DISC] [TRACK]...", synopsis)
        usage = run_program("--help")
        self.assertEqual((usage.returncode, usage.stderr), (0, b""))
        text = usage.stdout.decode()
        self.assertTrue(text.startswith("Usage: schaufel [OPTION]... [DISC] [TRACK]...\n"), text)
        self.assertLessEqual(max(len(line) for line in text.splitlines()), 79)
        self.assertEqual(run_program("-h").stdout, usage.stdout)
        # The same options on both sides, each with its letter and its
        # value: the man page's tags, and the help's first column, which the
        # program makes from its table of options.
        tagged = re.findall(r"(?m)^ {7}(-.*)$", section(self.page, "OPTIONS"))
        listed = re.findall(r"(?m)^ {2}(?:-(\w), | {4})--(\w[\w-]*)(?:=([A-Z]+))?(?: |$)", text)
        self.assertEqual(sorted(tagged), sorted(man_tag(*option) for option in listed))
        self.assertIn(("d", "disc", "DISC"), listed)
        self.assertIn(("V", "version", ""), listed)
        # The same exit codes on both sides.
        exits = text[text.index("Exit status:\n"):]
        exits = exits[:exits.index("\n\n")]
        codes = {int(code) for code in re.findall(r"(?m)^ {2}([\d, ]+?)  ", exits)
                 for code in re.findall(r"\d+", code)}
        codes |= {int(code) for code in re.findall(r"(\d+) after SIG", exits)}
        statuses = section(self.page, "EXIT STATUS")
        documented = {int(code) for code in re.findall(r"(?m)^ {7}(\d[\d, ]*?)(?: {2,}|$)", statuses)
                      for code in re.findall(r"\d+", code)}
        self.assertEqual(codes, documented)
        self.assertEqual(documented, {0, 1, 2, 3, 4, 5, 101, 129, 130, 143, 150, 152, 162})
        # No argument at all: the German pages, as on DOS.
        help_pages = run_program(stdin=b"\n\n")
        self.assertIn("ENTER drücken!".encode(), help_pages.stdout)
        version = run_program("--version")
        self.assertEqual(version.returncode, 0)
        self.assertRegex(version.stdout.decode(), r"^schaufel \(Klangschaufel\) 1\.0\n")
        self.assertIn("schaufel (Klangschaufel) 1.0 on the first line", flowing(self.page))
        # A hexadecimal track quoted, as a shell would expand $0 in it, and
        # the man page named so that the source tree's shows too.
        self.assertIn("'$0C'", text)
        self.assertIn("'man doc/schaufel.1'", text)
        from_source = subprocess.run(["man", "doc/schaufel.1"], cwd=SOURCE, capture_output=True,
                                     env={**os.environ, "MANWIDTH": "80", "LC_ALL": "C.UTF-8"})
        self.assertIn("schaufel - copy the tracks of an audio CD", from_source.stdout.decode())

    def test_every_screen_text_is_rendered_in_english(self):
        # Wide enough that no screen text is broken across lines.
        screens = section(man_page(200).stdout.decode(), "SCREENS")
        shown = " ".join(screens.split())
        run = [text for name in ("run/program_run.cpp", "run/track_listing.cpp",
                                 "copy/track_copier.cpp", "console/runtime_error.cpp")
               for text in c_literals(os.path.join(SOURCE, "src", name), "WriteText")]
        help_screen = os.path.join(SOURCE, "src", "console", "help_screen.cpp")
        # The help pages in summary: their title, every heading, the prompt.
        pages = c_literals(help_screen, "WriteHeading") + [".. ENTER drücken!",
                                                          "Klangschaufel V1.0"]
        for text in run + pages:
            words = " ".join(text.split())
            if any(c.isalpha() for c in words):
                self.assertIn(words, shown)
        # Each German text is followed closely by what it says.
        for german, english in (("kein Treiber!", "no CD-ROM drive or no driver"),
                                ("keine CD nich im Laufwerk!", "no CD in the drive"),
                                ("Datenspur", "data track"),
                                ("Digital Kopieren untersagt", "digital copying is forbidden"),
                                ("Track abgebrochen!", "track cut short"),
                                ("Lese Track", "Reading track"),
                                ("Notwendich:", "needed"), ("Wichtich:", "important"),
                                ("ENTER drücken!", "press Enter")):
            at = shown.index(german)
            self.assertIn(english, shown[at:at + 300], german)


class Readme(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(README, encoding="utf-8") as f:
            cls.text = f.read()

    def test_starts_with_the_two_set_up_commands(self):
        commands = re.findall(r"^\s*(\./run-\w+)\s*$", self.text, re.M)
        self.assertEqual(commands[:2], ["./run-sample", "./run-tests"])
        first_block = self.text.index("```")
        self.assertLess(first_block, self.text.index("##"), "commands come before any section")

    def test_tells_what_the_linux_build_does(self):
        text = flowing(self.text)
        for fact in LINUX_FACTS + ("`257` is track 1", "`TERM=dumb`", "`man doc/schaufel.1`"):
            self.assertIn(fact, text)

    def test_the_linux_section_starts_from_an_image_and_compares_with_other_rippers(self):
        linux = self.text[self.text.index("### On Linux"):]
        linux = linux[:linux.index("\n## ")]
        first_block = re.search(r"```sh\n(.*?)```", linux, re.S).group(1)
        self.assertEqual(first_block, "schaufel album.cue\n")
        table = [line for line in linux.splitlines() if line.startswith("|")]
        self.assertEqual(table[0], "| to | bchunk | cdparanoia | schaufel |")
        commands = [line.split("|")[4].strip(" `") for line in table[2:]]
        self.assertIn("schaufel album.cue", commands)
        self.assertIn("schaufel -l album.cue", commands)

    def test_every_linked_file_exists(self):
        links = re.findall(r"\]\(([^)#\s]+)\)", self.text)
        local = [link for link in links if "://" not in link]
        self.assertTrue(any(link.endswith(".png") for link in local), "screenshots shown")
        for link in local:
            self.assertTrue(os.path.exists(os.path.join(SOURCE, link)), link)


def dos_licence() -> bytes:
    """The licence as the DOS packages carry it: the same text in DOS line ends."""
    with open(LICENSE, "rb") as f:
        return f.read().replace(b"\n", b"\r\n")


class Licence(unittest.TestCase):
    """GPL-3.0-or-later, stated where a user or a packager looks for it."""
    SPDX = "SPDX-License-Identifier: GPL-3.0-or-later"

    def test_license_is_the_gpl_version_3_in_full(self):
        with open(LICENSE, encoding="utf-8") as f:
            text = f.read()
        self.assertTrue(text.startswith("                    GNU GENERAL PUBLIC LICENSE\n"
                                        "                       Version 3, 29 June 2007\n"))
        self.assertIn("END OF TERMS AND CONDITIONS", text)
        self.assertIn("How to Apply These Terms to Your New Programs", text)

    def test_every_source_file_names_it_at_its_top(self):
        listed = subprocess.run(["git", "-C", SOURCE, "ls-files"], capture_output=True, text=True)
        if listed.returncode != 0:
            self.skipTest("not a git checkout")
        sources = [name for name in listed.stdout.splitlines()
                   if re.search(r"(\.(cpp|h|py|js|ld|cmake|sh)|CMakeLists\.txt|^run-\w+|"
                                r"^scripts/\w+|^\.ci/run)$", name)]
        self.assertGreater(len(sources), 100)
        for name in sources:
            with open(os.path.join(SOURCE, name), encoding="utf-8") as f:
                head = [f.readline() for _ in range(2)]
            self.assertTrue(any(self.SPDX in line for line in head), name)

    def test_the_documents_state_it(self):
        with open(README, encoding="utf-8") as f:
            self.assertIn("GPL-3.0-or-later", f.read())
        with open(GUIDE, "rb") as f:
            guide = f.read().decode("cp437")
        self.assertIn("GPL-3.0-or-later", guide)
        self.assertIn("COPYING", guide)
        page = subprocess.run(["man", "-l", MAN_PAGE], env={**os.environ, "MANWIDTH": "80"},
                              capture_output=True, text=True).stdout
        self.assertIn("GPL-3.0-or-later", flowing(page))


def assert_members(test, archive: zipfile.ZipFile, sources: dict, also: tuple = ()) -> None:
    """The archive holds these members and nothing else, each of `sources` byte
    for byte the file it comes from: a stale archive or a guide with
    converted line ends would slip through a test of the names alone."""
    test.assertEqual(sorted(archive.namelist()), sorted([*sources, *also]))
    for member, source in sources.items():
        with open(source, "rb") as f:
            test.assertEqual(archive.read(member), f.read(), member)


class DosZip(unittest.TestCase):
    def test_holds_the_program_its_guide_and_licence_and_nothing_else(self):
        archive = os.environ.get("SCHAUFEL_DOS_ZIP", os.path.join(BUILD, "dos", "SCHAUFEL.ZIP"))
        with zipfile.ZipFile(archive) as z:
            assert_members(self, z, {"SCHAUFEL.COM": DOS_COM, "SCHAUFEL.TXT": GUIDE},
                           also=("COPYING",))
            self.assertEqual(z.read("COPYING"), dos_licence())


class FreeDosZip(unittest.TestCase):
    """What FreeDOS's package tools (FDNPKG, FDINST) install from: the archive
    is named after the package, its members are 8.3 paths below %DOSDIR%, and
    APPINFO holds the package's LSM record under the package's name."""
    ARCHIVE = os.environ.get("SCHAUFEL_FREEDOS_ZIP",
                             os.path.join(BUILD, "dos", "FREEDOS", "SCHAUFEL.ZIP"))
    LSM = "APPINFO/SCHAUFEL.LSM"
    # An LSM record's fields in their order, and those that must not be empty.
    FIELDS = ("Title", "Version", "Entered-date", "Description", "Keywords", "Author",
              "Maintained-by", "Primary-site", "Platforms", "Copying-policy")
    FILLED = ("Title", "Version", "Entered-date", "Description", "Author", "Maintained-by",
              "Platforms", "Copying-policy")

    def test_holds_the_program_its_guide_and_licence_where_freedos_keeps_them(self):
        self.assertEqual(os.path.basename(self.ARCHIVE), "SCHAUFEL.ZIP",
                         "the installers look for APPINFO\\<archive name>.LSM")
        with zipfile.ZipFile(self.ARCHIVE) as z:
            assert_members(self, z, {"BIN/SCHAUFEL.COM": DOS_COM,
                                     "DOC/SCHAUFEL/SCHAUFEL.TXT": GUIDE},
                           also=(self.LSM, "DOC/SCHAUFEL/COPYING"))
            self.assertEqual(z.read("DOC/SCHAUFEL/COPYING"), dos_licence())
            for info in z.infolist():
                for part in info.filename.split("/"):
                    self.assertRegex(part, r"^[A-Z0-9_]{1,8}(\.[A-Z0-9_]{1,3})?$", info.filename)
                # Deflate is what every DOS unzip and FDNPKG take; no extra
                # fields (Unix times and owners) for a DOS tool to stumble on.
                self.assertEqual((info.compress_type, info.extra), (zipfile.ZIP_DEFLATED, b""),
                                 info.filename)

    def test_lsm_record_names_the_program_and_its_version(self):
        with zipfile.ZipFile(self.ARCHIVE) as z:
            raw = z.read(self.LSM)
        self.assertTrue(raw.endswith(b"\r\n"))
        lines = raw[:-2].split(b"\r\n")
        self.assertNotIn(b"\n", b"".join(lines), "lone LF")
        text = [line.decode("ascii") for line in lines]
        self.assertEqual((text[0], text[-1]), ("Begin3", "End"))
        fields = [re.match(r"^([A-Za-z-]+):\s*(.*)$", line).groups() for line in text[1:-1]]
        self.assertEqual(tuple(name for name, _ in fields), self.FIELDS)
        record = dict(fields)
        for name in self.FILLED:
            self.assertTrue(record[name], f"{name} is empty")
        self.assertEqual(record["Title"], "Klangschaufel")
        self.assertEqual(record["Version"], project_version())
        datetime.date.fromisoformat(record["Entered-date"])
        self.assertRegex(record["Entered-date"], r"^\d{4}-\d{2}-\d{2}$")
        self.assertLess(len(record["Description"]), 80)
        self.assertIn("DOS", record["Platforms"])
        self.assertEqual(record["Copying-policy"], "GNU General Public License, Version 3")
        version = run_program("--version").stdout.decode()
        self.assertTrue(version.startswith(f"schaufel (Klangschaufel) {record['Version']}\n"),
                        version)


class LinuxInstall(unittest.TestCase):
    def test_program_and_man_page_land_in_the_prefix(self):
        prefix = tempfile.mkdtemp(prefix="schaufel-prefix-")
        try:
            done = subprocess.run(["cmake", "--install", BUILD, "--prefix", prefix],
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
            self.assertEqual(done.returncode, 0, done.stdout.decode(errors="replace"))
            program = os.path.join(prefix, "bin", "schaufel")
            self.assertTrue(os.access(program, os.X_OK), program)
            with open(os.path.join(prefix, "share", "man", "man1", "schaufel.1"), "rb") as f, \
                    open(MAN_PAGE, "rb") as source:
                self.assertEqual(f.read(), source.read())
        finally:
            shutil.rmtree(prefix, ignore_errors=True)


@contextlib.contextmanager
def machine_lock(name: str):
    """Held while a test changes the machine itself: test runs of other build
    folders or checkouts on this machine wait instead of installing and
    removing the same package under each other's feet."""
    with open(os.path.join(tempfile.gettempdir(), name), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        yield


class DebianPackage(unittest.TestCase):
    """`cpack -G DEB` from the build, as a Debian user would install it."""
    PACKAGE = "schaufel"
    FILES = ["./usr/bin/schaufel", "./usr/share/doc/schaufel/changelog.Debian.gz",
             "./usr/share/doc/schaufel/copyright", "./usr/share/man/man1/schaufel.1.gz"]

    @classmethod
    def setUpClass(cls):
        missing = [tool for tool in ("cpack", "dpkg-deb", "dpkg-shlibdeps", "file")
                   if shutil.which(tool) is None]
        if missing:
            raise unittest.SkipTest(f"no {', '.join(missing)} (Debian's dpkg-dev and file)")
        # Packed in a folder of its own: the build folder is only read.
        cls.folder = tempfile.mkdtemp(prefix="schaufel-deb-")
        done = subprocess.run(["cpack", "-G", "DEB", "-B", cls.folder,
                               "--config", os.path.join(BUILD, "CPackConfig.cmake")],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        if done.returncode != 0:
            shutil.rmtree(cls.folder, ignore_errors=True)
            raise AssertionError(done.stdout.decode(errors="replace"))
        cls.deb = os.path.join(cls.folder, f"{cls.PACKAGE}_{project_version()}-1_"
                               + subprocess.check_output(["dpkg", "--print-architecture"],
                                                         text=True).strip() + ".deb")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, ignore_errors=True)

    def field(self, name: str) -> str:
        return subprocess.check_output(["dpkg-deb", "-f", self.deb, name], text=True).strip()

    def test_control_fields(self):
        self.assertEqual(self.field("Package"), self.PACKAGE)
        self.assertEqual(self.field("Version"), f"{project_version()}-1")
        self.assertEqual(self.field("Section"), "sound")
        self.assertRegex(self.field("Maintainer"), r"^[^<>]+ <[^<>@\s]+@[^<>\s]+>$")
        description = self.field("Description").splitlines()
        self.assertLessEqual(len(description[0]), 80)
        self.assertGreater(len(description), 1, "a long description below the synopsis")
        # Found by dpkg-shlibdeps from the program's own links, versions and all.
        depends = self.field("Depends")
        for library in ("libc6 (>=", "libcdio", "libsndfile1 (>=", "libsamplerate0 (>=",
                        "libdiscid0 (>="):
            self.assertIn(library, depends)

    def test_files_as_debian_policy_wants_them(self):
        listing = subprocess.check_output(["dpkg-deb", "-c", self.deb], text=True)
        files = sorted(line.split()[-1] for line in listing.splitlines()
                       if not line.startswith("d"))
        self.assertEqual(files, self.FILES)
        with tempfile.TemporaryDirectory() as root:
            subprocess.run(["dpkg-deb", "-x", self.deb, root], check=True)
            program = os.path.join(root, "usr", "bin", "schaufel")
            self.assertIn("stripped", subprocess.check_output(["file", "-b", program], text=True)
                          .replace("not stripped", "NOT"))
            for packed, source in (("usr/share/man/man1/schaufel.1.gz", MAN_PAGE),
                                   ("usr/share/doc/schaufel/changelog.Debian.gz", None)):
                with open(os.path.join(root, packed), "rb") as f:
                    raw = f.read()
                # gzip -9n: no name and no time in the header, best compression.
                flags, mtime, best = raw[3], raw[4:8], raw[8]
                self.assertEqual((flags & 0x08, mtime, best), (0, bytes(4), 2), packed)
                if source:
                    with open(source, "rb") as f:
                        self.assertEqual(gzip.decompress(raw), f.read())
            with open(os.path.join(root, "usr/share/doc/schaufel/copyright")) as f:
                copyright = f.read()
            self.assertRegex(copyright, r"(?m)^Copyright: \d{4} ")
            self.assertEqual(re.findall(r"(?m)^License: (.*)$", copyright), ["GPL-3+", "GPL-3+"])
            self.assertIn("/usr/share/common-licenses/GPL-3", copyright)

    def test_lintian_finds_no_errors(self):
        if shutil.which("lintian") is None:
            self.skipTest("no lintian")
        done = subprocess.run(["lintian", "--fail-on", "error", self.deb],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        self.assertEqual([line for line in done.stdout.splitlines() if line.startswith("E:")], [])
        self.assertEqual(done.returncode, 0, done.stdout)

    def test_dpkg_installs_a_schaufel_that_rips(self):
        if os.geteuid() != 0:
            self.skipTest("dpkg -i needs root")
        if shutil.which("dpkg") is None or shutil.which("sox") is None:
            self.skipTest("no dpkg or sox")
        import rip
        from discs import Track, make_disc
        with machine_lock("schaufel-dpkg-test.lock"):
            status = subprocess.run(["dpkg-query", "-W", "-f=${Status}", self.PACKAGE],
                                    capture_output=True, text=True).stdout
            if "installed" in status or os.path.lexists("/usr/bin/schaufel"):
                self.skipTest("a schaufel is installed on this machine already; left alone")
            try:
                done = subprocess.run(["dpkg", "-i", self.deb], stdout=subprocess.PIPE,
                                      stderr=subprocess.STDOUT, text=True)
                self.assertEqual(done.returncode, 0, done.stdout)
                version = subprocess.run(["schaufel", "--version"], capture_output=True,
                                         text=True, env={"PATH": "/usr/bin:/bin"})
                self.assertEqual(version.returncode, 0)
                self.assertRegex(version.stdout,
                                 rf"^schaufel \(Klangschaufel\) {re.escape(project_version())}\n")
                self.assertEqual(subprocess.check_output(["man", "-w", "schaufel"], text=True)
                                 .strip(), "/usr/share/man/man1/schaufel.1.gz")
                with tempfile.TemporaryDirectory() as folder:
                    disc = make_disc(os.path.join(folder, "image"), [Track(30), Track(45)])
                    done = rip.run(disc.cue, "0", cwd=folder, program="/usr/bin/schaufel")
                    self.assertEqual(done.code, 0, done.stderr)
                    self.assertEqual(rip.wav_files(folder), ["TRACK01.WAV", "TRACK02.WAV"])
                    for number in (1, 2):
                        rip.assert_wav(self, os.path.join(folder, f"TRACK{number:02d}.WAV"),
                                       disc.track_bytes(number))
            finally:
                removed = subprocess.run(["dpkg", "--purge", self.PACKAGE], stdout=subprocess.PIPE,
                                         stderr=subprocess.STDOUT, text=True)
            self.assertEqual(removed.returncode, 0, removed.stdout)
            self.assertFalse(os.path.lexists("/usr/bin/schaufel"))
            self.assertFalse(os.path.lexists("/usr/share/doc/schaufel"))


if __name__ == "__main__":
    unittest.main()
