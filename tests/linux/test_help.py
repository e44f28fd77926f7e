"""The help pages on a real terminal, cell by cell: every character, its
colour and its place, at each prompt; keys typed at the prompts."""
import os
import shutil
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from terminal import (BLUE, HEIGHT, LIGHT_CYAN, LIGHT_GREEN, LIGHT_GREY, LIGHT_MAGENTA,  # noqa: E402
                      LIGHT_RED, WIDTH, YELLOW, Terminal, schaufel)

PROMPT = ".. ENTER drücken!"
INDENT = " " * 12
CRLF = "\r\n"

# (label, text): no label for an indented row. A text that carries its own
# CR LF leaves an empty line behind it.
PAGE_1 = [
    (None, "von Audio-CDs mit READLONG-fähigen IDE-CDROM-Laufwerken."),
    ("Notwendich: ", "IDE-CDROM-Laufwerk, MSCDEX, ne tolle Audio-CD,"),
    (None, "viel Festplattenplatz (ca. 30-50 MB pro Track),"),
    (None, "Cappuccino, Schockokuchen (=Wartezeitverkürzung),"),
    (None, "Mädels erst nachher ... die lenken ab .. :-)"),
    ("WAV-Files:  ", "Die Tracks werden als WAV-Files gespeichert, sind mit"),
    (None, "jedem WAV-Player (auf Sandpflaster oder sowas) abspielbar"),
    (None, "und mit jedem CD-Brenner-Proggy als Audio-CD schreibbar."),
    ("Theorie:    ", "Auf jeder Audio-CDs sind die Daten (44100mal pro Sekunde"),
    (None, "zwo Bytes für den linken und zwo Bytes für den rechten"),
    (None, "Kanal) in RAW-Sektoren zu 2352 Bytes gespeichert. Solchige"),
    (None, "können mit dem MSCDEX-Befehl READLONG gelesen werden, sofern"),
    (None, "das CDROM-Laufwerk diesen unterstützt. MITSUMIs etwa tun es"),
    (None, "nich. Oje." + CRLF),
]

PAGE_2 = [
    ("Wichtich:   ", "SMARTDRV darf _nich_ für das CDROM installiert sein!"),
    (None, "Also entweder raus aus der CONFIG.SYS mit diesem Zeuchs"),
    (None, 'oder deaktivieren mit "SMARTDRV X-", wobei X der Laufwerks-'),
    (None, "buchstabe für das CDROM-Laufwerk iss!" + CRLF),
    (None, "Ooooops, hoffentlich iss genuch Platz auf der Festplatte,"),
    (None, "pro Minute Musi werden 10 MB benöticht (60x44100x2x2 Bytes)!"),
    ("Achja, nochwas: ", "das File SCHAUFEL.TXT lesen. Hat noch nie geschadet"),
    (None, "wenn man mehr liest als Bildzeitung, Neue Post & den Bleboi!"),
    (None, "Oder Mikkimaushefterl und Bettmen-Comics!"),
    ("Eingabe     ", "mit Tracknummern oder 0 (für _alle_ Tracks)"),
    ("Beispiel:   ", "SCHAUFEL 1 3 7 8 9 12 15"),
    (None, "SCHAUFEL 0" + CRLF),
    (None, "Achja .... Abbruch jederzeit mit ESC ..."),
    (None, "Jupp ... das wars. So einfach iss das! Have phun! QZ :-)" + CRLF),
]
# Page 2's headings from this row on (counted from 1) have blinking labels.
PAGE_2_BLINKING_FROM = 10
CLOSING_REMARK = "Nochwas ... Mädels nich vergessen, sind schöner als geklaute Musi!"

STEADY, BLINKING = False, True


def rows_of(table, blinking_from=None):
    """Screen lines, each a list of (text, foreground, blink) pieces."""
    lines = []
    for number, (label, text) in enumerate(table, start=1):
        own_line_end = text.endswith(CRLF)
        text = text.removesuffix(CRLF)
        if label is None:
            lines.append([(INDENT, YELLOW, STEADY), (text, YELLOW, STEADY)])
        else:
            blinks = blinking_from is not None and number >= blinking_from
            label_colour = (LIGHT_RED, BLINKING) if blinks else (LIGHT_GREEN, STEADY)
            lines += [[], [(label, *label_colour), (text, YELLOW, STEADY)]]
        if own_line_end:
            lines.append([])
    return lines


def page_1():
    title = [[], [("Klangschaufel V1.0", LIGHT_RED, STEADY)], [("-" * 18, LIGHT_RED, STEADY)]]
    return title + rows_of(PAGE_1) + [[(PROMPT, LIGHT_CYAN, STEADY)]]


def page_2():
    return rows_of(PAGE_2, PAGE_2_BLINKING_FROM) + [
        [(CLOSING_REMARK, LIGHT_MAGENTA, STEADY)], [], [(PROMPT, LIGHT_GREY, STEADY)]]


class HelpPages(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="schaufel-help-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        self.term = Terminal([schaufel()], cwd=self.folder)
        self.addCleanup(self.term.close)

    def at_prompt(self, row, typed=""):
        """Waits until the prompt in `row` shows `typed` behind it."""
        return self.term.wait_for(lambda s: s.line(row) == PROMPT + typed
                                  and s.cursor == (row, len(PROMPT + typed)),
                                  what=f"the prompt in row {row + 1} with {typed!r}")

    def assert_page(self, screen, expected_lines):
        """Characters of every cell, blue behind every cell, and the colour of
        every visible character (a blank's foreground cannot be seen)."""
        self.assertLessEqual(len(expected_lines), HEIGHT)
        expected_text, expected_colours = [], []
        for pieces in expected_lines + [[]] * (HEIGHT - len(expected_lines)):
            text = "".join(piece[0] for piece in pieces)
            self.assertLessEqual(len(text), WIDTH, "a help line would wrap")
            expected_text.append(text)
            expected_colours.append([(fg, blink) for piece, fg, blink in pieces for _ in piece])
        self.assertEqual(screen.lines(), [line.rstrip() for line in expected_text], screen.dump())

        wrong_colours, not_blue = [], []
        for row in range(HEIGHT):
            for column, cell in enumerate(screen.rows[row]):
                if cell.bg != BLUE:
                    not_blue.append((row + 1, column + 1, cell.char, cell.bg))
                if cell.char != " ":
                    expected = expected_colours[row][column]
                    if (cell.fg, cell.blink) != expected:
                        wrong_colours.append((row + 1, column + 1, cell.char,
                                              "seen", (cell.fg, cell.blink), "expected", expected))
        self.assertEqual(not_blue, [], "cells without the blue background (row, column, char, bg)")
        self.assertEqual(wrong_colours, [], "(row, column, char, seen (fg, blink), expected)")

    def test_both_pages_cell_by_cell(self):
        self.assert_page(self.at_prompt(21), page_1())
        self.term.send_key("Enter")
        self.assert_page(self.at_prompt(23), page_2())
        self.term.send_key("Enter")
        self.assertEqual(self.term.wait_exit(), 0)
        self.assertTrue(self.term.terminal_modes_kept())
        screen = self.term.screen()
        # Enter echoes CR LF: page 2 stays, the cursor below its prompt.
        self.assertEqual(screen.cursor, (24, 0))
        self.assert_page(screen, page_2())

    def test_typed_text_echoes_in_the_prompt_colour_and_is_discarded(self):
        for row, colour in ((21, LIGHT_CYAN), (23, LIGHT_GREY)):
            with self.subTest(row=row + 1):
                self.at_prompt(row)
                self.term.send_text("abc")
                self.at_prompt(row, "abc")
                self.term.send_key("BSpace")
                screen = self.at_prompt(row, "ab")
                echoed = screen.span(row, len(PROMPT), 3)
                self.assertEqual([(c.char, c.fg, c.bg, c.blink) for c in echoed[:2]],
                                 [("a", colour, BLUE, False), ("b", colour, BLUE, False)],
                                 screen.dump())
                self.assertEqual((echoed[2].char, echoed[2].bg), (" ", BLUE))
                self.term.send_key("Enter")
        self.assertEqual(self.term.wait_exit(), 0)
        # What was typed went nowhere: page 2 is whole, and nothing reached the shell.
        screen = self.term.screen()
        self.assertEqual(screen.line(23), PROMPT + "ab", screen.dump())
        self.assertEqual(screen.lines()[:23], [
            "".join(p[0] for p in pieces).rstrip() for pieces in page_2()[:23]])
        self.assertTrue(self.term.terminal_modes_kept())


if __name__ == "__main__":
    unittest.main()
