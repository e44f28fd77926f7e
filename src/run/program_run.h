// SPDX-License-Identifier: GPL-3.0-or-later
// The program's whole sequence, from console start-up to the exit code.
#ifndef KLANGSCHAUFEL_RUN_PROGRAM_RUN_H
#define KLANGSCHAUFEL_RUN_PROGRAM_RUN_H

#include <stdint.h>

// The exit code of a run in which read errors cut a track short, though the
// others were copied.
const uint8_t TrackCutExitCode = 1;

// Entered once by the platform's start-up code; never returns.
[[noreturn]] void Main();

#endif
