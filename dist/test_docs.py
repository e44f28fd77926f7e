"""The user's documentation and the two distributions, as a user gets them.

Run one group: test_docs.py Guide (or ManPage, Readme, DosZip, LinuxInstall).
CTest passes the paths in SCHAUFEL_SOURCE_DIR, SCHAUFEL_BUILD_DIR,
SCHAUFEL_DOS_ZIP and SCHAUFEL_DOS_COM.
"""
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
PROGRAM = os.path.join(BUILD, "schaufel")

# What the Linux documents must say besides the DOS facts: numbers kept
# modulo 256, where the screen goes, the user's settings, the Unix options.
LINUX_FACTS = ("257", "300", "track 44", "standard output", "plain text", "NO_COLOR",
               "dumb", "character set", "ASCII", "visible cursor", "--help", "-h",
               "--version", "Klangschaufel 1.0", "hard link", "symbolic link",
               "even for root", "schaufel: TRACK01.WAV: Permission denied")


def run_program(*args: str, stdin: bytes = b"") -> subprocess.CompletedProcess:
    """The Linux build with no terminal, in a UTF-8 locale, in a folder of its own."""
    with tempfile.TemporaryDirectory() as folder:
        env = {k: v for k, v in os.environ.items() if k != "NO_COLOR"}
        env.update(LC_ALL="C.UTF-8", SCHAUFEL_CDROM=os.path.join(folder, "none.cue"))
        return subprocess.run([PROGRAM, *args], input=stdin, capture_output=True, cwd=folder,
                              env=env, start_new_session=True, timeout=30)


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
        cls.done = subprocess.run(["man", "-l", "--warnings", MAN_PAGE],
                                  env={**os.environ, "MANWIDTH": "80", "MAN_KEEP_FORMATTING": ""},
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        cls.page = cls.done.stdout.decode(errors="replace")

    def test_renders_without_warnings(self):
        self.assertEqual(self.done.returncode, 0)
        self.assertEqual(self.done.stderr.decode(errors="replace"), "")
        for section in ("SYNOPSIS", "DESCRIPTION", "ENVIRONMENT", "EXIT STATUS", "EXAMPLES"):
            self.assertIn(section, self.page)
        self.assertIn("SCHAUFEL_CDROM", self.page)

    def test_tells_what_the_linux_build_does(self):
        text = flowing(self.page)
        for fact in LINUX_FACTS + ("257 is track 1", "LC_ALL", "TERM"):
            self.assertIn(fact, text)

    def test_the_options_it_lists_answer_as_it_says(self):
        synopsis = flowing(self.page[self.page.index("SYNOPSIS"):self.page.index("DESCRIPTION")])
        self.assertIn("schaufel --help | -h | --version", synopsis)
        help_pages = run_program(stdin=b"\n\n")
        self.assertIn("ENTER drücken!".encode(), help_pages.stdout)
        for option in ("--help", "-h"):
            answer = run_program(option, stdin=b"\n\n")
            self.assertEqual((answer.returncode, answer.stdout), (0, help_pages.stdout), option)
        version = run_program("--version")
        self.assertEqual(version.returncode, 0)
        self.assertRegex(version.stdout.decode(), r"^Klangschaufel 1\.0( \(git \S+\))?\n$")
        self.assertIn("Klangschaufel 1.0 followed by the build's version from git",
                      flowing(self.page))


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
        for fact in LINUX_FACTS + ("`257` is track 1", "`TERM=dumb`"):
            self.assertIn(fact, text)

    def test_every_linked_file_exists(self):
        links = re.findall(r"\]\(([^)#\s]+)\)", self.text)
        local = [link for link in links if "://" not in link]
        self.assertTrue(any(link.endswith(".png") for link in local), "screenshots shown")
        for link in local:
            self.assertTrue(os.path.exists(os.path.join(SOURCE, link)), link)


class DosZip(unittest.TestCase):
    def test_holds_the_program_and_its_guide_and_nothing_else(self):
        archive = os.environ.get("SCHAUFEL_DOS_ZIP", os.path.join(BUILD, "dos", "SCHAUFEL.ZIP"))
        program = os.environ.get("SCHAUFEL_DOS_COM", os.path.join(BUILD, "dos", "SCHAUFEL.COM"))
        with zipfile.ZipFile(archive) as z:
            self.assertEqual(sorted(z.namelist()), ["SCHAUFEL.COM", "SCHAUFEL.TXT"])
            # Byte for byte: a stale archive or a guide with converted line
            # ends would slip through a test of the names alone.
            with open(program, "rb") as f:
                self.assertEqual(z.read("SCHAUFEL.COM"), f.read())
            with open(GUIDE, "rb") as f:
                self.assertEqual(z.read("SCHAUFEL.TXT"), f.read())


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


if __name__ == "__main__":
    unittest.main()
