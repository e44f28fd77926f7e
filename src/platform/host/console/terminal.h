// SPDX-License-Identifier: GPL-3.0-or-later
// The terminal the console runs on: which one, and its modes. Keys, screen
// and signals each have a file of their own; this one holds what they share.
#ifndef KLANGSCHAUFEL_PLATFORM_HOST_CONSOLE_TERMINAL_H
#define KLANGSCHAUFEL_PLATFORM_HOST_CONSOLE_TERMINAL_H

// The controlling terminal's descriptor for keys, opened at the first call,
// or -1 when the program has none (a batch job, CI): keys then come from
// standard input. Called from the keyboard side, it also sees the terminal
// in the modes for single keys.
int TerminalFd();

// The run shows the help pages (see ShowingHelpPages), and whether nobody
// sees them, standard output being no terminal.
bool AtHelpPages();
bool HelpPagesUnseen();

#endif
