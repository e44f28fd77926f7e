// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/record/log_lines.h"

#include <signal.h>
#include <stdarg.h>
#include <stdio.h>

#include "common/disc_units.h"
#include "platform/host/console/exit_codes.h"
#include "platform/host/record/disc_ids.h"
#include "platform/host/text/utf8.h"
#include "platform/platform.h"
#include "run/program_run.h"

namespace {

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string Format(const char* format, ...) {
    char text[256];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    return text;
}

const char* YesNo(bool value) {
    return value ? "yes" : "no";
}

// What an exit code says, for a reader without the manual at hand.
const char* ExitMeaning(uint8_t code) {
    switch (code) {
        case 0:
            return "done";
        case TrackCutExitCode:
            return "a track cut by read errors";
        case NothingToReadCode:
            return "no disc to read";
        case DosPathNotFound:
            return "path not found";
        case DosTooManyOpenFiles:
            return "too many open files";
        case DosAccessDenied:
            return "access denied";
        case DosDiskFull:
            return "disk full";
        case SignalExitCode(SIGHUP):
            return "SIGHUP";
        case InterruptCode:
            return "Ctrl-C";
        case SignalExitCode(SIGTERM):
            return "SIGTERM";
        case DosWriteProtected:
            return "write-protected";
        case DosNotReady:
            return "drive not ready";
        case DosGeneralFailure:
            return "general failure";
        default:
            return "";
    }
}

// A byte that a shell takes as itself outside quotes.
bool PlainInShell(char c, bool command) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string("_@%+:,./-").find(c) != std::string::npos || (c == '=' && !command);
}

// Whether a character, `length` bytes of UTF-8 (0: none) for `code`, shows
// on a line as itself.
bool Printable(uint32_t code, size_t length) {
    return length > 0 && code >= 0x20 && code != 0x7F && !(code >= 0x80 && code < 0xA0);
}

}  // namespace

std::string ShellQuoted(const std::string& word, bool command) {
    bool plain = !word.empty();
    bool printable = true;
    uint32_t code;
    for (size_t at = 0; at < word.size();) {
        const size_t length = Utf8CharacterAt(word, at, &code);
        plain = plain && PlainInShell(word[at], command);
        printable = printable && Printable(code, length);
        at += length > 0 ? length : 1;
    }
    if (plain) {
        return word;
    }
    if (printable) {
        std::string quoted = "'";
        for (const char c : word) {
            quoted += c == '\'' ? "'\\''" : std::string(1, c);
        }
        return quoted + "'";
    }
    std::string quoted = "$'";
    for (size_t at = 0; at < word.size();) {
        const size_t length = Utf8CharacterAt(word, at, &code);
        if (!Printable(code, length)) {
            quoted += Format("\\x%02X", static_cast<uint8_t>(word[at]));
            ++at;
            continue;
        }
        if (word[at] == '\'' || word[at] == '\\') {
            quoted += '\\';
        }
        quoted += word.substr(at, length);
        at += length;
    }
    return quoted + "'";
}

std::vector<std::string> HeadLines(const std::string& program,
                                   time_t started,
                                   const std::vector<std::string>& words) {
    char date[32];
    struct tm utc;
    gmtime_r(&started, &utc);
    strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%SZ", &utc);
    std::string command;
    for (size_t at = 0; at < words.size(); ++at) {
        command += (at > 0 ? " " : "") + ShellQuoted(words[at], at == 0);
    }
    return {program, std::string("Date: ") + date, "Command: " + command};
}

std::string Hex(uint32_t value) {
    return Format("%08X", value);
}

std::string Quoted(const std::string& text) {
    std::string quoted = "\"";
    for (const char c : text) {
        const uint8_t byte = static_cast<uint8_t>(c);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (byte < 0x20 || byte == 0x7F) {
            quoted += Format("\\x%02X", byte);
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

std::vector<std::string> TableLines(const std::vector<TableRow>& rows, int32_t leadOut) {
    std::vector<std::string> lines{"Table of contents",
                                   "Track  Start sector  Sectors  Type   Copy permitted  "
                                   "Pre-emphasis"};
    for (const TableRow& row : rows) {
        lines.push_back(Format("   %02d  %12d  %7d  %-5s  %-14s  %s", row.Number, row.Start,
                               row.Length, row.Control & cdrom::ControlData ? "data" : "audio",
                               YesNo(row.Control & cdrom::ControlCopyPermitted),
                               YesNo(row.Control & cdrom::ControlPreEmphasis)));
    }
    lines.push_back(Format("Lead-out %12d", leadOut));
    return lines;
}

std::vector<std::string> DiscIdLines(const cdrom::TableOfContents& contents) {
    const std::string musicBrainz = MusicBrainzId(contents);
    return {
        "Disc IDs", "AccurateRip  " + DbarPath(AccurateRipDiscOf(contents)),
        Format("freedb       %08x", FreedbId(contents)),
        "MusicBrainz  " + (musicBrainz.empty() ? "(libdiscid refuses this table)" : musicBrainz)};
}

std::string TrackLine(const TrackOutcome& outcome) {
    std::string line = Format("Track %02d  ", outcome.Number) + Quoted(outcome.File);
    const uint64_t sectors = outcome.AudioBytes / RawSectorSize;
    const uint64_t rest = outcome.AudioBytes % RawSectorSize;
    line += Format("  %llu sectors", static_cast<unsigned long long>(sectors));
    if (rest != 0) {
        line += Format(" and %llu bytes", static_cast<unsigned long long>(rest));
    }
    switch (outcome.End) {
        case TrackEnd::Whole:
            line += "  whole";
            break;
        case TrackEnd::ReadError:
            line += Format("  cut at sector %d (read error)", outcome.CutSector);
            break;
        case TrackEnd::DiscChanged:
            line += Format("  cut at sector %d (disc changed)", outcome.CutSector);
            break;
        case TrackEnd::Escape:
            line += "  stopped by Escape";
            break;
        case TrackEnd::Interrupted:
            line += "  interrupted";
            break;
    }
    line += "  CRC32 " + Hex(outcome.Crc);
    if (outcome.HasAccurateRip) {
        line += "  AR v1 " + Hex(outcome.V1) + "  AR v2 " + Hex(outcome.V2);
        if (outcome.Judged && outcome.Verdict.Accurate) {
            line += Format("  accurate (confidence %u, v%d)", outcome.Verdict.Confidence,
                           outcome.Verdict.Version);
        } else if (outcome.Judged) {
            line += "  not accurate";
        }
    }
    return line;
}

std::string UnwrittenTrackLine(int number, const std::string& file) {
    return Format("Track %02d  ", number) + Quoted(file) +
           "  not written: the file cannot be created";
}

std::string SummaryLine(int whole, int cut, int stopped, uint8_t exitCode, bool discChanged) {
    // A track cut exit code with no track cut tells of one that Escape stopped.
    const char* meaning = exitCode != TrackCutExitCode ? ExitMeaning(exitCode)
                          : discChanged                ? "the disc was changed"
                          : cut == 0                   ? "a track stopped by Escape"
                                                       : ExitMeaning(exitCode);
    return Format("Summary: %d whole, %d cut, %d stopped; exit code %u%s%s%s", whole, cut, stopped,
                  exitCode, *meaning ? " (" : "", meaning, *meaning ? ")" : "");
}
