// SPDX-License-Identifier: GPL-3.0-or-later
// The screen: standard output, as a terminal or as plain text.
#ifndef KLANGSCHAUFEL_PLATFORM_HOST_CONSOLE_SCREEN_OUTPUT_H
#define KLANGSCHAUFEL_PLATFORM_HOST_CONSOLE_SCREEN_OUTPUT_H

// Takes a passing display away and gives a terminal screen the program
// wrote on its default colours and a visible cursor back; does nothing for
// plain text or when nothing was written. Safe in a signal handler.
void TidyScreenAtExit();

// Ends the line the cursor is in, as the program's own line end would, in
// the colours last written: for a way out that leaves the program without
// one.
void EndScreenLine();

#endif
