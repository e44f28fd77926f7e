// SPDX-License-Identifier: GPL-3.0-or-later
// What the Linux build does before the program sees its parameters.
#ifndef KLANGSCHAUFEL_PLATFORM_HOST_PROCESS_START_UP_H
#define KLANGSCHAUFEL_PLATFORM_HOST_PROCESS_START_UP_H

// The rip record hears what the CD-ROM extension stand-in and the file
// layer report: done when the command line asks for a log (an AccurateRip
// verdict writes one to standard error) or for files named by titles, and
// only then, so a plain rip reports to nobody.
void ConnectRecord();

// Opens /dev/null on whichever of descriptors 0, 1 and 2 is closed. Run
// before anything else opens a file or a pipe, which would otherwise land
// there: the screen text in a WAV file, a key read from the wake pipe.
void OpenStandardDescriptors();

// Answers the command line (see command_line.h) before the program runs:
// --help and --version are printed and end the program with 0, a usage
// error is one line on standard error and ends it with 2, nothing read or
// written. Otherwise the disc and the output folder are handed to the
// platform, notes about the track words go to standard error, the disc is
// opened and the files the run writes held against those it reads (a clash
// is a usage error too), the log is opened, and the words left become the
// program's parameters.
void TakeCommandLine(int argc, char** argv);

#endif
