// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/process/start_up.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "common/track_data.h"
#include "git_version.h"
#include "platform/host/console/exit_codes.h"
#include "platform/host/console/host_console.h"
#include "platform/host/extension/extension_reports.h"
#include "platform/host/extension/extension_stand_in.h"
#include "platform/host/files/file_calls.h"
#include "platform/host/files/file_clashes.h"
#include "platform/host/files/file_reports.h"
#include "platform/host/files/output_folder.h"
#include "platform/host/formats/open_disc.h"
#include "platform/host/process/command_line.h"
#include "platform/host/process/file_listing.h"
#include "platform/host/process/parameters.h"
#include "platform/host/process/track_words.h"
#include "platform/host/process/usage_text.h"
#include "platform/host/record/rip_record.h"

namespace {

// As GNU programs say it: the program and its package, the version, the
// copyright, the licence and that there is no warranty.
void PrintVersion() {
    printf("schaufel (Klangschaufel) %s\n", SchaufelVersion);
    if (GitVersion[0] != 0) {
        printf("Built from git %s.\n", GitVersion);
    }
    printf(
        "Copyright (C) %s Klangschaufel maintainers.\n"
        "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
        "This is free software: you are free to change and redistribute it.\n"
        "There is NO WARRANTY, to the extent permitted by law.\n",
        CopyrightYear);
}

[[noreturn]] void UsageError(const std::string& what) {
    fprintf(stderr, "schaufel: %s\n", what.c_str());
    exit(UsageErrorCode);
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

// The disc's table, when it has one. An image's costs nothing to read; a
// drive's is read now, as the program reads it moments later.
const cdrom::TableOfContents* TableOf(cdrom::DiscSource* disc) {
    const cdrom::TableOfContents* contents = nullptr;
    if (disc == nullptr || disc->Contents(false, &contents) != cdrom::DiscError::None) {
        return nullptr;
    }
    return contents;
}

// What the track words come to on the disc: a track it lacks is named, and
// a run that would copy none of those asked for ends here. A disc without
// a table is left to the program, which tells so.
TrackPlan PlanCopy(const CommandLine& line, const cdrom::TableOfContents* contents) {
    const TrackPlan plan = PlanTracks(line.Tracks, contents);
    for (const std::string& missing : plan.Missing) {
        fprintf(stderr, "schaufel: %s\n", missing.c_str());
    }
    if (contents != nullptr && !plan.Every && plan.Tracks.empty()) {
        exit(UsageErrorCode);
    }
    return plan;
}

// Every track file the run writes, for the tracks `plan` copies from the
// disc: the name each gets and where. An image's titles cost nothing to
// ask; a drive's are questions to it, which the program asks in its own
// time, so a drive's files are held under their plain names (a title from
// its CD-TEXT meets the guard when its file is created).
std::vector<RunFile> TrackFiles(const TrackPlan& plan,
                                const cdrom::TableOfContents& contents,
                                const std::string& discPath,
                                cdrom::DiscSource* disc) {
    std::vector<int> tracks = plan.Tracks;
    if (plan.Every) {
        tracks.clear();
        for (int track = contents.FirstTrack; track <= contents.LastTrack(); ++track) {
            tracks.push_back(track);
        }
    }
    std::vector<RunFile> files;
    const bool image = cdrom::IsImageName(discPath);
    for (int track : tracks) {
        const std::string name = record::TrackFileName(track, image ? disc : nullptr);
        files.push_back(RunFile{PlaceOf(name), "track " + std::to_string(track) + "'s file"});
    }
    return files;
}

// With -n no track file may be there: each that is is named, and the run
// ends before anything is read. A drive's titles are not known yet: a file
// named by one is refused when it would be created.
void RefuseExistingFiles(const std::vector<RunFile>& files, bool namesKnown) {
    bool found = false;
    for (const RunFile& file : files) {
        struct stat status;
        if (namesKnown &&
            HostFileCalls.StatName(file.Path.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
            fprintf(stderr, "schaufel: %s '%s' is there already: not replaced (--no-clobber)\n",
                    file.Role.c_str(), file.Path.c_str());
            found = true;
        }
    }
    if (found) {
        exit(UsageErrorCode);
    }
}

// No file the run writes may be one it reads, or one it writes otherwise:
// a clash is a usage error, told before anything is created or cut. The
// disc is opened for it, as the program would open it moments later.
// Returns the words the program gets for its tracks.
std::vector<std::string> SettleDisc(const CommandLine& line, const std::string& log) {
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
    // A listing copies nothing: it asks for a track no disc has.
    std::vector<std::string> words = {std::to_string(MaxTrackNumber + 1)};
    if (!line.ListOnly) {
        const cdrom::TableOfContents* contents = TableOf(disc);
        const TrackPlan plan = PlanCopy(line, contents);
        words = ProgramWords(plan);
        if (contents != nullptr) {
            const std::vector<RunFile> tracks = TrackFiles(plan, *contents, discPath, disc);
            if (line.NoClobber) {
                RefuseExistingFiles(tracks, cdrom::IsImageName(discPath) || !line.Names);
            }
            written.insert(written.end(), tracks.begin(), tracks.end());
        }
    }
    // The rip's own sheet, once the program writes one, is written too: it
    // joins `written` here.
    const std::string clash = FirstClash(read, written);
    if (!clash.empty()) {
        UsageError(clash);
    }
    for (const RunFile& file : read) {
        GuardFromWriting(file);
    }
    return words;
}

// The run's files are settled before anything else: the dBAR file read,
// the output folder looked at, every file the run writes held against
// those it reads, the log opened. A file that will not do is a usage
// error, with nothing written. Verdicts without a log would go unseen, so
// they go to standard error then. Returns the program's words.
std::vector<std::string> SettleFiles(const CommandLine& line, int argc, char** argv) {
    const std::string log = !line.Log.empty() || line.AccurateRip.empty() ? line.Log : "-";
    if (!log.empty() || line.Names) {
        ConnectRecord();
    }
    std::string reason;
    if (!line.AccurateRip.empty() && !record::JudgeAgainst(line.AccurateRip, &reason)) {
        UsageError(line.AccurateRip + ": " + reason);
    }
    if (!line.ListOnly) {
        const std::string problem = OutputFolderProblem();
        if (!problem.empty()) {
            UsageError(problem);
        }
    }
    if (line.Names) {
        record::NameFilesByTitles();
        if (line.ListOnly) {
            ListTrackFilesAtEnd();
        }
    }
    const std::vector<std::string> words = SettleDisc(line, log);
    if (!log.empty() &&
        !record::StartLog(log, std::vector<std::string>(argv, argv + argc), &reason)) {
        UsageError(log + ": " + reason);
    }
    if (!log.empty() && log != "-") {
        GuardFromWriting(RunFile{log, "the log"});
    }
    return words;
}

// -q: the screens go nowhere, as to a file nobody reads; keys still come
// from the terminal.
void SilenceScreen() {
    const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (nowhere >= 0) {
        dup2(nowhere, STDOUT_FILENO);
        close(nowhere);
    }
}

}  // namespace

void ConnectRecord() {
    cdrom::HostExtensionReports.DiscOpened = record::DiscOpened;
    cdrom::HostExtensionReports.DiscClosed = record::DiscClosed;
    cdrom::HostExtensionReports.RequestAnswered = record::RequestAnswered;
    HostFileReports.NameFor = record::FileName;
    HostFileReports.Created = record::FileCreated;
    HostFileReports.NotCreated = record::FileNotCreated;
    HostFileReports.Written = record::FileWritten;
    HostFileReports.Failed = record::FileFailed;
    HostFileReports.Moved = record::FileMoved;
    HostFileReports.Closed = record::FileClosed;
}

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
        case Action::Help:
            fputs(UsageText().c_str(), stdout);
            exit(0);
        case Action::Version:
            PrintVersion();
            exit(0);
        case Action::Mistake:
            UsageError(line.Mistake + "; try 'schaufel --help'");
        case Action::Run:
            break;
    }
    if (line.HelpPages) {
        ShowingHelpPages();
        HandOverParameters(argv[0], {});
        return;
    }
    if (!line.Disc.empty()) {
        cdrom::ChooseDisc(line.Disc);
    }
    if (!line.Output.empty()) {
        SetOutputFolder(line.Output);
    }
    if (line.NoClobber) {
        ReplaceNoFiles();
    }
    if (line.Quiet) {
        SilenceScreen();
    }
    HandOverParameters(argv[0], SettleFiles(line, argc, argv));
}
