"""The two help pages in DOSBox, cell by cell: each page photographed at its
prompt (SNAPKEYS), so page 1 is seen although page 2 replaces it."""
import unittest

from dosbox import BACKSPACE, COLUMNS, ENTER, key, run_dos

# Attributes on the blue background (1 << 4).
RED = 0x1C
CYAN = 0x1B
GREY = 0x17
GREEN = 0x1A
YELLOW = 0x1E
MAGENTA = 0x1D
BLINK_RED = 0x9C

INDENT = " " * 12


def line(*pieces, fill):
    """80 cells: (text, attribute) pieces, then blanks as the clear left them."""
    cells = []
    for text, attribute in pieces:
        cells += [(b, attribute) for b in text.encode("cp437")]
    return cells + [(0x20, fill)] * (COLUMNS - len(cells))


def indented(text, fill):
    return line((INDENT + text, YELLOW), fill=fill)


def heading(label, text, fill, colour=GREEN):
    return line((label, colour), (text, YELLOW), fill=fill)


def page_one(prompt_tail=""):
    f = RED   # the clear before page 1 is made in light red on blue
    return [
        line(fill=f),
        line(("Klangschaufel V1.0", RED), fill=f),
        line(("-" * 18, RED), fill=f),
        indented("von Audio-CDs mit READLONG-fähigen IDE-CDROM-Laufwerken.", f),
        line(fill=f),
        heading("Notwendich: ", "IDE-CDROM-Laufwerk, MSCDEX, ne tolle Audio-CD,", f),
        indented("viel Festplattenplatz (ca. 30-50 MB pro Track),", f),
        indented("Cappuccino, Schockokuchen (=Wartezeitverkürzung),", f),
        indented("Mädels erst nachher ... die lenken ab .. :-)", f),
        line(fill=f),
        heading("WAV-Files:  ", "Die Tracks werden als WAV-Files gespeichert, sind mit", f),
        indented("jedem WAV-Player (auf Sandpflaster oder sowas) abspielbar", f),
        indented("und mit jedem CD-Brenner-Proggy als Audio-CD schreibbar.", f),
        line(fill=f),
        heading("Theorie:    ", "Auf jeder Audio-CDs sind die Daten (44100mal pro Sekunde", f),
        indented("zwo Bytes für den linken und zwo Bytes für den rechten", f),
        indented("Kanal) in RAW-Sektoren zu 2352 Bytes gespeichert. Solchige", f),
        indented("können mit dem MSCDEX-Befehl READLONG gelesen werden, sofern", f),
        indented("das CDROM-Laufwerk diesen unterstützt. MITSUMIs etwa tun es", f),
        indented("nich. Oje.", f),
        line(fill=f),
        line((".. ENTER drücken!" + prompt_tail, CYAN), fill=f),
    ] + [line(fill=f)] * 3


def page_two(prompt_tail=""):
    f = CYAN  # the clear before page 2 is made in the prompt's light cyan
    return [
        line(fill=f),
        heading("Wichtich:   ", "SMARTDRV darf _nich_ für das CDROM installiert sein!", f),
        indented("Also entweder raus aus der CONFIG.SYS mit diesem Zeuchs", f),
        indented('oder deaktivieren mit "SMARTDRV X-", wobei X der Laufwerks-', f),
        indented("buchstabe für das CDROM-Laufwerk iss!", f),
        line(fill=f),
        indented("Ooooops, hoffentlich iss genuch Platz auf der Festplatte,", f),
        indented("pro Minute Musi werden 10 MB benöticht (60x44100x2x2 Bytes)!", f),
        line(fill=f),
        heading("Achja, nochwas: ", "das File SCHAUFEL.TXT lesen. Hat noch nie geschadet", f),
        indented("wenn man mehr liest als Bildzeitung, Neue Post & den Bleboi!", f),
        indented("Oder Mikkimaushefterl und Bettmen-Comics!", f),
        line(fill=f),
        heading("Eingabe     ", "mit Tracknummern oder 0 (für _alle_ Tracks)", f, BLINK_RED),
        line(fill=f),
        heading("Beispiel:   ", "SCHAUFEL 1 3 7 8 9 12 15", f, BLINK_RED),
        indented("SCHAUFEL 0", f),
        line(fill=f),
        indented("Achja .... Abbruch jederzeit mit ESC ...", f),
        indented("Jupp ... das wars. So einfach iss das! Have phun! QZ :-)", f),
        line(fill=f),
        line(("Nochwas ... Mädels nich vergessen, sind schöner als geklaute Musi!", MAGENTA), fill=f),
        line(fill=f),
        line((".. ENTER drücken!" + prompt_tail, GREY), fill=f),
        line(fill=f),
    ]


def shown(cells):
    return " ".join(f"{c:02X}/{a:02X}" for c, a in cells).replace("20/", "_/")


class HelpPages(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # Page 1: three letters and a Backspace, then Enter; page 2: two
        # letters, then Enter. A photograph before each group.
        cls.result = run_dos([], prompts=[
            [key("a", 0x1E), key("b", 0x30), key("c", 0x2E), BACKSPACE],
            [ENTER],
            [key("x", 0x2D), key("y", 0x15)],
            [ENTER],
        ])
        cls.snaps = cls.result.snapshots

    def assertScreen(self, screen, expected, rows=range(25)):
        for row in rows:
            with self.subTest(row=row + 1):
                self.assertEqual(screen.cells[row], expected[row],
                                 f"\nseen     {shown(screen.cells[row])}"
                                 f"\nexpected {shown(expected[row])}")

    def test_every_prompt_was_reached_and_the_run_ends_with_0(self):
        self.assertEqual(len(self.snaps), 4, self.result.text())
        self.assertEqual(self.result.exit_code, 0)

    def test_page_one(self):
        self.assertScreen(self.snaps[0], page_one())
        self.assertEqual(self.snaps[0].cursor, (21, 17))

    def test_page_two(self):
        page = self.snaps[2]
        self.assertScreen(page, page_two())
        self.assertEqual(page.cursor, (23, 17))
        # Only the two labels blink; the clear left nothing but blue behind.
        blinking = {(r, c) for r in range(25) for c in range(COLUMNS) if page.cells[r][c][1] & 0x80}
        self.assertEqual(blinking, {(r, c) for r in (13, 15) for c in range(12)})
        self.assertEqual({a >> 4 & 7 for row in page.cells for _, a in row}, {1})

    def test_typed_text_echoes_in_the_prompt_colour_and_leads_nowhere(self):
        # Still page 1 after the letters: only Enter leads on. The erased c
        # is a blank in the prompt's colour.
        typed = page_one("ab")
        typed[21][19] = (0x20, CYAN)
        self.assertScreen(self.snaps[1], typed)
        self.assertEqual(self.snaps[1].cursor, (21, 19))
        self.assertScreen(self.snaps[3], page_two("xy"), rows=[23])
        self.assertEqual(self.snaps[3].cursor, (23, 19))

    def test_page_two_stays_without_scrolling_after_the_last_enter(self):
        self.assertScreen(self.result, page_two("xy"))
        self.assertEqual(self.result.cursor, (24, 0))


if __name__ == "__main__":
    unittest.main()
