// SPDX-License-Identifier: GPL-3.0-or-later
// What the rest of the Linux platform needs from the console.
#ifndef KLANGSCHAUFEL_PLATFORM_HOST_CONSOLE_HOST_CONSOLE_H
#define KLANGSCHAUFEL_PLATFORM_HOST_CONSOLE_HOST_CONSOLE_H

// Leaves the terminal as the program found it: the modes it had before
// PlatformConsoleStart, default colours and a visible cursor. Safe to call
// more than once, and from a signal handler.
void RestoreTerminalModes();

// The program will show its help pages (it has no parameters), each waiting
// for Enter. On Linux, q and Escape leave them too, with exit code 0, as a
// pager is left. Where standard output is no terminal (a pager, a file)
// nobody sees a page to answer it: each wait ends at once, as if Enter had
// come, and the terminal is left alone for the pager that has it. Called
// before the console starts.
void ShowingHelpPages();

// How many Escapes the keyboard has handed the program so far.
unsigned EscapesTaken();

#endif
