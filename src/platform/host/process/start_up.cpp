// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/process/start_up.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "common/track_data.h"
#include "git_version.h"
#include "platform/host/cdrom/extension_stand_in.h"
#include "platform/host/cdrom/open_disc.h"
#include "platform/host/exit_codes.h"
#include "platform/host/files/file_clashes.h"
#include "platform/host/files/output_folder.h"
#include "platform/host/process/command_line.h"
#include "platform/host/process/parameters.h"
#include "platform/host/process/usage_text.h"
#include "platform/host/record/rip_record.h"

namespace {

void PrintVersion() {
    if (GitVersion[0] != 0) {
        printf("Klangschaufel %s (git %s)\n", SchaufelVersion, GitVersion);
    } else {
        printf("Klangschaufel %s\n", SchaufelVersion);
    }
}

// The program's parameters, kept for as long as it runs.
std::vector<std::string> ParameterWords;
std::vector<char*> ParameterArguments;

void HandOverParameters(const char* programName, const std::vector<std::string>& words) {
    ParameterWords = words;
    ParameterArguments.assign(1, const_cast<char*>(programName));
    for (std::string& word : ParameterWords) {
        ParameterArguments.push_back(&word[0]);
    }
    ParameterArguments.push_back(nullptr);
    SetParameters(static_cast<int>(ParameterWords.size() + 1), ParameterArguments.data());
}

// Every track file the run may write: for each track the words ask for, the
// name it gets and where. An image's table and titles cost nothing to ask;
// a drive's are questions to it, which the program asks in its own time, so
// for a drive every number the words ask for is held under its plain name
// (a title from its CD-TEXT meets the guard when its file is created).
void AddTrackFiles(const CommandLine& line,
                   const std::string& discPath,
                   cdrom::DiscSource* disc,
                   std::vector<RunFile>* written) {
    if (disc == nullptr) {
        return;  // the program copies nothing
    }
    const bool image = cdrom::IsImageName(discPath);
    const cdrom::TableOfContents* contents = nullptr;
    if (image) {
        disc->Contents(false, &contents);
    }
    for (int track = 1; track <= MaxTrackNumber; ++track) {
        const bool onDisc = contents == nullptr ||
                            (track >= contents->FirstTrack && track <= contents->LastTrack());
        if (onDisc && CopiesTrack(line.Parameters, track)) {
            const std::string name = record::TrackFileName(track, image ? disc : nullptr);
            written->push_back(
                RunFile{PlaceOf(name), "track " + std::to_string(track) + "'s file"});
        }
    }
}

// No file the run writes may be one it reads, or one it writes otherwise:
// a clash is a usage error, told before anything is created or cut. The
// disc is opened for it, as the program would open it moments later.
void RefuseClashingFiles(const CommandLine& line, const std::string& log) {
    std::vector<RunFile> read, written;
    std::string discPath;
    cdrom::DiscSource* disc = cdrom::OpenChosenDisc(&discPath);
    read.push_back(RunFile{discPath, "the disc"});
    if (disc != nullptr) {
        for (const std::string& file : disc->FilesRead()) {
            read.push_back(RunFile{file, "the disc's file"});
        }
    }
    if (!line.AccurateRip.empty()) {
        read.push_back(RunFile{line.AccurateRip, "the AccurateRip file"});
    }
    if (!log.empty() && log != "-") {
        written.push_back(RunFile{log, "the log"});
    }
    AddTrackFiles(line, discPath, disc, &written);
    // The rip's own sheet, once the program writes one, is written too: it
    // joins `written` here.
    const std::string clash = FirstClash(read, written);
    if (!clash.empty()) {
        fprintf(stderr, "schaufel: %s\n", clash.c_str());
        exit(UsageErrorCode);
    }
    for (const RunFile& file : read) {
        GuardFromWriting(file);
    }
}

// The run's files are settled before anything else: the dBAR file read,
// every file the run writes held against those it reads, the log opened. A
// file that will not do is a usage error, with nothing written. Verdicts
// without a log would go unseen, so they go to standard error then.
void SettleFiles(const CommandLine& line) {
    std::string reason;
    if (!line.AccurateRip.empty() && !record::JudgeAgainst(line.AccurateRip, &reason)) {
        fprintf(stderr, "schaufel: %s: %s\n", line.AccurateRip.c_str(), reason.c_str());
        exit(UsageErrorCode);
    }
    if (line.Names) {
        record::NameFilesByTitles();
    }
    const std::string log = !line.Log.empty() || line.AccurateRip.empty() ? line.Log : "-";
    if (!line.Parameters.empty()) {
        RefuseClashingFiles(line, log);
    }
    if (!log.empty() && !record::StartLog(log, &reason)) {
        fprintf(stderr, "schaufel: %s: %s\n", log.c_str(), reason.c_str());
        exit(UsageErrorCode);
    }
    if (!log.empty() && log != "-") {
        GuardFromWriting(RunFile{log, "the log"});
    }
}

}  // namespace

void OpenStandardDescriptors() {
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        if (fcntl(descriptor, F_GETFD) < 0 && errno == EBADF) {
            // The lowest free descriptor: this one, as the ones below are open.
            if (open("/dev/null", O_RDWR) != descriptor) {
                _exit(127);
            }
        }
    }
}

void TakeCommandLine(int argc, char** argv) {
    const CommandLine line = ReadCommandLine(argc, argv);
    switch (line.Asked) {
        case Request::Help:
            fputs(UsageText().c_str(), stdout);
            exit(0);
        case Request::Version:
            PrintVersion();
            exit(0);
        case Request::Mistake:
            fprintf(stderr, "schaufel: %s; try 'schaufel --help'\n", line.Mistake.c_str());
            exit(UsageErrorCode);
        case Request::Run:
            break;
    }
    for (const std::string& note : line.Notes) {
        fprintf(stderr, "schaufel: %s\n", note.c_str());
    }
    if (!line.Disc.empty()) {
        cdrom::ChooseDisc(line.Disc);
    }
    if (!line.Output.empty()) {
        SetOutputFolder(line.Output);
    }
    SettleFiles(line);
    HandOverParameters(argv[0], line.Parameters);
}
