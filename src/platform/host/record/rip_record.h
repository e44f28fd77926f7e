// SPDX-License-Identifier: GPL-3.0-or-later
// What the Linux build records of a rip: the log, the checksums of every
// track file, AccurateRip's verdict, and the names the files get.
//
// The program itself (shared with DOS) knows nothing of it. The Linux
// platform sees everything the program does and reports it to whoever
// listens: the CD-ROM extension stand-in the disc it opened and how its
// requests went (extension_reports.h), the file layer each file created,
// every byte the disk took and where, and each close (file_reports.h).
// The start-up connects the record's answers below to those reports when
// a run asks for a record; the exit tells it of the end of the run. The
// checksums are taken over the bytes as they go to the disk, while they are
// still in the processor's cache, and only when a log is written.
#ifndef KLANGSCHAUFEL_PLATFORM_HOST_RECORD_RIP_RECORD_H
#define KLANGSCHAUFEL_PLATFORM_HOST_RECORD_RIP_RECORD_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "platform/host/disc/disc_source.h"
#include "platform/platform.h"

namespace record {

// ---- what the command line asks for ------------------------------------------

// The log goes to `path` ("-": standard error), its head naming the
// program's `command` line. False with `reason` when it cannot be opened.
bool StartLog(const std::string& path,
              const std::vector<std::string>& command,
              std::string* reason);

// Whole audio tracks are judged against the AccurateRip submissions in the
// dBAR file at `path`. False with `reason` when it is no such file.
bool JudgeAgainst(const std::string& path, std::string* reason);

// Track files are named by the titles the disc gives them.
void NameFilesByTitles();

// ---- what the Linux platform reports ------------------------------------------
// Each answers one report of extension_reports.h or file_reports.h, to
// which the start-up connects it.

// The CD-ROM extension opened the disc named `path`: `disc`, or nullptr and
// why not in `error`. DiscClosed when it lets it go again.
void DiscOpened(const std::string& path, cdrom::DiscSource* disc, const std::string& error);
void DiscClosed();

// A device request was answered: DiscError::None, or the error.
void RequestAnswered(cdrom::DiscError error);

// The name the program's file `name` gets (TRACKnn.WAV may get a title).
std::string FileName(const char* name);

// The name track `number`'s file gets from `disc`, asked for its titles
// when files are named by them; nullptr: the name it has without a title.
std::string TrackFileName(int number, cdrom::DiscSource* disc);

// Each track of the disc whose table was read, first to last, and the name
// its file gets in a rip of every track; none when no table was read.
struct TrackFile {
    int Number;
    std::string Name;
};
std::vector<TrackFile> TrackFiles();

// The program's file `name` was created as `place` (with its folder), or
// could not be.
void FileCreated(FileHandle handle, const char* name, const std::string& place);
void FileNotCreated(const char* name, const std::string& place);

// `count` bytes went to the disk at the file's position, which they advance.
void FileWritten(FileHandle handle, const void* data, size_t count);
// A write to the file failed (the disk is full, say): the program ends.
void FileFailed(FileHandle handle);
// The file's position moved to `position`.
void FileMoved(FileHandle handle, uint64_t position);
void FileClosed(FileHandle handle);

// The program is ending with `code`: what it closes from now on was cut off.
// Ended once everything is closed.
void ProgramEnding(uint8_t code);
void ProgramEnded(uint8_t code);

// The log lost a line (the disk was full, say), told on standard error then.
bool LogIncomplete();

}  // namespace record

#endif
