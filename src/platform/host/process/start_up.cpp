// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/process/start_up.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "git_version.h"
#include "platform/host/cdrom/extension_stand_in.h"
#include "platform/host/files/output_folder.h"
#include "platform/host/process/command_line.h"
#include "platform/host/process/parameters.h"
#include "platform/host/process/usage_text.h"
#include "platform/host/record/rip_record.h"

namespace {

const int UsageErrorCode = 2;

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

// The dBAR file is read, and the log opened, before anything else: a file
// that will not do is a usage error, with nothing read or written. Verdicts
// without a log would go unseen, so they go to standard error then.
void StartRecord(const CommandLine& line) {
    std::string reason;
    if (!line.AccurateRip.empty() && !record::JudgeAgainst(line.AccurateRip, &reason)) {
        fprintf(stderr, "schaufel: %s: %s\n", line.AccurateRip.c_str(), reason.c_str());
        exit(UsageErrorCode);
    }
    const std::string log = !line.Log.empty() || line.AccurateRip.empty() ? line.Log : "-";
    if (!log.empty() && !record::StartLog(log, &reason)) {
        fprintf(stderr, "schaufel: %s: %s\n", log.c_str(), reason.c_str());
        exit(UsageErrorCode);
    }
    if (line.Names) {
        record::NameFilesByTitles();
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
    StartRecord(line);
    HandOverParameters(argv[0], line.Parameters);
}
