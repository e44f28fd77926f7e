// SPDX-License-Identifier: GPL-3.0-or-later
// The lines of the rip log, as text: its head, the table of contents, the
// disc IDs, one line per copied track, the summary.
#ifndef KLANGSCHAUFEL_PLATFORM_HOST_RECORD_LOG_LINES_H
#define KLANGSCHAUFEL_PLATFORM_HOST_RECORD_LOG_LINES_H

#include <stdint.h>

#include <string>
#include <vector>

#include "platform/host/disc/disc_source.h"
#include "platform/host/record/dbar_file.h"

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

// With `discChanged` exit code 1 is told as the change's doing.
std::string SummaryLine(int whole, int cut, int stopped, uint8_t exitCode, bool discChanged);

// `text` in double quotes, with '"', '\' and control characters escaped as
// in C, so that a name with any bytes stays on its line and can be read back.
std::string Quoted(const std::string& text);

// Upper-case hexadecimal, eight digits.
std::string Hex(uint32_t value);

#endif
