// SPDX-License-Identifier: GPL-3.0-or-later
// The exit codes only the Linux program ends with, as its end and its log
// both tell them. Those both programs end with are the platform's
// (platform.h) and the run's (program_run.h).
//
// They are one list, kept with the console: the console ends the program
// with a signal's code from its key reader, and the record and the exit,
// which stand above it, name and choose the others. Apart, the log's names
// for them would drift from the codes.
#ifndef KLANGSCHAUFEL_PLATFORM_HOST_CONSOLE_EXIT_CODES_H
#define KLANGSCHAUFEL_PLATFORM_HOST_CONSOLE_EXIT_CODES_H

#include <signal.h>
#include <stdint.h>

// The program ends a run whose disc could not be opened or read as a normal
// one, its complaint on the screen; a script on Linux learns it from this.
constexpr uint8_t NothingToReadCode = 2;

// A command line the program cannot take, or files it will not write: told
// on standard error before anything is read or written.
constexpr uint8_t UsageErrorCode = 2;

// A run that left a file shorter than its track (Escape), or a log shorter
// than the run, is no clean one: `schaufel ... && flac *.WAV` must not go on.
constexpr uint8_t IncompleteCode = 1;

// A signal that asks the program to end ends it with the shell's code for
// death by that signal.
constexpr uint8_t SignalExitCode(int signalNumber) {
    return static_cast<uint8_t>(128 + signalNumber);
}

// DOS's 255 for Ctrl-Break would read as a failure of the program's own; a
// shell tells an interrupted program by 128 + SIGINT, as it tells SIGTERM's
// and SIGHUP's ends (which the console gives the program as they are).
constexpr uint8_t InterruptCode = SignalExitCode(SIGINT);

#endif
