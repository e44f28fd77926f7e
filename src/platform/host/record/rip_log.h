// SPDX-License-Identifier: GPL-3.0-or-later
// Where the rip log goes: a file, or standard error. Every line is written
// the moment it is complete, so a run that a signal or a full disk ends
// leaves the log whole up to that point.
#ifndef KLANGSCHAUFEL_PLATFORM_HOST_RECORD_RIP_LOG_H
#define KLANGSCHAUFEL_PLATFORM_HOST_RECORD_RIP_LOG_H

#include <string>

// Opens `path` for the log ("-": standard error), cutting a file that is
// there. False with `reason` when it cannot be: the system's message, or
// that it is no regular file.
bool OpenRipLog(const std::string& path, std::string* reason);

bool RipLogOpen();

// Writes `line` and a line feed. The first line the log cannot take is told
// on standard error, and the log ends before it; the rip goes on.
void WriteLogLine(const std::string& line);

// A line was lost: the log holds less than the run.
bool RipLogIncomplete();

// Gives back the room kept for the log's end and closes it.
void CloseRipLog();

#endif
