# SPDX-License-Identifier: GPL-3.0-or-later
"""The help pages on a real terminal, cell by cell: every character, its
colour and its place, at each prompt; keys typed at the prompts."""
import os
import shutil
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from help_screen import (PROMPT, PROMPT_COLOUR_1, PROMPT_COLOUR_2, PROMPT_ROW_1,  # noqa: E402
                         PROMPT_ROW_2, page_1, page_2)
from terminal import BLUE, HEIGHT, WIDTH, Terminal, schaufel  # noqa: E402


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
        self.assert_page(self.at_prompt(PROMPT_ROW_1), page_1())
        self.term.send_key("Enter")
        self.assert_page(self.at_prompt(PROMPT_ROW_2), page_2())
        self.term.send_key("Enter")
        self.assertEqual(self.term.wait_exit(), 0)
        self.assertTrue(self.term.terminal_modes_kept())
        screen = self.term.screen()
        # Enter echoes CR LF: page 2 stays, the cursor below its prompt.
        self.assertEqual(screen.cursor, (24, 0))
        self.assert_page(screen, page_2())

    def test_typed_text_echoes_in_the_prompt_colour_and_is_discarded(self):
        for row, colour in ((PROMPT_ROW_1, PROMPT_COLOUR_1), (PROMPT_ROW_2, PROMPT_COLOUR_2)):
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
        self.assertEqual(screen.lines()[:PROMPT_ROW_2 + 1], [
            "".join(p[0] for p in pieces).rstrip() for pieces in page_2("ab")], screen.dump())
        self.assertTrue(self.term.terminal_modes_kept())

    def test_q_escape_and_line_feeds_leave_the_pages(self):
        # keys at page 1's prompt, then at page 2's (none: it is not
        # reached); the page left on the screen
        cases = [
            (["q"], None, 1),
            (["Escape"], None, 1),
            (["Enter"], ["Q"], 2),
            (["Enter"], ["Escape"], 2),
            # LF is Enter, as a terminal whose modes a pager put back sends it.
            (["C-j"], ["C-j"], 2),
        ]
        self.term.close()
        for first, second, page in cases:
            with self.subTest(first=first, second=second), \
                    Terminal([schaufel()], cwd=self.folder) as self.term:
                self.at_prompt(PROMPT_ROW_1)
                for key in first:
                    self.term.send_key(key)
                if second:
                    self.at_prompt(PROMPT_ROW_2)
                    for key in second:
                        self.term.send_key(key)
                self.assertEqual(self.term.wait_exit(), 0)
                self.assertTrue(self.term.terminal_modes_kept())
                screen = self.term.screen()
                # The prompt's line ends as Enter ends it: the page stays whole.
                row = PROMPT_ROW_1 if page == 1 else PROMPT_ROW_2
                self.assertEqual(screen.cursor, (row + 1, 0))
                self.assert_page(screen, page_1() if page == 1 else page_2())


class PagesNobodySees(unittest.TestCase):
    """The screen goes to a pager or a file: both pages are written at once,
    no key is waited for, and the terminal stays the pager's."""

    def test_into_a_file_a_pipe_and_a_pager(self):
        folder = tempfile.mkdtemp(prefix="schaufel-help-")
        self.addCleanup(shutil.rmtree, folder, True)
        pages = os.path.join(folder, "pages.txt")
        for redirect in ("> pages.txt", "| cat > pages.txt", "| less"):
            with self.subTest(redirect), Terminal([schaufel()], cwd=folder, env={"LESS": ""},
                                                  redirect=redirect) as term:
                if "less" in redirect:
                    # Quitting the pager is all it takes: nothing waits behind it.
                    term.wait_for_text("Klangschaufel V1.0")
                    term.send_text("q")
                self.assertEqual(term.wait_exit(timeout=10), 0)
                self.assertTrue(term.terminal_modes_kept())
                if "pages" in redirect:
                    with open(pages, encoding="utf-8") as f:
                        text = f.read()
                    self.assertEqual(text.count(PROMPT), 2, text)
                    self.assertIn("Wichtich:", text)
                    self.assertNotIn("\x1b", text)


if __name__ == "__main__":
    unittest.main()
