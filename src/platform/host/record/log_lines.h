// SPDX-License-Identifier: GPL-3.0-or-later
// The lines of the rip log, as text: its head, the table of contents, the
// disc IDs, one line per copied track, the summary.
#ifndef KLANGSCHAUFEL_PLATFORM_HOST_RECORD_LOG_LINES_H
#define KLANGSCHAUFEL_PLATFORM_HOST_RECORD_LOG_LINES_H

#include <stdint.h>
#include <time.h>

#include <string>
#include <vector>

#include "platform/host/disc/disc_source.h"
#include "platform/host/record/dbar_file.h"

// The log's first lines: `program` (its name and version), the time the run
// started, ISO 8601 in UTC, and the command line as `words`, quoted so that
// it can be pasted back into a shell.
std::vector<std::string> HeadLines(const std::string& program,
                                   time_t started,
                                   const std::vector<std::string>& words);

// `word` as a POSIX shell reads it back: bare where it can be, in single
// quotes, or, with control characters or bytes that are no UTF-8 (which a
// log line cannot show as they are), in $'...' with those as \xHH. The
// command word is quoted with an `=` in it, which would make it an
// assignment.
std::string ShellQuoted(const std::string& word, bool command);

// One row of the table: a track as the program copies it.
struct TableRow {
    int Number;
    int32_t Start;
    int32_t Length;
    uint8_t Control;
};

std::vector<std::string> TableLines(const std::vector<TableRow>& rows, int32_t leadOut);

std::vector<std::string> DiscIdLines(const cdrom::TableOfContents& contents);

// How a track's copy ended.
enum class TrackEnd { Whole, ReadError, DiscChanged, Escape, Interrupted };

struct TrackOutcome {
    int Number;
    std::string File;
    uint64_t AudioBytes;  // in the file, behind its header
    TrackEnd End;
    int32_t CutSector;  // the sector that did not read (ReadError, DiscChanged)
    uint32_t Crc;
    bool HasAccurateRip;  // a whole audio track
    uint32_t V1, V2;
    bool Judged;  // the dBAR file holds submissions for this disc
    AccurateRipVerdict Verdict;
};

std::string TrackLine(const TrackOutcome& outcome);

// A track whose file could not be created.
std::string UnwrittenTrackLine(int number, const std::string& file);

// With `discChanged` exit code 1 is told as the change's doing, with no
// track cut as Escape's.
std::string SummaryLine(int whole, int cut, int stopped, uint8_t exitCode, bool discChanged);

// `text` in double quotes, with '"', '\' and control characters escaped as
// in C, so that a name with any bytes stays on its line and can be read back.
std::string Quoted(const std::string& text);

// Upper-case hexadecimal, eight digits.
std::string Hex(uint32_t value);

#endif
